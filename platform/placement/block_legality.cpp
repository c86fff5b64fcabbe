#include "platform/placement/block_legality.h"

#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/lab_legality.h"
#include "platform/placement/logic_element.h"
#include "platform/placement/place_db.h"

#include <algorithm>

namespace {

const DEV_DEVICE& device()
{
    return PLACE_DB::get() ? PLACE_DB::get()->get_device() : *DMGR_UTILITY::get_current_device();
}

bool is_reserved(GID site)
{
    return PLACE_DB::get() && PLACE_DB::get()->is_reserved(site);
}

bool register_suits(const CDB_ATOM_NODE* reg, const DYGR_PLACE_BLOCK& site)
{
    if (site.kind == DEVICE_ELEMENT::LAB_FF)
        return lab_is_fabric_place(site.z) == CUT_ATOM_UTIL::is_hipi_marked_reg(reg);
    return !CUT_ATOM_UTIL::is_hipi_marked_reg(reg) &&
           (site.kind == DEVICE_ELEMENT::INPUT_REGISTER_SITE || site.kind == DEVICE_ELEMENT::OUTPUT_REGISTER_SITE);
}

bool shared_inputs_recur(const CDB_ATOM_NODE* slice, const CDB_ATOM_NODE* other)
{
    return std::all_of(slice->iterms().begin(), slice->iterms().end(), [&](const CDB_ATOM_ITERM* iterm) {
        const bool is_private = iterm->is_used_as(INPUT_PORT::PORTADATAIN) ||
                                (slice->is_lutram() && iterm->is_used_as(INPUT_PORT::RAM_READ_ADDRESS));
        return is_private ||
               iterm->get_source() == other->get_source_of(iterm->get_port_type(), iterm->get_literal_index());
    });
}

BLOCK_FAULT check_places_differ(std::span<const PLACED_ATOM> atoms)
{
    for (size_t n = 0; n < atoms.size(); ++n)
        for (size_t earlier = 0; earlier < n; ++earlier)
            if (atoms[n].z == atoms[earlier].z)
                return BLOCK_FAULT::SITE_TAKEN;
    return BLOCK_FAULT::NONE;
}

BLOCK_FAULT check_ram_block(std::span<const PLACED_ATOM> atoms)
{
    for (size_t n = 1; n < atoms.size(); ++n)
        if (!place_can_share_ports(atoms.front().atom, atoms[n].atom))
            return BLOCK_FAULT::SHARED_PORTS;
    return BLOCK_FAULT::NONE;
}

/// A pad is wired to the buffers of its own cell alone.
BLOCK_FAULT check_io_block(std::span<const PLACED_ATOM> atoms)
{
    for (const PLACED_ATOM& sink : atoms) {
        if (!sink.atom->is_io_pad() && !sink.atom->is_io_ibuf())
            continue;
        const CDB_ATOM_OTERM* link =
            sink.atom->get_source_of(sink.atom->is_io_pad() ? INPUT_PORT::PADIN : INPUT_PORT::I);
        for (const PLACED_ATOM& source : atoms)
            if (link && link->get_my_node() == source.atom && io_cell_of(source.z) != io_cell_of(sink.z))
                return BLOCK_FAULT::CHAIN;
    }
    return BLOCK_FAULT::NONE;
}

BLOCK_FAULT check_route_register(const CDB_ATOM_NODE* reg, GID site)
{
    if (!place_site_suits(reg, site) || is_reserved(site))
        return BLOCK_FAULT::WRONG_SITE;
    const REGISTER_CONTROLS controls = REGISTER_CONTROLS::of(reg);
    if (controls != REGISTER_CONTROLS{.clock = controls.clock})
        return BLOCK_FAULT::FABRIC_REGISTER;

    const DYGR_ROUTE_INFO& graph = device().get_route_info();
    const GID pulse_mux = graph.get_hipi_pulse_mux(site);
    BLOCK_FAULT fault = BLOCK_FAULT::NONE;
    for (const CDB_ATOM_NODE* other : PLACE_DB::get()->get_atoms_at(graph.get_element(site).get_xy())) {
        const GID other_site = other->get_location_index();
        if (other == reg || !device().is_hipi_gid(other_site))
            continue;
        if (other_site == site)
            return BLOCK_FAULT::SITE_TAKEN;
        const CDB_ATOM_OTERM* clock = other->get_source_of(INPUT_PORT::CLK);
        if (clock && controls.clock && clock != controls.clock && graph.get_hipi_pulse_mux(other_site) == pulse_mux)
            fault = BLOCK_FAULT::FABRIC_CLOCK;
    }
    return fault;
}

} // namespace

std::string_view place_describe(BLOCK_FAULT fault)
{
    switch (fault) {
    case BLOCK_FAULT::NONE: break;
    case BLOCK_FAULT::WRONG_SITE: return "the location is reserved or of another kind";
    case BLOCK_FAULT::SITE_TAKEN: return "the location is taken";
    case BLOCK_FAULT::ALE_INPUTS: return "the LUTs of a logic element need too many inputs";
    case BLOCK_FAULT::ALE_CONTROLS: return "registers that share their control pins differ in clock, enable or clear";
    case BLOCK_FAULT::CHAIN: return "a dedicated link cannot be made";
    case BLOCK_FAULT::LAB_CONTROLS: return "the LAB needs too many clocks, enables or clears";
    case BLOCK_FAULT::LAB_INPUTS: return "too many signals enter the LAB";
    case BLOCK_FAULT::SHARED_PORTS: return "memory slices differ on an input that they share";
    case BLOCK_FAULT::FABRIC_REGISTER: return "the location cannot serve the connections of a fabric register";
    case BLOCK_FAULT::FABRIC_CLOCK: return "the pulse mux of the location carries another clock";
    }
    return "the block is legal";
}

