#include "platform/timing/tdc_incr.h"
#include "platform/core/files.h"

#include "platform/core/debug_channel.h"
#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/reports/rdb_text.h"
#include "platform/timing/sta_reports.h"
#include "platform/timing/tdb_manager.h"

#include <sstream>

void TDC_INCR::update_timing(CONSTRAINTS constraints)
{
    TDB_NETLIST& netlist = TDB_MANAGER::get()->get_or_create_tdb_netlist();
    if (constraints == CONSTRAINTS::READ_AGAIN || cfg_is_on("internal_tdc_disable_skipping_of_read_sdc_dont_cache"))
        netlist.set_constraints(TDB_MANAGER::get()->get_constraints());
    netlist.update();
}

void TDC_INCR::enable_timing_on_all_corners(const TDB_NETLIST& netlist)
{
    MSG_ASSERT(&netlist.get_corner_manager() == &TDB_MANAGER::get()->get_corner_manager());
    sta_set_corners_for_analysis(TDB_TIMING_MODEL::get_list_of_timing_models(),
                                 STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::BOTH);
}

void TDC_INCR::print_fmax_across_loaded_corners(std::string_view title)
{
    msg_info("{}",
             rdb_table_to_text(*sta_report_fmax(TDB_MANAGER::get()->get_or_create_tdb_netlist(), std::string(title))));
}

void TDC_INCR::dump_timing_netlist(const FIO_PATH& path)
{
    std::ostringstream out;
    for (const TDB_EDGE* edge : TDB_MANAGER::get()->get_or_create_tdb_netlist().edges()) {
        out << edge->get_src_node()->get_string_name() << " -> " << edge->get_dst_node()->get_string_name();
        for (const PICOSECONDS delay : edge->get_4_delays())
            out << ' ' << delay;
        out << '\n';
    }
    fio_write_file(path, out.view());
}

void tdc_announce_hook(std::string_view script_name)
{
    MSG_DEBUG_CHANNEL::get("TDC").print(MSG_DEBUG_LEVEL, "Hook %s", script_name);
}
