#include "platform/placement/lab_legality.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/logic_element.h"

#include <algorithm>

namespace {

/// Counts different signals, up to a little more than any limit of a LAB.
template <size_t SLOTS>
class SIGNAL_COUNTER {
public:
    void add(const CDB_ATOM_OTERM* signal)
    {
        if (!signal || m_size == SLOTS - 1)
            return;
        size_t slot = (reinterpret_cast<uintptr_t>(signal) * 0x9E3779B97F4A7C15 >> 40) % SLOTS;
        while (m_slots[slot] && m_slots[slot] != signal)
            slot = (slot + 1) % SLOTS;
        m_size += !m_slots[slot];
        m_slots[slot] = signal;
    }
    int size() const { return m_size; }

private:
    std::array<const CDB_ATOM_OTERM*, SLOTS> m_slots{};
    int m_size = 0;
};

using CONTROL_COUNTER = SIGNAL_COUNTER<8>;
using LINE_COUNTER = SIGNAL_COUNTER<4 * LAB_LINES>;
static_assert(std::max({LAB_CLOCKS, LAB_ENABLES, LAB_SYNC_CLEARS, LAB_ASYNC_CLEARS}) < 4);

class LAB_CHECK {
public:
    explicit LAB_CHECK(std::span<const PLACED_ATOM> atoms) : m_atoms(atoms) {}

    BLOCK_FAULT check_elements();
    BLOCK_FAULT check_whole(int max_input_signals);

private:
    BLOCK_FAULT fill_places();
    BLOCK_FAULT check_luts(int ale);
    BLOCK_FAULT check_registers(int half);
    BLOCK_FAULT check_fabric_register(int z, const CDB_ATOM_OTERM*& pin_signal, const CDB_ATOM_OTERM*& clock) const;
    bool chains_are_consecutive() const;
    bool chain_pins_suffice() const;
    bool controls_fit() const;
    bool write_sides_agree() const;
    void count_other_inputs();

    std::optional<int> place_of(const CDB_ATOM_NODE* atom) const;
    bool is_internal(const CDB_ATOM_ITERM* sink, int sink_z) const;

