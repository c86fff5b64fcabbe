#include "host/commands/timing_objects.h"

#include "platform/core/user_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_observer.h"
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

/// The names of the ports and cells of the loaded design, read once and kept until a cell comes, goes or changes, or
/// another design is loaded.
class DESIGN_NAMES : private CDB_OBSERVER {
public:
    enum class SET { PORTS, CELLS, INPUTS, OUTPUTS };

    static const TIMING_NAMES& get(SET set)
    {
        static auto* const names = new DESIGN_NAMES;
        return names->read(set);
    }

private:
    const TIMING_NAMES& read(SET set)
    {
        const CDB_ATOM_NETLIST* netlist = CDB_CHIP_DB_ENTRY::get()->get_atom_netlist();
        if (netlist != m_netlist) {
            forget();
            m_netlist = netlist;
        }
        std::optional<TIMING_NAMES>& names = m_sets[static_cast<size_t>(set)];
        if (!names)
            names.emplace(read_names(*netlist, set));
        return *names;
    }

    static std::vector<std::string> read_names(const CDB_ATOM_NETLIST& netlist, SET set)
    {
        std::vector<std::string> names;
        for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
            const bool is_wanted = set == SET::CELLS ? !atom->is_port()
                                   : set == SET::PORTS
                                       ? atom->is_port()
                                       : atom->is_port() && atom->is_output_port() == (set == SET::OUTPUTS);
            if (is_wanted)
                names.push_back(atom->get_string_hpath());
        }
        return names;
    }

    void forget()
    {
        m_netlist = nullptr;
        for (std::optional<TIMING_NAMES>& names : m_sets)
            names.reset();
    }

    void on_atom_added(CDB_ATOM_NODE&) override { forget(); }
    void on_atom_removed(CDB_ATOM_NODE&) override { forget(); }
    void on_atom_changed(CDB_ATOM_NODE&) override { forget(); }
    void on_design_replaced() override { forget(); }

    const CDB_ATOM_NETLIST* m_netlist = nullptr;
    std::array<std::optional<TIMING_NAMES>, 4> m_sets;
};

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

TIMING_NAMES::TIMING_NAMES(std::vector<std::string> names) : m_names(std::move(names))
{
    m_places.reserve(m_names.size());
    for (size_t place = 0; place < m_names.size(); ++place)
        m_places.try_emplace(m_names[place], place);
}

std::optional<size_t> TIMING_NAMES::find(std::string_view name) const
{
    const auto found = m_places.find(name);
    return found == m_places.end() ? std::nullopt : std::optional(found->second);
}

bool TIMING_NAMES::matches(std::string_view pattern) const
{
    if (pattern.find_first_of("*?") == std::string_view::npos)
        return find(pattern).has_value();
    return std::ranges::any_of(m_names, [&](const std::string& name) { return sdc_matches(pattern, name); });
}

const TIMING_NAMES& timing_names(KIND kind)
{
    using SET = DESIGN_NAMES::SET;
    if (kind != KIND::CLOCK)
        return DESIGN_NAMES::get(kind == KIND::PORT ? SET::PORTS : SET::CELLS);
    // Clocks change with every constraint, and are few.
    static std::optional<TIMING_NAMES> clocks;
    clocks.emplace(clock_names());
    return *clocks;
}

const TIMING_NAMES& timing_port_names(bool outputs)
{
    return DESIGN_NAMES::get(outputs ? DESIGN_NAMES::SET::OUTPUTS : DESIGN_NAMES::SET::INPUTS);
}

std::vector<std::string> timing_object_names(KIND kind)
{
    return timing_names(kind).get();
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

    for (SDC_OBJECT& object : objects) {
        const auto names_one_of = [&](KIND kind) {
            if (object.kind != KIND::ANY)
                return object.kind == kind;
            return timing_names(kind).matches(object.pattern);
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
