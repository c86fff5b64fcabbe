#include "fitter/ftcl/recompile/ftcl_eco_recompile.h"

#include "fitter/fdrgn/netlist/fdrgn_resyn.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "fitter/ftcl/recompile/ftcl_eco_recompile_phases.h"
#include "fitter/ftcl/recompile/ftcl_eco_recompile_reroute.h"
#include "fitter/ftcl/recompile/ftcl_eco_recompile_rotate.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/recompile/rapid_recompile_tcl_result.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/project/qhd_design.h"
#include "platform/reports/fit_messages.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

using enum FTCL_RECOMPILE_PHASE;

bool ftcl_eco_rr_is_chain_bound_atom(const CDB_ATOM_NODE* atom)
{
    if (!atom->is_ff())
        return atom->is_lcell() && CUT_LCELL_UTIL::is_atom_part_of_chain(atom);
    const CDB_ATOM_OTERM* source = atom->get_source_of(INPUT_PORT::D);
    return source && source->get_port_type() == OUTPUT_PORT::SUMOUT;
}

bool ftcl_eco_rr_is_wide_lut_cell(const CDB_ATOM_NODE* atom)
{
    const auto is_driven = [](const CDB_ATOM_ITERM* iterm) { return iterm->get_source() != nullptr; };
    return atom->is_lcell() && std::ranges::count_if(atom->iterms(), is_driven) >= CDB_LUTMASK::MAX_INPUTS;
}

bool is_cell(const CDB_ATOM_NODE* atom)
{
    return atom->is_ff() || atom->is_lcell();
}

bool is_easily_moved(const CDB_ATOM_NODE* atom)
{
    return is_cell(atom) && !ftcl_eco_rr_is_chain_bound_atom(atom) && !ftcl_eco_rr_is_wide_lut_cell(atom) &&
           atom->get_string_hpath().find("sld_buffer_manager_inst") == std::string::npos;
}

template <class PREDICATE>
void ftcl_eco_rr_clear_read_only(const QHD_DESIGN& design, bool value, PREDICATE predicate)
{
    for (const QHD_PARTITION* partition : design.partitions()) {
        if (predicate(*partition))
            partition->get_state().set_read_only(value);
    }
}

void open_user_partitions()
{
    ftcl_eco_rr_clear_read_only(QHD_DESIGN::current(), false,
                                [](const QHD_PARTITION& partition) { return !partition.is_debug(); });
}

VCM& start_new_editor()
{
    FTCL_ECO_CONTEXT::destroy();
    VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
    vcm.set_implement_skip_iu2b2(true);
    return vcm;
}

class RECOMPILE {
public:
    explicit RECOMPILE(Tcl_Interp* interp) : m_interp(interp), m_env(*FITCC_ENV::get_env()) {}

    bool run()
    {
        ftcl_eco_eval(m_interp, {"load_package", "rapid_recompile"});
        if (!with_phase(DIFFING, [&] { return rr({"pre_check"}); })) {
            ftcl_debug_print("Skip RR since all partitions skipped qsyn!");
            say_no_fixup_needed();
            close_fit_modules();
            return true;
        }
        const ATOM_ID first_new_id = CDB_ATOM_NODE::get_next_id();
        measure_timing_before();
        m_env.delete_tdc_utility_completely();
        if (!with_phase(DIFFING, [&] { return replace_changed_logic(); }))
            return false;
        const bool is_placed = with_phase(PLACING, [&] {
            tell_editor(first_new_id);
            if (cfg_is_on("rr_try_watm") && !resynthesize())
                return false;
            return legalize() || ftcl_eco_refuse("ECO-RR failed!");
        });
        if (!is_placed)
            return false;
        update_timing_and_directives();

        check_timing("eco_recompile_wns_check_legal", "LEGALIZE");
        rr({"finalize"});
        check_timing("eco_recompile_wns_check_done", "RR-DONE");
        if (!fix_timing())
            return false;
        close_fit_modules();
        return true;
    }

private:
    static bool with_phase(FTCL_RECOMPILE_PHASE phase, const std::function<bool()>& step)
    {
        const FTCL_RECOMPILE_PHASE_SCOPE scope(phase);
        return step();
    }

