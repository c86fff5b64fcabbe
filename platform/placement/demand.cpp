#include "platform/placement/block_legality.h"

#include "platform/device/block_layout.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/chains.h"
#include "platform/placement/lab_legality.h"
#include "platform/placement/logic_element.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

// Every figure errs on the high side: it counts no signal as shared, and no LAB as quite full.

namespace {

/// A LAB is only closed when the next cell does not fit, so it uses at least this much of its room.
constexpr double USABLE_LINES = LAB_MAX_INPUT_SIGNALS - ALE_PINS;
constexpr double USABLE_HALVES = LAB_HALVES - 1;
/// Any two LUTs of this many inputs fit one element.
constexpr int ALWAYS_PAIRED_INPUTS = 4;
/// A LAB takes the registers of any two control sets.
constexpr double CONTROL_SETS_PER_LAB = 2;
/// As many as fit one LAB even if each has a read address of its own.
constexpr int LUTRAMS_PER_LAB = 6;
/// A taller carry chain is better cut than given a die of its own shape.
constexpr int TALLEST_UNCUT_CHAIN = 64;

int blocks_for(size_t items, int per_block)
{
    return static_cast<int>((items + per_block - 1) / per_block);
}

double lab_share_of_lut(const CDB_ATOM_NODE* lut)
{
    const LUT_SIGNALS signals(lut);
    const int halves = signals.takes_whole_element() || signals.size() > ALWAYS_PAIRED_INPUTS ? 2 : 1;
    return std::max(halves / USABLE_HALVES, signals.size() / USABLE_LINES);
}

/// The first register behind a LUT rides in its half for nothing.
double lab_share_of_register(const CDB_ATOM_NODE* reg, std::set<const CDB_ATOM_NODE*>& luts_with_register)
{
    const CDB_ATOM_OTERM* data = reg->get_source_of(INPUT_PORT::D);
    const CDB_ATOM_NODE* driver = data ? data->get_my_node() : nullptr;
    const bool rides = driver && driver->is_lcell() && driver->get_parent_netlist() == reg->get_parent_netlist() &&
                       luts_with_register.insert(driver).second;
    return rides ? 0 : 1 / USABLE_HALVES;
}

int estimate_logic_labs(std::span<CDB_ATOM_NODE* const> atoms)
{
    double labs = 0;
    std::set<const CDB_ATOM_NETLIST*> partitions;
    std::set<const CDB_ATOM_NODE*> luts_with_register;
    std::set<REGISTER_CONTROLS> control_sets;
    for (const CDB_ATOM_NODE* atom : atoms) {
        if (atom->is_ff()) {
            control_sets.insert(REGISTER_CONTROLS::of(atom));
            labs += lab_share_of_register(atom, luts_with_register);
        } else if (atom->is_lcell() || atom->is_logic_module()) {
            labs += lab_share_of_lut(atom);
        } else {
            continue;
        }
        partitions.insert(atom->get_parent_netlist());
    }
    labs += static_cast<double>(control_sets.size()) / CONTROL_SETS_PER_LAB + static_cast<double>(partitions.size());
    return static_cast<int>(std::ceil(labs));
}

/// The blocks that the slices of one type need, when only those that agree on the shared ports can go together.
int estimate_memory_blocks(std::span<CDB_ATOM_NODE* const> atoms, ATOM_TYPE type, int slices_per_block)
{
    std::vector<std::pair<const CDB_ATOM_NODE*, size_t>> memories;
    for (const CDB_ATOM_NODE* atom : atoms) {
        if (!atom->is(type))
            continue;
        const auto memory = std::find_if(memories.rbegin(), memories.rend(), [atom](const auto& known) {
            return known.first->get_parent_netlist() == atom->get_parent_netlist() &&
                   place_can_share_ports(known.first, atom);
        });
        if (memory == memories.rend())
            memories.emplace_back(atom, 1);
        else
            ++memory->second;
    }
    int blocks = 0;
    for (const auto& [first, slices] : memories)
        blocks += blocks_for(slices, slices_per_block);
    return blocks;
}

/// A chain skips no place, so it goes on in the next LAB as soon as a cell does not fit behind the one before.
int count_labs_of_chain(std::span<CDB_ATOM_NODE* const> chain)
{
    int labs = 1;
    int half = 0;
    std::vector<PLACED_ATOM> cells;
    for (CDB_ATOM_NODE* cell : chain) {
        cells.push_back({cell, lab_lut_place(half)});
        if (half >= LAB_HALVES || place_check_lab(cells, static_cast<int>(USABLE_LINES)) != BLOCK_FAULT::NONE) {
            cells = {{cell, lab_lut_place(0)}};
            half = 0;
            ++labs;
        }
        half += LUT_SIGNALS(cell).takes_whole_element() ? 2 : 1;
    }
    return labs;
}

void add_chains(std::span<CDB_ATOM_NODE* const> atoms, DEV_DEMAND& demand)
{
    for (const std::vector<CDB_ATOM_NODE*>& chain : place_find_chains(atoms)) {
        int height = static_cast<int>(chain.size());
        if (!chain.front()->is_mac()) {
            const int labs = count_labs_of_chain(chain);
            demand.labs += labs;
            height = std::min(labs, TALLEST_UNCUT_CHAIN);
        }
        demand.longest_chain_labs = std::max(demand.longest_chain_labs, height);
    }
}

} // namespace

DEV_DEMAND place_estimate_demand(const CDB_ATOM_NETLIST& top)
{
    const std::vector<CDB_ATOM_NODE*> atoms = top.nodes();
    std::map<ATOM_TYPE, int> count;
    for (const CDB_ATOM_NODE* atom : atoms)
        ++count[atom->get_type()];

    DEV_DEMAND demand;
    demand.lutram_labs = estimate_memory_blocks(atoms, ATOM_TYPE::LUTRAM, LUTRAMS_PER_LAB);
    demand.labs = estimate_logic_labs(atoms) + demand.lutram_labs;
    demand.ram_blocks = estimate_memory_blocks(atoms, ATOM_TYPE::RAM, RAM_SLICES);
    demand.dsp_blocks = count[ATOM_TYPE::MAC] + count[ATOM_TYPE::DSP_PRIME];
    demand.pins = std::max(count[ATOM_TYPE::PIN], count[ATOM_TYPE::IO_PAD]);
    demand.plls = count[ATOM_TYPE::IOPLL];
    demand.clock_buffers = std::max(count[ATOM_TYPE::CLKBUF], count[ATOM_TYPE::CLOCK_GATE]);
    demand.periphery_blocks = count[ATOM_TYPE::PERIPHERY_BLOCK];
    add_chains(atoms, demand);
    return demand;
}
