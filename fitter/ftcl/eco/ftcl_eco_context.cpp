#include "fitter/ftcl/eco/ftcl_eco_context.h"

#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/reports/failure_texts.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/core/sprintf.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/process_info.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/design_facts.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_design.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/tcl/interpreter.h"

#include <algorithm>
#include <new>

namespace {

// Not destroyed at exit, when the journal and the design may already be gone.
FTCL_ECO_CONTEXT* l_eco_context = nullptr;
uint64_t l_contexts_made = 0;
// Each context that ends ends the user's undo history; one made afterwards, on first use, begins the next.
uint64_t l_contexts_ended = 0;

[[maybe_unused]] const bool l_tells_undo_position = [] {
    qhd_set_undo_position([] {
        return QHD_UNDO_POSITION{.history = l_contexts_ended,
                                 .checkpoint = l_eco_context ? l_eco_context->get_checkpoint_number() : 0};
    });
    return true;
}();

VCM_STATE vcm_state_for(SNAPSHOT snapshot)
{
    if (snapshot >= SNAPSHOT::ROUTED)
        return VCM_STATE::ROUTED;
    if (snapshot == SNAPSHOT::PLACED)
        return VCM_STATE::PLACED;
    return snapshot >= SNAPSHOT::PLANNED ? VCM_STATE::PLANNED : VCM_STATE::SYNTHESIZED;
}

FTCL_ECO_CONTEXT* find_context(uint64_t serial)
{
    return l_eco_context && l_eco_context->serial == serial ? l_eco_context : nullptr;
}

void apply_implement_settings(VCM_IMPLEMENT_ARGS& args)
{
    static const bool aggressive_routability = cfg_is_on("eco_vodaz_aggressive_routability_mode");
    static const bool do_placement = cfg_is_on("eco_do_placement");
    static const bool check_fully_placed = cfg_is_on("eco_check_fully_placed");
    args.aggressive_routability |= aggressive_routability;
    args.do_placement |= do_placement;
    args.check_fully_placed |= check_fully_placed;
}

bool defers_for(const std::vector<CDB_ATOM_NODE*>& unplaced)
{
    if (unplaced.empty())
        return false;
    ftcl_debug_print("Deferring legalization until the following nodes have been placed:");
    std::string names;
    for (const CDB_ATOM_NODE* node : unplaced) {
        ftcl_debug_print("\t%s", node->get_string_hpath());
        names += (names.empty() ? "" : ", ") + node->get_string_hpath();
    }
    // Not yet a failure: an edit goes on, but a legalization that was asked for fails.
    ftcl_eco_note_refusal("Legalization waits until these modified nodes are placed: " + names);
    return true;
}

bool is_unconnected(const CDB_ATOM_NODE* node)
{
    // A port has a terminal on either side, of which it uses one.
    if (node->is_port())
        return node->is_output_port() ? !node->has_fanin() : !node->has_fanout();
    return std::ranges::any_of(node->iterms(), [](const CDB_ATOM_ITERM* iterm) { return !iterm->get_source(); }) ||
           std::ranges::any_of(node->oterms(), [](const CDB_ATOM_OTERM* oterm) { return !oterm->has_fanout(); });
}

} // namespace

FTCL_ECO_CONTEXT::FTCL_ECO_CONTEXT(FITCC_ENV& environment, VCM_STATE state)
    : env(environment), vcm(state), serial(++l_contexts_made)
{
    vcm.set_implement_sta_option(l_eco_state.run_sta);
    vcm.set_implement_skip_iu2b2(!l_eco_state.run_idat || l_eco_state.batch);
}

FTCL_ECO_CONTEXT& FTCL_ECO_CONTEXT::get()
{
    if (!l_eco_context) {
        FITCC_ENV* m_env = FITCC_ENV::get_env();
        MSG_ASSERT(m_env);
        const SNAPSHOT snapshot = QHD_DESIGN::current().get_current_snapshot();
        const VCM_STATE state = vcm_state_for(snapshot);
        ftcl_debug_print("Creating VCM using VCM_STATE::%s... (ss=%s)", enum_name(state), qhd_snapshot_name(snapshot));
        l_eco_context = new FTCL_ECO_CONTEXT(*m_env, state);
        m_env->at_end(destroy);
    }
    return *l_eco_context;
}