    /// Whether the step answers an integer other than 0. Its error, such as a source that cannot be read, ends the
    /// flow.
    bool rr(std::vector<std::string> words) const
    {
        words.insert(words.begin(), "rr");
        eval_words_or_throw(m_interp, words);
        const std::optional<int> number = atcl_get_int_result(m_interp);
        ftcl_debug_print("TCL: %d (%d %d) [%s]", number.value_or(0) != 0, number ? TCL_OK : TCL_ERROR,
                         number.value_or(0), atcl_join_list(words));
        return number.value_or(0) != 0;
    }

    void rr_if_debugging(std::vector<std::string> words) const
    {
        if (m_debug)
            rr(std::move(words));
    }

    void dump_if_debugging(const char* name) const
    {
        if (m_debug)
            ftcl_eco_eval_int(m_interp, {"eco", "debug_dump", name});
    }

    // The recompile stands for every module of a fit: each has run, and what follows is said in the last one.
    void close_fit_modules() const
    {
        frpt_create_split_fit_message_report("finalize");
        for (const char* module :
             {FSTR_FLOW_APP_NAME_FIT_PLAN, FSTR_FLOW_APP_NAME_FIT_PLACE, FSTR_FLOW_APP_NAME_FIT_ROUTE,
              FSTR_FLOW_APP_NAME_FIT_RETIME, FSTR_FLOW_APP_NAME_FIT_FINALIZE}) {
            m_env.get_cmp()->start_module(module);
            m_env.get_cmp()->end_module(module, true);
        }
    }

    // Changing the netlist

    bool replace_changed_logic() const
    {
        std::map<std::string, const QHD_PARTITION*> partitions;
        for (const QHD_PARTITION* partition : QHD_DESIGN::current().partitions())
            partitions.emplace(partition->get_instance_name()->get_short_hpath(), partition);

        rr({"init"});
        const std::string debug_partition_name = cfg_get_value("rr_debug_partition");
        for (const auto& [path, partition] : partitions) {
            const std::string name = partition->get_name();
            if (!debug_partition_name.empty() && debug_partition_name != name)
                ftcl_debug_print("Skipping partition %s because INI rr_debug_partition=%s", name, debug_partition_name);
            else if (!recompile_partition(name))
                return false;
        }
        rr({"commit"});
        return debug_partition_name.empty() || ftcl_eco_refuse("debug_partition_name.empty()");
    }

    bool recompile_partition(const std::string& name) const
    {
        rr({"init_partition", name});
        rr_if_debugging({"debug_dump", "fibs-0"});
        if (!rr({"get_info", "qsyn_skipped"}) && !replace_clouds())
            return false;
        rr({"commit_partition"});
        return true;
    }

    bool replace_clouds() const
    {
        rr({"diff_netlist"});
        rr_if_debugging({"get_info", "diff_html", "diff.html"});
        if (!rr({"check", "netlist_diff"}))
            return ftcl_eco_refuse("RR says netlist diff is too big!");

        rr({"insert_fibs"});
        rr_if_debugging({"debug_dump", "fibs-1"});
        rr({"diff_clouds"});
        rr_if_debugging({"get_info", "cloud_html", "cloud.html"});
        rr_if_debugging({"get_info", "cloud_dot", "cloud"});
        if (!rr({"check", "cloud_diff"}))
            return ftcl_eco_refuse("RR says cloud diff is too big!");

        rr({"replace_clouds_and_sweep"});
        rr({"remove_fibs"});
        rr_if_debugging({"debug_dump", "fibs-2"});
        rr({"extract_placement_hints"});
        return rr({"check", "placement_support"}) ||
               ftcl_eco_refuse("RR found unsupported block types in merged logic!");
    }

    // The package worked behind the back of any editor. A new one is told, so that it checks and routes what changed.
    void tell_editor(ATOM_ID first_new_id)
    {
        for (CDB_ATOM_NODE* atom : m_env.get_atom_netlist()->nodes()) {
            if (atom->get_id() >= first_new_id && CUT_ATOM_UTIL::can_be_in_core(atom))
                m_new_atoms.push_back(atom);
        }
        if (cfg_is_on("ftcl_eco_rr_pre_legalize_u2b2")) {
            GEN_PROFILE_SCOPE scope("FTCL", "Mid-RR Incremental U2B2 for deleted pfit logic");
            m_env.run_u2b2();
        }

        // The package took these out behind the editor's back. They come back for a moment, so that the new editor
        // sees the placed ones go with their sites and routes; the others leave the design as any unplaced atom does.
        const RAPID_RECOMPILE_TCL_RESULT* rrr = RAPID_RECOMPILE_TCL_RESULT::get();
        MSG_ASSERT(rrr);
        for (CDB_ATOM_NODE* atom : rrr->get_deleted_atoms())
            atom->get_parent_netlist()->add_node(atom);
        VCM& vcm = start_new_editor();
        for (CDB_ATOM_NODE* atom : rrr->get_deleted_atoms()) {
            if (atom->is_placed())
                vcm.delete_atom(atom);
            else
                m_env.get_design()->delete_atom(atom);
        }
        for (CDB_ATOM_NODE* atom : m_new_atoms)
            vcm.insert_atom(atom);
        reconnect(false);
        ftcl_eco_name_lookup_rebuild();
        vcm.clear_checkpoint_data();
    }

