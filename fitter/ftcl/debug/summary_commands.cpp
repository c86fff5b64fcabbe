// The commands that summarize the device or the netlist as a whole.

#include "fitter/ftcl/debug/command_frame.h"
#include "fitter/ftcl/debug/dem_wrapper.h"
#include "fitter/ftcl/debug/descriptions.h"
#include "fitter/ftcl/debug/optdly.h"
#include "fitter/ftcl/debug/sector_report.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_part.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/inert/silicon_details.h"
#include "platform/netlist/blif_writer.h"
#include "platform/netlist/netlist_cookie.h"
#include "platform/project/qhd_project.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <sstream>

namespace {

using enum DEVICE_ELEMENT;

void print_device_line(const DEV_DEVICE& device)
{
    ftcl_print("Device {} ({})", dev_part_user_string(device.get_parameters()),
               dev_part_debug_string(device.get_parameters()));
}

void print_element_counts(const DEV_DEVICE& device)
{
    const DYGR_ROUTE_INFO& graph = device.get_route_info();
    print_device_line(device);
    ftcl_print(" Cols:{} Rows:{} REs: {}", device.get_place_info().get_width(), device.get_place_info().get_height(),
               graph.size());
    std::map<DEVICE_ELEMENT, size_t> counts;
    for (size_t index = 0; index < graph.size(); ++index)
        ++counts[graph.get_dev_element_from_gid(routing_gid(index))];
    for (const auto& [kind, count] : counts)
        ftcl_print("Count of {} :{}", ftcl_element_name(kind), count);
}

void summarize_part(const std::string& name)
{
    const std::optional<DEV_PARAMETERS> part = dev_find_part(name);
    if (!part)
        throw USER_ERROR("There is no part \"{}\"; parts have names such as KR-20x16-T24", name);
    // A project keeps its own device. Without one, the part stays for the commands that follow.
    if (QHD_PROJECT::get() || CDB_CHIP_DB_ENTRY::get())
        print_element_counts(DEV_DEVICE(*part));
    else
        print_element_counts(DMGR_UTILITY::create_device(*part));
}

DEVICE_ELEMENT wire_type_of(std::string_view name)
{
    constexpr std::array WIRE_TYPES{H1, H2, H4, H6, H12, V1, V4, V8};
    const auto found = std::ranges::find(WIRE_TYPES, ftcl_element_enum_from_name(name).value_or(NONE));
    return found == WIRE_TYPES.end() ? LAB_RE : *found;
}

void print_hops(const DYGR_ROUTE_INFO& graph, const PTI_ROUTING_ANNOTATOR& annotator, GID gid)
{
    for (const GID from : graph.fanin_gids(gid)) {
        for (const GID to : graph.fanout_gids(gid)) {
            const FDI_DELAY delay = annotator.get_gid_to_gid_delay(gid, to).total() * FDI_DELAY::PICOSECONDS_PER_SECOND;
            ftcl_print("\t{} - {} - {} R={:g} F={:g}", graph.get_name(from), graph.get_name(gid), graph.get_name(to),
                       delay.max_rise, delay.max_fall);
        }
    }
}

void ftcl_dump_route_elements(const DYGR_ROUTE_INFO& graph, std::string_view wire_type, bool in_detail)
{
    const PTI_ROUTING_ANNOTATOR annotator = ftcl_build_annotator(graph);
    const DEVICE_ELEMENT kind = wire_type_of(wire_type);
    for (size_t index = 0; index < graph.size(); ++index) {
        const GID gid = routing_gid(index);
        const DYGR_ROUTE_ELEMENT& element = graph.get_element(gid);
        if (element.get_element_enum() != kind)
            continue;
        ftcl_print("{} gid:{} X:{} Y:{} L:{} M:{} D:{} FO:{}", ftcl_element_name(kind), gid, element.get_mux_xy().x,
                   element.get_mux_xy().y, element.get_length(), dygr_get_metal_layer(gid),
                   ftcl_direction_name(element.get_direction()), graph.fanout_gids(gid).size());
        if (in_detail)
            print_hops(graph, annotator, gid);
    }
}

} // namespace

int fit_debug(ATCL_ARGS& args)
{
    if (const std::string& part = args.get_one_arg_option("device"); !part.empty()) {
        summarize_part(part);
        return args.ok();
    }
    const std::string& summary = args.get_one_arg_option("rt_summary");
    const std::string& detail = args.get_one_arg_option("rt_detail");
    if (!summary.empty() || !detail.empty())
        ftcl_dump_route_elements(ftcl_project_device().get_route_info(), summary.empty() ? detail : summary,
                                 summary.empty());
    if (args.get_no_arg_option("td_summary"))
        ftcl_print("Td_summary");
    return args.ok();
}

int fit_rpt_summary(ATCL_ARGS& args)
{
    const DEV_DEVICE& device = ftcl_project_device();
    print_device_line(device);
    ftcl_print("  Num routing elements: {}", device.get_route_info().size());
    if (ftcl_element_enum_from_name("LAB") == LAB)
        ftcl_print("Found lab enum {}", ftcl_element_name(LAB));
    else
        ftcl_print("Failed to find enum for LAB");
    if (args.get_no_arg_option("netlist")) {
        ftcl_print("Netlist Summary:");
        FTCL_DEM_WRAPPER::get().print_netlist_summary();
    }
    return args.ok();
}

int fit_rpt_sectors(ATCL_ARGS& args)
{
    const DEV_DEVICE& device = ftcl_project_device();
    ftcl_report_sectors(device.get_place_info(), device.get_clock_regions());
    return args.ok();
}

int fit_get_netlist_cookie(ATCL_ARGS& args)
{
    if (!CMP_FACADE::get()) {
        ftcl_debug_print("Cannot create netlist cookie because facade is NULL");
        return args.ok("0");
    }
    return args.ok(std::to_string(cdb_netlist_cookie_number(*CDB_CHIP_DB_ENTRY::get()->get_atom_netlist())));
}

int fit_dump_atom_netlist(ATCL_ARGS& args)
{
    const CMP_FACADE* facade = CMP_FACADE::get();
    if (!facade) {
        ftcl_debug_print("Cannot dump netlist because FACADE is NULL");
        return args.ok();
    }
    const CDB_CHIP_DB_ENTRY& chip = *CDB_CHIP_DB_ENTRY::get();
    const std::string base = facade->get_revision_name() + "." + args.get_one_arg_option("name");
    std::ostringstream listing;
    CUT_ATOM_DUMPER(chip).dump_netlist(*chip.get_atom_netlist(), listing);
    fio_write_file(base + ".atom_netlist", listing.view());
    blif_write_file(base + ".atm", *chip.get_atom_netlist());
    return args.ok();
}
