#include "platform/core/profiler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

struct PROFILE {
    std::mutex mutex;
    std::vector<GEN_PROFILE_BIN> bins;
    std::map<std::pair<std::string, std::string>, size_t> bin_by_name;
};

PROFILE& profile()
{
    static auto* instance = new PROFILE; // scopes may close in static destructors
    return *instance;
}

size_t open_bin(std::string_view module, std::string_view name, std::string_view group)
{
    const std::lock_guard lock(profile().mutex);
    const auto [entry, is_new] =
        profile().bin_by_name.try_emplace({std::string(module), std::string(name)}, profile().bins.size());
    if (is_new)
        profile().bins.push_back({std::string(module), std::string(name), std::string(group)});
    return entry->second;
}

} // namespace

double gen_get_current_time_seconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string gen_format_elapsed_time(double seconds)
{
    const long whole = std::lround(std::max(seconds, 0.0));
    return fmt::format("{:02}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

std::vector<GEN_PROFILE_BIN> gen_profile_bins()
{
    const std::lock_guard lock(profile().mutex);
    return profile().bins;
}

GEN_PROFILE_SCOPE::GEN_PROFILE_SCOPE(std::string_view module, std::string_view name, std::string_view group)
    : m_bin(open_bin(module, name, group))
{
}

GEN_PROFILE_SCOPE::~GEN_PROFILE_SCOPE()
{
    const std::lock_guard lock(profile().mutex);
    GEN_PROFILE_BIN& bin = profile().bins[m_bin];
    ++bin.calls;
    bin.seconds += m_stopwatch.seconds();
}
