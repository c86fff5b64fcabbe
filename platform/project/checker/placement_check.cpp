#include "platform/device/block_layout.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/checker/lab_check.h"

#include <map>

namespace {

using enum DEVICE_ELEMENT;

constexpr std::pair<ATOM_TYPE, DEVICE_ELEMENT> SITE_KINDS[] = {
    {ATOM_TYPE::LCELL_COMB, LAB_COMB},
    {ATOM_TYPE::LOGIC_MODULE, LAB_COMB},
    {ATOM_TYPE::FF, LAB_FF},
    {ATOM_TYPE::FF, INPUT_REGISTER_SITE},
    {ATOM_TYPE::FF, OUTPUT_REGISTER_SITE},
    {ATOM_TYPE::LUTRAM, MLAB_CELL},
    {ATOM_TYPE::RAM, RAM_SLICE},
    {ATOM_TYPE::MAC, DSP_SLICE},
    {ATOM_TYPE::DSP_PRIME, DSP_SLICE},
    {ATOM_TYPE::IO_PAD, IO_PAD_SITE},
    {ATOM_TYPE::IO_IBUF, INPUT_PAD_SITE},
    {ATOM_TYPE::IO_OBUF, OUTPUT_PAD_SITE},
    {ATOM_TYPE::IOPLL, PLL_SITE},
    {ATOM_TYPE::PERIPHERY_BLOCK, PERIPHERY_SITE},
    {ATOM_TYPE::CLKBUF, CLOCK_BUFFER_SITE},
    {ATOM_TYPE::CLOCK_GATE, CLOCK_GATE_SITE},
    {ATOM_TYPE::CLK_PULSE, CLOCK_PULSE_SITE},
};

class PLACEMENT_CHECK {
public:
    explicit PLACEMENT_CHECK(CHECKED_DESIGN& design) : m_design(design), m_places(design.get_device().get_place_info())
    {
    }

    void run()
    {
        for (const CDB_ATOM_NODE* atom : m_design.get_atoms()) {
            if (!take_site(atom))
                continue;
            if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom))
                check_fabric_register(atom);
            for (const CDB_ATOM_ITERM* iterm : atom->iterms())
                check_fixed_link(iterm);
        }
        for (const auto& [block, places] : m_blocks) {
            if (m_places.get_block(block)->kind == LAB)
                checker_check_lab(m_design, block, places);
            check_memory_ports(places);
        }
    }