    std::span<const PLACED_ATOM> m_atoms;
    std::array<const CDB_ATOM_NODE*, LAB_PLACES> m_at{};
    /// What arrives at the control pins of each half.
    std::array<REGISTER_CONTROLS, LAB_HALVES> m_controls{};
    LINE_COUNTER m_lines;
};

BLOCK_FAULT LAB_CHECK::check_elements()
{
    BLOCK_FAULT fault = fill_places();
    for (int ale = 0; ale < LAB_ALES && fault == BLOCK_FAULT::NONE; ++ale)
        fault = check_luts(ale);
    for (int half = 0; half < LAB_HALVES && fault == BLOCK_FAULT::NONE; ++half)
        fault = check_registers(half);
    return fault == BLOCK_FAULT::NONE && !chains_are_consecutive() ? BLOCK_FAULT::CHAIN : fault;
}

BLOCK_FAULT LAB_CHECK::check_whole(int max_input_signals)
{
    // The LAB's own outputs come back over lines of their own, so only the signals that add to them count.
    for (const PLACED_ATOM& placed : m_atoms)
        for (const CDB_ATOM_OTERM* oterm : placed.atom->oterms())
            m_lines.add(oterm);
    const int own_signals = m_lines.size();

    if (const BLOCK_FAULT fault = check_elements(); fault != BLOCK_FAULT::NONE)
        return fault;
    if (!chain_pins_suffice())
        return BLOCK_FAULT::CHAIN;
    if (!write_sides_agree())
        return BLOCK_FAULT::SHARED_PORTS;
    if (!controls_fit())
        return BLOCK_FAULT::LAB_CONTROLS;
    count_other_inputs();
    return m_lines.size() - own_signals > max_input_signals ? BLOCK_FAULT::LAB_INPUTS : BLOCK_FAULT::NONE;
}

BLOCK_FAULT LAB_CHECK::fill_places()
{
    for (const auto& [atom, z] : m_atoms) {
        if (z < 0 || z >= LAB_PLACES || !(lab_is_lut_place(z) ? lab_stands_on_lut_place(atom) : atom->is_ff()))
            return BLOCK_FAULT::WRONG_SITE;
        if (m_at[z])
            return BLOCK_FAULT::SITE_TAKEN;
        m_at[z] = atom;
    }
    return BLOCK_FAULT::NONE;
}

BLOCK_FAULT LAB_CHECK::check_luts(int ale)
{
    const std::array cells{m_at[lab_lut_place(2 * ale)], m_at[lab_lut_place(2 * ale + 1)]};
    std::array<LUT_SIGNALS, 2> signals;
    for (int side = 0; side < 2; ++side) {
        if (!cells[side])
            continue;
        signals[side] = LUT_SIGNALS(cells[side]);
        for (int n = 0; n < signals[side].size(); ++n)
            m_lines.add(signals[side][n]);
    }
    if (!cells[0] || !cells[1] || ale_luts_fit(signals[0], signals[1]))
        return BLOCK_FAULT::NONE;
    const bool is_filled = signals[0].takes_whole_element() || signals[1].takes_whole_element();
    return is_filled ? BLOCK_FAULT::SITE_TAKEN : BLOCK_FAULT::ALE_INPUTS;
}

BLOCK_FAULT LAB_CHECK::check_registers(int half)
{
    REGISTER_CONTROLS& controls = m_controls[half];
    const CDB_ATOM_NODE* first = m_at[lab_lut_place(half) + 1];
    const CDB_ATOM_NODE* second = m_at[lab_lut_place(half) + 2];
    if (first || second)
        controls = REGISTER_CONTROLS::of(first ? first : second);
    if (first && second && controls != REGISTER_CONTROLS::of(second))
        return BLOCK_FAULT::ALE_CONTROLS;

    const BLOCK_FAULT fault = check_fabric_register(lab_enable_fabric_place(half), controls.enable, controls.clock);
    if (fault != BLOCK_FAULT::NONE)
        return fault;
    return check_fabric_register(lab_sync_clear_fabric_place(half), controls.sync_clear, controls.clock);
}

/// A fabric register stands between a control pin and the registers of its half, so the pin carries its data instead.
BLOCK_FAULT LAB_CHECK::check_fabric_register(int z, const CDB_ATOM_OTERM*& pin_signal,
                                             const CDB_ATOM_OTERM*& clock) const
{
    const CDB_ATOM_NODE* reg = m_at[z];
    if (!reg)
        return BLOCK_FAULT::NONE;
    const REGISTER_CONTROLS own = REGISTER_CONTROLS::of(reg);
    if (own != REGISTER_CONTROLS{.clock = own.clock})
        return BLOCK_FAULT::FABRIC_REGISTER;
    for (const CDB_ATOM_OTERM* output : reg->oterms()) {
        for (const CDB_ATOM_ITERM* sink : output->fanout()) {
            const std::optional<int> sink_z = place_of(sink->get_my_node());
            if (!sink_z || !lab_links_internally(output, z, sink, *sink_z))
                return BLOCK_FAULT::FABRIC_REGISTER;
        }
    }
    if ((pin_signal && pin_signal->get_my_node() != reg) || (clock && own.clock && clock != own.clock))
        return BLOCK_FAULT::ALE_CONTROLS;
    pin_signal = reg->get_source_of(INPUT_PORT::D);
    clock = clock ? clock : own.clock;
    return BLOCK_FAULT::NONE;
}

bool LAB_CHECK::chains_are_consecutive() const
{
    for (const auto& [atom, z] : m_atoms) {
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const CDB_ATOM_OTERM* source = lab_chain_of(iterm) ? iterm->get_source() : nullptr;
            if (source && lab_chain_of(source) && place_of(source->get_my_node()) && !is_internal(iterm, z))
                return false;
        }
    }
    return true;
}