    void reconnect(bool only_placed) const
    {
        VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
        const std::vector<CDB_ATOM_LOGICAL_PORT>& ports = RAPID_RECOMPILE_TCL_RESULT::get()->get_reconnected_iterms();
        size_t count = 0;
        for (const CDB_ATOM_LOGICAL_PORT& port : ports) {
            CDB_ATOM_ITERM* iterm = m_env.get_atom_netlist()->find_iterm(port);
            if (!iterm || !iterm->get_source(CDB_TRAVERSE::LOCAL) ||
                !CUT_ATOM_UTIL::can_be_in_core(iterm->get_my_node()) ||
                (only_placed && !iterm->get_my_node()->is_placed()))
                continue;
            // Connecting alone would change nothing, and so go unheard.
            vcm.connect(vcm.disconnect(iterm, false));
            ++count;
        }
        ftcl_debug_print("RECOMPILE: reconnected %u iterms of %u total", count, ports.size());
    }

    // Resynthesis

    bool resynthesize()
    {
        cfg_set_off("fdrgn_resyn_enable_racad");
        if (!are_debug_partitions_legal())
            return ftcl_eco_refuse("result == VCM_IMPLEMENT_STATUS::OK");
        dump_if_debugging("watm_pre");
        m_env.run_u2b2_prefit();
        for (CDB_ATOM_NODE* atom : m_env.get_atom_netlist()->nodes()) {
            if (is_cell(atom))
                atom->set_eplace_location({});
        }

        open_user_partitions();
        const bool watm_ok = resynthesize_debug_partitions();
        ftcl_debug_print("FRDGN_RESYN_WRAPPER: %d", watm_ok);
        MSG_ASSERT(watm_ok);
        open_user_partitions();

        if (!adopt_unplaced_atoms(start_new_editor()))
            return false;
        reconnect(true);
        dump_if_debugging("watm_post");
        return true;
    }

    // The user's partitions were just recompiled: the resynthesis may change the logic analyzer's cells only.
    bool resynthesize_debug_partitions() const
    {
        FITCC_ATOM_MOD_DRC* drc = m_env.get_atom_mod_drc();
        MSG_ASSERT(drc);
        const SCOPE_GUARD forget([drc] { drc->forget_kept_atoms(); });
        for (const QHD_PARTITION* partition : QHD_DESIGN::current().partitions()) {
            if (partition->is_debug())
                continue;
            for (const CDB_ATOM_NODE* atom : partition->get_netlist()->nodes(CDB_TRAVERSE::LOCAL)) {
                if (is_cell(atom))
                    drc->keep_atom(atom);
            }
        }
        return FDRGN_RESYN_WRAPPER::run(m_env.get_cmp(), &m_env, false);
    }

    static bool are_debug_partitions_legal()
    {
        const VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
        const auto is_legal = [&](const CDB_ATOM_NODE* atom) {
            return !atom->is_placed() ||
                   vcm.check_placement_legality(atom->get_location_index()) == VCM_IMPLEMENT_STATUS::OK;
        };
        return std::ranges::all_of(QHD_DESIGN::current().partitions(), [&](const QHD_PARTITION* partition) {
            return !partition->is_debug() ||
                   std::ranges::all_of(partition->get_netlist()->nodes(CDB_TRAVERSE::LOCAL), is_legal);
        });
    }