DEVICE_ELEMENT place_site_kind(const CDB_ATOM_NODE* atom)
{
    switch (atom->get_type()) {
    case ATOM_TYPE::LCELL_COMB:
    case ATOM_TYPE::LOGIC_MODULE: return DEVICE_ELEMENT::LAB_COMB;
    case ATOM_TYPE::FF: return CUT_ATOM_UTIL::is_hipi_marked_reg(atom) ? DEVICE_ELEMENT::NONE : DEVICE_ELEMENT::LAB_FF;
    case ATOM_TYPE::LUTRAM: return DEVICE_ELEMENT::MLAB_CELL;
    case ATOM_TYPE::RAM: return DEVICE_ELEMENT::RAM_SLICE;
    case ATOM_TYPE::MAC:
    case ATOM_TYPE::DSP_PRIME: return DEVICE_ELEMENT::DSP_SLICE;
    case ATOM_TYPE::IO_PAD: return DEVICE_ELEMENT::IO_PAD_SITE;
    case ATOM_TYPE::IO_IBUF: return DEVICE_ELEMENT::INPUT_PAD_SITE;
    case ATOM_TYPE::IO_OBUF: return DEVICE_ELEMENT::OUTPUT_PAD_SITE;
    case ATOM_TYPE::IOPLL: return DEVICE_ELEMENT::PLL_SITE;
    case ATOM_TYPE::PERIPHERY_BLOCK: return DEVICE_ELEMENT::PERIPHERY_SITE;
    case ATOM_TYPE::CLKBUF: return DEVICE_ELEMENT::CLOCK_BUFFER_SITE;
    case ATOM_TYPE::CLOCK_GATE: return DEVICE_ELEMENT::CLOCK_GATE_SITE;
    case ATOM_TYPE::CLK_PULSE: return DEVICE_ELEMENT::CLOCK_PULSE_SITE;
    default: return DEVICE_ELEMENT::NONE;
    }
}

bool place_site_suits(const CDB_ATOM_NODE* atom, GID site)
{
    if (is_routing_gid(site))
        return CUT_ATOM_UTIL::is_hipi_marked_reg(atom) && device().is_hipi_gid(site);
    const DYGR_PLACE_INFO& places = device().get_place_info();
    const DYGR_PLACE_BLOCK* block = places.get_block(site);
    if (!block || block->is_top_level())
        return false;
    if (atom->is_ff())
        return register_suits(atom, *block);
    const DEVICE_ELEMENT kind = place_site_kind(atom);
    return kind != DEVICE_ELEMENT::NONE && places.can_hold(site, kind);
}

bool place_can_share_ports(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b)
{
    return shared_inputs_recur(a, b) && shared_inputs_recur(b, a);
}

bool place_has_block_rules(DEVICE_ELEMENT top_level_kind)
{
    // The kinds that place_check_block checks further.
    return top_level_kind == DEVICE_ELEMENT::LAB || top_level_kind == DEVICE_ELEMENT::RAM_BLOCK ||
           top_level_kind == DEVICE_ELEMENT::IO_BLOCK;
}

BLOCK_FAULT place_check_block(GID block, std::span<const PLACED_ATOM> atoms)
{
    const DYGR_PLACE_BLOCK* top = device().get_place_info().get_block(block);
    if (!top)
        return BLOCK_FAULT::WRONG_SITE;
    for (const auto& [atom, z] : atoms) {
        const GID site = place_site_of(block, z);
        if (z < 0 || z >= top->sub_block_count || !place_site_suits(atom, site) || is_reserved(site))
            return BLOCK_FAULT::WRONG_SITE;
    }
    if (top->kind == DEVICE_ELEMENT::LAB)
        return place_check_lab(atoms, LAB_MAX_INPUT_SIGNALS);

    if (const BLOCK_FAULT fault = check_places_differ(atoms); fault != BLOCK_FAULT::NONE)
        return fault;
    if (top->kind == DEVICE_ELEMENT::RAM_BLOCK)
        return check_ram_block(atoms);
    return top->kind == DEVICE_ELEMENT::IO_BLOCK ? check_io_block(atoms) : BLOCK_FAULT::NONE;
}

std::vector<PLACED_ATOM> place_occupants(GID block, const CDB_ATOM_NODE* except)
{
    const DYGR_PLACE_INFO& places = device().get_place_info();
    std::vector<PLACED_ATOM> occupants;
    for (CDB_ATOM_NODE* atom : PLACE_DB::get()->get_atoms_in_bcm(block))
        if (atom != except)
            occupants.push_back({atom, places.get_block(atom->get_location_index())->z});
    return occupants;
}

BLOCK_FAULT place_check_location(GID site)
{
    if (is_routing_gid(site)) {
        const CDB_ATOM_NODE* reg = PLACE_DB::get()->get_atom(site);
        return reg ? check_route_register(reg, site) : BLOCK_FAULT::NONE;
    }
    const GID block = device().get_place_info().get_top_level_gid(site);
    if (PLACE_DB::get()->get_atom(block))
        return BLOCK_FAULT::WRONG_SITE;
    return place_check_block(block, place_occupants(block));
}

BLOCK_FAULT place_check_move(CDB_ATOM_NODE* atom, GID site)
{
    if (is_routing_gid(site))
        return check_route_register(atom, site);
    if (!place_site_suits(atom, site))
        return BLOCK_FAULT::WRONG_SITE;
    const DYGR_PLACE_BLOCK& place = *device().get_place_info().get_block(site);
    std::vector<PLACED_ATOM> atoms = place_occupants(place.parent, atom);
    atoms.push_back({atom, place.z});
    return place_check_block(place.parent, atoms);
}