bool LAB_CHECK::chain_pins_suffice() const
{
    const auto leaves_the_lab = [this](const CDB_ATOM_ITERM* sink) {
        const std::optional<int> z = place_of(sink->get_my_node());
        return !z || !is_internal(sink, *z);
    };
    std::array<int, LAB_CHAINS> entering{};
    std::array<int, LAB_CHAINS> leaving{};
    for (const auto& [atom, z] : m_atoms) {
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const std::optional<int> chain = lab_chain_of(iterm);
            if (chain && iterm->get_source() && !is_internal(iterm, z) && ++entering[*chain] > 1)
                return false;
        }
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            const std::optional<int> chain = lab_chain_of(oterm);
            if (!chain)
                continue;
            const std::vector<CDB_ATOM_ITERM*> sinks = oterm->fanout();
            if (std::any_of(sinks.begin(), sinks.end(), leaves_the_lab) && ++leaving[*chain] > 1)
                return false;
        }
    }
    return true;
}

bool LAB_CHECK::write_sides_agree() const
{
    const CDB_ATOM_NODE* first = nullptr;
    for (const PLACED_ATOM& placed : m_atoms) {
        if (!placed.atom->is_lutram())
            continue;
        if (first && !place_can_share_ports(first, placed.atom))
            return false;
        first = placed.atom;
    }
    return true;
}

bool LAB_CHECK::controls_fit() const
{
    CONTROL_COUNTER clocks, enables, sync_clears, async_clears;
    for (const REGISTER_CONTROLS& controls : m_controls) {
        clocks.add(controls.clock);
        enables.add(controls.enable);
        sync_clears.add(controls.sync_clear);
        async_clears.add(controls.async_clear);
    }
    for (const PLACED_ATOM& placed : m_atoms)
        if (placed.atom->is_lutram())
            clocks.add(placed.atom->get_source_of(INPUT_PORT::LUTRAM_WRITE_CLOCK));
    return clocks.size() <= LAB_CLOCKS && enables.size() <= LAB_ENABLES && sync_clears.size() <= LAB_SYNC_CLEARS &&
           async_clears.size() <= LAB_ASYNC_CLEARS;
}

/// The inputs of registers and the write side of LUTRAMs. Clocks are limited on their own account.
void LAB_CHECK::count_other_inputs()
{
    for (const PLACED_ATOM& placed : m_atoms) {
        if (!placed.atom->is_ff() && !placed.atom->is_lutram())
            continue;
        for (const CDB_ATOM_ITERM* iterm : placed.atom->iterms())
            if (!iterm->is_used_as(INPUT_PORT::CLK) && !iterm->is_used_as(INPUT_PORT::LUTRAM_WRITE_CLOCK))
                m_lines.add(iterm->get_source());
    }
}

std::optional<int> LAB_CHECK::place_of(const CDB_ATOM_NODE* atom) const
{
    for (const PLACED_ATOM& placed : m_atoms)
        if (placed.atom == atom)
            return placed.z;
    return std::nullopt;
}

bool LAB_CHECK::is_internal(const CDB_ATOM_ITERM* sink, int sink_z) const
{
    const CDB_ATOM_OTERM* source = sink->get_source();
    const std::optional<int> source_z = source ? place_of(source->get_my_node()) : std::nullopt;
    return source_z && lab_links_internally(source, *source_z, sink, sink_z);
}

} // namespace

BLOCK_FAULT place_check_ale(std::span<const PLACED_ATOM> atoms)
{
    return LAB_CHECK(atoms).check_elements();
}

BLOCK_FAULT place_check_lab(std::span<const PLACED_ATOM> atoms, int max_input_signals)
{
    return LAB_CHECK(atoms).check_whole(max_input_signals);
}
