#include "fitter/fdrgn/preservation/links.h"

#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"

void bbic_link_active_netlists(const QHD_DESIGN& design)
{
    std::vector<QHD_PARTITION*> partitions = design.partitions();
    std::erase_if(partitions, [](const QHD_PARTITION* partition) { return !partition->has_netlist(); });

    std::unordered_map<const HDB_INSTANCE_NAME*, CDB_ATOM_BLACKBOX*> iname_to_box;
    for (const QHD_PARTITION* partition : partitions)
        for (const CDB_ATOM_NODE* atom : partition->get_netlist()->nodes(CDB_TRAVERSE::LOCAL))
            if (atom->is_box())
                iname_to_box.emplace(atom->get_instance_name(), atom->as_box());

    for (const QHD_PARTITION* partition : partitions) {
        if (partition->is_top())
            continue;
        const auto find_it = iname_to_box.find(partition->get_instance_name());
        MSG_ASSERT(find_it != iname_to_box.end());
        find_it->second->set_child_netlist(partition->get_netlist());
    }
    design.get_chip().set_atom_netlist(design.get_top_netlist());
}

void relink_partitions_to_boxes()
{
    GEN_PROFILE_SCOPE scope("FDRGN", "relink_partitions_to_boxes");
    bbic_link_active_netlists(QHD_DESIGN::current());
}

void unlink_partitions()
{
    GEN_PROFILE_SCOPE scope("FDRGN", "unlink_partitions");
    for (const CDB_ATOM_NODE* atom : QHD_DESIGN::current().get_top_netlist()->nodes(CDB_TRAVERSE::HIERARCHICAL))
        if (atom->is_box())
            atom->as_box()->set_child_netlist(nullptr);
}
