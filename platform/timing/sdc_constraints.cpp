#include "platform/timing/sdc_constraints.h"

bool sdc_matches(std::string_view pattern, std::string_view name)
{
    // After a mismatch only the last star needs to take one more character.
    size_t star = std::string_view::npos;
    size_t star_end = 0;
    size_t at = 0;
    for (size_t next = 0; next < name.size();) {
        if (at < pattern.size() && pattern[at] == '*') {
            star = at++;
            star_end = next;
        } else if (at < pattern.size() && (pattern[at] == '?' || pattern[at] == name[next])) {
            ++at;
            ++next;
        } else if (star != std::string_view::npos) {
            at = star + 1;
            next = ++star_end;
        } else {
            return false;
        }
    }
    return pattern.find_first_not_of('*', at) == std::string_view::npos;
}
