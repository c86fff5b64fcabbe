#include "platform/placement/port_map.h"

#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/logic_element.h"
#include "platform/placement/named_ports.h"
#include "platform/placement/place_db.h"

namespace {

std::map<CDB_ATOM_LOGICAL_PORT, GID> l_given_pins;

/// A pin within its block.
struct PIN {
    BLOCK_PIN kind;
    int number;
};
using OPTIONAL_PIN = std::optional<PIN>;

/// Null unless the atom stands on a sub-location.
const DYGR_PLACE_BLOCK* site_of(const CDB_ATOM_NODE* atom)
{
    const PLACE_DB* placement = PLACE_DB::get();
    const DYGR_PLACE_BLOCK* site =
        placement ? placement->get_device().get_place_info().get_block(atom->get_location_index()) : nullptr;
    return site && !site->is_top_level() ? site : nullptr;
}

GID resolve(const DYGR_PLACE_BLOCK& site, OPTIONAL_PIN pin)
{
    const DYGR_ROUTE_INFO& graph = PLACE_DB::get()->get_device().get_route_info();
    return pin ? graph.get_block_pin(site.parent, pin->kind, pin->number) : GID::NONE;
}

bool is_in_lab(const DYGR_PLACE_BLOCK& site)
{
    return site.kind == DEVICE_ELEMENT::LAB_COMB || site.kind == DEVICE_ELEMENT::LAB_FF ||
           site.kind == DEVICE_ELEMENT::MLAB_CELL;
}

bool io_links_internally(const CDB_ATOM_ITERM* sink, const DYGR_PLACE_BLOCK& from, const DYGR_PLACE_BLOCK& to)
{
    if (io_cell_of(from.z) != io_cell_of(to.z))
        return false;
    if (to.kind == DEVICE_ELEMENT::INPUT_REGISTER_SITE)
        return from.kind == DEVICE_ELEMENT::INPUT_PAD_SITE && sink->is_used_as(INPUT_PORT::D);
    return to.kind == DEVICE_ELEMENT::OUTPUT_PAD_SITE && from.kind == DEVICE_ELEMENT::OUTPUT_REGISTER_SITE;
}

bool links_internally(const CDB_ATOM_OTERM* source, const CDB_ATOM_ITERM* sink, const DYGR_PLACE_BLOCK& to)
{
    const DYGR_PLACE_BLOCK* from = site_of(source->get_my_node());
    if (!from || from->parent != to.parent)
        return false;
    return is_in_lab(to) ? lab_links_internally(source, from->z, sink, to.z) : io_links_internally(sink, *from, to);
}

/// Numbers the bits of the inputs that `counts` picks, in the order of the kind's table.
template <class FILTER>
int running_bit(const CDB_ATOM_ITERM* iterm, FILTER counts)
{
    int before = 0;
    for (const CDB_INPUT_DEFINITION& input : CDB_ATOM_DEFINITION::of(iterm->get_my_node()->get_type()).inputs) {
        if (input.port == iterm->get_port_type())
            break;
        if (input.role != CDB_PORT_ROLE::CLOCK && !input.is_dedicated && counts(input))
            before += input.width;
    }
    return before + iterm->get_literal_index();
}

int shared_memory_bit(const CDB_ATOM_ITERM* iterm)
{
    return running_bit(iterm, [](const CDB_INPUT_DEFINITION& input) {
        return input.port != INPUT_PORT::PORTADATAIN && input.role != CDB_PORT_ROLE::COMBINATIONAL;
    });
}

OPTIONAL_PIN register_control_pin(INPUT_PORT port, int number)
{
    switch (port) {
    case INPUT_PORT::CLK: return PIN{BLOCK_PIN::CLOCK, number};
    case INPUT_PORT::ENA: return PIN{BLOCK_PIN::ENABLE, number};
    case INPUT_PORT::SCLR: return PIN{BLOCK_PIN::SYNC_CLEAR, number};
    case INPUT_PORT::CLRN: return PIN{BLOCK_PIN::ASYNC_CLEAR, number};
    default: return std::nullopt;
    }
}

OPTIONAL_PIN register_input_pin(const CDB_ATOM_ITERM* iterm, const DYGR_PLACE_BLOCK& site)
{
    const bool in_lab = is_in_lab(site);
    if (!iterm->is_used_as(INPUT_PORT::D))
        return register_control_pin(iterm->get_port_type(), in_lab ? lab_half_of(site.z) : io_register_control(site.z));
    if (!in_lab) {
        const bool is_input = site.kind == DEVICE_ELEMENT::INPUT_REGISTER_SITE;
        const IO_INPUT input = is_input ? IO_INPUT::INPUT_REGISTER_DATA : IO_INPUT::OUTPUT_REGISTER_DATA;
        return PIN{BLOCK_PIN::DATA_INPUT, io_input(io_cell_of(site.z), input)};
    }
    if (!lab_is_fabric_place(site.z))
        return PIN{BLOCK_PIN::REGISTER_DATA, site.z};
    const int half = lab_half_of(site.z);
    return PIN{site.z == lab_enable_fabric_place(half) ? BLOCK_PIN::ENABLE : BLOCK_PIN::SYNC_CLEAR, half};
}

OPTIONAL_PIN lut_place_input_pin(const CDB_ATOM_ITERM* iterm, const DYGR_PLACE_BLOCK& site)
{
    const int half = lab_half_of(site.z);
    if (lut_input_position(iterm)) {
        const CDB_ATOM_NODE* neighbour = PLACE_DB::get()->get_atom(place_site_of(site.parent, lab_lut_place(half ^ 1)));
        const ALE_PIN pin = ale_pin_of(iterm, half % 2, neighbour);
        return PIN{BLOCK_PIN::LUT_INPUT, lab_ale_of(site.z) * ALE_PINS + static_cast<int>(pin)};
    }
    if (const std::optional<int> chain = lab_chain_of(iterm))
        return PIN{BLOCK_PIN::CARRY_IN, *chain};
    if (iterm->is_used_as(INPUT_PORT::PORTADATAIN))
        return PIN{BLOCK_PIN::DATA_INPUT, half};
    if (iterm->is_used_as(INPUT_PORT::LUTRAM_WRITE_CLOCK))
        return PIN{BLOCK_PIN::CLOCK, mlab_clock(0)};
    return PIN{BLOCK_PIN::DATA_INPUT, mlab_shared_input(shared_memory_bit(iterm))};
}

OPTIONAL_PIN ram_input_pin(const CDB_ATOM_ITERM* iterm, int z)
{
    if (iterm->is_used_as(INPUT_PORT::CLK))
        return PIN{BLOCK_PIN::CLOCK, iterm->get_literal_index()};
    if (iterm->is_used_as(INPUT_PORT::PORTADATAIN))
        return PIN{BLOCK_PIN::DATA_INPUT, ram_slice_pin(z, 0)};
    return PIN{BLOCK_PIN::DATA_INPUT, ram_shared_input(shared_memory_bit(iterm))};
}

/// For the kinds that have a block to themselves.
OPTIONAL_PIN whole_block_input_pin(const CDB_ATOM_ITERM* iterm)
{
    const int bit = iterm->get_literal_index();
    switch (iterm->get_port_type()) {
    case INPUT_PORT::CLK: return PIN{BLOCK_PIN::CLOCK, bit};
    case INPUT_PORT::DSP_SCAN_IN: return PIN{BLOCK_PIN::DEDICATED_INPUT, dsp_scan_link(bit)};
    case INPUT_PORT::DSP_CASCADE_IN: return PIN{BLOCK_PIN::DEDICATED_INPUT, dsp_cascade_link(bit)};
    default: return PIN{BLOCK_PIN::DATA_INPUT, running_bit(iterm, [](const CDB_INPUT_DEFINITION&) { return true; })};
    }
}

OPTIONAL_PIN input_pin(const CDB_ATOM_ITERM* iterm, const DYGR_PLACE_BLOCK& site)
{
    const int cell = io_cell_of(site.z);
    switch (iterm->get_my_node()->get_type()) {
    case ATOM_TYPE::LCELL_COMB:
    case ATOM_TYPE::LOGIC_MODULE:
    case ATOM_TYPE::LUTRAM: return lut_place_input_pin(iterm, site);
    case ATOM_TYPE::FF: return register_input_pin(iterm, site);
    case ATOM_TYPE::RAM: return ram_input_pin(iterm, site.z);
    case ATOM_TYPE::IO_IBUF: return PIN{BLOCK_PIN::DEDICATED_INPUT, io_link(cell, IO_LINK::PAD_TO_BUFFER)};
    case ATOM_TYPE::IO_OBUF: return PIN{BLOCK_PIN::DATA_INPUT, io_input(cell, IO_INPUT::BUFFER_DATA)};
    case ATOM_TYPE::IO_PAD:
        if (iterm->get_source()->get_my_node()->is_port())
            return std::nullopt;
        return PIN{BLOCK_PIN::DEDICATED_INPUT, io_link(cell, IO_LINK::BUFFER_TO_PAD)};
    case ATOM_TYPE::CLKBUF:
    case ATOM_TYPE::CLOCK_GATE:
        return PIN{iterm->is_used_as(INPUT_PORT::CLK) ? BLOCK_PIN::CLOCK : BLOCK_PIN::DATA_INPUT, site.z};
    case ATOM_TYPE::CLK_PULSE: {
        const bool is_direct = iterm->is_used_as(INPUT_PORT::DB_IPORT_DIRECT_IN);
        return PIN{BLOCK_PIN::DEDICATED_INPUT,
                   clock_pulse_input(site.z, is_direct ? PULSE_INPUT::DIRECT : PULSE_INPUT::DELAY)};
    }
    default: return whole_block_input_pin(iterm);
    }
}

OPTIONAL_PIN register_output_pin(const DYGR_PLACE_BLOCK& site)
{
    if (is_in_lab(site))
        return lab_is_fabric_place(site.z) ? OPTIONAL_PIN() : PIN{BLOCK_PIN::REGISTER_OUTPUT, site.z};
    const bool is_input = site.kind == DEVICE_ELEMENT::INPUT_REGISTER_SITE;
    const IO_OUTPUT output = is_input ? IO_OUTPUT::INPUT_REGISTER : IO_OUTPUT::OUTPUT_REGISTER;
    return PIN{BLOCK_PIN::DATA_OUTPUT, io_output(io_cell_of(site.z), output)};
}

OPTIONAL_PIN whole_block_output_pin(const CDB_ATOM_OTERM* oterm)
{
    int number = oterm->get_literal_index();
    if (oterm->get_port_type() == OUTPUT_PORT::DSP_SCAN_OUT)
        return PIN{BLOCK_PIN::DEDICATED_OUTPUT, dsp_scan_link(number)};
    if (oterm->get_port_type() == OUTPUT_PORT::DSP_CASCADE_OUT)
        return PIN{BLOCK_PIN::DEDICATED_OUTPUT, dsp_cascade_link(number)};
    for (const CDB_OUTPUT_DEFINITION& output : CDB_ATOM_DEFINITION::of(oterm->get_my_node()->get_type()).outputs) {
        if (output.port == oterm->get_port_type())
            break;
        number += output.is_dedicated ? 0 : output.width;
    }
    return PIN{BLOCK_PIN::DATA_OUTPUT, number};
}

OPTIONAL_PIN output_pin(const CDB_ATOM_OTERM* oterm, const DYGR_PLACE_BLOCK& site)
{
    const int cell = io_cell_of(site.z);
    switch (oterm->get_my_node()->get_type()) {
    case ATOM_TYPE::LCELL_COMB:
    case ATOM_TYPE::LOGIC_MODULE:
    case ATOM_TYPE::LUTRAM:
        if (const std::optional<int> chain = lab_chain_of(oterm))
            return PIN{BLOCK_PIN::CARRY_OUT, *chain};
        return PIN{BLOCK_PIN::LUT_OUTPUT, lab_output_half(oterm, site.z)};
    case ATOM_TYPE::FF: return register_output_pin(site);
    case ATOM_TYPE::RAM: return PIN{BLOCK_PIN::DATA_OUTPUT, ram_slice_pin(site.z, 0)};
    case ATOM_TYPE::IO_IBUF: return PIN{BLOCK_PIN::DATA_OUTPUT, io_output(cell, IO_OUTPUT::INPUT_BUFFER)};
    case ATOM_TYPE::IO_OBUF: return PIN{BLOCK_PIN::DEDICATED_OUTPUT, io_link(cell, IO_LINK::BUFFER_TO_PAD)};
    case ATOM_TYPE::IO_PAD:
        if (oterm->get_my_node()->test_bit(ATOM_BIT::OUTPUT_PORT))
            return std::nullopt;
        return PIN{BLOCK_PIN::DEDICATED_OUTPUT, io_link(cell, IO_LINK::PAD_TO_BUFFER)};
    case ATOM_TYPE::CLKBUF:
    case ATOM_TYPE::CLOCK_GATE: return PIN{BLOCK_PIN::DATA_OUTPUT, site.z};
    case ATOM_TYPE::CLK_PULSE: return PIN{BLOCK_PIN::DEDICATED_OUTPUT, clock_pulse_output(site.z)};
    default: return whole_block_output_pin(oterm);
    }
}

template <class TERMINAL>
std::optional<GID> named_pin(const TERMINAL* terminal)
{
    return terminal->get_my_node()->is(ATOM_TYPE::PERIPHERY_BLOCK) ? PLACE_NAMED_PORT(terminal).get_pin()
                                                                   : std::nullopt;
}

} // namespace

