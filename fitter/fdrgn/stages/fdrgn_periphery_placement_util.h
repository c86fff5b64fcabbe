#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/fitter/pflow_env.h"
#include "platform/inert/periphery.h"

#include <memory>

/// Keeps, for the process, the routing constraints that periphery planning hands to the engine's runs.
class FDRGN_VPR_DYNAMIC_RCF_UTILITY final : public FMAIN_VPR_DYNAMIC_RCF_UTILITY {
public:
    /// Made on first use.
    static FDRGN_VPR_DYNAMIC_RCF_UTILITY* get_instance();
    static void destroy_instance();

    ~FDRGN_VPR_DYNAMIC_RCF_UTILITY() override;
    RCF_INTERFACE_WRAPPER* get_rcf_wrapper() const override { return m_rcf_wrapper; }
    /// Making it leaves the routing-constraint library's current wrapper as it was.
    RCF_INTERFACE_WRAPPER* get_or_create_rcf_wrapper();

private:
    FDRGN_VPR_DYNAMIC_RCF_UTILITY() = default;

    RCF_INTERFACE_WRAPPER* m_rcf_wrapper = nullptr; ///< Owned.
};

class PFLOW_MAC_MERGE_ESTIMATOR_IMPL;
class PFLOW_RAM_ESTIMATOR_IMPL;

/// Lends PFLOW_ENV the fitter's estimators and routing constraints for as long as it lives.
class FDRGN_PERIPHERY_PLACEMENT_UTIL final : public FITCC_PERIPHERY_FLOW {
public:
    FDRGN_EXPORT FDRGN_PERIPHERY_PLACEMENT_UTIL();
    FDRGN_EXPORT ~FDRGN_PERIPHERY_PLACEMENT_UTIL() override;

private:
    std::unique_ptr<PFLOW_RAM_ESTIMATOR_IMPL> m_ram_estimator;
    std::unique_ptr<PFLOW_MAC_MERGE_ESTIMATOR_IMPL> m_mac_merge_estimator;
};
