#include "fitter/fdrgn/preservation/fdrgn_bbic_report.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/links.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <unordered_set>

/// Switches the design over, and remembers how to switch it back.
class FDRGN_BBIC_REPORT::FDRGN_BBIC_REPORT_DETAILS {
public:
    explicit FDRGN_BBIC_REPORT_DETAILS(QHD_DESIGN& design) : m_design(design)
    {
        GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_BBIC_REPORT_DETAILS: Prepare Atom Netlist for Reporting");
        for (QHD_PARTITION* partition : design.partitions())
            save(*partition);

        for (QHD_PARTITION* partition : design.partitions())
            partition->set_active_state(PARTITION_STATE::DEFAULT);
        // A box of an active netlist that keeps its child is not unlinked: a design that is linked again as it was is
        // no new design to the observers, and the edits of an ECO session that wait for their legalization stay.
        std::unordered_set<const CDB_ATOM_NETLIST*> active;
        for (const QHD_PARTITION* partition : design.partitions())
            active.insert(partition->get_netlist());
        for (const auto& [box, child] : m_saved_child_netlists)
            if (!active.contains(child) || !active.contains(box->get_node()->get_parent_netlist()))
                box->set_child_netlist(nullptr);
        bbic_link_active_netlists(design);
        for (const auto& [state, was_read_only] : m_saved_read_only)
            state->set_read_only(true);
        fdrgn_debug_print("FDRGN_BBIC_REPORT:  full read only netlist is active");
    }

    ~FDRGN_BBIC_REPORT_DETAILS()
    {
        GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_BBIC_REPORT_DETAILS: Restore Atom Netlist After Reporting");
        for (const auto& [partition, state] : m_saved_active_states)
            partition->set_active_state(state);
        for (const auto& [box, child] : m_saved_child_netlists)
            box->set_child_netlist(child);
        for (const auto& [state, was_read_only] : m_saved_read_only)
            state->set_read_only(was_read_only);
        m_design.get_chip().set_atom_netlist(m_design.get_top_netlist());
    }

    FDRGN_BBIC_REPORT_DETAILS(const FDRGN_BBIC_REPORT_DETAILS&) = delete;
    FDRGN_BBIC_REPORT_DETAILS& operator=(const FDRGN_BBIC_REPORT_DETAILS&) = delete;

private:
    void save(QHD_PARTITION& partition)
    {
        const std::optional<PARTITION_STATE> active_state = partition.get_active_state();
        MSG_ASSERT_TEXT(!active_state || *active_state == QHD_PARTITION::STATE_ENUM::DEFAULT ||
                            *active_state == QHD_PARTITION::STATE_ENUM::BBIC_DEPOPULATED,
                        "!active_state || active_state.get() == QHD_PARTITION::STATE_ENUM::DEFAULT || "
                        "active_state.get() == QHD_PARTITION::STATE_ENUM::BBIC_DEPOPULATED");
        m_saved_active_states.emplace_back(&partition, active_state);

        if (const CDB_ATOM_NODE* box =
                partition.has_netlist() ? partition.get_netlist()->get_parent_blackbox() : nullptr)
            m_saved_child_netlists.emplace_back(box->as_box(), box->as_box()->get_child_netlist());
        for (PARTITION_STATE state : enum_values<PARTITION_STATE>())
            if (partition.has_state(state))
                m_saved_read_only.emplace_back(&partition.get_state(state), partition.get_state(state).is_read_only());
    }

    QHD_DESIGN& m_design;
    std::vector<std::pair<CDB_ATOM_BLACKBOX*, CDB_ATOM_NETLIST*>> m_saved_child_netlists;
    std::vector<std::pair<QHD_PARTITION*, std::optional<PARTITION_STATE>>> m_saved_active_states;
    std::vector<std::pair<QDB_STATE*, bool>> m_saved_read_only;
};

FDRGN_BBIC_REPORT::FDRGN_BBIC_REPORT(QHD_DESIGN& design)
{
    if (cfg_is_on("fdrgn_bbic_reporting", true))
        m_details = std::make_unique<FDRGN_BBIC_REPORT_DETAILS>(design);
}

FDRGN_BBIC_REPORT::~FDRGN_BBIC_REPORT() = default;
