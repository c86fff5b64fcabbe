#pragma once

#include "platform/fitter/recompile/rapid_recompile_tcl_result.h"
#include "platform/fitter/recompile/rr_netlist_diff.h"
#include "platform/fitter/recompile/rr_netlist_patch.h"
#include "platform/netlist/blif_reader.h"
#include "platform/project/source_digest.h"

class QHD_PARTITION;

/// One rapid recompile of the loaded design: the project's present source, taken into the fitted netlists partition by
/// partition. A step that comes out of order is a USER_ERROR.
class RR_RUN {
public:
    /// Reads the source. The run lasts until the next one, or until the fit ends.
    static RR_RUN& start();
    static RR_RUN& current();

    /// Whether the selected partition keeps its logic; without a selection, whether all do.
    bool is_skipped() const;
    void select_partition(const std::string& name);
    const CDB_ATOM_NETLIST& get_fitted_netlist() const;

    void diff_netlist();
    const RR_NETLIST_DIFF& get_diff() const;
    /// Beyond these limits a full fit is the better choice.
    bool is_netlist_diff_small() const;
    bool is_cloud_diff_small() const;
    /// Warns of what takes a full fit.
    bool check_placement_support() const;

    /// Does nothing for a difference that is not supported.
    void replace_clouds_and_sweep();
    void extract_placement_hints();
    void commit_partition();
    void commit();

    /// A cell goes where the one that it replaces stood, or elsewhere in that tile; it stays unplaced if the tile has
    /// no room. The other cells go near their neighbours.
    void place_new_cells() const;
    /// Notes that the design now has the logic of the source.
    void finalize() const;

private:
    friend class RAPID_RECOMPILE_TCL_RESULT;

    struct PARTITION_SOURCE {
        const CDB_ATOM_NETLIST* netlist;
        QHD_SOURCE_DIGEST digest;
    };

    RR_RUN();
    bool keeps_logic(const QHD_PARTITION& partition) const;
    const QHD_PARTITION& selected() const;

    BLIF_DESIGN m_source;
    std::map<const HDB_INSTANCE_NAME*, PARTITION_SOURCE> m_source_by_instance;

    const QHD_PARTITION* m_selected = nullptr;
    std::optional<RR_NETLIST_DIFF> m_diff;
    RR_NETLIST_PATCH m_patch;

    std::vector<const QHD_PARTITION*> m_recompiled;
    std::vector<std::pair<CDB_ATOM_NODE*, GID>> m_hints;
    RAPID_RECOMPILE_TCL_RESULT m_result;
    bool m_is_committed = false;
};
