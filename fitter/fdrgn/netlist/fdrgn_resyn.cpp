#include "fitter/fdrgn/netlist/fdrgn_resyn.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/netlist/fdrgn_resyn_timing.h"
#include "platform/core/files.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/core/user_error.h"
#include "platform/engines/mapper/watm_env.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/vlgo_netlist_writer.h"
#include "platform/project/assignments.h"
#include "platform/timing/tdc_accessories.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <unordered_set>

namespace {

std::unordered_set<std::string> read_dont_touch_names()
{
    constexpr const char* FILE_NAME = "dont_touch.txt";
    constexpr int LONGEST_NAME = 1000;

    // The names of every cell that the largest device holds.
    constexpr size_t MAX_FILE_SIZE = size_t{1} << 30;

    std::unordered_set<std::string> names;
    if (!cfg_is_on("fdrgn_read_dont_touch_atom_names"))
        return names;
    std::istringstream file;
    try {
        file.str(fio_read_file(FILE_NAME, MAX_FILE_SIZE, "a list of names can need"));
        fdrgn_debug_print("Reading don't touch atoms from file %s", FILE_NAME);
    } catch (const USER_ERROR& unreadable) {
        fdrgn_debug_print("%s", unreadable.what()); // a file that cannot be read names nothing
    }
    for (std::string name; file >> std::setw(LONGEST_NAME) >> name;)
        names.insert(name);
    fdrgn_debug_print("Found %d don't touch names", names.size());
    return names;
}

WATM_RESYN_TYPE choose_mode(bool is_last_iteration)
{
    if (cfg_is_on("fdrgn_fsyn_resyn"))
        return WATM_RESYN_TYPE::FSYN;
    return is_last_iteration || cfg_is_on("fdrgn_resyn_all_iterations_recover_area") ? WATM_RESYN_TYPE::AREA_RECOVERY
                                                                                     : WATM_RESYN_TYPE::PURE_TIMING;
}

std::string_view describe(WATM_RESYN_TYPE mode)
{
    switch (mode) {
    case WATM_RESYN_TYPE::AREA_RECOVERY: return "map with area recovery";
    case WATM_RESYN_TYPE::PURE_TIMING: return "map for pure timing";
    case WATM_RESYN_TYPE::FSYN: break;
    }
    return "fsyn-resyn";
}

/// One run of the mapper's iterations.
class FDRGN_RESYN {
public:
    FDRGN_RESYN(CMP_FACADE* cmp, FITCC_ENV* env, bool physical)
        : m_cmp(cmp), m_env(env), m_is_physical(physical), m_timing(cmp->get_family(), physical)
    {
        CDB_LUTMASK::max_num_inputs = CDB_LUTMASK::MAX_INPUTS;
    }

    void resynthesize_netlist();
    void run_timing_analysis_only();

private:
    void run_iteration(int iteration, int iterations);
    WATM_FIT_INFO_MAP get_atom_fit_info() const;
    PICOSECONDS skew_of(const CDB_ATOM_NODE* atom) const;
    void apply(const WATM_CHANGES& changes) const;
    void insert_atoms(const std::vector<CDB_ATOM_NODE*>& atoms) const;
    void delete_atoms(const std::vector<CDB_ATOM_NODE*>& atoms) const;
    void dump(std::string_view moment, std::string_view verilog_suffix) const;

    void create_timing(bool reuse);
    void remove_timing();
    void take_skews();
    void refresh_timing_after_last_import(const std::string& step);
    void finish_timing();

    const FDRGN_SKEW_MAP* skews() const { return m_skews ? &*m_skews : nullptr; }

