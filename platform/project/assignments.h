#pragma once

#include "platform/core/enums/family.h"
#include "platform/core/enums/option_value.h"
#include "platform/core/enums/project_option.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

class HDB_INSTANCE_NAME;

/// The value of one assignment. It was checked when it was set, so the getter of the option's type cannot fail.
class HDB_OPTION {
public:
    explicit HDB_OPTION(std::string text) : m_text(std::move(text)) {}

    /// The global assignment, or null. The pointer holds until that assignment changes.
    static const HDB_OPTION* get_option(PROJECT_OPTION option);
    /// The assignment made to exactly that instance, or null.
    static const HDB_OPTION* get_option(PROJECT_OPTION option, const HDB_INSTANCE_NAME* instance);
    /// That of the instance, or else of the nearest level above it, or else the global one.
    static const HDB_OPTION* get_inherited_option(PROJECT_OPTION option, const HDB_INSTANCE_NAME* instance);

    /// False when there is no such assignment.
    static bool is_on(PROJECT_OPTION option);
    static bool is_on(PROJECT_OPTION option, const HDB_INSTANCE_NAME* instance);

    const std::string& get_string_value() const { return m_text; }
    bool get_bool_value() const;
    /// ON or OFF for a boolean option.
    OPTION_VALUE get_enum_value() const;
    int get_int_value() const;

private:
    std::string m_text;
};

/// A set of assignments. Instances are named by path, so an assignment outlives any one netlist.
class ACF_MANAGER {
public:
    /// By instance path; the empty path holds the global assignment.
    using BY_INSTANCE = std::map<std::string, HDB_OPTION, std::less<>>;

    /// Those in force. Opening a project fills them, and QHD_PROJECT::set_assignment also stores a change.
    static ACF_MANAGER& get();

    /// The empty value removes the assignment. Throws USER_ERROR for a value or a target that the option does not take.
    void set(PROJECT_OPTION option, std::string_view value, std::string_view instance = {});
    void clear() { m_options.clear(); }

    const HDB_OPTION* find(PROJECT_OPTION option, std::string_view instance = {}) const;
    const BY_INSTANCE& get_all(PROJECT_OPTION option) const;

private:
    std::map<PROJECT_OPTION, BY_INSTANCE> m_options;
};

struct ACF_INTEGER_RANGE {
    int min;
    int max;

    bool contains(long long value) const { return value >= min && value <= max; }
};

/// By name or number. Throws USER_ERROR.
PROJECT_OPTION acf_parse_variable(std::string_view text);
bool acf_variable_includes_family(PROJECT_OPTION option, FAMILY family);
/// Refuses, with USER_ERROR, a value that a fit would refuse, such as an integer outside the option's range. Only a new
/// value is judged so: a stored project keeps the values that it holds, and the fit judges them.
void acf_check_new_value(PROJECT_OPTION option, std::string_view value);
/// Nothing unless the option takes an integer. The ranges are the same in every family.
std::optional<ACF_INTEGER_RANGE> acf_get_integer_range_for_variable(PROJECT_OPTION option);
