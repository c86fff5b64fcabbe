#include "platform/project/assignments.h"

#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/hdb_instance_name.h"
#include "platform/project/location_assignments.h"
#include "platform/project/qhd_partition.h"

#include <algorithm>

namespace {

enum class TYPE { BOOLEAN, CHOICE, INTEGER, TEXT, FAMILY_CODE, PARTITION_KIND_NAME, LOCATION_TEXT, REGION_TEXT };
enum class SCOPE { GLOBAL, INSTANCE, EITHER };

struct VARIABLE {
    PROJECT_OPTION option;
    TYPE type;
    SCOPE scope;
    std::vector<OPTION_VALUE> choices = {};
    ACF_INTEGER_RANGE range = {};
};

const VARIABLE& variable_of(PROJECT_OPTION option)
{
    using enum PROJECT_OPTION;
    using enum OPTION_VALUE;
    static const std::vector<VARIABLE> variables = {
        {ENABLE_DESIGN_RULE_CHECK, TYPE::BOOLEAN, SCOPE::GLOBAL},
        {FAMILY, TYPE::FAMILY_CODE, SCOPE::GLOBAL},
        {CHECK_RAW_IOPLL, TYPE::BOOLEAN, SCOPE::GLOBAL},
        {ENABLE_FORMAL_VERIFICATION, TYPE::BOOLEAN, SCOPE::GLOBAL},
        {POST_ROUTE_PHYSICAL_SYNTHESIS, TYPE::BOOLEAN, SCOPE::GLOBAL},
        {PHYSICAL_SYNTHESIS, TYPE::BOOLEAN, SCOPE::GLOBAL},
        {OPTIMIZE_HOLD_TIMING, TYPE::CHOICE, SCOPE::GLOBAL, {ALL_PATHS, ON, OFF}},
        {DSP_MERGE_MODE, TYPE::CHOICE, SCOPE::GLOBAL, {ON, OFF, PACK_FOR_DENSITY}},
        {FORCE_TESSEL_REGISTER_FOR_PERIPHERY_CORE_TRANSFER, TYPE::BOOLEAN, SCOPE::INSTANCE},
        {TESSEL_REGISTER_DELAY_CHAIN, TYPE::CHOICE, SCOPE::INSTANCE, {DELAY_CHAIN_1, DELAY_CHAIN_2, DELAY_CHAIN_3}},
        {FORCE_TESSEL_REGISTER_FOR_CORE_PERIPHERY_TRANSFER, TYPE::BOOLEAN, SCOPE::INSTANCE},
        {INPUT_DELAY_CHAIN, TYPE::INTEGER, SCOPE::INSTANCE, {}, {0, 63}},
        {OUTPUT_DELAY_CHAIN, TYPE::INTEGER, SCOPE::INSTANCE, {}, {0, 15}},
        {OE_DELAY_CHAIN, TYPE::INTEGER, SCOPE::INSTANCE, {}, {0, 15}},
        {PREFIT_RESYNTHESIS, TYPE::BOOLEAN, SCOPE::GLOBAL},
        {ENABLE_INTERMEDIATE_SNAPSHOTS, TYPE::BOOLEAN, SCOPE::GLOBAL},
        {LCELL_AS_VIO, TYPE::BOOLEAN, SCOPE::INSTANCE},
        {REGISTER_LOCATION_TYPE, TYPE::CHOICE, SCOPE::INSTANCE, {TESSEL_REGISTER, OFF}},
        {FABRIC_REGISTER_LOCATION, TYPE::LOCATION_TEXT, SCOPE::INSTANCE},
        {FAST_FORWARD_ANALYSIS, TYPE::BOOLEAN, SCOPE::GLOBAL},
        {REGISTER_BYPASS, TYPE::BOOLEAN, SCOPE::INSTANCE},
        {SLK_FILE, TYPE::TEXT, SCOPE::GLOBAL},
        {FAST_PRESERVE, TYPE::TEXT, SCOPE::EITHER},
        {PARTITION, TYPE::PARTITION_KIND_NAME, SCOPE::INSTANCE},
        {LOCATION, TYPE::LOCATION_TEXT, SCOPE::INSTANCE},
        {REGION, TYPE::REGION_TEXT, SCOPE::INSTANCE},
    };
    static const VARIABLE free_text{{}, TYPE::TEXT, SCOPE::EITHER};
    const auto found = std::ranges::find(variables, option, &VARIABLE::option);
    return found == variables.end() ? free_text : *found;
}

template <typename E>
std::optional<E> parse_name_or_number(std::string_view text)
{
    const std::optional<int> number = gen_parse_number<int>(text);
    return number ? enum_from_number<E>(*number) : enum_from_name<E>(text);
}

template <typename E>
std::string list_names(const std::vector<E>& values)
{
    std::string names;
    for (E value : values)
        names += fmt::format("{}{}", names.empty() ? "" : ", ", enum_name(value));
    return names;
}

[[noreturn]] void refuse(const VARIABLE& variable, std::string_view value, std::string_view expected)
{
    throw USER_ERROR("{} takes {}, not \"{}\"", enum_name(variable.option), expected, value);
}

[[noreturn]] void refuse_integer(const VARIABLE& variable, std::string_view value)
{
    refuse(variable, value, fmt::format("an integer from {} to {}", variable.range.min, variable.range.max));
}

std::string_view boolean_text(const VARIABLE& variable, std::string_view value)
{
    if (const std::optional<bool> is_on = gen_parse_bool(value))
        return enum_name(*is_on ? OPTION_VALUE::ON : OPTION_VALUE::OFF);
    const std::optional<OPTION_VALUE> choice = parse_name_or_number<OPTION_VALUE>(value);
    if (choice != OPTION_VALUE::ON && choice != OPTION_VALUE::OFF)
        refuse(variable, value, "ON or OFF");
    return enum_name(*choice);
}

std::string_view choice_text(const VARIABLE& variable, std::string_view value)
{
    const std::optional<OPTION_VALUE> choice = parse_name_or_number<OPTION_VALUE>(value);
    if (!choice || std::ranges::count(variable.choices, *choice) == 0)
        refuse(variable, value, "one of " + list_names(variable.choices));
    return enum_name(*choice);
}

// Choices are kept by name, whichever way they were spelled.
std::string_view checked_text(const VARIABLE& variable, std::string_view value)
{
    switch (variable.type) {
    case TYPE::BOOLEAN: return boolean_text(variable, value);
    case TYPE::CHOICE: return choice_text(variable, value);
    case TYPE::INTEGER:
        if (!gen_parse_number<int>(value))
            refuse_integer(variable, value);
        break;
    case TYPE::FAMILY_CODE:
        if (const std::optional<FAMILY> family = parse_name_or_number<FAMILY>(value))
            return enum_name(*family);
        refuse(variable, value, "a device family");
    case TYPE::PARTITION_KIND_NAME:
        if (!enum_from_name<PARTITION_KIND>(value))
            refuse(variable, value, "one of " + gen_tolower(list_names(enum_values<PARTITION_KIND>())));
        break;
    case TYPE::LOCATION_TEXT:
        if (!DEV_LOCATION::parse(value))
            refuse(variable, value, "a location such as LAB_X3_Y4_N0 or X3_Y4");
        break;
    case TYPE::REGION_TEXT:
        if (const std::string swapped = qhd_describe_swapped_corners(value); !swapped.empty())
            throw USER_ERROR("{} takes boxes such as \"X1 Y1 X4 Y6; X8 Y1 X9 Y2\", and in \"{}\" {}",
                             enum_name(variable.option), value, swapped);
        if (!qhd_parse_region(value))
            refuse(variable, value, "boxes such as \"X1 Y1 X4 Y6; X8 Y1 X9 Y2\"");
        break;
    case TYPE::TEXT: break;
    }
    return value;
}

} // namespace

