#pragma once

#include "fitter/fdrgn/dsp/fdrgn_dsp_floorplan.h"
#include "fitter/fdrgn/export.h"

#include <memory>

/// Whether the project lets the place stage merge MACs.
bool fdrgn_is_mac_merge_allowed();
/// Whether this fit will merge MACs, in the place stage or physically.
bool fdrgn_fit_merges_macs();

/// Merges MACs before placement. It packs them as tightly as it can on a trial floorplan, spreads them again over the
/// locations that stay free, and merges those that still share one.
class FDRGN_EXPORT FDRGN_MAC_MERGE_OP {
public:
    /// An object serves either one call of `work` or any number of estimates.
    FDRGN_MAC_MERGE_OP(FITCC_ENV* env, bool estimate_only);
    ~FDRGN_MAC_MERGE_OP();

    /// False, with an error and the netlist unchanged, when the DSP atoms do not fit.
    bool work();
    /// The DSP locations that these atoms need when they are paired greedily. Null entries and other kinds count for
    /// nothing.
    uint64_t estimate_min_macs_required(const std::vector<CDB_ATOM_NODE*>& atom_list) const;

private:
    using MAC_INFO = FDRGN_MAC_MERGE_MAC_INFO;
    using CELL = FDRGN_MAC_MERGE_DSP_CELL;

    void gather_mac_info();
    bool place_macs();
    bool find_placement_for_given_mac(MAC_INFO& mac, bool may_share);
    bool place_mac_at_xy_location_if_legal(MAC_INFO& mac, CELL& cell) const;
    void spread_macs();
    void perform_merges();

    FITCC_ENV* m_env;
    std::unique_ptr<FDRGN_QDSP_MERGE_UTIL_INTERFACE> m_merge_util;
    std::optional<FDRGN_DSP_FLOORPLAN> m_dsp_floorplan;
    bool m_estimate_only;
    bool m_debug;
};