GID U2B2_PORT_MAP_DB::get_pin(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    const CDB_ATOM_OTERM* source = atom->is_placed() && PLACE_DB::get() ? iterm->get_source() : nullptr;
    if (!source)
        return GID::NONE;
    if (!l_given_pins.empty() && !atom->is_modifiable())
        if (const auto given = l_given_pins.find(iterm); given != l_given_pins.end())
            return given->second;
    if (const std::optional<GID> named = named_pin(iterm))
        return *named;
    if (const DYGR_PLACE_BLOCK* site = site_of(atom))
        return links_internally(source, iterm, *site) ? GID::NONE : resolve(*site, input_pin(iterm, *site));

    const DEV_DEVICE& device = PLACE_DB::get()->get_device();
    const bool is_fabric_clock = iterm->is_used_as(INPUT_PORT::CLK) && device.is_hipi_gid(atom->get_location_index());
    return is_fabric_clock ? device.get_route_info().get_hipi_clock_pin(atom->get_location_index()) : GID::NONE;
}

GID U2B2_PORT_MAP_DB::get_pin(const CDB_ATOM_OTERM* oterm)
{
    const DYGR_PLACE_BLOCK* site = site_of(oterm->get_my_node());
    if (const std::optional<GID> named = site ? named_pin(oterm) : std::nullopt)
        return *named;
    return site ? resolve(*site, output_pin(oterm, *site)) : GID::NONE;
}

