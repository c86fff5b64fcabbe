#include "platform/project/checker/lab_check.h"

#include "platform/device/lab_layout.h"
#include "platform/project/checker/block_wiring.h"

#include <algorithm>
#include <set>

namespace {

using SIGNALS = std::set<const CDB_ATOM_OTERM*>;

struct CONTROL {
    INPUT_PORT port;
    std::string_view plural;
    size_t limit;
};

constexpr CONTROL CONTROLS[] = {
    {INPUT_PORT::CLK, "clocks", LAB_CLOCKS},
    {INPUT_PORT::ENA, "enables", LAB_ENABLES},
    {INPUT_PORT::SCLR, "synchronous clears", LAB_SYNC_CLEARS},
    {INPUT_PORT::CLRN, "asynchronous clears", LAB_ASYNC_CLEARS},
};

class LAB_RULES {
public:
    LAB_RULES(CHECKED_DESIGN& design, GID lab, const CHECKED_PLACES& places)
        : m_design(design), m_lab(lab), m_places(places)
    {
        for (const CDB_ATOM_NODE* atom : places)
            if (atom)
                m_atoms.push_back(atom);
    }

    void check()
    {
        for (int ale = 0; ale < LAB_ALES; ++ale)
            check_element(at(lab_lut_place(2 * ale)), at(lab_lut_place(2 * ale + 1)));
        for (const CONTROL& control : CONTROLS)
            check_control(control);
        for (int z = LAB_LOGIC_PLACES; z < LAB_PLACES; ++z)
            if (at(z))
                check_fabric_register(at(z));
        check_chain(CHECKED_CHAIN::CARRY);
        check_chain(CHECKED_CHAIN::SHARE);
        check_lines();
    }

private:
    const CDB_ATOM_NODE* at(int z) const
    {
        return static_cast<size_t>(z) < m_places.size() ? m_places[static_cast<size_t>(z)] : nullptr;
    }

    bool is_inside(const CDB_ATOM_OTERM* source) const
    {
        const DYGR_PLACE_BLOCK* site = m_design.get_site(source->get_my_node());
        return site && site->parent == m_lab;
    }

    // Neither cell has more inputs than a half, so a way to share A and B exists whenever the pins suffice in number.
    void check_element(const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* second)
    {
        if (!first || !second)
            return;
        SIGNALS signals;
        for (const CDB_ATOM_NODE* cell : {first, second})
            for (const CDB_ATOM_ITERM* iterm : cell->iterms())
                if (checker_is_lut_input(iterm))
                    signals.insert(iterm->get_source());
        if (checker_fills_element(first) || checker_fills_element(second))
            m_design.report("{} and {} share a logic element, but one of them needs all of it", first, second);
        else if (signals.size() > ALE_PINS)
            m_design.report("{} and {} need {} inputs of one logic element", first, second, signals.size());
    }

    /// What the cells of a half want on one control pin. Null is among it for a register that must do without.
    SIGNALS wanted_on_pin(int half, INPUT_PORT port) const
    {
        const CDB_ATOM_NODE* on_enable = at(lab_enable_fabric_place(half));
        const CDB_ATOM_NODE* on_clear = at(lab_sync_clear_fabric_place(half));
        const CDB_ATOM_NODE* fabric = port == INPUT_PORT::ENA    ? on_enable
                                      : port == INPUT_PORT::SCLR ? on_clear
                                                                 : nullptr;

        SIGNALS wanted;
        for (int z = lab_lut_place(half) + 1; z < lab_lut_place(half + 1); ++z) {
            const CDB_ATOM_OTERM* signal = at(z) ? at(z)->get_source_of(port) : nullptr;
            const bool is_behind_fabric = signal && signal->get_my_node() == fabric;
            if (at(z) && !is_behind_fabric && (signal || !fabric))
                wanted.insert(signal);
        }
        if (fabric)
            wanted.insert(fabric->get_source_of(INPUT_PORT::D));
        if (port == INPUT_PORT::CLK && (on_enable || on_clear)) {
            for (const CDB_ATOM_NODE* reg : {on_enable, on_clear})
                wanted.insert(reg ? reg->get_source_of(port) : nullptr);
            wanted.erase(nullptr);
        }
        return wanted;
    }

    void check_control(const CONTROL& control)
    {
        SIGNALS signals;
        for (int half = 0; half < LAB_HALVES; ++half) {
            SIGNALS wanted = wanted_on_pin(half, control.port);
            if (wanted.size() > 1)
                m_design.report("the registers of half {} of {} have different {}", half, m_lab, control.plural);
            signals.merge(wanted);
        }
        for (const CDB_ATOM_NODE* atom : m_atoms)
            if (atom->is_lutram() && control.port == INPUT_PORT::CLK)
                signals.insert(atom->get_source_of(INPUT_PORT::LUTRAM_WRITE_CLOCK));
        signals.erase(nullptr);
        if (signals.size() > control.limit)
            m_design.report("{} has {} {}; the limit is {}", m_lab, signals.size(), control.plural, control.limit);
    }

    void check_fabric_register(const CDB_ATOM_NODE* reg)
    {
        for (const CDB_ATOM_OTERM* oterm : reg->oterms())
            for (const CDB_ATOM_ITERM* sink : oterm->fanout())
                if (!checker_is_wired_inside(m_design, sink))
                    m_design.report("fabric register {} cannot reach {} from its place", reg, sink);
    }

    void check_chain(CHECKED_CHAIN chain)
    {
        const auto is_outside_link = [this](const CDB_ATOM_ITERM* sink) {
            return sink->get_source() && !checker_is_wired_inside(m_design, sink);
        };
        int entering = 0;
        int leaving = 0;
        for (const CDB_ATOM_NODE* atom : m_atoms) {
            for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
                if (checker_chain_of(iterm) != chain || !is_outside_link(iterm))
                    continue;
                ++entering;
                if (checker_chain_of(iterm->get_source()) == chain && is_inside(iterm->get_source()))
                    m_design.report("{} does not stand next after {} in their chain", atom,
                                    iterm->get_source()->get_my_node());
            }
            for (const CDB_ATOM_OTERM* oterm : atom->oterms())
                if (checker_chain_of(oterm) == chain && std::ranges::any_of(oterm->fanout(), is_outside_link))
                    ++leaving;
        }
        if (entering > 1 || leaving > 1)
            m_design.report("{} chains enter {} and {} leave it; it has one pin each way", entering, m_lab, leaving);
    }

    void check_lines()
    {
        SIGNALS signals;
        for (const CDB_ATOM_NODE* atom : m_atoms) {
            for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
                const CDB_ATOM_OTERM* source = iterm->get_source();
                const bool is_clock =
                    iterm->is_used_as(INPUT_PORT::CLK) || iterm->is_used_as(INPUT_PORT::LUTRAM_WRITE_CLOCK);
                if (source && !is_inside(source) && !is_clock && checker_chain_of(iterm) == CHECKED_CHAIN::NONE)
                    signals.insert(source);
            }
        }
        if (signals.size() > LAB_MAX_INPUT_SIGNALS)
            m_design.report("{} signals enter {}; the limit is {}", signals.size(), m_lab, LAB_MAX_INPUT_SIGNALS);
    }

    CHECKED_DESIGN& m_design;
    GID m_lab;
    const CHECKED_PLACES& m_places;
    std::vector<const CDB_ATOM_NODE*> m_atoms;
};

} // namespace

void checker_check_lab(CHECKED_DESIGN& design, GID lab, const CHECKED_PLACES& places)
{
    LAB_RULES(design, lab, places).check();
}
