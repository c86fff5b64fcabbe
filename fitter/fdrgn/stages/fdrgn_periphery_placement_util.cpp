#include "fitter/fdrgn/stages/fdrgn_periphery_placement_util.h"

#include "fitter/fdrgn/dsp/fdrgn_mac_merge_op.h"
#include "platform/fitter/fitcc_env.h"

namespace {

class PFLOW_MAC_MERGE_ESTIMATOR_IMPL final : public PFLOW_MAC_MERGE_ESTIMATOR {
public:
    uint64_t estimate(const std::vector<CDB_ATOM_NODE*>& macs) override
    {
        return m_mac_merge_op.estimate_min_macs_required(macs);
    }

private:
    FDRGN_MAC_MERGE_OP m_mac_merge_op{FITCC_ENV::get_env(), true};
};

class PFLOW_RAM_ESTIMATOR_IMPL final : public PFLOW_RAM_ESTIMATOR {
public:
    int estimate(const std::vector<CDB_ATOM_NODE*>& slices) override { return fsac_estimate_num_rams_required(slices); }
};

} // namespace

RCF_INTERFACE_WRAPPER* FDRGN_VPR_DYNAMIC_RCF_UTILITY::get_or_create_rcf_wrapper()
{
    if (!m_rcf_wrapper)
        m_rcf_wrapper = std::make_unique<RCF_INTERFACE_WRAPPER>();
    return get_rcf_wrapper();
}

FDRGN_PERIPHERY_PLACEMENT_UTIL::FDRGN_PERIPHERY_PLACEMENT_UTIL()
    : m_ram_estimator(std::make_unique<PFLOW_RAM_ESTIMATOR_IMPL>()),
      m_mac_merge_estimator(std::make_unique<PFLOW_MAC_MERGE_ESTIMATOR_IMPL>())
{
    PFLOW_ENV* flow = PFLOW_ENV::get();
    flow->set_dynamic_router_constraints(m_rcf_utility.get_or_create_rcf_wrapper());
    flow->set_mac_merge_estimator(m_mac_merge_estimator.get());
    flow->set_ram_estimator(m_ram_estimator.get());
}

FDRGN_PERIPHERY_PLACEMENT_UTIL::~FDRGN_PERIPHERY_PLACEMENT_UTIL()
{
    PFLOW_ENV* flow = PFLOW_ENV::get();
    flow->set_mac_merge_estimator(nullptr);
    flow->set_ram_estimator(nullptr);
    flow->set_dynamic_router_constraints(nullptr);
}
