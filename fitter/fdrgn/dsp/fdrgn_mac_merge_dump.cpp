#include "fitter/fdrgn/dsp/fdrgn_mac_merge_dump.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/dsp/fdrgn_dsp_floorplan.h"
#include "platform/core/files.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_env.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace {

using MAC_INFO = FDRGN_MAC_MERGE_MAC_INFO;
using CELL = FDRGN_MAC_MERGE_DSP_CELL;

enum class MERGE { LOGICAL, PHYSICAL };

void write_mac(std::ostream& out, const MAC_INFO& mac, MERGE merge)
{
    out << "MAC " << mac.id() << ": " << mac.name() << '\n';
    if (mac.mode == MAC_MODE::NOT_MERGEABLE)
        out << "\tmode: Non Mergeable\n";
    else if (merge == MERGE::PHYSICAL)
        out << "\tmode: 18x18 FULL\n";
    out << (mac.has_been_placed ? "\tplaced: YES\n" : "\tplaced: NOE\n");
    if (merge == MERGE::PHYSICAL)
        out << "\tx: " << mac.apl.x << ", y: " << mac.apl.y << '\n';
    out << (merge == MERGE::PHYSICAL ? "\tcompatible_group: " : "\tlogical_group: ") << mac.group.value_or(-1) << '\n';
    if (mac.chain_id)
        out << "\tchain_id: " << *mac.chain_id << '\n';
    const BBOX& box = mac.location_constraint;
    out << "\tlocation_constraint: "
        << (box.is_valid() ? stl_sprintf("(%d, %d) -> (%d, %d)", box.x_min, box.y_min, box.x_max, box.y_max)
                           : "unconstrained")
        << '\n';
}

std::string describe_cell(const CELL* cell, MERGE merge)
{
    if (!cell)
        return "--";
    const auto slot = [merge](const MAC_INFO* mac) {
        return mac ? std::to_string(mac->id()) : merge == MERGE::LOGICAL ? "OPEN" : "|";
    };
    if (merge == MERGE::LOGICAL)
        return slot(cell->first) + ", " + slot(cell->second) + ", OPEN";
    return cell->first ? slot(cell->first) + ", " + slot(cell->second) : "||";
}

void write_grid(std::ostream& out, const FDRGN_DSP_FLOORPLAN& floorplan, MERGE merge)
{
    for (int x = 0; x < floorplan.device().num_cols; ++x)
        out << '\t' << x;
    out << '\n';
    for (int y = 0; y < floorplan.device().num_rows; ++y) {
        out << y << '\t';
        for (int x = 0; x < floorplan.device().num_cols; ++x)
            out << describe_cell(floorplan.find_cell({x, y}), merge) << '\t';
        out << '\n';
    }
}

std::vector<CELL> used_cells_by_row(const FDRGN_DSP_FLOORPLAN& floorplan)
{
    std::vector<CELL> cells = floorplan.cells();
    std::erase_if(cells, [](const CELL& cell) { return !cell.first; });
    std::stable_sort(cells.begin(), cells.end(), [](const CELL& a, const CELL& b) { return a.tile.y < b.tile.y; });
    return cells;
}

void write_placements(std::ostream& out, const FDRGN_DSP_FLOORPLAN& floorplan, MERGE merge)
{
    const auto write_record = [&out](const MAC_INFO& mac, XY tile, int slot) {
        out << stl_sprintf("\t{\n\t\t\"id\" : %d,\n\t\t\"name\" : \"%s\",\n\t\t\"loc\" : [%d, %d, %d]\n\t}\n", mac.id(),
                           mac.name(), tile.x, tile.y, slot);
    };
    for (const CELL& cell : used_cells_by_row(floorplan)) {
        write_record(*cell.first, cell.tile, 0);
        if (cell.second || merge == MERGE::PHYSICAL)
            out << "\t,\n";
        if (cell.second)
            write_record(*cell.second, cell.tile, 1);
    }
    out << "\t{ }\n]\n";
}