    bool adopt_unplaced_atoms(VCM& vcm)
    {
        std::erase_if(m_new_atoms, [](const CDB_ATOM_NODE* atom) { return !atom->is_live(); });
        for (CDB_ATOM_NODE* atom : ftcl_eco_copy_unplaced_nodes(m_env.get_atom_netlist()->nodes(), true)) {
            if (!QHD_DESIGN::current().get_partition_of(atom).is_debug())
                return ftcl_eco_refuse("partition.is_sld_partition()");
            vcm.insert_atom(atom);
            if (std::ranges::count(m_new_atoms, atom) == 0)
                m_new_atoms.push_back(atom);
        }
        return true;
    }

    // Placing and routing

    bool legalize() const
    {
        if (rr({"legalize"}))
            return true;
        if (!cfg_is_on("eco_recompile_retry_legalize", true))
            return false;

        ftcl_debug_print("ECO-RR failed - retrying...");
        size_t count = 0;
        for (CDB_ATOM_NODE* atom : m_new_atoms) {
            if (is_easily_moved(atom) && FTCL_ECO_CONTEXT::get().set_location(atom, GID::NONE))
                ++count;
        }
        ftcl_debug_print("RR_RETRY replace %u atoms", count);
        const CFG_OVERRIDE emptier_labs("vcm_custom_labline_check_threshold", "48");
        return ftcl_eco_eval_int(m_interp,
                                 {"eco", "legalize", "do_placement,skip_undo_on_fail,router_strategy_default"});
    }

    void update_timing_and_directives() const
    {
        const FTCL_RECOMPILE_PHASE_SCOPE phase(TIMING);
        if (cfg_is_on("ftcl_eco_rr_update_timing", true)) {
            GEN_PROFILE_SCOPE scope("FTCL", "rr_update_timing");
            m_env.enable_u2b2_routing(true);
            ftcl_eco_eval(m_interp, {"eco", "full_update_timing", "skip_precheck"});
        }
        if (cfg_is_on("ftcl_eco_rr_clear_wlut_directives", m_env.get_base_family_code() == FAMILY::KR)) {
            for (CDB_ATOM_NODE* atom : m_env.get_atom_netlist()->modifiable_nodes()) {
                if (atom->is_ff() && !atom->get_metadata("USE_WIRELUT").empty())
                    atom->set_metadata("USE_WIRELUT", {});
            }
        }
        if (cfg_is_on("ftcl_eco_rr_regenerate_a2cs", true)) {
            GEN_PROFILE_SCOPE scope("FTCL", "rr_a2c_generator");
            A2C_DIRECTIVE_GENERATOR().generate_directives();
        }
        const bool ok = U2B2_CHECK_OP().work();
        MSG_ASSERT(ok);
    }

    // Timing

    /// The worst setup slacks that a recompile is judged by.
    struct TIMING_COST {
        std::optional<PICOSECONDS> analyzer;
        PICOSECONDS design = 0;
    };

    void measure_timing_before()
    {
        if (!m_wns_check)
            return;
        const FTCL_RECOMPILE_PHASE_SCOPE phase(TIMING);
        GEN_PROFILE_SCOPE scope("FTCL", "eco_recompile_wns_check_init");
        ftcl_eco_eval_int(m_interp, {"eco", "legalize"});
        m_before = measure_cost();
        FTCL_ECO_CONTEXT::destroy();
    }

    void check_timing(std::string_view scope_name, std::string_view label)
    {
        if (m_wns_check) {
            const FTCL_RECOMPILE_PHASE_SCOPE phase(TIMING);
            GEN_PROFILE_SCOPE scope("FTCL", scope_name);
            const bool ok = ftcl_eco_eval_int(m_interp, {"eco", "legalize"});
            MSG_ASSERT(ok);
            m_after = measure_cost();
        }
        // Both are of one corner and without borrowed time, so they can differ from what worst_slack says.
        ftcl_debug_print("RAPID_RECOMPILE_TIMING: %s post_wns=%d, pre_wns=%d, corner=%s", label, post_wns(), pre_wns(),
                         TDB_TIMING_MODEL(m_corner).get_debug_string());
    }

    /// At the corner of the measure before the change. The timing updates of the recompile go back to the default
    /// corner, and the slacks of two corners would tell a loss that no path has, or hide one.
    TIMING_COST measure_cost() const
    {
        TDB_MANAGER& timer = *TDB_MANAGER::get();
        const TDB_CORNER current = timer.get_current_corner();
        timer.change_corner(m_corner);
        const SCOPE_GUARD back([&] { timer.change_corner(current); });
        return {ftcl_eco_rr_analyzer_cost(), ftcl_eco_get_design_wns()};
    }

