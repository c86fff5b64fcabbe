#include "fitter/fdrgn/periphery/fdrgn_periphery_to_core_placement.h"

#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/engines/placer/placer.h"
#include "platform/engines/router/vodaz.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/register_marks.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_slack_calculator.h"

#include <algorithm>

namespace {

enum class WAY { TO_CORE, TO_PERIPHERY };

/// A connection between a periphery block and a core register.
struct TRANSFER {
    CDB_ATOM_NODE* core_register;
    const CDB_ATOM_NODE* block;
    CDB_ATOM_ITERM* sink;
    PICOSECONDS slack = TIME_UNSET;
};

bool is_free_to_place(const CDB_ATOM_NODE* atom, const CDB_CHIP_DB_ENTRY& chip)
{
    return atom->is_ff() && !atom->is_placed() && atom->is_modifiable() && !CUT_ATOM_UTIL::is_hipi_marked_reg(atom) &&
           !chip.get_constraints().get(atom->get_id()).has_constraint();
}

void append_transfers(std::vector<TRANSFER>& transfers, const CDB_ATOM_NODE* block, WAY way)
{
    if (way == WAY::TO_PERIPHERY) {
        for (CDB_ATOM_ITERM* input : block->iterms()) {
            if (input->get_source() && !CUT_ATOM_UTIL::is_iterm_clock(input))
                transfers.push_back({input->get_source()->get_my_node(), block, input});
        }
        return;
    }
    for (const CDB_ATOM_OTERM* output : block->oterms()) {
        for (CDB_ATOM_ITERM* sink : output->fanout()) {
            if (sink->is_used_as(INPUT_PORT::D))
                transfers.push_back({sink->get_my_node(), block, sink});
        }
    }
}

/// Those whose register is still to be placed, worst setup slack first.
std::vector<TRANSFER> collect_transfers(const CDB_CHIP_DB_ENTRY& chip, WAY way)
{
    std::vector<TRANSFER> transfers;
    for (const CDB_ATOM_NODE* block : chip.get_atom_netlist()->nodes()) {
        if (block->is(ATOM_TYPE::PERIPHERY_BLOCK) && block->is_placed())
            append_transfers(transfers, block, way);
    }
    std::erase_if(transfers, [&](const TRANSFER& transfer) { return !is_free_to_place(transfer.core_register, chip); });
    for (TRANSFER& transfer : transfers)
        transfer.slack = STA_SLACK_CALCULATOR().get_worst_slack(transfer.sink, STA_SCOPE::setup()).value_or(TIME_UNSET);
    std::ranges::stable_sort(transfers, {}, &TRANSFER::slack);
    return transfers;
}

bool fix_next_to_block(const TRANSFER& transfer, CDB_CHIP_DB_ENTRY& chip)
{
    const PLACE_DB& place_db = chip.get_place_db();
    const GID site = place_find_nearest_site(transfer.core_register, *place_db.get_base_xy_from_atom(transfer.block));
    if (site == GID::NONE)
        return false;
    transfer.core_register->set_location_index(site);
    chip.get_constraints().lock(transfer.core_register->get_id(), CONSTRAINT_SOURCE::PERIPHERY_TRANSFER,
                                {BBOX::at(*place_db.get_xy_from_gid(site)), site});
    return true;
}

struct TALLY {
    int placed = 0;
    int registers = 0;

    void place_all(CDB_CHIP_DB_ENTRY& chip, WAY way)
    {
        for (const TRANSFER& transfer : collect_transfers(chip, way)) {
            // A register may serve several transfers; the worst has placed it.
            if (!transfer.core_register->is_placed()) {
                ++registers;
                placed += fix_next_to_block(transfer, chip);
            }
        }
    }
};

bool is_uib_esram_transfer(const TRANSFER& transfer)
{
    return transfer.block->get_parameter(ATOM_PARAMETER::IS_UIB_ESRAM) != 0 &&
           CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(transfer.core_register) &&
           transfer.core_register->get_number_of_fanout() == 1;
}

} // namespace

FDRGN_PERIPHERY_TO_CORE_PLACEMENT::FDRGN_PERIPHERY_TO_CORE_PLACEMENT(FITCC_ENV* env)
    : m_env(env), m_chip(CDB_CHIP_DB_ENTRY::get())
{
    MSG_ASSERT_TEXT(m_chip, "DBCM chip must be loaded before running delay annotation!");
}

bool FDRGN_PERIPHERY_TO_CORE_PLACEMENT::run_uib_esram_c2p()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "UIB/ESRAM C2P Optimization", "VPR - Other");
    std::vector<TRANSFER> transfers = collect_transfers(*m_chip, WAY::TO_PERIPHERY);
    std::erase_if(transfers, std::not_fn(is_uib_esram_transfer));
    if (transfers.empty())
        return true;

    CDB_RE_ROUTING_MODIFIER modifier(m_chip->get_routing(), "uib_esram_c2p");
    VODAZ::INCREMENTAL_ROUTER router(*m_chip, {});
    for (const TRANSFER& transfer : transfers) {
        if (fix_next_to_block(transfer, *m_chip)) {
            transfer.core_register->set_metadata(P2C_HIPI::KEY, P2C_HIPI::UIB_ESRAM_C2P_ORIG);
            router.add_connection(transfer.sink);
        }
    }
    // What cannot be routed now is left to the router.
    router.route_all_new_connections();
    router.commit();

    if (cfg_is_on("rtm_post_plan_uib_esram_c2p_retimer", true)) {
        m_env->run_u2b2();
        FDRGN_RETIMER::dedicated_repopulate_uib_esram_c2p_core_atoms(m_env, modifier);
    }
    return true;
}

bool FDRGN_PERIPHERY_TO_CORE_PLACEMENT::run_p2c_c2p_register_placement()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Periphery Core Transfer Optimization", "VPR - Other");
    TALLY tally;
    GEN_STOPWATCH stopwatch;
    post_message_and_free(fdrgn_msg_fdrgn_p2c_start_info(""));
    tally.place_all(*m_chip, WAY::TO_CORE);
    post_message_and_free(fdrgn_msg_fdrgn_p2c_finish_info("", gen_format_elapsed_time(stopwatch.seconds())));

    stopwatch.restart();
    post_message_and_free(fdrgn_msg_fdrgn_c2p_start_info(""));
    tally.place_all(*m_chip, WAY::TO_PERIPHERY);
    post_message_and_free(fdrgn_msg_fdrgn_c2p_finish_info("", gen_format_elapsed_time(stopwatch.seconds())));

    post_message_and_free(tally.registers > 0
                              ? fdrgn_msg_fdrgn_p2c_total_result_place_only_info(tally.placed, tally.registers)
                              : fdrgn_msg_fdrgn_p2c_total_no_optimization_info());
    return true;
}
