#include "fitter/fdrgn/dsp/fdrgn_qdsp_merge_clocks.h"

#include "platform/core/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/amm_atom_mod_utility.h"

#include <algorithm>

namespace {

using IN = INPUT_PORT;

constexpr int ENABLE_SELECTED_Y_STAGES = 2;

bool is_connected(const CDB_ATOM_ITERM* iterm)
{
    return iterm && iterm->is_connected();
}

int extra_y_stages(FDRGN_QDSP_CLOCKING clocking)
{
    if (clocking == FDRGN_QDSP_CLOCKING::ENABLES)
        return ENABLE_SELECTED_Y_STAGES;
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    MSG_ASSERT(dev_device);
    return dev_device->get_int_data(DEVICE_ELEMENT::DSP, ELEMENT_INT_DATA::DSP_EXTRA_INPUT_STAGES).value_or(0);
}

} // namespace

FDRGN_QDSP_CLOCK_MAP::FDRGN_QDSP_CLOCK_MAP(const CDB_ATOM_NODE* kept, const CDB_ATOM_NODE* absorbed,
                                           FDRGN_QDSP_CLOCKING clocking)
    : m_kept(kept), m_absorbed(absorbed), m_clocking(clocking)
{
    m_is_complete = are_shared_clocks_identical();
    for (const auto& ports : FDRGN_QDSP_MOVED_INPUTS)
        m_is_complete = m_is_complete && map_clock(MAC::get_input_port_clock(absorbed, ports.first));
}

void FDRGN_QDSP_CLOCK_MAP::apply(CDB_ATOM_NODE* kept, AMM_ATOM_MOD_UTILITY& modifier) const
{
    MSG_ASSERT_TEXT(m_is_complete, "clocks_ok");
    // A result clock that follows from the connections must not follow the new ones.
    MAC::set_output_port_clock(kept, MAC::get_output_port_clock(kept));
    for (const auto& [from, to] : FDRGN_QDSP_MOVED_INPUTS)
        MAC::set_input_port_clock(kept, to, m_targets[MAC::get_input_port_clock(m_absorbed, from)].clock);

    for (int clock = 1; clock <= MAC::CLOCKS; ++clock) {
        const TARGET& target = m_targets[clock];
        if (!target.was_free)
            continue;
        if (m_clocking == FDRGN_QDSP_CLOCKING::CLOCKS)
            modifier.copy_connection(MAC::get_clock_iterm(m_absorbed, clock), kept, IN::CLK, target.clock - 1);
        modifier.copy_connection(MAC::get_enable_iterm(m_absorbed, clock), kept, IN::ENA, target.clock - 1);
    }
}

bool FDRGN_QDSP_CLOCK_MAP::are_clocks_identical(int kept_clock, int absorbed_clock) const
{
    if (kept_clock == 0 || absorbed_clock == 0)
        return kept_clock == absorbed_clock;
    return iterms_are_identical(MAC::get_clock_iterm(m_kept, kept_clock),
                                MAC::get_clock_iterm(m_absorbed, absorbed_clock)) &&
           iterms_are_identical(MAC::get_enable_iterm(m_kept, kept_clock),
                                MAC::get_enable_iterm(m_absorbed, absorbed_clock));
}

bool FDRGN_QDSP_CLOCK_MAP::are_shared_clocks_identical() const
{
    const auto agree_on = [this](IN port, int stage) {
        return are_clocks_identical(MAC::get_input_port_clock(m_kept, port, stage),
                                    MAC::get_input_port_clock(m_absorbed, port, stage));
    };
    bool ok = m_clocking == FDRGN_QDSP_CLOCKING::CLOCKS
                  ? agree_on(IN::DSP_MULT0_COEF_SELECT, 0)
                  : iterms_are_identical(m_kept->get_input_term_by_type(IN::CLK),
                                         m_absorbed->get_input_term_by_type(IN::CLK));
    ok = ok && are_clocks_identical(MAC::get_output_port_clock(m_kept), MAC::get_output_port_clock(m_absorbed));
    for (int stage = 1; ok && stage <= extra_y_stages(m_clocking); ++stage)
        ok = agree_on(IN::DSP_MULT0_Y, stage);
    return ok;
}

bool FDRGN_QDSP_CLOCK_MAP::map_clock(int absorbed_clock)
{
    TARGET& target = m_targets[absorbed_clock];
    if (absorbed_clock == 0 || target.clock != 0)
        return true;
    if (const std::optional<int> matching = find_matching_clock(absorbed_clock))
        target = {*matching, false};
    else if (const std::optional<int> free = find_free_clock(absorbed_clock))
        target = {*free, true};
    return target.clock != 0;
}

std::optional<int> FDRGN_QDSP_CLOCK_MAP::find_matching_clock(int absorbed_clock) const
{
    for (int clock = 1; clock <= clock_count(); ++clock) {
        // A number that was given away will not keep the signals that it has now.
        const bool is_given_away = std::any_of(m_targets.begin(), m_targets.end(), [clock](const TARGET& target) {
            return target.was_free && target.clock == clock;
        });
        if (!is_given_away && are_clocks_identical(clock, absorbed_clock))
            return clock;
    }
    return std::nullopt;
}

std::optional<int> FDRGN_QDSP_CLOCK_MAP::find_free_clock(int absorbed_clock) const
{
    const int last = is_connected(MAC::get_enable_iterm(m_absorbed, absorbed_clock)) ? MAC::ENABLES : clock_count();
    for (int clock = 1; clock <= last; ++clock) {
        const bool has_clock = m_clocking == FDRGN_QDSP_CLOCKING::CLOCKS &&
                               is_connected(m_kept->get_input_term_by_type(IN::CLK, clock - 1));
        const bool is_mapped = std::any_of(m_targets.begin(), m_targets.end(),
                                           [clock](const TARGET& target) { return target.clock == clock; });
        // A register that is always enabled uses its number without connecting the enable.
        if (!has_clock && !is_mapped && !is_connected(MAC::get_enable_iterm(m_kept, clock)) &&
            !MAC::is_clock_in_use(m_kept, clock))
            return clock;
    }
    return std::nullopt;
}
