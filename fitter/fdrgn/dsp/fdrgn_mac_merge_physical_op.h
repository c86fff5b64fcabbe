#pragma once

#include "fitter/fdrgn/dsp/fdrgn_mac_merge_physical_pairs.h"
#include "fitter/fdrgn/export.h"

#include <memory>

/// Merges the MACs that an early placement has put near each other. It takes the place of FDRGN_MAC_MERGE_OP, which
/// does nothing while `use_physical_mac_merge` is on. An object serves one call.
class FDRGN_EXPORT FDRGN_MAC_MERGE_PHYSICAL_OP {
public:
    explicit FDRGN_MAC_MERGE_PHYSICAL_OP(FITCC_ENV* env);
    ~FDRGN_MAC_MERGE_PHYSICAL_OP();

    /// False, with an error and the netlist unchanged, when the DSP atoms do not fit.
    bool do_transformation();

private:
    using MAC_INFO = FDRGN_MAC_MERGE_MAC_INFO;
    using CELL = FDRGN_MAC_MERGE_DSP_CELL;
    using PAIR = FDRGN_MAC_MERGE_PAIR;
    using GROUPS = std::vector<std::vector<MAC_INFO*>>;

    /// Whether a single MAC may join one that is there.
    enum class SHARING { ALLOWED, ALONE };

    bool merge_on_floorplan();
    GROUPS gather_mac_info();
    void collect_early_placement(MAC_INFO& mac) const;
    void sort_groups_by_column(GROUPS& groups) const;

    bool trial_placement(const std::vector<PAIR>& pairs);
    bool find_placement_for_given_pair(const PAIR& pair);
    bool find_placement_for_given_mac(MAC_INFO* mac, SHARING sharing);
    bool find_placement_without_apl_info(const PAIR& pair, SHARING sharing);
    bool find_placement_in_column(int x, const PAIR& pair, SHARING sharing);
    bool is_legal(const PAIR& pair, const CELL& cell, SHARING sharing) const;
    void place(const PAIR& pair, CELL& cell) const;
    int find_closest_dsp_column(int x) const;

    void spread_overlap_macs();
    void perform_merges();
    void check_mac_locations() const;

    FITCC_ENV* m_env;
    std::unique_ptr<FDRGN_QDSP_MERGE_UTIL_INTERFACE> m_merge_util; ///< Null when the merge is disabled.
    std::optional<FDRGN_DSP_FLOORPLAN> m_dsp_floorplan;
    std::vector<int> m_dsp_columns;
    int m_distance_threshold; ///< Partners that are no farther apart stay merged.
    bool m_debug;
    bool m_debug_verbose;
};