const HDB_OPTION* HDB_OPTION::get_option(PROJECT_OPTION option)
{
    return ACF_MANAGER::get().find(option);
}

const HDB_OPTION* HDB_OPTION::get_option(PROJECT_OPTION option, const HDB_INSTANCE_NAME* instance)
{
    // Passes ask for every atom, and most options are never assigned: spare them the path.
    if (!instance || !instance->get_parent() || ACF_MANAGER::get().get_all(option).empty())
        return nullptr;
    return ACF_MANAGER::get().find(option, instance->get_short_hpath());
}

const HDB_OPTION* HDB_OPTION::get_inherited_option(PROJECT_OPTION option, const HDB_INSTANCE_NAME* instance)
{
    for (; instance; instance = instance->get_parent())
        if (const HDB_OPTION* found = get_option(option, instance))
            return found;
    return get_option(option);
}

bool HDB_OPTION::is_on(PROJECT_OPTION option)
{
    const HDB_OPTION* found = get_option(option);
    return found && found->get_bool_value();
}

bool HDB_OPTION::is_on(PROJECT_OPTION option, const HDB_INSTANCE_NAME* instance)
{
    const HDB_OPTION* found = get_option(option, instance);
    return found && found->get_bool_value();
}

bool HDB_OPTION::get_bool_value() const
{
    return gen_parse_bool(m_text).value_or(false);
}

