#pragma once

class FITCC_ENV;

/// The object through which programs outside the fitter reach a fit.
struct FIT_API {
    FITCC_ENV* env;
};

// The exports of the library "fitapi", which is loaded by name.
extern "C" FIT_API* fitapi_fitcc_factory(FITCC_ENV* env);
extern "C" void fitapi_delete_fitapi(FIT_API* api);