private:
    bool site_suits(const CDB_ATOM_NODE* atom) const
    {
        const GID location = atom->get_location_index();
        const DYGR_PLACE_BLOCK* site = m_design.get_site(atom);
        if (m_design.get_device().is_hipi_gid(location) ||
            (site && site->kind == LAB_FF && lab_is_fabric_place(site->z)))
            return CUT_ATOM_UTIL::is_hipi_marked_reg(atom);
        for (const auto& [type, kind] : SITE_KINDS)
            if (atom->is(type) && m_places.can_hold(location, kind))
                return !CUT_ATOM_UTIL::is_hipi_marked_reg(atom);
        return false;
    }

    /// A port of the design is no cell of the device. Once the periphery is planned, it may meet only a pad, or a cell
    /// that stands for it, since nothing routes to the port itself.
    void check_port(const CDB_ATOM_NODE* port)
    {
        if (port->is_placed())
            return m_design.report("{} cannot stand on {}: a port has no site", port, port->get_location_index());
        if (!m_design.must_be_planned())
            return;
        const auto meets_the_device = [](const CDB_ATOM_NODE* atom) {
            return atom->needs_site() && !atom->is_io_pad() && !atom->test_bit(ATOM_BIT::VIRTUAL_IO);
        };
        for (const CDB_ATOM_OTERM* oterm : port->oterms())
            for (const CDB_ATOM_ITERM* sink : oterm->fanout())
                if (meets_the_device(sink->get_my_node()))
                    m_design.report("{} is not placed: {} takes it with neither a pad nor a virtual I/O between", port,
                                    sink);
        for (const CDB_ATOM_ITERM* iterm : port->iterms())
            if (const CDB_ATOM_OTERM* source = iterm->get_source(); source && meets_the_device(source->get_my_node()))
                m_design.report("{} is not placed: {} drives it with neither a pad nor a virtual I/O between", port,
                                source);
    }

    /// Planning places the periphery, and routing the fabric registers.
    bool must_be_placed(const CDB_ATOM_NODE* atom) const
    {
        if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom))
            return m_design.must_be_routed();
        return checker_is_periphery(atom) ? m_design.must_be_planned() : m_design.must_be_placed();
    }

    /// Whether the atom stands alone on a site of its kind.
    bool take_site(const CDB_ATOM_NODE* atom)
    {
        const GID location = atom->get_location_index();
        if (!atom->needs_site()) {
            if (atom->is_port())
                check_port(atom);
            return false;
        }
        if (!atom->is_placed()) {
            if (must_be_placed(atom))
                m_design.report("{} is not placed", atom);
            return false;
        }
        if (!site_suits(atom)) {
            m_design.report("{} cannot stand on {}", atom, location);
            return false;
        }
        const CDB_ATOM_NODE*& occupant = occupant_of(location);
        if (occupant) {
            m_design.report("{} and {} both stand on {}", occupant, atom, location);
            return false;
        }
        occupant = atom;
        return true;
    }

    const CDB_ATOM_NODE*& occupant_of(GID location)
    {
        const DYGR_PLACE_BLOCK* site = m_places.get_block(location);
        if (!site)
            return m_on_elements[location];
        CHECKED_PLACES& places = m_blocks[site->parent];
        places.resize(static_cast<size_t>(m_places.get_block(site->parent)->sub_block_count));
        return places[static_cast<size_t>(site->z)];
    }

    void check_fabric_register(const CDB_ATOM_NODE* reg)
    {
        for (const CDB_ATOM_ITERM* iterm : reg->iterms())
            if (iterm->get_source() && !iterm->is_used_as(INPUT_PORT::D) && !iterm->is_used_as(INPUT_PORT::CLK))
                m_design.report("{} is in use, but a fabric register has no such input", iterm);

        const CDB_ATOM_OTERM* clock = reg->get_source_of(INPUT_PORT::CLK);
        if (!clock || !is_routing_gid(reg->get_location_index()))
            return;
        const GID pulse_mux = m_design.get_graph().get_hipi_pulse_mux(reg->get_location_index());
        const CDB_ATOM_NODE* first = m_first_on_pulse_mux.emplace(pulse_mux, reg).first->second;
        if (first->get_source_of(INPUT_PORT::CLK) != clock)
            m_design.report("{} and {} have different clocks, but both hang on {}", first, reg, pulse_mux);
    }

    // Pads and their buffers, and the blocks of a DSP chain, have no way to each other but their own link.
    void check_fixed_link(const CDB_ATOM_ITERM* sink)
    {
        const CDB_ATOM_NODE* atom = sink->get_my_node();
        const bool is_pad_link = atom->is_io_pad() || atom->is_io_ibuf();
        const bool is_dsp_link =
            sink->is_used_as(INPUT_PORT::DSP_SCAN_IN) || sink->is_used_as(INPUT_PORT::DSP_CASCADE_IN);
        const CDB_ATOM_OTERM* source = is_pad_link || is_dsp_link ? sink->get_source() : nullptr;
        const DYGR_PLACE_BLOCK* from = source ? m_design.get_site(source->get_my_node()) : nullptr;
        if (!from)
            return;
        const DYGR_PLACE_BLOCK& to = *m_design.get_site(atom);
        const bool is_linked = is_pad_link ? from->parent == to.parent && io_cell_of(from->z) == io_cell_of(to.z)
                                           : XY{from->x, from->y + CHAIN_STEP} == to.get_xy();
        if (!is_linked)
            m_design.report("{} does not stand where the fixed link from {} ends", atom, source->get_my_node());
    }

    void check_memory_ports(const CHECKED_PLACES& places)
    {
        const CDB_ATOM_NODE* first = nullptr;
        for (const CDB_ATOM_NODE* atom : places) {
            if (!atom || !(atom->is_ram() || atom->is_lutram()))
                continue;
            first = first ? first : atom;
            if (shared_inputs_of(atom) != shared_inputs_of(first))
                m_design.report("{} and {} differ in an input that their block shares", first, atom);
        }
    }

    static std::map<std::pair<INPUT_PORT, int>, const CDB_ATOM_OTERM*> shared_inputs_of(const CDB_ATOM_NODE* memory)
    {
        std::map<std::pair<INPUT_PORT, int>, const CDB_ATOM_OTERM*> inputs;
        for (const CDB_ATOM_ITERM* iterm : memory->iterms()) {
            const bool is_own = iterm->is_used_as(INPUT_PORT::PORTADATAIN) ||
                                (memory->is_lutram() && iterm->is_used_as(INPUT_PORT::RAM_READ_ADDRESS));
            if (!is_own && iterm->get_source())
                inputs[{iterm->get_port_type(), iterm->get_literal_index()}] = iterm->get_source();
        }
        return inputs;
    }

    CHECKED_DESIGN& m_design;
    const DYGR_PLACE_INFO& m_places;
    std::map<GID, CHECKED_PLACES> m_blocks;
    std::map<GID, const CDB_ATOM_NODE*> m_on_elements;
    std::map<GID, const CDB_ATOM_NODE*> m_first_on_pulse_mux;
};

} // namespace

bool checker_is_periphery(const CDB_ATOM_NODE* atom)
{
    return CUT_ATOM_UTIL::must_be_in_periphery(atom) || atom->is(ATOM_TYPE::CLK_PULSE);
}

void checker_check_placement(CHECKED_DESIGN& design)
{
    PLACEMENT_CHECK(design).run();
}