void write_merges(std::ostream& out, const FDRGN_DSP_FLOORPLAN& floorplan)
{
    out << "\n\n----- Info on MAC merges -----\n\n";
    for (const CELL& cell : floorplan.cells())
        if (cell.second)
            out << cell.first->id() << '\t' << cell.second->id() << '\n';
    out << '\n';
}

void write_distances(std::ostream& out, const FDRGN_DSP_FLOORPLAN& floorplan)
{
    std::vector<int> distances;
    for (const CELL& cell : used_cells_by_row(floorplan)) {
        if (!cell.second)
            continue;
        distances.push_back(manhattan_distance(cell.first->apl, cell.second->apl));
        out << stl_sprintf("Distance between MAC %d and MAC %d is %d. \n", cell.first->id(), cell.second->id(),
                           distances.back());
    }
    if (distances.empty())
        return;

    std::sort(distances.begin(), distances.end());
    const double average =
        std::accumulate(distances.begin(), distances.end(), 0.0) / static_cast<double>(distances.size());
    const int median = distances[distances.size() / 2];
    out << "Worst distance among all merged pairs: " << distances.back() << '\n'
        << "Average distance among all merged pairs: " << average << '\n'
        << "Median distance among all merged pairs: " << median << '\n';
    fdrgn_debug_print("Worst distance among all merged pairs: %d", distances.back());
    fdrgn_debug_print("Average distance among all merged pairs: %lf", average);
    fdrgn_debug_print("Median distance among all merged pairs: %d", median);
}

void dump_debug_info_to_file(const FDRGN_DSP_FLOORPLAN& floorplan, MERGE merge, const char* placement_file,
                             const char* info_file)
{
    std::ostringstream placements;
    placements << "[\n";
    std::ostringstream info;
    write_placements(placements, floorplan, merge);

    info << "----- Info on MAC atoms -----\n\n\n";
    for (const MAC_INFO* mac : floorplan.macs())
        write_mac(info, *mac, merge);
    info << "\n\n----- Info on Floorplan Placement -----\n\n\n";
    write_grid(info, floorplan, merge);
    if (merge == MERGE::LOGICAL)
        write_merges(info, floorplan);
    else
        write_distances(info, floorplan);
    fio_write_file(placement_file, placements.view());
    fio_write_file(info_file, info.view());
}

} // namespace

void fdrgn_dump_mac_netlist(const FITCC_ENV* env, std::string_view file_name)
{
    CUT_ATOM_DUMPER(*env->get_chip_db_entry()).dump_current_atom_netlist(file_name);
}

void fdrgn_dump_logical_mac_merge(const FDRGN_DSP_FLOORPLAN& floorplan)
{
    dump_debug_info_to_file(floorplan, MERGE::LOGICAL, "fdrgn_mac_placement_dump.echo", "fdrgn_mac_merge_info.echo");
}

void fdrgn_dump_physical_mac_merge(const FDRGN_DSP_FLOORPLAN& floorplan)
{
    dump_debug_info_to_file(floorplan, MERGE::PHYSICAL, "fdrgn_physical_mac_placement_dump.echo",
                            "fdrgn_physical_mac_merge_info.echo");
}

void print_constraints_on_atom_for_debug(const MAC_INFO& mac)
{
    const BBOX& box = mac.location_constraint;
    if (!box.is_valid())
        fdrgn_debug_print("\tAtom %d was not constrained!", mac.id());
    else if (box == BBOX::at({box.x_min, box.y_min}))
        fdrgn_debug_print("\tAtom %d was constrained to (%d, %d)", mac.id(), box.x_min, box.y_min);
    else
        fdrgn_debug_print("\tAtom %d was constrained to region (%d, %d) to (%d, %d)", mac.id(), box.x_min, box.y_min,
                          box.x_max, box.y_max);
}
