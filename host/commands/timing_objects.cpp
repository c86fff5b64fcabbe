#include "host/commands/timing_objects.h"

#include "platform/core/user_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/tcl/help.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>
#include <unordered_map>

namespace {

using KIND = SDC_OBJECT::KIND;

/// One Tcl object for each kind and name, kept for good. It is known by its address, which survives every list command.
class ELEMENTS {
public:
    static ELEMENTS& get()
    {
        static auto* const elements = new ELEMENTS;
        return *elements;
    }

    Tcl_Obj* intern(KIND kind, const std::string& name)
    {
        Tcl_Obj*& element = m_by_name[{kind, name}];
        if (!element) {
            element = atcl_new_string(name);
            Tcl_IncrRefCount(element);
            m_kinds[element] = kind;
        }
        return element;
    }

    KIND kind_of(const Tcl_Obj* element) const
    {
        const auto found = m_kinds.find(element);
        return found == m_kinds.end() ? KIND::ANY : found->second;
    }

private:
    std::map<std::pair<KIND, std::string>, Tcl_Obj*> m_by_name;
    std::unordered_map<const Tcl_Obj*, KIND> m_kinds;
};

/// Takes a name, a collection, or a list of either.
void flatten(Tcl_Obj* value, SDC_OBJECTS& objects)
{
    const auto kind_of = [](const Tcl_Obj* element) { return ELEMENTS::get().kind_of(element); };
    const std::string text = Tcl_GetString(value);
    int count = 0;
    Tcl_Obj** elements = nullptr;
    if (kind_of(value) != KIND::ANY || Tcl_ListObjGetElements(nullptr, value, &count, &elements) != TCL_OK)
        objects.push_back({text, kind_of(value)});
    else if (count == 1 && text == Tcl_GetString(elements[0]))
        objects.push_back({text, kind_of(elements[0])});
    else
        std::for_each(elements, elements + count, [&](Tcl_Obj* element) { flatten(element, objects); });
}

std::vector<std::string> atom_names(const auto& is_wanted)
{
    std::vector<std::string> names;
    for (const CDB_ATOM_NODE* atom : CDB_CHIP_DB_ENTRY::get()->get_atom_netlist()->nodes())
        if (is_wanted(*atom))
            names.push_back(atom->get_string_hpath());
    return names;
}

std::vector<std::string> clock_names()
{
    std::vector<std::string> names;
    for (const SDC_CLOCK& clock : TDB_MANAGER::get()->get_constraints().clocks)
        names.push_back(clock.name);
    // Only the default clocks depend on the design.
    if (names.empty())
        for (const STA_CLOCK& clock : STA_SLACK_CALCULATOR().get_clocks())
            names.push_back(clock.name);
    return names;
}

} // namespace

std::string timing_kinds_text(std::initializer_list<KIND> kinds)
{
    constexpr std::array NAMES{"object", "clock", "port", "cell"};
    std::string text;
    for (const KIND kind : kinds)
        text += fmt::format("{}{}", text.empty() ? "" : " or ", NAMES[static_cast<size_t>(kind)]);
    return text;
}

std::vector<std::string> timing_object_names(KIND kind)
{
    if (kind == KIND::CLOCK)
        return clock_names();
    return atom_names([kind](const CDB_ATOM_NODE& atom) { return atom.is_port() == (kind == KIND::PORT); });
}

std::vector<std::string> timing_port_names(bool outputs)
{
    return atom_names(
        [outputs](const CDB_ATOM_NODE& atom) { return atom.is_port() && atom.is_output_port() == outputs; });
}

int answer_with_collection(const ATCL_ARGS& args, KIND kind, const std::vector<std::string>& names)
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& name : names)
        Tcl_ListObjAppendElement(nullptr, list, ELEMENTS::get().intern(kind, name));
    Tcl_SetObjResult(args.interp(), list);
    return TCL_OK;
}

SDC_OBJECTS get_timing_objects(const ATCL_ARGS& args, std::string_view option, std::initializer_list<KIND> kinds)
{
    SDC_OBJECTS objects;
    if (!args.is_option_given(option))
        return objects;
    flatten(args.get_object(option), objects);
    if (objects.empty())
        throw USER_ERROR("{}: {} is an empty list", args.command().name,
                         atcl_spell(*args.command().find_option(option)));

    std::map<KIND, std::vector<std::string>> names;
    for (SDC_OBJECT& object : objects) {
        const auto names_one_of = [&](KIND kind) {
            if (object.kind != KIND::ANY)
                return object.kind == kind;
            if (!names.contains(kind))
                names[kind] = timing_object_names(kind);
            return std::any_of(names[kind].begin(), names[kind].end(),
                               [&](const std::string& name) { return sdc_matches(object.pattern, name); });
        };
        // An element of a collection is of its kind alone, though a port or a cell may share its name.
        if (std::none_of(kinds.begin(), kinds.end(), names_one_of) && object.kind != KIND::ANY)
            throw USER_ERROR("{}: \"{}\" is a {}, not a {}: give the name alone, or a collection of that kind",
                             args.command().name, object.pattern, timing_kinds_text({object.kind}),
                             timing_kinds_text(kinds));
        if (std::none_of(kinds.begin(), kinds.end(), names_one_of))
            throw USER_ERROR("{}: \"{}\" is no {}", args.command().name, object.pattern, timing_kinds_text(kinds));
        if (kinds.size() == 1)
            object.kind = *kinds.begin();
    }
    return objects;
}
