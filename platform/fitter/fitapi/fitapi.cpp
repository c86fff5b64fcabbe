#include "platform/fitter/fit_api.h"

FIT_API* fitapi_fitcc_factory(FITCC_ENV* env)
{
    return new FIT_API{env};
}

void fitapi_delete_fitapi(FIT_API* api)
{
    delete api;
}