OPTION_VALUE HDB_OPTION::get_enum_value() const
{
    return enum_from_name<OPTION_VALUE>(m_text).value_or(OPTION_VALUE::OFF);
}

int HDB_OPTION::get_int_value() const
{
    return gen_parse_number<int>(m_text).value_or(0);
}

ACF_MANAGER& ACF_MANAGER::get()
{
    static ACF_MANAGER manager;
    return manager;
}

void ACF_MANAGER::set(PROJECT_OPTION option, std::string_view value, std::string_view instance)
{
    const VARIABLE& variable = variable_of(option);
    if (variable.scope == SCOPE::GLOBAL && !instance.empty())
        throw USER_ERROR("{} applies to the whole project, not to an instance", enum_name(option));
    if (variable.scope == SCOPE::INSTANCE && instance.empty())
        throw USER_ERROR("{} applies to an instance; name one with -to", enum_name(option));

    if (value.empty())
        m_options[option].erase(std::string(instance));
    else
        m_options[option].insert_or_assign(std::string(instance),
                                           HDB_OPTION(std::string(checked_text(variable, value))));
}

const HDB_OPTION* ACF_MANAGER::find(PROJECT_OPTION option, std::string_view instance) const
{
    const BY_INSTANCE& assignments = get_all(option);
    const auto found = assignments.find(instance);
    return found == assignments.end() ? nullptr : &found->second;
}

const ACF_MANAGER::BY_INSTANCE& ACF_MANAGER::get_all(PROJECT_OPTION option) const
{
    static const BY_INSTANCE none;
    const auto found = m_options.find(option);
    return found == m_options.end() ? none : found->second;
}

PROJECT_OPTION acf_parse_variable(std::string_view text)
{
    if (const std::optional<PROJECT_OPTION> option = parse_name_or_number<PROJECT_OPTION>(text))
        return *option;
    std::vector<std::string> names;
    for (const PROJECT_OPTION option : enum_values<PROJECT_OPTION>())
        names.emplace_back(enum_name(option));
    if (const std::vector<std::string> closest = gen_closest_words(gen_toupper(text), names, 1); !closest.empty())
        throw USER_ERROR("Unknown assignment \"{}\"; {}", text, gen_closest_phrase(closest));
    throw USER_ERROR("Unknown assignment \"{}\"; the assignments are {}", text,
                     list_names(enum_values<PROJECT_OPTION>()));
}

bool acf_variable_includes_family(PROJECT_OPTION option, FAMILY family)
{
    switch (option) {
    case PROJECT_OPTION::FORCE_TESSEL_REGISTER_FOR_PERIPHERY_CORE_TRANSFER:
    case PROJECT_OPTION::FORCE_TESSEL_REGISTER_FOR_CORE_PERIPHERY_TRANSFER:
    case PROJECT_OPTION::TESSEL_REGISTER_DELAY_CHAIN:
    case PROJECT_OPTION::FABRIC_REGISTER_LOCATION: return family == FAMILY::KR || family == FAMILY::QZ;
    default: return family != FAMILY::NONE;
    }
}

void acf_check_new_value(PROJECT_OPTION option, std::string_view value)
{
    const VARIABLE& variable = variable_of(option);
    const std::optional<int> number = gen_parse_number<int>(value);
    if (variable.type == TYPE::INTEGER && number && !variable.range.contains(*number))
        refuse_integer(variable, value);
}

std::optional<ACF_INTEGER_RANGE> acf_get_integer_range_for_variable(PROJECT_OPTION option)
{
    const VARIABLE& variable = variable_of(option);
    return variable.type == TYPE::INTEGER ? std::optional(variable.range) : std::nullopt;
}