FTCL_ECO_CONTEXT* FTCL_ECO_CONTEXT::get_existing()
{
    return l_eco_context;
}

void FTCL_ECO_CONTEXT::destroy()
{
    if (!l_eco_context)
        return;
    delete std::exchange(l_eco_context, nullptr);
    ++l_contexts_ended;
    ftcl_eco_report_end_context(false);
    if (l_eco_state.idat_switch)
        l_eco_state.idat_switch->is_final = true;
}

void FTCL_ECO_CONTEXT::restart()
{
    if (!l_eco_context)
        return;
    announce_restart(!l_eco_context->checkpoints.empty());
    destroy();
}

void FTCL_ECO_CONTEXT::announce_restart(bool had_checkpoints)
{
    ftcl_eco_report_end_context(true);
    if (had_checkpoints && !UNANNOUNCED_RESTARTS::are_on())
        ftcl_eco_post_message("info", "ECO: The undo history starts again here: checkpoint numbers count from 0, and "
                                      "no earlier checkpoint or change row can be restored");
}

FTCL_ECO_CONTEXT::SET_ASIDE::SET_ASIDE() : m_context(std::exchange(l_eco_context, nullptr)), m_env(FITCC_ENV::get_env())
{
}

// What it says comes before the context ends, so that a want of memory for the words leaves the history as it was.
void FTCL_ECO_CONTEXT::SET_ASIDE::dismiss()
{
    if (!m_context)
        return;
    announce_restart(!m_context->checkpoints.empty());
    delete std::exchange(m_context, nullptr);
    ++l_contexts_ended;
    ftcl_eco_report_end_context(false);
    if (l_eco_state.idat_switch)
        l_eco_state.idat_switch->is_final = true;
}

// The one made meanwhile saw only what the command did, which has been taken back.
FTCL_ECO_CONTEXT::SET_ASIDE::~SET_ASIDE()
{
    if (!m_context)
        return;
    if (FITCC_ENV::get_env() == m_env)
        delete std::exchange(l_eco_context, m_context);
    else
        delete m_context;
}

void FTCL_ECO_CONTEXT::undo_to(size_t count)
{
    ftcl_debug_print("Restoring VCM checkpoint to %u from %u", checkpoints.at(count), get_checkpoint_id());
    restore_checkpoint(checkpoints[count]);
    checkpoints.resize(count);
    // The undo stands once done, so that the rows that it reverted must be marked without failing it.
    try {
        ftcl_eco_report_restore_checkpoint(get_checkpoint_number());
    } catch (const std::bad_alloc&) {
        ftcl_eco_print_unposted("warning", "ECO: The change rows of the undone changes are not marked as reverted: "
                                           "there was not memory enough");
    }
}

FTCL_ECO_COMMAND_SCOPE::FTCL_ECO_COMMAND_SCOPE(bool is_front_end) : m_exceptions(std::uncaught_exceptions())
{
    if (s_depth++ != 0)
        return;
    // A command that fails to begin, as for want of memory, leaves none under way.
    SCOPE_GUARD not_begun([] { --s_depth; });
    s_is_front_end = is_front_end;
    adopt_outside_changes();
    qhd_note_undo_start();
    const FTCL_ECO_CONTEXT* context = FTCL_ECO_CONTEXT::get_existing();
    m_start = START{.context = context ? context->serial : l_contexts_made + 1,
                    .entries = context ? context->checkpoints.size() : 0,
                    .checkpoint = CDB_JOURNAL::get().get_checkpoint()};
    not_begun.dismiss();
}

// A context that the command made begins at its start; one that it ended had its own guard.
void FTCL_ECO_COMMAND_SCOPE::take_back() const
{
    FTCL_ECO_CONTEXT* context = m_start ? find_context(m_start->context) : nullptr;
    if (!context)
        return;
    if (context->checkpoints.size() > m_start->entries)
        context->undo_to(m_start->entries);
    else if (context->get_checkpoint_id() != m_start->checkpoint && CDB_JOURNAL::get().can_restore(m_start->checkpoint))
        context->restore_checkpoint(m_start->checkpoint);
}

