#include "platform/project/location_assignments.h"

#include "platform/core/messages.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/block_legality.h"
#include "platform/project/assignments.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

namespace {

/// One assignment and the atoms that it binds.
struct DEMAND {
    std::string instance;
    std::string value;
    std::vector<CDB_ATOM_NODE*> atoms;
    /// Whether the instance is a level of hierarchy, as against one cell.
    bool is_group = false;
};

// A pad goes by the name of its port.
const HDB_INSTANCE_NAME* assignable_name_of(const CDB_ATOM_NODE* atom)
{
    if (!atom->is_io_pad())
        return atom->get_instance_name();
    const std::string& unit = atom->get_instance_name()->get_unit_name();
    const HDB_INSTANCE_NAME* port =
        atom->get_instance_name()->get_parent()->find_in_children(std::string_view(unit).substr(0, unit.rfind('~')));
    return port ? port : atom->get_instance_name();
}

// Each atom follows the assignment nearest to it in the hierarchy.
std::vector<DEMAND> collect_demands(const CDB_ATOM_NETLIST& top, PROJECT_OPTION option)
{
    std::vector<DEMAND> demands;
    std::unordered_map<const HDB_INSTANCE_NAME*, size_t> demand_of;
    for (const auto& [instance, assignment] : ACF_MANAGER::get().get_all(option)) {
        if (const HDB_INSTANCE_NAME* name = top.get_namespace().get_instance_name(instance)) {
            demand_of[name] = demands.size();
            demands.push_back({instance, assignment.get_string_value(), {}, !name->children().empty()});
        } else {
            msg_warning("The {} assignment to {} is ignored: the design has no such instance", enum_name(option),
                        instance);
        }
    }
    if (demands.empty())
        return demands;

    for (CDB_ATOM_NODE* atom : top.nodes()) {
        if (!atom->needs_site() || !atom->is_modifiable())
            continue;
        const HDB_INSTANCE_NAME* name = atom->get_instance_name();
        if (!demand_of.contains(name))
            name = assignable_name_of(atom);
        while (name && !demand_of.contains(name))
            name = name->get_parent();
        if (name)
            demands[demand_of[name]].atoms.push_back(atom);
    }
    return demands;
}

bool tile_suits(const DEV_DEVICE& device, XY tile, const CDB_ATOM_NODE* atom)
{
    return atom->is_route_register() || std::ranges::any_of(device.get_place_info().get_gids_at(tile),
                                                            [&](GID site) { return place_site_suits(atom, site); });
}

class CONSTRAINT_BUILDER {
public:
    explicit CONSTRAINT_BUILDER(const DEV_DEVICE& device) : m_device(device) {}

    void add_region(const DEMAND& demand)
    {
        const std::vector<BBOX> boxes = qhd_parse_region(demand.value).value();
        for (const BBOX& box : boxes)
            if (box.intersection(m_device.get_bounds()) != box)
                throw USER_ERROR("REGION {} of {} lies outside the device, {}", demand.value, demand.instance, size());
        for (const CDB_ATOM_NODE* atom : demand.atoms)
            if (!atom->is_io_pad())
                m_by_atom[atom->get_id()].region = m_regions.size();
        m_regions.push_back({demand.instance, boxes});
    }

    void add_location(const DEMAND& demand)
    {
        const DEV_LOCATION location = DEV_LOCATION::parse(demand.value).value();
        const GID gid = m_device.get_gid(location);
        if (gid == GID::NONE)
            throw USER_ERROR("LOCATION {} of {} does not exist on the device, {}", demand.value, demand.instance,
                             size());
        const FMAIN_LOCKED_CONSTRAINT where{BBOX::at(location.tile), location.z ? gid : GID::NONE};

        // An output port shares its name with its driver; the kind of the location tells which of them is meant.
        std::vector<CDB_ATOM_NODE*> atoms = demand.atoms;
        std::erase_if(atoms, [&](const CDB_ATOM_NODE* atom) { return !suits(where, atom); });
        if (demand.is_group ? atoms.size() != demand.atoms.size() : atoms.empty() && !demand.atoms.empty())
            throw USER_ERROR("LOCATION {} cannot hold {}: it is a site of another kind", demand.value, demand.instance);
        for (const CDB_ATOM_NODE* atom : atoms)
            lock(atom, where, demand);
    }

    void store(PLACE_CONSTRAINTS& constraints)
    {
        constraints.clear();
        for (FMAIN_XACTO_REGION& region : m_regions)
            constraints.add_region(std::move(region));
        for (auto& [atom, constraint] : m_by_atom)
            constraints.set(atom, std::move(constraint));
    }

private:
    std::string size() const
    {
        return fmt::format("which is {} by {} tiles", m_device.get_parameters().width,
                           m_device.get_parameters().height);
    }

