#include "fitter/fdrgn/retiming/fdrgn_dup_reg_fanout_info.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/internal_error.h"
#include "platform/netlist/cut_atom_util.h"

#include <algorithm>

bool is_aclear_iterm(const CDB_ATOM_ITERM* iterm)
{
    return iterm->is_used_as(INPUT_PORT::ASYNC_CLEAR_0) || iterm->is_used_as(INPUT_PORT::ASYNC_CLEAR_1) ||
           (iterm->is_used_as(INPUT_PORT::CLRN) && CUT_ATOM_UTIL::is_iterm_async_clear(iterm));
}

void FDRGN_DUP_REG_ATOM_INFO::add_clock(const CDB_ATOM_OTERM* source, bool inverted)
{
    if (!source)
        return;
    if (!m_clock_oterm) {
        m_clock_oterm = source;
        m_clock_inverted = inverted;
    }
    m_multiple_clocks |= source != m_clock_oterm || inverted != m_clock_inverted;
}

void FDRGN_DUP_REG_ATOM_INFO::collect_clock(const CDB_ATOM_NODE* atom, CDB_TRAVERSE traverse)
{
    MSG_ASSERT(m_clock_oterm == nullptr && !m_multiple_clocks);
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (CUT_ATOM_UTIL::is_iterm_clock(iterm))
            add_clock(iterm->get_source(traverse), iterm->is_inverted());
}

void FDRGN_DUP_REG_ATOM_INFO::merge(const FDRGN_DUP_REG_ATOM_INFO& other)
{
    add_clock(other.m_clock_oterm, other.m_clock_inverted);
    m_multiple_clocks |= other.m_multiple_clocks;
    m_feeds_aclear |= other.m_feeds_aclear;
    m_feeds_non_aclear |= other.m_feeds_non_aclear;
    m_crosses_partition |= other.m_crosses_partition;
    m_feeds_local |= other.m_feeds_local;
}

std::string FDRGN_DUP_REG_ATOM_INFO::to_string() const
{
    const auto flag = [](bool value) { return value ? 'Y' : 'N'; };
    return stl_sprintf("clock_oterm=%s invert=%c vis=%c compl=%c multi=%c aclr=%c/%c part=%c/%c",
                       m_clock_oterm ? m_clock_oterm->get_string_hpath() : "<null>", flag(m_clock_inverted),
                       flag(m_visited), flag(m_completed), flag(m_multiple_clocks), flag(m_feeds_aclear),
                       flag(m_feeds_non_aclear), flag(m_crosses_partition), flag(m_feeds_local));
}

const FDRGN_DUP_REG_ATOM_INFO& FDRGN_DUP_REG_FANOUT_MEMO::get_fanout_info(const CDB_ATOM_NODE* atom)
{
    enter(atom);
    while (!m_open.empty()) {
        const OPEN_CELL& cell = m_open.back();
        if (cell.next == cell.fanout.size()) {
            complete(cell.atom);
            m_open.pop_back();
        } else if (enter(cell.fanout[cell.next]->get_my_node())) {
            continue;
        }
        if (!m_open.empty())
            take_in_next_fanout(m_open.back());
    }
    return m_records[atom->get_id()];
}

bool FDRGN_DUP_REG_FANOUT_MEMO::enter(const CDB_ATOM_NODE* atom)
{
    if (m_is_verbose)
        fdrgn_debug_print("Checking atom %s", atom->get_string_hpath());
    FDRGN_DUP_REG_ATOM_INFO& info = m_records[atom->get_id()];
    if (std::exchange(info.m_visited, true)) {
        if (m_is_verbose)
            fdrgn_debug_print(info.m_completed ? "    completed: returning %s" : "    incomplete: returning %s",
                              info.to_string());
        return false;
    }

    if (m_is_verbose)
        fdrgn_debug_print(is_logic_cell(atom) ? "    recursing" : "    hit terminal");
    if (!is_logic_cell(atom)) {
        info.collect_clock(atom, m_clock_traverse);
        complete(atom);
        return false;
    }
    m_open.push_back({atom, {}});
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        std::ranges::copy(oterm->fanout(), std::back_inserter(m_open.back().fanout));
    return true;
}

void FDRGN_DUP_REG_FANOUT_MEMO::complete(const CDB_ATOM_NODE* atom)
{
    FDRGN_DUP_REG_ATOM_INFO& info = m_records[atom->get_id()];
    info.m_completed = true;
    if (m_is_verbose)
        fdrgn_debug_print("    %s returning %s", atom->get_string_hpath(), info.to_string());
}

void FDRGN_DUP_REG_FANOUT_MEMO::take_in_next_fanout(OPEN_CELL& cell)
{
    const CDB_ATOM_ITERM* sink = cell.fanout[cell.next++];
    FDRGN_DUP_REG_ATOM_INFO& info = m_records[cell.atom->get_id()];
    info.merge(m_records[sink->get_my_node()->get_id()]);
    if (!is_logic_cell(sink->get_my_node()))
        (is_aclear_iterm(sink) ? info.m_feeds_aclear : info.m_feeds_non_aclear) = true;
    (sink->get_source() == sink->get_source(CDB_TRAVERSE::LOCAL) ? info.m_feeds_local : info.m_crosses_partition) =
        true;
}