// Without an editor there is no history to end, and one is made for a change that can be taken back.
void FTCL_ECO_COMMAND_SCOPE::adopt_outside_changes()
{
    const CDB_JOURNAL& journal = CDB_JOURNAL::get();
    if (!journal.can_restore(l_eco_state.settled)) {
        // A load forgets the history too, and changes nothing; a change that no editor saw leaves its nodes noted, and
        // takes checkpoint 0 away from the design that a user last saw as checkpoint 0, context or not.
        const bool has_context = FTCL_ECO_CONTEXT::get_existing();
        if (has_context || qhd_noted_uncommitted_changes() > 0) {
            ftcl_eco_post_message("info", "ECO: The design was changed outside the ECO commands in a way that no "
                                          "checkpoint can take back");
            if (has_context)
                FTCL_ECO_CONTEXT::restart();
            else
                ++l_contexts_ended;
        }
        settle();
    } else if (journal.has_changes_since(l_eco_state.settled) && FITCC_ENV::get_env()) {
        FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
        const int before = context.get_checkpoint_number();
        context.checkpoints.push_back(std::exchange(l_eco_state.settled, context.get_checkpoint_id()));
        ftcl_eco_post_message("info",
                              "ECO: The design was changed outside the ECO commands: checkpoint %d is the design "
                              "before that change",
                              before);
    }
}

FTCL_ECO_COMMAND_SCOPE::~FTCL_ECO_COMMAND_SCOPE()
{
    if (--s_depth != 0)
        return;
    if (std::uncaught_exceptions() > m_exceptions)
        take_back();
    settle();
}

void FTCL_ECO_COMMAND_SCOPE::settle()
{
    l_eco_state.settled = CDB_JOURNAL::get().get_checkpoint();
}

FTCL_ECO_COMMAND_SCOPE::USER_SCRIPT::USER_SCRIPT()
    : m_depth(std::exchange(s_depth, 0)), m_is_front_end(std::exchange(s_is_front_end, false))
{
    settle();
}

VCM_IMPLEMENT_STATUS FTCL_ECO_CONTEXT::legalize(Tcl_Interp* interp)
{
    apply_implement_settings(implement_args);
    if (ftcl_debug_level_enabled()) {
        for (const CDB_ATOM_NODE* node : get_unconnected_modified_nodes())
            ftcl_debug_print("ECO modified but did not connect node %s", node->get_string_hpath());
    }
    const bool may_defer = !implement_args.do_placement && !implement_args.check_fully_placed;
    if (may_defer && defers_for(get_unplaced_modified_nodes(true)))
        return VCM_IMPLEMENT_STATUS::INCOMPLETE_PLACEMENT;

    l_eco_state.last_result = vcm.implement(&implement_args);
    const VCM_IMPLEMENT_STATUS status = l_eco_state.last_result.status;
    ftcl_debug_print("VCM implement result: %s", ftcl_eco_vcm_status_text(status));
    if (status == VCM_IMPLEMENT_STATUS::OK)
        return status;
    const std::string why = gen_debug_is_customer_build() ? "" : stl_sprintf(" (%s)", ftcl_eco_vcm_status_text(status));
    ftcl_eco_note_refusal("Legalization failed" + why);
    if (interp)
        atcl_set_result(interp, "eco legalize: failed" + why);
    return status;
}

void FTCL_ECO_CONTEXT::connect(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm, bool remove_routing, bool invert,
                               bool global)
{
    if (iterm->get_source() != oterm && iterm->get_source(CDB_TRAVERSE::LOCAL) != oterm)
        vcm.disconnect(iterm, remove_routing);
    vcm.connect(oterm, iterm, invert, global);
}

std::vector<CDB_ATOM_NODE*> FTCL_ECO_CONTEXT::get_unconnected_modified_nodes() const
{
    return ftcl_eco_copy_unconnected_nodes(vcm.get_modified_atoms().modified);
}

