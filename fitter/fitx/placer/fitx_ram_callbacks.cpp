#include "fitter/fitx/placer/fitx_cluster_callbacks.h"
#include "platform/device/lab_layout.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cut_ram_util.h"

#include <algorithm>

namespace {

constexpr CDB_RAM_PORT_ENUM RAM_PORTS[] = {CDB_RAM_PORT_ENUM::A, CDB_RAM_PORT_ENUM::B};

struct BLOCK_SHAPE {
    int address_width;
    int data_width;
};
constexpr BLOCK_SHAPE BLOCK_SHAPES[] = {{9, 40}, {10, 20}, {11, 10}};

/// Of the widest shape that is deep enough for the port; 0 when none is.
int block_data_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    for (const BLOCK_SHAPE& shape : BLOCK_SHAPES)
        if (CUT_RAM_UTIL::get_address_width(atom, port) <= shape.address_width)
            return shape.data_width;
    return 0;
}

bool matches(const FITX_CLUSTER& cluster, const CDB_ATOM_NODE* atom)
{
    return cluster.empty() || CUT_RAM_CHECKER_ATOM_PACKAGER::all_non_datain_iterms_match(cluster.begin()->second, atom);
}

bool can_join_block(const FITX_CLUSTER& cluster, const CDB_ATOM_NODE* atom)
{
    int capacity = 0;
    for (const CDB_RAM_PORT_ENUM port : RAM_PORTS) {
        if (CUT_RAM_UTIL::get_byte_enable_mask_width(atom, port) != 0)
            return false;
        capacity = std::max(capacity, block_data_width(atom, port));
    }
    return std::ssize(cluster) < capacity && matches(cluster, atom);
}

FITX_CLUSTER with_atom(FITX_CLUSTER cluster, int z, CDB_ATOM_NODE* atom)
{
    cluster[z] = atom;
    return cluster;
}

struct NAMED_RAM {
    std::string name;
    CDB_ATOM_NODE* atom;
};

// The shorter name comes first, which keeps q[9] before q[10].
bool compare_ram_atoms(const NAMED_RAM& a, const NAMED_RAM& b)
{
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    if (a.name != b.name)
        return a.name < b.name;
    return CUT_RAM_UTIL::get_first_bit_number(a.atom) < CUT_RAM_UTIL::get_first_bit_number(b.atom);
}

} // namespace

std::optional<FITX_CLUSTER> fitx_extend_ram_cluster(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom)
{
    if (!matches(cluster, atom))
        return std::nullopt;
    for (const int side : {0, 1})
        for (int ale = 0; ale < LAB_ALES; ++ale)
            if (const int z = lab_lut_place(2 * ale + side); !cluster.contains(z))
                return with_atom(cluster, z, atom);
    return std::nullopt;
}

std::optional<FITX_CLUSTER> fitx_extend_ram_block_cluster(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom)
{
    if (!cluster.empty() && !can_join_block(cluster, atom))
        return std::nullopt;
    for (const CDB_RAM_PORT_ENUM port : RAM_PORTS)
        if (const int width = block_data_width(atom, port); width > 0)
            CUT_RAM_UTIL::set_data_width_mode(atom, port, width);
    return with_atom(cluster, static_cast<int>(cluster.size()), atom);
}

FITX_SCORES fitx_score_ram_cluster(const FITX_CLUSTER& /*cluster*/, const FITX_POOL& pool)
{
    std::vector<NAMED_RAM> memories;
    for (CDB_ATOM_NODE* atom : pool)
        memories.push_back({atom->get_string_hpath(), atom});
    std::ranges::stable_sort(memories, compare_ram_atoms);

    FITX_SCORES scores;
    for (const NAMED_RAM& memory : memories)
        scores.push_back({memory.atom, 1.0 / static_cast<double>(scores.size() + 1)});
    return scores;
}