std::vector<GID> U2B2_PORT_MAP_DB::get(const CDB_ATOM_NETLIST& netlist, const CDB_ATOM_LOGICAL_PORT& port,
                                       U2B2_PORT_MAP_TYPE type)
{
    const CDB_ATOM_NODE* atom = type == U2B2_PORT_MAP_TYPE::ROUTING_PORTS ? netlist.get_atom_by_id(port.atom) : nullptr;
    const CDB_ATOM_OTERM* oterm =
        atom && port.is_output ? atom->get_output_term_by_type(port.get_output_port(), port.index) : nullptr;
    const CDB_ATOM_ITERM* iterm =
        atom && !port.is_output ? atom->get_input_term_by_type(port.get_input_port(), port.index) : nullptr;
    const GID pin = oterm ? get_pin(oterm) : iterm ? get_pin(iterm) : GID::NONE;
    return pin == GID::NONE ? std::vector<GID>() : std::vector{pin};
}

bool U2B2_PORT_MAP_DB::is_fed_internally(const CDB_ATOM_ITERM* iterm)
{
    const DYGR_PLACE_BLOCK* site = site_of(iterm->get_my_node());
    const CDB_ATOM_OTERM* source = site ? iterm->get_source() : nullptr;
    return source && links_internally(source, iterm, *site);
}

void U2B2_PORT_MAP_DB::merge(const std::map<CDB_ATOM_LOGICAL_PORT, GID>& pins)
{
    l_given_pins.insert(pins.begin(), pins.end());
}

void U2B2_PORT_MAP_DB::reset()
{
    l_given_pins.clear();
}

bool U2B2_PORT_MAP_DB::has_given_pins()
{
    return !l_given_pins.empty();
}
