#include "fitter/fdrgn/preservation/states.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/debug.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/preservation/links.h"
#include "fitter/fdrgn/preservation/routing.h"
#include "fitter/fdrgn/preservation/routing_networks.h"
#include "platform/core/files.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <sstream>

namespace {

bool l_is_active = false;

void dump_port_maps(const CDB_CHIP_DB_ENTRY& chip)
{
    std::string text;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            if (const GID pin = U2B2_PORT_MAP_DB::get_pin(iterm); pin != GID::NONE)
                text += stl_sprintf("%s %s[%d] %s\n", atom->get_string_hpath(), iterm->get_wysiwyg_port_name(),
                                    iterm->get_literal_index(), chip.get_device().get_location_name(pin));
    fio_write_file("post_bbic.port_map", text);
}

void bbic_rebuild_port_maps(const QHD_DESIGN& design, bool initial)
{
    U2B2_PORT_MAP_DB::reset();
    if (initial)
        for (const QHD_PARTITION* partition : design.partitions())
            U2B2_PORT_MAP_DB::merge(partition->get_state().port_map);
    if (cfg_is_on("qhd_bbic_debug_high"))
        dump_port_maps(design.get_chip());
}

/// The sites of the hidden atoms, and the wires that come back with them.
std::vector<GID> hidden_resources(const QHD_DESIGN& design, const BBIC_GID_SET& full_routing)
{
    std::vector<GID> gids;
    std::ranges::copy_if(full_routing, std::back_inserter(gids),
                         [&](GID gid) { return !design.get_chip().get_routing().is_used(gid); });
    for (const QHD_PARTITION* partition : design.partitions()) {
        if (partition->get_active_state() != PARTITION_STATE::BBIC_DEPOPULATED)
            continue;
        const CDB_ATOM_NETLIST& full = *partition->get_state(PARTITION_STATE::DEFAULT).netlist;
        for (const CDB_ATOM_NODE* atom : full.nodes(CDB_TRAVERSE::LOCAL))
            if (atom->is_placed() && !partition->get_netlist()->get_atom_by_id(atom->get_id()))
                gids.push_back(atom->get_location_index());
    }
    return gids;
}

} // namespace

bool fdrgn_bbic_is_active()
{
    return l_is_active;
}

void bbic_set_active(bool is_active)
{
    l_is_active = is_active;
}

void bbic_record_port_maps(const BBIC_KEEP_RECORDS& records)
{
    for (const auto& [partition, record] : records)
        for (const CDB_ATOM_NODE* atom : record.atoms)
            for (const CDB_ATOM_ITERM* iterm : atom->iterms())
                if (const GID pin = U2B2_PORT_MAP_DB::get_pin(iterm); pin != GID::NONE && !atom->is_ff())
                    partition->get_state().port_map[iterm] = pin;
}

BBIC_TEARDOWN_RECORD bbic_teardown_fitter_views()
{
    BBIC_TEARDOWN_RECORD record;
    if (FITCC_ENV* env = FITCC_ENV::get_env())
        env->delete_tdc_utility_completely();
    MSG_ASSERT(!FITCC_TDC_UTILITY::has_tdb_netlist());
    RAPID_RECOMPILE_OP::get_spar_modified_atom_ids().clear();
    unlink_partitions();
    U2B2_PORT_MAP_DB::reset();
    if (PLACE_DB* place_db = PLACE_DB::get(); place_db && place_db->is_initialized()) {
        place_db->attach(nullptr);
        record.insert(BBIC_TEARDOWN_MARKER::PLACE_DB_RESET);
    }
    return record;
}

void bbic_relink_and_push_new_data(const BBIC_TEARDOWN_RECORD& record, bool initial)
{
    const QHD_DESIGN& design = QHD_DESIGN::current();
    const BBIC_GID_SET full_routing = initial ? bbic_used_gids(design.get_chip().get_routing()) : BBIC_GID_SET();
    relink_partitions_to_boxes();
    bbic_rebuild_port_maps(design, initial);
    bbic_merge_partition_routing_into_chip();
    if (!initial) {
        FITCC_ENV* env = FITCC_ENV::get_env();
        MSG_ASSERT(env);
        env->indicate_that_atom_netlist_is_modified();
        env->run_u2b2();
    }
    if (!record.contains(BBIC_TEARDOWN_MARKER::PLACE_DB_RESET))
        return;
    fdrgn_debug_print("BBIC is pushing new data to the PLACE_DB Singleton.");
    PLACE_DB::get()->set_reserved(hidden_resources(design, full_routing));
}

void set_active_state_for_all_bbic_partitions(PARTITION_STATE state, bool finish)
{
    GEN_PROFILE_SCOPE scope("FDRGN", "set_active_state_for_all_bbic_partitions", "BBIC");
    const QHD_DESIGN& design = QHD_DESIGN::current();
    BBIC_TEARDOWN_RECORD record;
    if (finish)
        record = bbic_teardown_fitter_views();
    for (QHD_PARTITION* partition : design.partitions())
        if (partition->has_state(PARTITION_STATE::BBIC_DEPOPULATED))
            partition->set_active_state(state);
    if (!finish)
        return;

    bbic_relink_and_push_new_data(record, false);
    bbic_set_active(false);
    if (cfg_is_on("qhd_bbic_debug")) {
        bbic_dump_netlist(*design.get_top_netlist(), "done");
        bbic_dump_routing("done");
    }
}