    bool suits(const FMAIN_LOCKED_CONSTRAINT& where, const CDB_ATOM_NODE* atom) const
    {
        if (!where.is_specified_exactly())
            return tile_suits(m_device, {where.box.x_min, where.box.y_min}, atom);
        return place_site_suits(atom, where.site);
    }

    void lock(const CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& where, const DEMAND& demand)
    {
        FMAIN_LOCATION_CONSTRAINT& constraint = m_by_atom[atom->get_id()];
        if (constraint.region && !m_regions[*constraint.region].contains({where.box.x_min, where.box.y_min}))
            throw USER_ERROR("LOCATION {} of {} lies outside the REGION of {}", demand.value, demand.instance,
                             m_regions[*constraint.region].name);
        if (where.is_specified_exactly()) {
            const auto [owner, is_first] = m_site_owners.emplace(where.site, atom);
            if (!is_first)
                throw USER_ERROR("LOCATION {} is assigned to both {} and {}", demand.value,
                                 owner->second->get_string_hpath(), atom->get_string_hpath());
        }
        constraint.locked[CONSTRAINT_SOURCE::USER_LOCATION] = where;
    }

    const DEV_DEVICE& m_device;
    std::vector<FMAIN_XACTO_REGION> m_regions;
    std::map<ATOM_ID, FMAIN_LOCATION_CONSTRAINT> m_by_atom;
    std::map<GID, const CDB_ATOM_NODE*> m_site_owners;
};

} // namespace

namespace {

/// The boxes as written, whichever order their corners come in.
std::optional<std::vector<BBOX>> read_boxes(std::string_view text)
{
    constexpr size_t NUMBERS_PER_BOX = 4;

    std::vector<std::string> words;
    boost::split(words, gen_toupper(text), boost::is_any_of(" \t,;:_{}"));
    std::erase(words, "");
    if (words.empty() || words.size() % NUMBERS_PER_BOX != 0)
        return std::nullopt;

    std::vector<int> numbers;
    for (std::string_view word : words) {
        if (word.starts_with(numbers.size() % 2 == 0 ? 'X' : 'Y'))
            word.remove_prefix(1);
        const std::optional<int> number = gen_parse_number<int>(word);
        if (!number || *number < 0)
            return std::nullopt;
        numbers.push_back(*number);
    }

    std::vector<BBOX> boxes;
    for (size_t first = 0; first < numbers.size(); first += NUMBERS_PER_BOX)
        boxes.push_back({numbers[first], numbers[first + 1], numbers[first + 2], numbers[first + 3]});
    return boxes;
}

std::string box_text(const BBOX& box)
{
    return fmt::format("X{} Y{} X{} Y{}", box.x_min, box.y_min, box.x_max, box.y_max);
}

} // namespace

std::optional<std::vector<BBOX>> qhd_parse_region(std::string_view text)
{
    std::optional<std::vector<BBOX>> boxes = read_boxes(text);
    return boxes && std::ranges::all_of(*boxes, &BBOX::is_valid) ? boxes : std::nullopt;
}

std::string qhd_describe_swapped_corners(std::string_view text)
{
    const std::optional<std::vector<BBOX>> boxes = read_boxes(text);
    const auto swapped = boxes ? std::ranges::find_if_not(*boxes, &BBOX::is_valid) : std::vector<BBOX>::iterator();
    if (!boxes || swapped == boxes->end())
        return {};
    const BBOX ordered{std::min(swapped->x_min, swapped->x_max), std::min(swapped->y_min, swapped->y_max),
                       std::max(swapped->x_min, swapped->x_max), std::max(swapped->y_min, swapped->y_max)};
    return fmt::format("the box {} gives its corners in the wrong order: a box goes from its lowest X and Y to its "
                       "highest, as {}",
                       box_text(*swapped), box_text(ordered));
}

void qhd_apply_location_assignments(CDB_CHIP_DB_ENTRY& chip)
{
    CONSTRAINT_BUILDER builder(chip.get_device());
    for (const DEMAND& demand : collect_demands(*chip.get_atom_netlist(), PROJECT_OPTION::REGION))
        builder.add_region(demand);
    for (const DEMAND& demand : collect_demands(*chip.get_atom_netlist(), PROJECT_OPTION::LOCATION))
        builder.add_location(demand);
    builder.store(chip.get_constraints());
}
