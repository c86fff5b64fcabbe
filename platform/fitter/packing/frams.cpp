#include "platform/fitter/packing/frams.h"

#include "platform/core/scope_guard.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/pflow_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/block_legality.h"

#include <algorithm>

namespace {

using enum INPUT_PORT;
using SLICES = std::vector<CDB_ATOM_NODE*>;

constexpr int LUTRAM_ADDRESS_WIDTH = 5;

bool rests_at(const CDB_ATOM_NODE* slice, INPUT_PORT port, bool level)
{
    const CDB_ATOM_ITERM* iterm = slice->get_input_term_by_type(port);
    return !iterm || iterm->get_signal() == CDB_SIGNAL{nullptr, false, level};
}

} // namespace

/// The register behind a LUTRAM has one enable to stand for the slice's two.
bool frams_can_become_lutram(const CDB_ATOM_NODE* slice)
{
    return slice->is_modifiable() && !slice->is_placed() && slice->get_single_oterm() && slice->get_source_of(CLK) &&
           !FITCC_ENV::get_env()->get_design()->get_atom_location_constraint(slice->get_id()).has_constraint() &&
           slice->get_parameter(ATOM_PARAMETER::RAM_ADDRESS_WIDTH) <= LUTRAM_ADDRESS_WIDTH &&
           slice->get_parameter(ATOM_PARAMETER::RAM_OUTPUT_REGISTER) == 0 &&
           slice->get_parameter(ATOM_PARAMETER::TIMING_DONT_TOUCH) == 0 && rests_at(slice, ASYNC_CLEAR_0, false) &&
           (rests_at(slice, RAM_READ_ENABLE, true) || rests_at(slice, RAM_CLOCK_ENABLE_1, true));
}

namespace {

CDB_ATOM_NODE* create_lutram(AMM_ATOM_MOD_UTILITY& amu, const CDB_ATOM_NODE* slice)
{
    CDB_ATOM_NODE* lutram = amu.create_atom(ATOM_TYPE::LUTRAM, slice, "~FITTER_CREATED_MLAB_CELL");
    lutram->set_parameter(ATOM_PARAMETER::RAM_FIRST_BIT, slice->get_parameter(ATOM_PARAMETER::RAM_FIRST_BIT));
    for (const auto& [key, value] : slice->metadata())
        lutram->set_metadata(key, value);

    const auto copy = [&](INPUT_PORT from, INPUT_PORT to, int index = 0) {
        amu.copy_connection(slice->get_input_term_by_type(from, index), lutram, to, index);
    };
    for (int bit = 0; bit < slice->get_parameter(ATOM_PARAMETER::RAM_ADDRESS_WIDTH); ++bit) {
        copy(RAM_READ_ADDRESS, RAM_READ_ADDRESS, bit);
        copy(RAM_WRITE_ADDRESS, RAM_WRITE_ADDRESS, bit);
    }
    copy(PORTADATAIN, PORTADATAIN);
    copy(CLK, LUTRAM_WRITE_CLOCK);
    copy(RAM_CLOCK_ENABLE_0, LUTRAM_BYTE_ENABLE);
    // An open write enable is low on a slice, but high on a LUTRAM.
    if (rests_at(slice, LUTRAM_WRITE_ENABLE, false))
        lutram->create_input_term(LUTRAM_WRITE_ENABLE)->set_gnd();
    else
        copy(LUTRAM_WRITE_ENABLE, LUTRAM_WRITE_ENABLE);
    return lutram;
}

void convert(AMM_ATOM_MOD_UTILITY& amu, CDB_ATOM_NODE* slice)
{
    CDB_ATOM_OTERM* word = create_lutram(amu, slice)->create_output_term(OUTPUT_PORT::RAM_DATA_OUT);
    CDB_ATOM_NODE* reg = amu.create_atom(ATOM_TYPE::FF, slice, "~FITTER_CREATED_FF");
    amu.connect(word, reg, D);
    amu.copy_connection(slice->get_input_term_by_type(CLK), reg, CLK);
    for (const INPUT_PORT enable : {RAM_READ_ENABLE, RAM_CLOCK_ENABLE_1})
        if (!rests_at(slice, enable, true))
            amu.copy_connection(slice->get_input_term_by_type(enable), reg, ENA);
    amu.move_fanouts(slice->get_single_oterm(), reg->get_single_oterm());
    amu.delete_atom(slice);
}

/// Sets of slices that can share blocks, the narrowest first: they waste the most.
std::vector<SLICES> collect_memories()
{
    std::vector<SLICES> memories;
    for (CDB_ATOM_NODE* atom : FITCC_ENV::get_env()->get_atom_netlist()->nodes()) {
        if (!atom->is_ram())
            continue;
        const auto memory = std::ranges::find_if(
            memories, [atom](const SLICES& slices) { return place_can_share_ports(slices.front(), atom); });
        (memory == memories.end() ? memories.emplace_back() : *memory).push_back(atom);
    }
    std::ranges::stable_sort(memories, {}, &SLICES::size);
    return memories;
}

} // namespace

bool FRAMS::perform_lutram_conversion() const
{
    fsac_init_ram_estimator();
    const SCOPE_GUARD done(fsac_uninit_ram_estimator);
    const std::vector<SLICES> memories = collect_memories();
    const DYGR_PLACE_INFO& device = DMGR_UTILITY::get_current_device()->get_place_info();
    ptrdiff_t surplus = -std::ssize(device.get_locations(DEVICE_ELEMENT::RAM_BLOCK));
    for (const SLICES& slices : memories)
        surplus += fsac_estimate_num_rams_required(slices);

    const auto amu = FITCC_ENV::get_env()->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::GENERAL);
    for (const SLICES& slices : memories) {
        if (surplus <= 0 || !std::ranges::all_of(slices, frams_can_become_lutram))
            continue;
        surplus -= fsac_estimate_num_rams_required(slices);
        for (CDB_ATOM_NODE* slice : slices)
            convert(*amu, slice);
    }
    return true;
}
