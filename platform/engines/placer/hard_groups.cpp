#include "platform/engines/placer/hard_groups.h"

#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/chains.h"
#include "platform/placement/place_db.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

PLACE_GROUP group_of_one(CDB_ATOM_NODE* atom, DEVICE_ELEMENT kind, int z = 0)
{
    PLACE_GROUP group;
    group.kind = kind;
    group.atoms = {{atom, z}};
    group.area = PLACE_AREA::of(atom);
    return group;
}

void join(PLACE_GROUP& group, CDB_ATOM_NODE* atom, int z)
{
    group.atoms.push_back({atom, z});
    group.area = group.area.intersection(PLACE_AREA::of(atom));
}

const CDB_ATOM_NODE* pad_of(const CDB_ATOM_NODE* buffer)
{
    if (buffer->is_io_ibuf()) {
        const CDB_ATOM_OTERM* source = buffer->get_source_of(INPUT_PORT::I);
        return source ? source->get_my_node() : nullptr;
    }
    const CDB_ATOM_OTERM* output = buffer->get_output_term_by_type(OUTPUT_PORT::O);
    const CDB_ATOM_ITERM* sink = output ? output->get_first_fanout() : nullptr;
    return sink ? sink->get_my_node() : nullptr;
}

void join_io_registers(PLACE_GROUP& pin, GID pad_site)
{
    if (PLACE_DB::get()->get_device().get_element_enum(pad_site) != DEVICE_ELEMENT::IO_PAD_SITE)
        return;
    for (const IO_PLACE place : {IO_PLACE::INPUT_REGISTER, IO_PLACE::OUTPUT_REGISTER}) {
        const int z = io_place(0, place);
        if (CDB_ATOM_NODE* reg = PLACE_DB::get()->get_atom(block_gid(index_of(pad_site) + z)))
            join(pin, reg, z);
    }
}

void add_ram_slice(std::vector<PLACE_GROUP>& groups, CDB_ATOM_NODE* slice)
{
    const PLACE_AREA area = PLACE_AREA::of(slice);
    const auto host = std::find_if(groups.rbegin(), groups.rend(), [&](const PLACE_GROUP& group) {
        const CDB_ATOM_NODE* first = group.atoms.front().atom;
        return group.atoms.size() < RAM_SLICES && group.area == area &&
               first->get_parent_netlist() == slice->get_parent_netlist() && place_can_share_ports(first, slice);
    });
    if (host == groups.rend())
        groups.push_back(group_of_one(slice, DEVICE_ELEMENT::RAM_BLOCK));
    else
        join(*host, slice, static_cast<int>(host->atoms.size()));
}

void add_dsp_chain(std::vector<PLACE_GROUP>& groups, std::span<CDB_ATOM_NODE* const> chain)
{
    const auto anchor =
        std::find_if(chain.begin(), chain.end(), [](const CDB_ATOM_NODE* dsp) { return dsp->is_placed(); });
    const std::optional<XY> anchor_tile =
        anchor == chain.end() ? std::nullopt : PLACE_DB::get()->get_base_xy_from_atom(*anchor);
    const size_t first_group = groups.size();
    for (auto dsp = chain.begin(); dsp != chain.end(); ++dsp) {
        if ((*dsp)->is_placed())
            continue;
        PLACE_GROUP& group = groups.emplace_back(group_of_one(*dsp, DEVICE_ELEMENT::DSP_SLICE));
        if (anchor_tile) {
            const XY tile{anchor_tile->x, anchor_tile->y + static_cast<int>(dsp - anchor) * CHAIN_STEP};
            group.area = group.area.intersection(PLACE_AREA::at(tile));
        }
    }
    if (!anchor_tile)
        place_link_chain(std::span(groups).subspan(first_group));
}

} // namespace

std::vector<PLACE_GROUP> place_group_periphery(std::span<CDB_ATOM_NODE* const> atoms)
{
    std::vector<PLACE_GROUP> groups;
    std::unordered_map<const CDB_ATOM_NODE*, size_t> group_of_pad;
    std::vector<CDB_ATOM_NODE*> buffers;
    for (CDB_ATOM_NODE* atom : atoms) {
        if (atom->is_io_ibuf() || atom->is_io_obuf())
            buffers.push_back(atom);
        else if (CDB_ATOM_DEFINITION::of(atom->get_type()).is_periphery || atom->is(ATOM_TYPE::CLK_PULSE))
            groups.push_back(group_of_one(atom, place_site_kind(atom)));
        if (atom->is_io_pad()) {
            group_of_pad.emplace(atom, groups.size() - 1);
            join_io_registers(groups.back(), atom->get_location_index());
        }
    }

    for (CDB_ATOM_NODE* buffer : buffers) {
        const int z = io_place(0, buffer->is_io_ibuf() ? IO_PLACE::INPUT_BUFFER : IO_PLACE::OUTPUT_BUFFER);
        if (const auto pad = group_of_pad.find(pad_of(buffer)); pad != group_of_pad.end())
            join(groups[pad->second], buffer, z);
        else
            groups.push_back(group_of_one(buffer, DEVICE_ELEMENT::IO_PAD_SITE, z));
    }
    return groups;
}

std::vector<PLACE_GROUP> place_group_hard_blocks(std::span<CDB_ATOM_NODE* const> atoms)
{
    std::vector<PLACE_GROUP> groups;
    std::vector<CDB_ATOM_NODE*> dsps;
    for (CDB_ATOM_NODE* atom : atoms) {
        if (atom->is_ram() && !atom->is_placed())
            add_ram_slice(groups, atom);
        else if (place_site_kind(atom) == DEVICE_ELEMENT::DSP_SLICE)
            dsps.push_back(atom);
    }

    std::unordered_set<const CDB_ATOM_NODE*> chained;
    for (const std::vector<CDB_ATOM_NODE*>& chain : place_find_chains(dsps)) {
        add_dsp_chain(groups, chain);
        chained.insert(chain.begin(), chain.end());
    }
    for (CDB_ATOM_NODE* const& dsp : dsps)
        if (!chained.contains(dsp))
            add_dsp_chain(groups, {&dsp, 1});
    return groups;
}
