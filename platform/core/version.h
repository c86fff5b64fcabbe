#pragma once

#include <string>

// "1.0.0", and its parts "1.0" and "0".
std::string ver_get_version();
std::string ver_get_version_with_minor();
std::string ver_get_build_number_string();
