#include "fitter/fdrgn/preservation/debug.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/routing_networks.h"
#include "platform/core/settings.h"
#include "platform/device/dygr_route_info.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

void bbic_dump_routing(std::string_view tag)
{
    static const bool is_on = cfg_is_on("qhd_bbic_debug");
    static unsigned number = 0;
    if (is_on)
        CUT_ATOM_DUMPER(QHD_DESIGN::current().get_chip())
            .dump_routing(stl_sprintf("bbic-routing-%03u-%s.rt", number++, tag));
}

void bbic_dump_netlist(const CDB_ATOM_NETLIST& netlist, std::string_view tag)
{
    static unsigned number = 0;
    if (!cfg_is_on("qhd_bbic_debug"))
        return;
    const std::string file = stl_sprintf("bbic-netlist-%03u-%s.dump", number++, tag);
    fdrgn_debug_print("Dumping netlist to %s", file);
    CUT_ATOM_DUMPER(QHD_DESIGN::current().get_chip()).dump_netlist(netlist, file);
}

void bbic_print_keep_stats(const CDB_ATOM_NETLIST& netlist, const BBIC_ATOM_SET& keep, std::string_view label)
{
    const std::string path = netlist.get_namespace().get_root()->get_short_hpath();
    const size_t atoms = netlist.size(CDB_TRAVERSE::LOCAL);
    const double percent = atoms == 0 ? 0 : 100 * static_cast<double>(keep.size()) / static_cast<double>(atoms);
    fdrgn_debug_print("BBIC stats @ %s: Netlist (%s) atoms(%d) ==> KEEPING (%d = %.2f%%)", label,
                      path.empty() ? QHD_PARTITION::TOP_NAME : path, atoms, keep.size(), percent);
}

void detect_placement_dead_zones()
{
    const CDB_RE_ROUTING& routing = QHD_DESIGN::current().get_chip().get_routing();
    const DYGR_ROUTE_INFO& route_info = routing.get_dygr_route_info();
    const BBIC_GID_SET claimed = bbic_used_gids(routing);

    std::set<GID> outputs;
    for (GID gid : claimed)
        for (GID feeder : route_info.fanin_gids(gid))
            if (route_info.get_dev_element_from_gid(feeder) == DEVICE_ELEMENT::BLOCK_OUTPUT_PIN &&
                !claimed.contains(feeder))
                outputs.insert(feeder);

    for (GID gid : outputs) {
        const DYGR_ROUTE_ELEMENT& element = route_info.get_element(gid);
        const unsigned free = bbic_count_free_fanouts(gid, route_info, claimed);
        fdrgn_debug_print("Output RE at %d, %d (%u:%s) has %u free fanouts (%u claimed)", element.get_x(),
                          element.get_y(), index_of(gid), route_info.get_name(gid), free,
                          bbic_count_free_fanouts(gid, route_info, {}) - free);
    }
}

unsigned bbic_count_free_fanouts(GID gid, const DYGR_ROUTE_INFO& route_info, const BBIC_GID_SET& claimed)
{
    return static_cast<unsigned>(std::ranges::count_if(route_info.fanout_gids(gid), [&](GID fanout) {
        return route_info.get_dev_element_from_gid(fanout) != DEVICE_ELEMENT::LAB_LINE && !claimed.contains(fanout);
    }));
}
