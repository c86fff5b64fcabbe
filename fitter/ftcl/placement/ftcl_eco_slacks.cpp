#include "fitter/ftcl/placement/ftcl_eco_slacks.h"

#include "fitter/ftcl/eco/ftcl_eco_state.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

TDB_NETLIST* tdb_netlist()
{
    return TDB_MANAGER::get()->get_tdb_netlist();
}

const TDB_NODE* node_of(const CDB_ATOM_ITERM* iterm)
{
    return iterm && tdb_netlist() ? tdb_netlist()->get_tdb_node_from_iterm(iterm) : nullptr;
}

const TDB_NODE* node_of(const CDB_ATOM_OTERM* oterm)
{
    return oterm && tdb_netlist() ? tdb_netlist()->get_tdb_node_from_oterm(oterm) : nullptr;
}

PICOSECONDS hold_slack(const TDB_NODE* node)
{
    return node ? sta_get_node_worst_hold_slack(node) : FTCL_ECO_NO_SLACK;
}

} // namespace

std::string ftcl_eco_slack_corner_name()
{
    return std::string(TDB_TIMING_MODEL(TDB_MANAGER::get()->get_current_corner()).get_debug_string());
}

void ftcl_eco_note_slack_corner()
{
    std::string corner = ftcl_eco_slack_corner_name();
    if (corner == l_eco_state.noted_slack_corner)
        return;
    ftcl_eco_post_message("info",
                          "ECO: The slack queries answer for corner %s alone, the current one; eco set_corner chooses "
                          "another, and report_timing and worst_slack look at every corner",
                          corner);
    l_eco_state.noted_slack_corner = std::move(corner);
}

bool ftcl_eco_require_tdb_netlist()
{
    if (!tdb_netlist())
        ftcl_debug_print("No TDB netlist!");
    return tdb_netlist() != nullptr;
}

PICOSECONDS ftcl_eco_get_node_wns(const TDB_NODE* node)
{
    const STA_WNS_MAP slacks = node ? sta_get_node_wns_map(node) : STA_WNS_MAP{};
    return slacks.empty() ? FTCL_ECO_NO_SLACK
                          : std::ranges::min_element(slacks, {}, &STA_WNS_MAP::value_type::second)->second;
}

PICOSECONDS ftcl_eco_get_iterm_wns(const CDB_ATOM_ITERM* iterm)
{
    return ftcl_eco_get_node_wns(node_of(iterm));
}

PICOSECONDS ftcl_eco_get_oterm_wns(const CDB_ATOM_OTERM* oterm)
{
    return ftcl_eco_get_node_wns(node_of(oterm));
}

PICOSECONDS ftcl_eco_get_iterm_hold_slack(const CDB_ATOM_ITERM* iterm)
{
    return hold_slack(node_of(iterm));
}

PICOSECONDS ftcl_eco_get_oterm_hold_slack(const CDB_ATOM_OTERM* oterm)
{
    return hold_slack(node_of(oterm));
}

PICOSECONDS ftcl_eco_get_design_wns()
{
    std::optional<PICOSECONDS> worst;
    if (tdb_netlist()) {
        for (const auto& [domain, slack] : sta_get_wns_map())
            worst = std::min(slack, worst.value_or(slack));
    }
    return worst.value_or(0);
}

int ftcl_eco_get_wns_cost()
{
    int cost = 0;
    if (tdb_netlist()) {
        for (const auto& [domain, slack] : sta_get_wns_map())
            cost += std::min(slack, 0);
    }
    return cost;
}
