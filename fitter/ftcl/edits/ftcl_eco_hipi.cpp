#include "fitter/ftcl/edits/ftcl_eco_hipi.h"

#include "fitter/ftcl/edits/ftcl_eco_bypass.h"
#include "fitter/ftcl/edits/ftcl_eco_connect.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/failure_texts.h"
#include "platform/core/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/lab_layout.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_re_routing.h"

#include <algorithm>
#include <map>

namespace {

VCM& vcm()
{
    return FTCL_ECO_CONTEXT::get().vcm;
}

GID read_gid(std::string_view word)
{
    return static_cast<GID>(ftcl_eco_read_uint(word).value_or(format_as(GID::NONE)));
}

std::vector<CDB_ATOM_ITERM*> inputs_in_use_but_clock(const CDB_ATOM_NODE* node)
{
    std::vector<CDB_ATOM_ITERM*> inputs;
    std::ranges::copy_if(node->iterms(), std::back_inserter(inputs), [](const CDB_ATOM_ITERM* iterm) {
        return iterm->is_connected() && !iterm->is_used_as(INPUT_PORT::CLK);
    });
    return inputs;
}

bool is_synchronous(const CDB_ATOM_ITERM* iterm)
{
    return iterm->is_used_as(INPUT_PORT::D) || iterm->is_used_as(INPUT_PORT::ENA) ||
           iterm->is_used_as(INPUT_PORT::SCLR);
}

bool is_in_use(const CDB_ATOM_NODE* node, INPUT_PORT port)
{
    const CDB_ATOM_ITERM* iterm = node->get_input_term_by_type(port);
    return iterm && iterm->is_connected();
}

/// The register's place if it stands in a logic element.
const DYGR_PLACE_BLOCK* ale_place_of(const CDB_ATOM_NODE* ff)
{
    const DYGR_PLACE_BLOCK* place = PLACE_DB::get()->get_device().get_place_info().get_block(ff->get_location_index());
    return place && place->kind == DEVICE_ELEMENT::LAB_FF && lab_is_register_place(place->z) ? place : nullptr;
}

GID lab_register_gid(const DYGR_PLACE_BLOCK& in_lab, int z)
{
    return PLACE_DB::get()->get_device().get_place_info().get_gid(DEVICE_ELEMENT::LAB_FF, in_lab.x, in_lab.y, z);
}

GID ftcl_eco_get_partner_ff_location(const CDB_ATOM_NODE* ff)
{
    const DYGR_PLACE_BLOCK* place = ale_place_of(ff);
    return place ? lab_register_gid(*place, place->z % HALF_PLACES == 1 ? place->z + 1 : place->z - 1) : GID::NONE;
}

GID ftcl_eco_get_lab_hipi_location(const CDB_ATOM_ITERM* secondary)
{
    const DYGR_PLACE_BLOCK* place = ale_place_of(secondary->get_my_node());
    if (!place)
        return GID::NONE;
    const int half = lab_half_of(place->z);
    return lab_register_gid(*place, secondary->is_used_as(INPUT_PORT::ENA) ? lab_enable_fabric_place(half)
                                                                           : lab_sync_clear_fabric_place(half));
}

// Forward

bool can_move_forward(const CDB_ATOM_NODE* node)
{
    const CDB_ATOM_OTERM* output = node->get_single_oterm();
    if (!output)
        return ftcl_eco_refuse("Cannot convert to hipi: no oterm");
    if (!output->has_fanout())
        return ftcl_eco_refuse("Cannot convert to hipi: no fanout");
    if (CUT_HIPI_UTIL::is_ff_bypassed(node))
        return ftcl_eco_refuse("Cannot convert to hipi: is a bypass");
    if (!std::ranges::all_of(inputs_in_use_but_clock(node), is_synchronous))
        return ftcl_eco_refuse("Cannot convert to hipi: unsupported iterm");
    if (!node->is_ff() || !is_in_use(node, INPUT_PORT::CLK) || !is_in_use(node, INPUT_PORT::D))
        return ftcl_eco_refuse("Cannot convert to hipi: requires clock and data-in iterms");
    for (const CDB_ATOM_ITERM* fanout : output->fanout(CDB_TRAVERSE::LOCAL)) {
        if (fanout->get_my_node()->is_hierarchy_boundary())
            return ftcl_eco_refuse("Cannot move forward to hipi: has cross-partition fanout");
    }
    return true;
}

CDB_ATOM_OTERM* add_register_behind(CDB_ATOM_NODE* node, GID location)
{
    CDB_ATOM_NODE* b_hipi = vcm().duplicate_atom(node, nullptr, ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    vcm().set_location(b_hipi, location);
    CDB_ATOM_ITERM* data = b_hipi->get_input_term_by_type(INPUT_PORT::D);
    vcm().disconnect(data, false);
    vcm().connect(node->get_single_oterm(), data);
    return b_hipi->get_single_oterm();
}

/// The element through which the route enters an input; NONE when it has no route.
GID feeding_element(const CDB_ATOM_ITERM* iterm)
{
    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    const RECORD_ID record = routing.find_through_register(iterm);
    return record == RECORD_ID::NONE ? GID::NONE : routing.get_gid(routing.get_parent(record));
}

// Backward

bool can_move_input_backward(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* node = iterm->get_my_node();
    if (!iterm->get_source() || ftcl_eco_get_routing().find_through_register(iterm) == RECORD_ID::NONE)
        return ftcl_eco_refuse(
            "Skipping move backward to hipi: unlikely to pass since there is an internal connection");
    if (iterm->get_source() != iterm->get_source(CDB_TRAVERSE::LOCAL))
        return ftcl_eco_refuse("Cannot move backward to hipi: has cross-partition fanin");
    if (!is_synchronous(iterm))
        return ftcl_eco_refuse("Cannot move backward to hipi: unsupported iterm type");
    const CDB_ATOM_NODE* partner = PLACE_DB::get()->get_atom(ftcl_eco_get_partner_ff_location(node));
    if (!iterm->is_used_as(INPUT_PORT::D) && partner && is_in_use(partner, iterm->get_port_type()))
        return ftcl_eco_refuse("Cannot move backward to hipi: secondary signal is shared with other half-ALE ff");
    return true;
}

/// A chain of plain fabric registers on one clock delays alike wherever in it one more is put. The start has most room.
CDB_ATOM_ITERM* find_insertion_point(CDB_ATOM_ITERM* iterm, const CDB_SIGNAL& clock)
{
    for (;;) {
        const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
        const CDB_ATOM_NODE* driver = source->get_my_node();
        if (!CUT_ATOM_UTIL::is_hipi_marked_reg(driver) || source->has_fanout_greater_than(1))
            return iterm;
        const CDB_ATOM_ITERM* driver_clock = driver->get_input_term_by_type(INPUT_PORT::CLK);
        const std::vector<CDB_ATOM_ITERM*> inputs = inputs_in_use_but_clock(driver);
        if (!driver_clock || driver_clock->get_signal() != clock || inputs.size() != 1 ||
            !inputs.front()->is_used_as(INPUT_PORT::D) || !inputs.front()->get_source())
            return iterm;
        iterm = inputs.front();
    }
}

bool powers_up_high(const CDB_ATOM_NODE* reg)
{
    return reg->get_parameter(ATOM_PARAMETER::POWERS_UP_HIGH) != 0;
}

/// The moved register passes its data on from now on, so from power-up on its output is what the register that leads
/// to it gives: each fabric register between the data input and the insertion point takes the power-up value of the
/// one after it, and the new register the value of the first. Answers that value.
bool shift_power_ups(const CDB_ATOM_ITERM* data, const CDB_ATOM_ITERM* point)
{
    bool value = powers_up_high(data->get_my_node()) != data->is_inverted();
    for (const CDB_ATOM_ITERM* iterm = data; iterm != point;) {
        CDB_ATOM_NODE* reg = iterm->get_source(CDB_TRAVERSE::LOCAL)->get_my_node();
        const bool before = powers_up_high(reg);
        vcm().set_atom_parameter(reg, ATOM_PARAMETER::POWERS_UP_HIGH, value);
        iterm = reg->get_input_term_by_type(INPUT_PORT::D);
        value = before != iterm->is_inverted();
    }
    return value;
}

void add_register_before(CDB_ATOM_ITERM* iterm, GID location)
{
    const CDB_ATOM_NODE* node = iterm->get_my_node();
    const CDB_ATOM_ITERM* clock = node->get_input_term_by_type(INPUT_PORT::CLK);
    CDB_ATOM_NODE* b_hipi = vcm().create_atom(ATOM_TYPE::FF, OUTPUT_PORT::Q, node, iterm->get_wysiwyg_port_name(),
                                              ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    if (iterm->is_used_as(INPUT_PORT::D))
        vcm().set_location(b_hipi, location);
    vcm().connect(clock->get_source(CDB_TRAVERSE::LOCAL), {b_hipi->get_id(), INPUT_PORT::CLK}, clock->is_inverted(),
                  clock->is_global());

    CDB_ATOM_ITERM* point = find_insertion_point(iterm, clock->get_signal());
    if (iterm->is_used_as(INPUT_PORT::D))
        vcm().set_atom_parameter(b_hipi, ATOM_PARAMETER::POWERS_UP_HIGH, shift_power_ups(iterm, point));
    vcm().connect(point->get_source(CDB_TRAVERSE::LOCAL), {b_hipi->get_id(), INPUT_PORT::D});
    ftcl_eco_move_to_source(point, b_hipi->get_single_oterm(), false);
    if (!point->is_used_as(INPUT_PORT::D))
        vcm().set_location(b_hipi, ftcl_eco_get_lab_hipi_location(point));
}

// In place, and back

bool convert_to_hipi(CDB_ATOM_NODE* node)
{
    if (!node->is_ff() || !std::ranges::all_of(inputs_in_use_but_clock(node), is_synchronous))
        return ftcl_eco_refuse("Cannot convert to hipi: unsupported iterm type");
    vcm().set_location(node, GID::NONE);
    vcm().set_atom_parameter(node, ATOM_PARAMETER::PHYS_IMPL, enum_number(ATOM_MODE::DEV_PHYS_IMPL_HIPI));
    return true;
}

bool can_leave_fabric(const CDB_ATOM_NODE* node, bool needs_source)
{
    const CDB_ATOM_ITERM* data = node->get_input_term_by_type(INPUT_PORT::D);
    if (!node->get_single_oterm())
        return ftcl_eco_refuse("Cannot convert to ale: no oterm");
    if (!data)
        return ftcl_eco_refuse("Cannot convert to ale: no data-in iterm");
    if (needs_source && !data->get_source(CDB_TRAVERSE::LOCAL))
        return ftcl_eco_refuse("Cannot convert to ale: no source");
    if (!node->get_input_term_by_type(INPUT_PORT::CLK))
        return ftcl_eco_refuse("Cannot convert to ale: no clock iterm");
    return CUT_ATOM_UTIL::is_hipi_marked_reg(node) || ftcl_eco_refuse("Cannot convert to ale: not a hipi");
}

bool move_to_ale(CDB_ATOM_NODE* node, GID location)
{
    static uint64_t calls = 0;
    ftcl_debug_print("ECO_VCM[%03d]: move_to_ale(%d,%u) %s", calls++, node->get_id(), location,
                     node->get_string_hpath());
    if (!can_leave_fabric(node, false))
        return false;
    vcm().set_location(node, GID::NONE);
    vcm().set_atom_parameter(node, ATOM_PARAMETER::PHYS_IMPL, enum_number(ATOM_MODE::ALE_FF));
    vcm().set_location(node, location);
    return true;
}

/// The bypassed registers that can take over a fabric register's job; none, with a trace, if they cannot.
std::optional<std::vector<CDB_ATOM_NODE*>> find_heirs(const CDB_ATOM_NODE* node, bool forward)
{
    const auto refuse = [](std::string_view reason) {
        ftcl_debug_print("%s", reason);
        return std::nullopt;
    };
    if (!forward) {
        const CDB_ATOM_OTERM* source = node->get_input_term_by_type(INPUT_PORT::D)->get_source(CDB_TRAVERSE::LOCAL);
        if (!CUT_HIPI_UTIL::is_ff_bypassed(source->get_my_node()))
            return refuse("Cannot move backward to bypass: source not a bypass");
        if (source->has_fanout_greater_than(1, CDB_TRAVERSE::LOCAL))
            return refuse("Cannot move backward to bypass: bypass is multi-fanout");
        return std::vector{source->get_my_node()};
    }
    std::vector<CDB_ATOM_NODE*> heirs;
    for (const CDB_ATOM_ITERM* fanout : node->get_single_oterm()->fanout(CDB_TRAVERSE::LOCAL)) {
        if (!CUT_HIPI_UTIL::is_ff_bypassed(fanout->get_my_node()))
            return refuse("Cannot move forward to bypass: destination not a bypass");
        if (!ftcl_eco_is_simple_bypass_ff(fanout->get_my_node()))
            return refuse("Cannot move forward to bypass: not a simple bypass");
        heirs.push_back(fanout->get_my_node());
    }
    return heirs;
}

bool move_to_bypass(CDB_ATOM_NODE* node, bool forward)
{
    static uint64_t calls = 0;
    ftcl_debug_print("ECO_VCM[%03d]: move_to_bypass(%u) %s", calls++, node->get_id(), forward ? "forward" : "backward");
    const auto heirs = can_leave_fabric(node, true) ? find_heirs(node, forward) : std::nullopt;
    if (!heirs)
        return false;
    for (CDB_ATOM_NODE* heir : *heirs)
        vcm().set_atom_parameter(heir, ATOM_PARAMETER::BYPASS, false);
    ftcl_eco_splice_out_register(node, false);
    return true;
}

bool move_to_hipi(CDB_ATOM_NODE* node, const std::string& mode)
{
    const std::vector<std::string> fields = ftcl_eco_split(mode, ':');
    const GID location = fields.size() > 1 ? read_gid(fields[1]) : GID::NONE;
    if (mode.starts_with("backward"))
        return move_backward_to_hipi(node, location);
    if (mode.starts_with("convert"))
        return convert_to_hipi(node);
    return move_forward_to_hipi(node, mode.starts_with("forward") ? location : read_gid(mode));
}

/// The placed fabric registers next to these on their routes: the one that feeds each, and those that each feeds.
std::vector<CDB_ATOM_NODE*> placed_neighbours_on_route(const std::vector<CDB_ATOM_NODE*>& registers)
{
    std::vector<CDB_ATOM_NODE*> neighbours;
    const auto add = [&](CDB_ATOM_NODE* atom) {
        if (atom->is_route_register() && atom->is_placed() && std::ranges::find(neighbours, atom) == neighbours.end())
            neighbours.push_back(atom);
    };
    for (const CDB_ATOM_NODE* reg : registers) {
        if (const CDB_ATOM_OTERM* source = reg->get_source_of(INPUT_PORT::D))
            add(source->get_my_node());
        for (const CDB_ATOM_ITERM* sink : reg->get_single_oterm()->fanout(CDB_TRAVERSE::LOCAL))
            add(sink->get_my_node());
    }
    return neighbours;
}

VCM_RESULT place_all_of(const std::vector<CDB_ATOM_NODE*>& atoms)
{
    std::vector<ATOM_ID> ids;
    std::ranges::transform(atoms, std::back_inserter(ids), &CDB_ATOM_NODE::get_id);
    return vcm().place_nodes(ids);
}

/// The fabric registers that a move made or converted, and that it gave no site, are put on their routes before it
/// ends: nothing else would place them, and a commit refuses them unplaced. A route that holds a fabric register next
/// to them may have no room left on its side, so that one is placed again with them where need be.
bool place_fabric_registers(const CDB_ATOM_NODE* node, ATOM_ID first_new)
{
    std::vector<CDB_ATOM_NODE*> unplaced;
    for (CDB_ATOM_NODE* atom : vcm().get_pending_atoms())
        if ((atom == node || atom->get_id() >= first_new) && atom->is_route_register() && !atom->is_placed())
            unplaced.push_back(atom);
    if (unplaced.empty() || place_all_of(unplaced).is_ok())
        return true;
    for (CDB_ATOM_NODE* neighbour : placed_neighbours_on_route(unplaced)) {
        vcm().set_location(neighbour, GID::NONE);
        unplaced.push_back(neighbour);
    }
    const VCM_RESULT result = place_all_of(unplaced);
    return result.is_ok() || ftcl_eco_refuse("Cannot place the fabric registers of the move: %s",
                                             ftcl_eco_vcm_status_text(result.status));
}

bool ftcl_eco_vcm_move_to_hipi(ATCL_ARGS& args)
{
    const std::string& mode = ftcl_eco_arg(args, 2);
    ftcl_debug_print("move_to_hipi( %s, %s )", ftcl_eco_arg(args, 1), mode);
    CDB_ATOM_NODE* node = ftcl_eco_modifiable_node_operand(ftcl_eco_arg(args, 1));
    if (!node)
        return false;
    const ATOM_ID first_new = CDB_ATOM_NODE::get_next_id();
    return move_to_hipi(node, mode) && place_fabric_registers(node, first_new);
}

bool ftcl_eco_vcm_move_to_ale(ATCL_ARGS& args)
{
    constexpr std::string_view GID_PREFIX = "GID:";
    const std::string& mode = ftcl_eco_arg(args, 2);
    ftcl_debug_print("move_to_ale( %s, %s )", ftcl_eco_arg(args, 1), mode);
    CDB_ATOM_NODE* node = ftcl_eco_modifiable_node_operand(ftcl_eco_arg(args, 1));
    if (!node)
        return false;
    if (mode == "forward" || mode == "backward")
        return move_to_bypass(node, mode == "forward");
    const GID location = mode.starts_with(GID_PREFIX) ? read_gid(mode.substr(GID_PREFIX.size())) : GID::NONE;
    ftcl_debug_print("Using location GID=%u", location);
    return move_to_ale(node, location);
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"move_to_hipi", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_move_to_hipi},
    {"move_to_ale", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_move_to_ale},
};

} // namespace

bool move_forward_to_hipi(CDB_ATOM_NODE* node, GID location)
{
    static uint64_t calls = 0;
    ftcl_debug_print("ECO_VCM[%03d]: move_forward_to_hipi(%d,%u) %s", calls++, node->get_id(), location,
                     node->get_string_hpath());
    if (!can_move_forward(node))
        return false;

    std::map<GID, CDB_ATOM_OTERM*> register_by_group;
    for (CDB_ATOM_ITERM* fanout : node->get_single_oterm()->fanout()) {
        const GID group = location != GID::NONE ? location : feeding_element(fanout);
        CDB_ATOM_OTERM*& registered = register_by_group[group];
        if (!registered || group == GID::NONE)
            registered = add_register_behind(node, location);
        ftcl_eco_move_to_source(fanout, registered, false);
    }
    vcm().set_atom_parameter(node, ATOM_PARAMETER::BYPASS, true);
    return true;
}

bool move_backward_to_hipi(CDB_ATOM_NODE* node, GID location)
{
    static uint64_t calls = 0;
    ftcl_debug_print("ECO_VCM[%03d]: move_backward_to_hipi(%d,%u) %s", calls++, node->get_id(), location,
                     node->get_string_hpath());
    if (CUT_HIPI_UTIL::is_ff_bypassed(node))
        return ftcl_eco_refuse("Cannot convert to hipi: is a bypass");
    if (!node->is_ff() || !node->get_source_of(INPUT_PORT::CLK) || !is_in_use(node, INPUT_PORT::D))
        return ftcl_eco_refuse("Cannot convert to hipi: requires clock and data-in iterms");
    const std::vector<CDB_ATOM_ITERM*> inputs = inputs_in_use_but_clock(node);
    if (!std::ranges::all_of(inputs, can_move_input_backward))
        return false;

    for (CDB_ATOM_ITERM* iterm : inputs)
        add_register_before(iterm, location);
    vcm().set_atom_parameter(node, ATOM_PARAMETER::BYPASS, true);
    return true;
}
