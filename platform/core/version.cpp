#include "platform/core/version.h"

std::string ver_get_version()
{
    return VORMLIN_VERSION;
}

std::string ver_get_version_with_minor()
{
    return ver_get_version().substr(0, ver_get_version().rfind('.'));
}

std::string ver_get_build_number_string()
{
    return ver_get_version().substr(ver_get_version().rfind('.') + 1);
}