std::vector<CDB_ATOM_NODE*> FTCL_ECO_CONTEXT::get_unplaced_modified_nodes(bool without_pipeline_registers) const
{
    // Below PLACED an implementation leaves nodes unplaced; from there on only pending ones can be.
    const bool only_pending =
        vcm.get_state() == VCM_STATE::ROUTED || (vcm.get_state() == VCM_STATE::PLACED && without_pipeline_registers);
    return ftcl_eco_copy_unplaced_nodes(only_pending ? vcm.get_pending_atoms() : vcm.get_modified_atoms().modified,
                                        without_pipeline_registers);
}

FTCL_ECO_ROLLBACK::FTCL_ECO_ROLLBACK()
    : m_context(FTCL_ECO_CONTEXT::get().serial),
      m_checkpoint(FTCL_ECO_CONTEXT::get().get_checkpoint_id()),
      m_changes(FTCL_ECO_CONTEXT::get().get_checkpoint_number())
{
}

void FTCL_ECO_ROLLBACK::dismiss()
{
    m_is_armed = false;
    m_changes.keep();
}

FTCL_ECO_ROLLBACK::~FTCL_ECO_ROLLBACK()
{
    FTCL_ECO_CONTEXT* context = find_context(m_context);
    if (!m_is_armed || !context)
        return;
    context->restore_checkpoint(m_checkpoint);
    for (auto entry = context->checkpoints.rbegin(); entry != context->checkpoints.rend() && *entry > m_checkpoint;
         ++entry)
        *entry = m_checkpoint;
    if (l_eco_state.idat_switch && !l_eco_state.idat_switch->is_final)
        l_eco_state.idat_switch->checkpoint_id = std::min(l_eco_state.idat_switch->checkpoint_id, m_checkpoint);
}

CHECKPOINT_ID ftcl_eco_set_run_idat(bool value)
{
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    context.vcm.set_implement_skip_iu2b2(!value);
    if (value != l_eco_state.run_idat)
        l_eco_state.idat_switch = FTCL_ECO_IDAT_SWITCH{context.get_checkpoint_id(), value};
    l_eco_state.run_idat = value;
    ftcl_debug_print("run_idat=%d, run_sta=%d", value, enum_number(l_eco_state.run_sta));
    return context.get_checkpoint_id();
}

std::vector<CDB_ATOM_NODE*> ftcl_eco_copy_unconnected_nodes(const std::vector<CDB_ATOM_NODE*>& nodes)
{
    std::vector<CDB_ATOM_NODE*> unconnected;
    std::ranges::copy_if(nodes, std::back_inserter(unconnected), is_unconnected);
    return unconnected;
}

std::vector<CDB_ATOM_NODE*> ftcl_eco_copy_unplaced_nodes(const std::vector<CDB_ATOM_NODE*>& nodes,
                                                         bool without_pipeline_registers)
{
    std::vector<CDB_ATOM_NODE*> unplaced;
    std::ranges::copy_if(nodes, std::back_inserter(unplaced), [&](const CDB_ATOM_NODE* node) {
        return node->needs_site() && !node->is_placed() &&
               !(without_pipeline_registers && CUT_ATOM_UTIL::is_hipi_marked_reg(node));
    });
    return unplaced;
}

void ftcl_eco_eval(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    const int tcl_result = eval_words(interp, words);
    ftcl_debug_print("TCL: %d [%s]", tcl_result, atcl_join_list(words));
    atcl_pass_on_limit_error(interp, tcl_result);
    MSG_ASSERT(tcl_result == TCL_OK);
}

bool ftcl_eco_eval_int(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    const int code = eval_words(interp, words);
    atcl_pass_on_limit_error(interp, code);
    const std::optional<int> number = code == TCL_OK ? atcl_get_int_result(interp) : std::nullopt;
    const bool answer = number.value_or(0) != 0;
    ftcl_debug_print("TCL: %d (%d %d) [%s]", answer, number ? TCL_OK : TCL_ERROR, number.value_or(0),
                     atcl_join_list(words));
    return answer;
}
