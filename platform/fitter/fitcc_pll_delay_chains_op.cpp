#include "platform/fitter/fitcc_pll_delay_chains_op.h"

#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/timing/tdb_cell_model.h"

namespace {

/// A chain that has no value for the corner adds nothing.
int total_delay(const std::vector<FITCC_DELAY_CHAIN_INFO>& chains, TDB_CORNER corner)
{
    int delay = 0;
    for (const FITCC_DELAY_CHAIN_INFO& chain : chains) {
        const auto step = chain.step_delays.find(std::string(FDI_TIMING_MODEL::get_timing_model(corner).name));
        if (step != chain.step_delays.end())
            delay +=
                (chain.path == FITCC_DELAY_CHAIN_INFO::PATH::REFERENCE ? 1 : -1) * chain.default_setting * step->second;
    }
    return delay;
}

} // namespace

bool FITCC_PLL_DELAY_CHAINS_OP::work()
{
    std::vector<CDB_ATOM_NODE*> plls = m_env->get_atom_netlist()->modifiable_nodes();
    std::erase_if(plls, [](const CDB_ATOM_NODE* atom) { return !atom->is(ATOM_TYPE::IOPLL); });
    if (plls.empty())
        return true;
    const std::vector<FITCC_DELAY_CHAIN_INFO> chains = build_iopll_models();
    for (CDB_ATOM_NODE* pll : plls) {
        for (TDB_CORNER corner : TDB_CORNERS)
            pll->set_parameter(tdb_pll_chain_delay_parameter(corner), total_delay(chains, corner));
    }
    return true;
}
