#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/fitter/pflow_env.h"
#include "platform/inert/netlist_reuse.h"
#include "platform/inert/periphery.h"

#include <memory>

/// Holds the routing constraints that periphery planning adds for the router.
class FDRGN_VPR_DYNAMIC_RCF_UTILITY {
public:
    /// Null until one was asked to be made.
    RCF_INTERFACE_WRAPPER* get_rcf_wrapper() const { return m_rcf_wrapper.get(); }
    RCF_INTERFACE_WRAPPER* get_or_create_rcf_wrapper();

private:
    std::unique_ptr<RCF_INTERFACE_WRAPPER> m_rcf_wrapper;
};

/// Lends PFLOW_ENV the fitter's estimators and routing constraints for as long as it lives.
class FDRGN_PERIPHERY_PLACEMENT_UTIL final : public FITCC_PERIPHERY_FLOW {
public:
    FDRGN_EXPORT FDRGN_PERIPHERY_PLACEMENT_UTIL();
    FDRGN_EXPORT ~FDRGN_PERIPHERY_PLACEMENT_UTIL() override;

private:
    FDRGN_VPR_DYNAMIC_RCF_UTILITY m_rcf_utility;
    std::unique_ptr<PFLOW_RAM_ESTIMATOR> m_ram_estimator;
    std::unique_ptr<PFLOW_MAC_MERGE_ESTIMATOR> m_mac_merge_estimator;
};