    CMP_FACADE* m_cmp;
    FITCC_ENV* m_env;
    bool m_is_physical;
    bool m_is_debugging = watm_debug_is_on();
    bool m_reuse_for_import = cfg_is_on("fdrgn_resyn_reuse_tdb_for_import", true);
    FDRGN_RESYN_TIMING m_timing;
    WATM_ENV m_mapper{m_env->get_atom_netlist()};
    /// Only with RACAD.
    std::optional<FDRGN_SKEW_MAP> m_skews;
};

void FDRGN_RESYN::resynthesize_netlist()
{
    const bool reuse_for_export = cfg_is_on("fdrgn_resyn_reuse_tdb_for_export", true);
    create_timing(reuse_for_export);
    m_timing.perform_timing_analysis("Before RESYN", nullptr, reuse_for_export);
    take_skews();

    if (fdrgn_debug_level_enabled())
        fdrgn_debug_print("before resynthesize_netlist cookie: %llu", m_env->get_design()->get_cookie());
    m_mapper.report_stats("BEFORE_RACAD_MAPPER");
    dump("before", "_watm_golden");

    const int iterations = cfg_get_int_value("fdrgn_resyn_max_iterations", 1);
    for (int done = 0; done < iterations; ++done)
        run_iteration(done + 1, iterations);
    finish_timing();
}

void FDRGN_RESYN::run_iteration(int iteration, int iterations)
{
    const bool is_last = iteration == iterations;
    const std::string step = is_last ? "RESYN" : stl_sprintf("RESYN-iter-%d", iteration);
    const WATM_RESYN_TYPE mode = choose_mode(is_last);
    fdrgn_debug_print("SYN_TAG: FDRGN_RESYN Step %s - running %s", step, describe(mode));

    m_mapper.export_netlist(get_atom_fit_info());
    if (!m_mapper.resynthesize(mode))
        return;
    const WATM_CHANGES changes = m_mapper.import_netlist();
    if (is_last && m_reuse_for_import && m_skews)
        FDRGN_RESYN_TIMING::set_or_reset_skews(*m_skews, FDRGN_SKEW_ACTION::RESET);
    apply(changes);

    m_mapper.report_stats("AFTER_RACAD_MAPPER");
    if (fdrgn_debug_level_enabled())
        fdrgn_debug_print("after resynthesize_netlist cookie: %llu", m_env->get_design()->get_cookie());
    dump("after", "_watm_revised");

    if (is_last) {
        refresh_timing_after_last_import(step);
        return;
    }
    create_timing(m_reuse_for_import);
    m_timing.perform_timing_analysis(step, nullptr, false);
    if (iteration == iterations - 1)
        take_skews();
}

WATM_FIT_INFO_MAP FDRGN_RESYN::get_atom_fit_info() const
{
    const std::unordered_set<std::string> dont_touch = read_dont_touch_names();
    WATM_FIT_INFO_MAP fit_info;
    int from_user_file = 0;
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        if (!atom->is_lcell() && !atom->is_ff())
            continue;
        const bool is_named = !dont_touch.empty() && dont_touch.contains(atom->get_string_hpath());
        from_user_file += is_named;

        WATM_FIT_INFO info;
        info.is_restricted =
            is_named || (!atom->oterms().empty() && !m_env->get_atom_mod_drc()->atom_mod_allowed_for_operation(
                                                        atom, ATOM_MOD_OPERATION::RESYNTHESIZE));
        info.skew = skew_of(atom);
        const bool is_located = m_is_physical && fdrgn_early_tile_of(atom);
        if (is_located)
            info.location = atom->get_eplace_location();
        if (info.is_restricted || is_located || info.skew != 0)
            fit_info[atom] = info;
    }
    fdrgn_debug_print("Found %d restricted lcell combs. %d from user file", fit_info.size(), from_user_file);
    return fit_info;
}

PICOSECONDS FDRGN_RESYN::skew_of(const CDB_ATOM_NODE* atom) const
{
    if (!m_skews || !atom->is_ff())
        return 0;
    const auto found = m_skews->find(atom->get_input_term_by_type(INPUT_PORT::CLK));
    return found == m_skews->end() ? 0 : found->second.front();
}

void FDRGN_RESYN::apply(const WATM_CHANGES& changes) const
{
    for (const auto* atoms : {&changes.created, &changes.deleted, &changes.modified})
        for (const CDB_ATOM_NODE* atom : *atoms)
            m_env->indicate_that_atom_netlist_is_modified(atom->get_id());
    insert_atoms(changes.created);
    delete_atoms(changes.deleted);
}

void FDRGN_RESYN::insert_atoms(const std::vector<CDB_ATOM_NODE*>& atoms) const
{
    for (CDB_ATOM_NODE* atom : atoms)
        m_env->get_design()->insert_atom(atom);
    fdrgn_debug_print("Added %d new lcells", atoms.size());
}

void FDRGN_RESYN::delete_atoms(const std::vector<CDB_ATOM_NODE*>& atoms) const
{
    for (CDB_ATOM_NODE* atom : atoms) {
        m_env->get_design()->clear_atom_constraints(atom);
        m_env->get_design()->delete_atom(atom);
    }
    fdrgn_debug_print("Deleted %d existing lcells", atoms.size());
}

void FDRGN_RESYN::dump(std::string_view moment, std::string_view verilog_suffix) const
{
    if (!cfg_is_on("watm_dump") && !cfg_is_on(stl_sprintf("watm_dump_%s", moment)))
        return;
    const FIO_PATH directory = "synth_dumps";
    std::error_code error;
    std::filesystem::create_directory(directory, error);
    MSG_ASSERT_TEXT(!error, "FIO_FILE_SYSTEM::create(\"synth_dumps\")");

    const CDB_ATOM_NETLIST& top = *m_env->get_atom_netlist();
    CUT_ATOM_DUMPER(*m_env->get_chip_db_entry()).dump_netlist(top, directory / stl_sprintf("%s_watm.atom", moment));
    VLGO_NETLIST_WRITER::write(top, "onespin_vo", m_cmp->get_revision_name().append(verilog_suffix));
}

void FDRGN_RESYN::run_timing_analysis_only()
{
    create_timing(false);
    m_timing.perform_timing_analysis("RESYN-FINAL", nullptr, false);
    take_skews();
    if (m_is_debugging)
        m_mapper.report_stats("AFTER_RACAD_MAPPER");
    m_timing.clear_timing(skews());
}

