#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Developer settings: a text for each key, where empty means unset. The default stands at the point of use.
// A value that cannot be read as the type asked for gives one warning, and the default. Safe from any thread.

std::string cfg_get_value(std::string_view key, std::string_view default_value = {});
bool cfg_has_value(std::string_view key);
// on, true, yes and 1 are on; off, false, no and 0 are off; case does not matter.
bool cfg_is_on(std::string_view key, bool default_value = false);
int cfg_get_int_value(std::string_view key, int default_value = 0);
float cfg_get_float_value(std::string_view key, float default_value = 0);

void cfg_set_value(std::string_view key, std::string_view value);

// The keys that the sources of the platform, the libraries and the host name, in order. A few keys are made as a run
// goes, and only cfg_read_keys has those.
std::span<const std::string_view> cfg_source_keys();

// Whether anything has asked for the setting's value yet, and the keys of all that were asked for, in order.
bool cfg_was_read(std::string_view key);
std::vector<std::string> cfg_read_keys();
void cfg_set_int_value(std::string_view key, int value);
void cfg_set_on(std::string_view key);
void cfg_set_off(std::string_view key);

// Gives a setting a value for one scope, and then its old value back.
class CFG_OVERRIDE {
public:
    CFG_OVERRIDE(std::string_view key, std::string_view value);
    ~CFG_OVERRIDE();
    CFG_OVERRIDE(const CFG_OVERRIDE&) = delete;
    CFG_OVERRIDE& operator=(const CFG_OVERRIDE&) = delete;

private:
    std::string m_key;
    std::string m_saved_value;
};