    // Both sides of a comparison are one measure: the analyzer's where it has registers before and after the change,
    // and the design's worst setup slack otherwise.
    bool compares_analyzer() const { return m_before.analyzer && m_after.analyzer; }
    int pre_wns() const { return compares_analyzer() ? *m_before.analyzer : m_before.design; }
    int post_wns() const { return compares_analyzer() ? *m_after.analyzer : m_after.design; }

    /// Where nothing changed, nothing is recompiled, and no fix-up that is switched on is needed.
    static void say_no_fixup_needed()
    {
        for (const char* key :
             {"eco_recompile_try_reroute", "eco_recompile_try_ale_rotation", "eco_recompile_try_bsyn"})
            if (cfg_is_on(key))
                ftcl_eco_post_message("info", "The source has no change to recompile, so %s needed no fix-up", key);
    }

    /// A fix-up that is switched on but not needed says so, since otherwise nothing reads its switch, and the user is
    /// told that nothing did, as if it were misspelt.
    bool wants_fixup(std::string_view threshold_key, std::string_view switch_key) const
    {
        const int64_t threshold = m_wns_check ? cfg_get_int_value(threshold_key, 100) : 0;
        if (!cfg_is_on(switch_key))
            return false;
        if (m_wns_check && post_wns() < int64_t{pre_wns()} - threshold)
            return true;
        if (m_wns_check)
            ftcl_eco_post_message("info", "The recompile lost no more than %d ps of slack, so %s needed no fix-up",
                                  threshold, switch_key);
        else
            ftcl_eco_post_message("info",
                                  "The recompile measured no slack, since eco_recompile_wns_check is off, so %s "
                                  "ran no fix-up",
                                  switch_key);
        return false;
    }

    bool fix_timing()
    {
        // The fix-ups weigh slacks against those measured before the change, at the corner the recompile started at,
        // which the recompile's timing update has left.
        TDB_MANAGER& timer = *TDB_MANAGER::get();
        const TDB_CORNER current = timer.get_current_corner();
        timer.change_corner(m_corner);
        const SCOPE_GUARD back([&] { timer.change_corner(current); });
        if (wants_fixup("eco_recompile_reroute_timing_threshold", "eco_recompile_try_reroute")) {
            for (int left = cfg_get_int_value("eco_recompile_reroute_iters", 2); left > 0; --left)
                reroute_failing_labs(m_interp, pre_wns(), m_new_atoms);
            check_timing("eco_recompile_wns_check_reroute", "REROUTE");
        }
        if (wants_fixup("eco_recompile_arot_timing_threshold", "eco_recompile_try_ale_rotation")) {
            try_ale_rotation(m_interp, pre_wns(), m_new_atoms);
            check_timing("eco_recompile_wns_check_arot", "AROT");
        }
        if (cfg_is_on("eco_recompile_kill"))
            return ftcl_eco_refuse("!cfg_is_on(\"eco_recompile_kill\",false)");
        if (wants_fixup("eco_recompile_bsyn_timing_threshold", "eco_recompile_try_bsyn")) {
            ftcl_debug_print("RAPID_RECOMPILE_TIMING FIXUP");
            FTCL_ECO_CONTEXT::destroy();
            cfg_set_on("bsyn_pr_alm_rot");
            ftcl_eco_eval(m_interp, {"load_package", "eco"});
            ftcl_eco_eval_int(m_interp, {"physical_synthesis"});
            check_timing("eco_recompile_wns_check_bsyn", "BSYN");
        }
        return true;
    }

    Tcl_Interp* m_interp;
    FITCC_ENV& m_env;
    const bool m_debug = cfg_is_on("eco_recompile_debug");
    const bool m_wns_check = cfg_is_on("eco_recompile_wns_check", true);
    /// Before the change, and after the last step that was measured; nothing is measured without the check.
    TIMING_COST m_before;
    TIMING_COST m_after;
    /// The corner that the recompile was started at, which every measure is of.
    const TDB_CORNER m_corner = TDB_MANAGER::get()->get_current_corner();
    std::vector<CDB_ATOM_NODE*> m_new_atoms;
};

} // namespace

bool FTCL_ECO_RECOMPILE::run_rapid_recompile(Tcl_Interp* interp)
{
    GEN_PROFILE_SCOPE scope("FTCL", "FTCL_ECO_RECOMPILE::run_rapid_recompile");
    return RECOMPILE(interp).run();
}
