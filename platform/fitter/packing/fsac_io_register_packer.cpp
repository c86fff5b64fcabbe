#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/packing/fsac_register_packers.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lut_function.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/project/assignments.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

using ATOMS = std::vector<CDB_ATOM_NODE*>;

CDB_CHIP_DB_ENTRY& chip()
{
    return *CDB_CHIP_DB_ENTRY::get();
}

const FMAIN_LOCKED_CONSTRAINT* user_location_of(const CDB_ATOM_NODE* atom)
{
    return fsac_user_location_of(chip().get_constraints().get(atom->get_id()));
}

/// An I/O cell, named by any of its sites.
class IO_CELL {
public:
    explicit IO_CELL(GID site) : m_site(*chip().get_device().get_place_info().get_block(site)) {}

    GID operator[](IO_PLACE place) const { return place_site_of(m_site.parent, io_place(io_cell_of(m_site.z), place)); }
    /// Where an atom that stands in some I/O cell would stand in this one.
    GID counterpart(const CDB_ATOM_NODE* atom) const
    {
        return (*this)[io_place_of(IO_CELL(atom->get_location_index()).m_site.z)];
    }
    ATOMS atoms() const
    {
        ATOMS atoms;
        for (int place = 0; place < IO_CELL_PLACES; ++place)
            if (CDB_ATOM_NODE* atom = chip().get_place_db().get_atom((*this)[static_cast<IO_PLACE>(place)]))
                atoms.push_back(atom);
        return atoms;
    }

private:
    DYGR_PLACE_BLOCK m_site;
};

IO_PLACE register_place_for(const CDB_ATOM_NODE* buffer)
{
    return buffer->is_io_ibuf() ? IO_PLACE::INPUT_REGISTER : IO_PLACE::OUTPUT_REGISTER;
}

bool is_pin_located(const CDB_ATOM_NODE* buffer)
{
    return std::ranges::any_of(IO_CELL(buffer->get_location_index()).atoms(), user_location_of);
}

bool is_located_in_io_block(const CDB_ATOM_NODE* reg)
{
    const FMAIN_LOCKED_CONSTRAINT* where = user_location_of(reg);
    const DEV_DEVICE& device = chip().get_device();
    return where &&
           device.get_element_enum(device.get_place_info().get_top_level_gid(XY{where->box.x_min, where->box.y_min})) ==
               DEVICE_ELEMENT::IO_BLOCK;
}

/// The placed buffer and the register at the two ends of a connection, if that is what they are.
std::optional<FSAC_RP_PAIR> pair_of(const CDB_ATOM_OTERM* source, const CDB_ATOM_ITERM* sink)
{
    CDB_ATOM_NODE* from = source->get_my_node();
    CDB_ATOM_NODE* to = sink->get_my_node();
    const FSAC_RP_PAIR pair = from->is_io_ibuf() ? FSAC_RP_PAIR{to, from} : FSAC_RP_PAIR{from, to};
    const bool are_adjacent = from->is_io_ibuf() ? sink->is_used_as(INPUT_PORT::D) : to->is_io_obuf();
    if (!are_adjacent || !pair.second->is_placed() || !fsac_is_packable_register(pair.first))
        return std::nullopt;
    return pair;
}

/// The inputs at which a connection between a buffer and a register could end.
std::vector<CDB_ATOM_ITERM*> boundary_inputs()
{
    std::vector<CDB_ATOM_ITERM*> inputs;
    if (chip().get_constraints().all().empty())
        return inputs;
    for (const CDB_ATOM_NODE* atom : chip().get_atom_netlist()->modifiable_nodes(CDB_TRAVERSE::LOCAL)) {
        CDB_ATOM_ITERM* input = atom->get_input_term_by_type(atom->is_ff() ? INPUT_PORT::D : INPUT_PORT::I);
        if ((atom->is_ff() || atom->is_io_obuf()) && input && input->get_source(CDB_TRAVERSE::LOCAL))
            inputs.push_back(input);
    }
    return inputs;
}

std::vector<FSAC_RP_PAIR> find_pairs()
{
    std::vector<FSAC_RP_PAIR> pairs;
    for (const CDB_ATOM_ITERM* sink : boundary_inputs())
        if (const std::optional<FSAC_RP_PAIR> pair = pair_of(sink->get_source(CDB_TRAVERSE::LOCAL), sink))
            pairs.push_back(*pair);
    return pairs;
}

/// NONE when the cell of the buffer, as it stands now, cannot take the register.
GID site_beside_buffer(const FSAC_RP_PAIR& pair)
{
    const auto& [reg, buffer] = pair;
    if (reg->is_placed() || !buffer->is_placed())
        return GID::NONE;
    const GID site = IO_CELL(buffer->get_location_index())[register_place_for(buffer)];
    const bool is_legal =
        chip().get_constraints().allows(reg->get_id(), site) && place_check_move(reg, site) == BLOCK_FAULT::NONE;
    return is_legal ? site : GID::NONE;
}

void try_to_pack(const FSAC_RP_PAIR& pair, const FSAC_TITAN_IO_REGISTER_PACKER_OP::PERMISSION& may_pack)
{
    if (const GID site = site_beside_buffer(pair); site != GID::NONE && may_pack(pair))
        pair.first->set_location_index(site);
}

