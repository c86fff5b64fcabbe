#include "platform/fitter/rapid_recompile_op.h"

#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/qhd_database.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <sstream>
#include <unordered_map>

namespace {

struct REQUEST {
    SNAPSHOT snapshot = SNAPSHOT::NONE;
    bool place_fixup = false;
    bool bsyn = false;
    bool hold_fixup = false;
    bool eco = false;
};

struct STATE {
    REQUEST request;
    std::unordered_map<GID, ATOM_ID> placed_hipis;
    std::vector<ATOM_ID> spar_modified_atoms;
    bool spar_gave_up = false;
};

STATE l_state;

std::optional<REQUEST> parse_request(std::string_view text)
{
    std::istringstream words{std::string(text)};
    std::string word;
    words >> word;
    const std::optional<SNAPSHOT> snapshot = qhd_parse_snapshot(word);
    if (!snapshot || *snapshot < SNAPSHOT::PLACED || *snapshot > SNAPSHOT::FINAL)
        return std::nullopt;

    REQUEST request{*snapshot};
    // What follows -eco is a file name.
    while (!request.eco && words >> word) {
        bool* flag = word == "-place_fixup"  ? &request.place_fixup
                     : word == "-bsyn"       ? &request.bsyn
                     : word == "-hold_fixup" ? &request.hold_fixup
                     : word == "-eco"        ? &request.eco
                                             : nullptr;
        if (!flag)
            return std::nullopt;
        *flag = true;
    }
    return request;
}

} // namespace

void RAPID_RECOMPILE_OP::reset()
{
    l_state = {};
}

bool RAPID_RECOMPILE_OP::parse_recompile_argument(std::string_view text)
{
    const std::optional<REQUEST> request = parse_request(text);
    if (request)
        l_state.request = *request;
    return request.has_value();
}

SNAPSHOT RAPID_RECOMPILE_OP::get_recompile_snapshot()
{
    return l_state.request.snapshot;
}

bool RAPID_RECOMPILE_OP::is_user_rapid_recompile_flow()
{
    const REQUEST& request = l_state.request;
    return request.snapshot != SNAPSHOT::NONE && !request.hold_fixup && !request.eco;
}

bool RAPID_RECOMPILE_OP::can_skip_fitter_stage_for_all_partitions(SNAPSHOT stage)
{
    return !l_state.request.place_fixup && stage <= l_state.request.snapshot;
}

bool RAPID_RECOMPILE_OP::is_skipping_to_finalize()
{
    return is_user_rapid_recompile_flow() && can_skip_fitter_stage_for_all_partitions(SNAPSHOT::ROUTED) &&
           can_skip_fitter_stage_for_all_partitions(SNAPSHOT::RETIMED);
}

bool RAPID_RECOMPILE_OP::is_recompile_place_fixup_flow()
{
    return l_state.request.place_fixup;
}

bool RAPID_RECOMPILE_OP::is_recompile_place_fixup_bsyn()
{
    return l_state.request.place_fixup && l_state.request.bsyn;
}

bool RAPID_RECOMPILE_OP::is_recompile_hold_fixup_flow()
{
    return l_state.request.hold_fixup;
}

void RAPID_RECOMPILE_OP::reset_rapid_recompile_to_current()
{
    l_state = {l_state.request};
    if (const CDB_CHIP_DB_ENTRY* chip = CDB_CHIP_DB_ENTRY::get())
        for (const CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes())
            if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom) && atom->is_placed())
                l_state.placed_hipis[atom->get_location_index()] = atom->get_id();
}

ATOM_ID RAPID_RECOMPILE_OP::get_placed_hipi_atom_id(GID site)
{
    const auto found = l_state.placed_hipis.find(site);
    return found == l_state.placed_hipis.end() ? ATOM_ID::NONE : found->second;
}

bool RAPID_RECOMPILE_OP::is_routing_resource_containing_hipis(GID element)
{
    const CDB_CHIP_DB_ENTRY* chip = CDB_CHIP_DB_ENTRY::get();
    return chip && chip->get_device().is_hipi_gid(element);
}

bool RAPID_RECOMPILE_OP::enable_post_spar_incremental_dat()
{
    return is_recompile_hold_fixup_flow() && cfg_is_on("rr_post_spar_incremental_dat", true);
}

std::vector<ATOM_ID>& RAPID_RECOMPILE_OP::get_spar_modified_atom_ids()
{
    return l_state.spar_modified_atoms;
}

bool RAPID_RECOMPILE_OP::did_spar_give_up()
{
    return l_state.spar_gave_up;
}

void RAPID_RECOMPILE_OP::set_spar_give_up_flag(bool gave_up)
{
    l_state.spar_gave_up = gave_up;
}

bool FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter()
{
    return RAPID_RECOMPILE_OP::is_user_rapid_recompile_flow() &&
           RAPID_RECOMPILE_OP::can_skip_fitter_stage_for_all_partitions(SNAPSHOT::RETIMED);
}