void FDRGN_RESYN::create_timing(bool reuse)
{
    if (!reuse)
        remove_timing();
    const bool without_tainter = cfg_is_on("tdc_turn_off_auto_tainter_for_resyn");
    if (without_tainter)
        cfg_set_off("tdc_use_auto_tainter");
    m_env->get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                                  INVOKE_MODE::ESTIMATED_DELAYS);
    if (without_tainter)
        cfg_set_on("tdc_use_auto_tainter");
}

void FDRGN_RESYN::remove_timing()
{
    m_timing.remove_racad_timing();
    FITCC_TDC_UTILITY::delete_tdb_netlist_in_memory();
    if (m_env->get_tdc_utility_ptr())
        m_env->delete_tdc_utility_completely();
}

void FDRGN_RESYN::take_skews()
{
    if (m_timing.is_racad_enabled())
        m_skews = FDRGN_RESYN_TIMING::get_skews();
}

void FDRGN_RESYN::refresh_timing_after_last_import(const std::string& step)
{
    if (m_is_debugging || !m_reuse_for_import)
        create_timing(m_reuse_for_import);
    if (m_is_debugging)
        m_timing.perform_timing_analysis(step, skews(), false);
}

// Where the timing is reused, the estimates stay on its edges until the fit next asks for timing.
void FDRGN_RESYN::finish_timing()
{
    if (m_timing.is_racad_enabled() && m_is_debugging) {
        fdrgn_debug_print("Running final timing analysis with RACAD");
        m_timing.clear_timing(skews());
        m_timing.perform_timing_analysis("RESYN-FINAL", nullptr, false);
        take_skews();
        if (m_reuse_for_import)
            FDRGN_RESYN_TIMING::set_or_reset_skews(*m_skews, FDRGN_SKEW_ACTION::RESET);
    }
    if (m_reuse_for_import)
        m_timing.remove_racad_timing();
    else
        m_timing.clear_timing(skews());
}

bool is_requested(const CMP_FACADE* cmp, const FITCC_ENV* env, bool physical)
{
    if (!acf_variable_includes_family(PROJECT_OPTION::PREFIT_RESYNTHESIS, cmp->get_family()) ||
        !HDB_OPTION::is_on(PROJECT_OPTION::PREFIT_RESYNTHESIS)) {
        fdrgn_debug_print("SYN_TAG: RACAD mapper is not running. ACF is OFF");
        return false;
    }
    if (physical != cfg_is_on("watm_resyn_physical") && (physical || !cfg_is_on("watm_resyn_force_non_physical")))
        return false;
    if (!env->tdc_is_on())
        fdrgn_debug_print("SYN_TAG: RACAD mapper is not running. Timing-driven compile is OFF");
    return env->tdc_is_on();
}

} // namespace

bool FDRGN_RESYN_WRAPPER::run(CMP_FACADE* cmp, FITCC_ENV* env, bool physical)
{
    if (!physical && is_netlist_placed(*env->get_atom_netlist()))
        return true;
    TDC_ACCESSORIES* tdc = tdc_get_accessories();
    const bool had_rtm_utility = tdc->get_rtm_utility() != nullptr;

    if (is_requested(cmp, env, physical) || cfg_is_on("watm_resyn")) {
        physical = physical && !cfg_is_on("watm_resyn_no_phys_data");
        fdrgn_debug_print("SYN_TAG: RACAD mapper is running %s", physical ? "(Physical MOde)" : "");
        const GEN_PROFILE_SCOPE scope("FDRGN", "WATM Resynthesis", "WATM Resyn");
        FDRGN_RESYN(cmp, env, physical).resynthesize_netlist();
    } else if (cfg_is_on("watm_resyn_timing_analysis_only")) {
        const GEN_PROFILE_SCOPE scope("FDRGN", "WATM Resynthesis", "WATM Resyn");
        FDRGN_RESYN(cmp, env, physical).run_timing_analysis_only();
    }

    if (had_rtm_utility && !tdc->get_rtm_utility()) {
        fdrgn_debug_print("Setting up rtm utility at end of resyn");
        tdc->set_up_rtm_utility();
    }
    if (physical)
        clear_placement(*env->get_atom_netlist());
    return true;
}

void FDRGN_RESYN_WRAPPER::clear_placement(const CDB_ATOM_NETLIST& netlist)
{
    int count = 0;
    if (!cfg_is_on("fdrgn_resyn_keep_placement")) {
        for (CDB_ATOM_NODE* atom : netlist.nodes()) {
            if (!fdrgn_early_tile_of(atom))
                continue;
            atom->set_eplace_location({});
            ++count;
        }
    }
    fdrgn_debug_print("Cleared location on %d nodes\n", count);
}

bool FDRGN_RESYN_WRAPPER::is_netlist_placed(const CDB_ATOM_NETLIST& netlist)
{
    return std::ranges::any_of(netlist.nodes(), [](const CDB_ATOM_NODE* atom) {
        return (atom->is_lcell() || atom->is_ff()) && fdrgn_early_tile_of(atom);
    });
}