/// Two pins change places, if every atom of both may.
bool try_to_exchange(const IO_CELL& one, const IO_CELL& other)
{
    std::vector<std::pair<CDB_ATOM_NODE*, GID>> moves;
    for (CDB_ATOM_NODE* atom : one.atoms())
        moves.emplace_back(atom, other.counterpart(atom));
    for (CDB_ATOM_NODE* atom : other.atoms())
        moves.emplace_back(atom, one.counterpart(atom));
    const auto is_allowed = [](const auto& move) {
        return move.first->is_modifiable() && !move.first->is_ff() && !chip().get_place_db().is_reserved(move.second) &&
               chip().get_constraints().allows(move.first->get_id(), move.second);
    };
    if (!std::ranges::all_of(moves, is_allowed))
        return false;
    for (const auto& [atom, site] : moves)
        atom->set_location_index(site);
    return true;
}

void bring_pin_to_register(const FSAC_RP_PAIR& pair)
{
    const auto& [reg, buffer] = pair;
    const DEVICE_ELEMENT kind =
        buffer->is_io_ibuf() ? DEVICE_ELEMENT::INPUT_REGISTER_SITE : DEVICE_ELEMENT::OUTPUT_REGISTER_SITE;
    for (const GID site : chip().get_device().get_place_info().get_locations(kind))
        if (chip().get_constraints().allows(reg->get_id(), site) &&
            try_to_exchange(IO_CELL(buffer->get_location_index()), IO_CELL(site)))
            return;
}

/// The one-input LUTs in front of an input, nearest first.
struct WIRE_LUT_RUN {
    ATOMS cells;
    CDB_ATOM_OTERM* source = nullptr;
    bool inverts = false;

    WIRE_LUT_RUN(const CDB_ATOM_ITERM* sink, const FITCC_ATOM_MOD_DRC& rules)
        : source(sink->get_source(CDB_TRAVERSE::LOCAL))
    {
        while (true) {
            CDB_ATOM_NODE* cell = source->get_my_node();
            const std::optional<CUT_LUT_FUNCTION> function = CUT_LUT_FUNCTION::of(cell);
            if (!function || !function->is_wire_or_inverter() || user_location_of(cell) ||
                !rules.atom_mod_allowed_for_operation(cell, ATOM_MOD_OPERATION::DELETE_OR_MERGE) ||
                std::ranges::find(cells, cell) != cells.end())
                return;
            cells.push_back(cell);
            source = function->inputs.front();
            inverts ^= !function->is_wire();
        }
    }
};

} // namespace

const FMAIN_LOCKED_CONSTRAINT* fsac_user_location_of(const FMAIN_LOCATION_CONSTRAINT& constraint)
{
    for (const auto source : {CONSTRAINT_SOURCE::USER_LOCATION_SECONDARY, CONSTRAINT_SOURCE::USER_LOCATION})
        if (const auto found = constraint.locked.find(source); found != constraint.locked.end())
            return &found->second;
    return nullptr;
}

bool fsac_is_packable_register(const CDB_ATOM_NODE* atom)
{
    return atom->is_ff() && atom->is_modifiable() && !atom->is_placed() && !CUT_ATOM_UTIL::is_hipi_marked_reg(atom) &&
           !CUT_HIPI_UTIL::is_ff_bypassed(atom) && atom->get_source_of(INPUT_PORT::CLK) &&
           !atom->is_timing_dont_touch() &&
           !HDB_OPTION::get_option(PROJECT_OPTION::REGISTER_LOCATION_TYPE, atom->get_instance_name());
}

void FSAC_TITAN_IO_REGISTER_PACKER_OP::pack_located_registers(const PERMISSION& may_pack) const
{
    for (const FSAC_RP_PAIR& pair : find_pairs()) {
        if (pair.first->is_placed() || !is_located_in_io_block(pair.first))
            continue;
        if (site_beside_buffer(pair) == GID::NONE)
            bring_pin_to_register(pair);
        try_to_pack(pair, may_pack);
    }
}

void FSAC_TITAN_IO_REGISTER_PACKER_OP::pack_registers_of_located_pins(const PERMISSION& may_pack) const
{
    for (const FSAC_RP_PAIR& pair : find_pairs())
        if (is_pin_located(pair.second))
            try_to_pack(pair, may_pack);
}

void FSAC_RP_UTIL::sweep_inverters_and_wire_luts_at_packable_boundaries(FITCC_ENV* env)
{
    AMM_ATOM_MOD_UTILITY& amu = *env->get_algorithm_independent_amu();
    for (CDB_ATOM_ITERM* sink : boundary_inputs()) {
        const WIRE_LUT_RUN run(sink, *env->get_atom_mod_drc());
        const std::optional<FSAC_RP_PAIR> pair = run.cells.empty() ? std::nullopt : pair_of(run.source, sink);
        if (!pair || !(is_located_in_io_block(pair->first) ||
                       (is_pin_located(pair->second) && site_beside_buffer(*pair) != GID::NONE)))
            continue;
        amu.reconnect_iterm(sink, run.source);
        sink->set_invert(sink->is_inverted() != run.inverts);
        for (CDB_ATOM_NODE* cell : run.cells)
            if (!cell->has_fanout(CDB_TRAVERSE::LOCAL))
                amu.delete_atom(cell);
    }
}
