#pragma once

#include "platform/core/enums/tdc_request_type.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/rtm_env.h"

#include <array>

class FITCC_DESIGN;
class FITCC_ENV;
class FITCC_TDC_UTILITY;

/// The current fit, as the retiming engine sees it. Build it on the stack before the utility that it makes:
///
///     FDRGN_RTM_ENV rtm_env;
///     const auto rtm_util = rtm_env.create_rtm_utility();
class FDRGN_RTM_ENV final : public RTM_ENV {
public:
    /// Never null. The engine's netlist edits are listed in `table`, if there is one.
    std::unique_ptr<RTM_UTILITY> create_rtm_utility(FITCC_RDB_TABLE* table = nullptr);
    /// All are off at first.
    void set_option(RTM_OPTION option, bool on) { m_options.at(static_cast<size_t>(option)) = on; }

    CMP_FACADE* get_cmp() const override { return m_cmp; }
    CDB_ATOM_NETLIST* get_atom_netlist() const override { return m_atom_netlist; }
    AMM_ATOM_MOD_UTILITY* get_atom_mod_utility() const override { return m_amu.get(); }
    bool get_option(RTM_OPTION option) const override;
    bool copy_atom_location_constraints(const CDB_ATOM_NODE* from, CDB_ATOM_NODE* to) override;

private:
    CMP_FACADE* m_cmp = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    std::unique_ptr<AMM_ATOM_MOD_UTILITY> m_amu;
    FITCC_DESIGN* m_design = nullptr;
    std::array<bool, 3> m_options{};
};

/// Early retiming, and then depopulation if the setting skip_early_depop is off.
bool fdrgn_retime_early_and_depopulate(FITCC_ENV* env);

/// The corners that the retimer optimizes.
std::vector<TDB_CORNER> fdrgn_get_retimer_timing_models();
/// A timing request that leaves the first of those corners the current one.
FITCC_TDC_UTILITY* fdrgn_request_retimer_timing(FITCC_ENV* env, TDC_REQUEST_TYPE type);
