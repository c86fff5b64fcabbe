#include "fitter/fdrgn/stages/fdrgn_periphery_placement_util.h"

#include "fitter/fdrgn/dsp/fdrgn_mac_merge_op.h"
#include "fitter/fdrgn/dsp/fdrgn_qdsp_merge_util.h"
#include "platform/engines/router/rcf_interface_wrapper.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>

namespace {

FDRGN_VPR_DYNAMIC_RCF_UTILITY* l_rcf_utility = nullptr;

} // namespace

class PFLOW_MAC_MERGE_ESTIMATOR_IMPL final : public PFLOW_MAC_MERGE_ESTIMATOR {
public:
    /// A fit that will not merge needs a location for every DSP atom.
    uint64_t estimate(const std::vector<CDB_ATOM_NODE*>& macs) override
    {
        if (fdrgn_fit_merges_macs())
            return m_mac_merge_op.estimate_min_macs_required(macs);
        return std::ranges::count_if(macs, [](const CDB_ATOM_NODE* atom) { return atom && fdrgn_is_dsp_atom(atom); });
    }

private:
    FDRGN_MAC_MERGE_OP m_mac_merge_op{FITCC_ENV::get_env(), true};
};

class PFLOW_RAM_ESTIMATOR_IMPL final : public PFLOW_RAM_ESTIMATOR {
public:
    PFLOW_RAM_ESTIMATOR_IMPL() { fsac_init_ram_estimator(); }
    ~PFLOW_RAM_ESTIMATOR_IMPL() override { fsac_uninit_ram_estimator(); }
    PFLOW_RAM_ESTIMATOR_IMPL(const PFLOW_RAM_ESTIMATOR_IMPL&) = delete;
    PFLOW_RAM_ESTIMATOR_IMPL& operator=(const PFLOW_RAM_ESTIMATOR_IMPL&) = delete;

    int estimate(const std::vector<CDB_ATOM_NODE*>& slices) override { return fsac_estimate_num_rams_required(slices); }
};

FDRGN_VPR_DYNAMIC_RCF_UTILITY* FDRGN_VPR_DYNAMIC_RCF_UTILITY::get_instance()
{
    if (!l_rcf_utility)
        l_rcf_utility = new FDRGN_VPR_DYNAMIC_RCF_UTILITY;
    return l_rcf_utility;
}

void FDRGN_VPR_DYNAMIC_RCF_UTILITY::destroy_instance()
{
    delete std::exchange(l_rcf_utility, nullptr);
}

FDRGN_VPR_DYNAMIC_RCF_UTILITY::~FDRGN_VPR_DYNAMIC_RCF_UTILITY()
{
    if (m_rcf_wrapper)
        rcf_drl_rcf_wrapper_delete(std::exchange(m_rcf_wrapper, nullptr));
}

// The factory makes its wrapper the library's current one, which other users of the library rely on.
RCF_INTERFACE_WRAPPER* FDRGN_VPR_DYNAMIC_RCF_UTILITY::get_or_create_rcf_wrapper()
{
    if (!m_rcf_wrapper) {
        RCF_INTERFACE_WRAPPER* current = rcf_drl_get_rcf_wrapper_ptr();
        m_rcf_wrapper = rcf_drl_rcf_wrapper_factory();
        rcf_drl_set_rcf_wrapper_ptr(current);
    }
    return m_rcf_wrapper;
}

FDRGN_PERIPHERY_PLACEMENT_UTIL::FDRGN_PERIPHERY_PLACEMENT_UTIL()
{
    PFLOW_ENV* flow = PFLOW_ENV::get();
    flow->set_dynamic_router_constraints(FDRGN_VPR_DYNAMIC_RCF_UTILITY::get_instance()->get_or_create_rcf_wrapper());
    m_mac_merge_estimator = std::make_unique<PFLOW_MAC_MERGE_ESTIMATOR_IMPL>();
    flow->set_mac_merge_estimator(m_mac_merge_estimator.get());
    m_ram_estimator = std::make_unique<PFLOW_RAM_ESTIMATOR_IMPL>();
    flow->set_ram_estimator(m_ram_estimator.get());
}

// PFLOW_ENV lends nothing once the fit is over, so it forgets what this lent it.
FDRGN_PERIPHERY_PLACEMENT_UTIL::~FDRGN_PERIPHERY_PLACEMENT_UTIL()
{
    PFLOW_ENV* flow = PFLOW_ENV::get();
    flow->set_mac_merge_estimator(nullptr);
    m_mac_merge_estimator.reset();
    flow->set_ram_estimator(nullptr);
    m_ram_estimator.reset();
    flow->set_dynamic_router_constraints(nullptr);
    FDRGN_VPR_DYNAMIC_RCF_UTILITY::destroy_instance();
}
