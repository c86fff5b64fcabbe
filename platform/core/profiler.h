#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// Wall-clock time since it was made or restarted.
class GEN_STOPWATCH {
public:
    void restart() { m_start = std::chrono::steady_clock::now(); }
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Seconds since the epoch.
double gen_get_current_time_seconds();

// "HH:MM:SS"; a negative time counts as none.
std::string gen_format_elapsed_time(double seconds);

// The time spent in the scopes of one name.
struct GEN_PROFILE_BIN {
    std::string module;
    std::string name;
    std::string group;
    int calls = 0;
    double seconds = 0;
};

// Every bin, in the order in which they were first opened.
std::vector<GEN_PROFILE_BIN> gen_profile_bins();

// Adds its lifetime to the bin of that module and name.
class GEN_PROFILE_SCOPE {
public:
    GEN_PROFILE_SCOPE(std::string_view module, std::string_view name, std::string_view group = {});
    ~GEN_PROFILE_SCOPE();
    GEN_PROFILE_SCOPE(const GEN_PROFILE_SCOPE&) = delete;
    GEN_PROFILE_SCOPE& operator=(const GEN_PROFILE_SCOPE&) = delete;

private:
    size_t m_bin;
    GEN_STOPWATCH m_stopwatch;
};
