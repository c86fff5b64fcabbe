#include "fitter/ftcl/queries/ftcl_eco_node_reports.h"

#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_translator.h"
#include "fitter/ftcl/reports/post.h"

const CDB_ATOM_NODE* ftcl_eco_find_reported_node(const std::string& name)
{
    const CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(name);
    if (!node)
        ftcl_eco_post_msg(ftcl_msg_eco_node_not_found(name), ftcl_eco_closest_node_phrase(name));
    return node;
}

void ftcl_eco_legalize_for_slacks()
{
    if (l_eco_state.run_sta != VCM_IMPLEMENT_STA_MODE::INCR_ONLY)
        FTCL_ECO_CONTEXT::get().legalize();
}

FTCL_ECO_TERMINAL_SLACKS ftcl_eco_get_terminal_slacks(const CDB_ATOM_ITERM* iterm)
{
    return {ftcl_eco_get_iterm_wns(iterm), ftcl_eco_get_iterm_hold_slack(iterm)};
}

FTCL_ECO_TERMINAL_SLACKS ftcl_eco_get_terminal_slacks(const CDB_ATOM_OTERM* oterm)
{
    return {ftcl_eco_get_oterm_wns(oterm), ftcl_eco_get_oterm_hold_slack(oterm)};
}
