#include "platform/core/settings.h"

#include "platform/core/messages.h"
#include "platform/core/text.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

struct SETTING {
    std::string value;
    bool was_reported = false;
};

struct SETTINGS {
    std::mutex mutex;
    std::map<std::string, SETTING, std::less<>> by_key;
    std::set<std::string, std::less<>> read_keys;
};

SETTINGS& settings()
{
    static auto* instance = new SETTINGS; // read by static initializers and destructors of other modules
    return *instance;
}

bool is_first_report(std::string_view key)
{
    const std::lock_guard lock(settings().mutex);
    return !std::exchange(settings().by_key[std::string(key)].was_reported, true);
}

template <typename VALUE>
VALUE get_parsed(std::string_view key, VALUE default_value, std::optional<VALUE> (*parse)(std::string_view),
                 std::string_view expected)
{
    const std::string text = cfg_get_value(key);
    if (text.empty())
        return default_value;
    if (const std::optional<VALUE> value = parse(text))
        return *value;
    if (is_first_report(key))
        msg_warning("Ignoring the value \"{}\" of setting {}: expected {}", text, key, expected);
    return default_value;
}

} // namespace

std::string cfg_get_value(std::string_view key, std::string_view default_value)
{
    const std::lock_guard lock(settings().mutex);
    if (!settings().read_keys.contains(key))
        settings().read_keys.emplace(key);
    const auto found = settings().by_key.find(key);
    return found == settings().by_key.end() || found->second.value.empty() ? std::string(default_value)
                                                                           : found->second.value;
}

bool cfg_has_value(std::string_view key)
{
    return !cfg_get_value(key).empty();
}

bool cfg_is_on(std::string_view key, bool default_value)
{
    return get_parsed(key, default_value, gen_parse_bool, "on or off");
}

int cfg_get_int_value(std::string_view key, int default_value)
{
    return get_parsed(key, default_value, gen_parse_number<int>, "an integer");
}

float cfg_get_float_value(std::string_view key, float default_value)
{
    return get_parsed(key, default_value, gen_parse_number<float>, "a number");
}

void cfg_set_value(std::string_view key, std::string_view value)
{
    const std::lock_guard lock(settings().mutex);
    settings().by_key[std::string(key)] = {std::string(value)};
}

bool cfg_was_read(std::string_view key)
{
    const std::lock_guard lock(settings().mutex);
    return settings().read_keys.contains(key);
}

std::vector<std::string> cfg_read_keys()
{
    const std::lock_guard lock(settings().mutex);
    return {settings().read_keys.begin(), settings().read_keys.end()};
}

void cfg_set_int_value(std::string_view key, int value)
{
    cfg_set_value(key, std::to_string(value));
}

void cfg_set_on(std::string_view key)
{
    cfg_set_value(key, "on");
}

void cfg_set_off(std::string_view key)
{
    cfg_set_value(key, "off");
}

CFG_OVERRIDE::CFG_OVERRIDE(std::string_view key, std::string_view value) : m_key(key), m_saved_value(cfg_get_value(key))
{
    cfg_set_value(key, value);
}

// The entry is there since the override made it, so that taking it back needs no memory: it runs as a guard, also when
// memory has run short.
CFG_OVERRIDE::~CFG_OVERRIDE()
{
    const std::lock_guard lock(settings().mutex);
    if (const auto found = settings().by_key.find(m_key); found != settings().by_key.end())
        found->second = SETTING{std::move(m_saved_value)};
}
