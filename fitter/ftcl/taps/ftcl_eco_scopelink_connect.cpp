#include "fitter/ftcl/taps/ftcl_eco_scopelink_connect.h"

#include "fitter/ftcl/edits/ftcl_eco_connect.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/taps/ftcl_eco_scopelink_pipeline.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/core/sprintf.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/taps/ground_cell.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/qhd_design.h"
#include "platform/tcl/interpreter.h"

#include <algorithm>

namespace {

bool l_connecting_taps = false;

CDB_ATOM_NETLIST& top_netlist()
{
    return *FITCC_ENV::get_env()->get_atom_netlist();
}

template <class NAMED>
std::string path_or(const NAMED* named, std::string_view otherwise = "nullptr")
{
    return named ? named->get_string_hpath() : std::string(otherwise);
}

/// The word as a user would type it.
std::string braced(const std::string& word)
{
    return word.find_first_of("{}\\") == std::string::npos ? "{" + word + "}" : atcl_join_list({word});
}

const CDB_ATOM_OTERM* present_source_of(const CDB_ATOM_NODE* port)
{
    const CDB_ATOM_ITERM* end = port ? ftcl_eco_slk_tap_end(port) : nullptr;
    return end ? end->get_source() : nullptr;
}

/// The real driver of the named signal.
const CDB_ATOM_OTERM* find_requested_source(const std::string& name)
{
    CDB_ATOM_OTERM* source = ftcl_eco_get_oterm_by_name(name);
    if (!source || !source->get_my_node()->is_port())
        return source;
    if (source->get_my_node()->is_output_port())
        return source->get_my_node()->get_source_of(INPUT_PORT::D);
    const CDB_ATOM_ITERM* outside = cdb_hier_get_equivalent_iterm(source);
    return outside ? outside->get_source() : ftcl_eco_get_port_oterm(source);
}

bool is_grounded(const CDB_ATOM_NODE* port)
{
    const CDB_ATOM_ITERM* end = ftcl_eco_slk_tap_end(port);
    return end && (end->is_gnd() || (end->get_source() && end->get_source()->get_string_hpath() == GROUND_CELL_NAME));
}

bool feeds_only_a_dangling_lut(const CDB_ATOM_NODE* port)
{
    const std::vector<CDB_ATOM_ITERM*> sinks = port->get_single_oterm()->fanout();
    return sinks.size() == 1 && sinks.front()->get_my_node()->is_lcell() && !sinks.front()->get_my_node()->has_fanout();
}

bool is_in_debug_partition(const std::string& source_name)
{
    const CDB_ATOM_OTERM* source = ftcl_eco_get_oterm_by_name(source_name);
    return source && !source->get_my_node()->is_output_port() &&
           QHD_DESIGN::current().get_partition_of(source->get_my_node()).is_debug();
}

/// What drives the first of the fabric registers before an input, within that register's own netlist.
const CDB_ATOM_NODE* find_local_driver(const CDB_ATOM_ITERM* iterm)
{
    while (iterm && iterm->get_source() && CUT_ATOM_UTIL::is_hipi_marked_reg(iterm->get_source()->get_my_node())) {
        iterm = iterm->get_source()->get_my_node()->get_input_term_by_type(INPUT_PORT::D);
        ftcl_debug_print("-> iterm: %s", ftcl_eco_iterm_name(iterm));
    }
    const CDB_ATOM_OTERM* source = iterm ? iterm->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
    return source ? source->get_my_node() : nullptr;
}

/// The analyzer's checksum bus is never given up on a guess.
bool is_expendable_bus_bit(const CDB_ATOM_NODE* port)
{
    const std::string_view name = port->get_instance_name()->get_unit_name();
    const size_t bracket = name.rfind('[');
    return bracket != std::string_view::npos && name.ends_with(']') && !name.substr(0, bracket).ends_with("_crc");
}

void translate_periphery_ports(Tcl_Interp* interp)
{
    FITCC_ENV::get_env()->delete_tdc_utility_completely();
    FITCC_ENV::get_env()->run_u2b2_prefit();
    atcl_tcl_eval(interp, "load_package fdrgn; load_package eco_fitter; port_translation");
}

unsigned unsigned_setting(std::string_view key, int default_value)
{
    return static_cast<unsigned>(cfg_get_int_value(key, default_value));
}

} // namespace

bool ftcl_eco_slk_is_connecting_taps()
{
    return l_connecting_taps;
}

std::vector<bool> ftcl_eco_slk_verify_connections(const FTCL_ECO_TAPS& taps)
{
    std::vector<bool> outcomes;
    for (const FTCL_ECO_TAP_CONNECTION& tap : taps) {
        const CDB_ATOM_OTERM* requested = find_requested_source(tap.source_name);
        const CDB_ATOM_OTERM* actual = present_source_of(tap.find_port());
        outcomes.push_back(actual && actual == requested);
        if (!outcomes.back())
            ftcl_debug_print("SLK BP %d %s is connected to %s instead of %s (%s)", tap.port_id,
                             path_or(tap.find_port()), path_or(actual), path_or(requested), tap.source_name);
    }
    ftcl_debug_print("ECO_SCOPELINK: made %u of %u requested connections",
                     std::count(outcomes.begin(), outcomes.end(), true), taps.size());
    return outcomes;
}

FTCL_ECO_TAP_CONNECTOR::FTCL_ECO_TAP_CONNECTOR(Tcl_Interp* interp, const FTCL_ECO_TAPS& taps)
    : m_interp(interp),
      m_taps(taps),
      m_replace_ffs(cfg_is_on("ftcl_slk_replace_ffs", true)),
      m_dont_tap_timing_dt(cfg_is_on("ftcl_slk_dont_tap_timing_dt")),
      m_allow_tap_sld_partition(cfg_is_on("ftcl_slk_allow_tap_sld_partition")),
      m_retry_using_pipelines(cfg_is_on("ftcl_slk_retry_using_pipelines", true)),
      m_retry_skip_failed_taps(cfg_is_on("ftcl_slk_retry_skip_failed_taps", true)),
      m_max_iterations(unsigned_setting("ftcl_slk_retry_threshold_iterations", 1)),
      m_max_blamed_at_once(unsigned_setting("ftcl_slk_retry_threshold_iterations", 32)),
      m_max_blamed_with_idat(unsigned_setting("ftcl_slk_retry_threshold_idat_off", 32))
{
    ftcl_debug_print("SPAM using GND=%s", GROUND_CELL_NAME);
    ftcl_debug_print(
        "SPAM ini_replace_pipeline_ffs=%d, ini_dont_tap_timing_dont_touches=%d, ini_allow_tapping_sld_partition=%d",
        m_replace_ffs, m_dont_tap_timing_dt, m_allow_tap_sld_partition);
}

void FTCL_ECO_TAP_CONNECTOR::connect_early()
{
    make_connections(PASS::EARLY);
}

bool FTCL_ECO_TAP_CONNECTOR::connect_and_legalize(bool use_idat)
{
    m_use_idat = use_idat;
    bool ok = legalize_pass("make_connections");
    unsigned iteration = 0;
    while (!ok && iteration < m_max_iterations) {
        ++iteration;
        if (blame_unrouted_taps(static_cast<int>(iteration)) == 0 && blame_bus_taps() == 0)
            break;
        ok = legalize_pass(stl_sprintf("make_connections try=%u", iteration));
    }
    if (!ok) {
        for (const FTCL_ECO_TAP_CONNECTION& tap : m_taps)
            m_failed_ports.insert(tap.port_id);
    }
    if (m_failed_ports.size() > m_max_blamed_with_idat)
        disable_idat();

    const std::string label = stl_sprintf("make_connections FINAL try=%d", iteration);
    ftcl_debug_print("%s", label);
    run_pass(PASS::FINAL, label);
    return m_use_idat;
}

bool FTCL_ECO_TAP_CONNECTOR::legalize_pass(const std::string& label)
{
    FTCL_ECO_ROLLBACK rollback;
    run_pass(PASS::NORMAL, label);
    // A legalization that is put off leaves the list of the one before.
    l_eco_state.last_result.unrouted_iterms.clear();
    const bool ok = ftcl_eco_eval_int(m_interp, {"eco", "legalize", "report_no_routes"});
    if (ok)
        rollback.dismiss();
    else
        note_unrouted_inputs();
    return ok;
}

void FTCL_ECO_TAP_CONNECTOR::run_pass(PASS pass, const std::string& label)
{
    const bool supports_idat = make_connections(pass);
    ftcl_debug_print("%s support_idat=%d use_idat=%d num_replaced_ffs=%d/%d", label, supports_idat, m_use_idat,
                     m_replaced_ffs, m_found_ffs);
    if (!supports_idat && m_use_idat)
        disable_idat();
}

void FTCL_ECO_TAP_CONNECTOR::disable_idat()
{
    ftcl_eco_eval_int(m_interp, {"eco", "disable_idat"});
    m_use_idat = false;
}

// While the failed pass still stands, for the fabric registers that lead back to the ports go with it.
void FTCL_ECO_TAP_CONNECTOR::note_unrouted_inputs()
{
    m_suspects.clear();
    for (const CDB_ATOM_LOGICAL_PORT& unrouted : l_eco_state.last_result.unrouted_iterms) {
        const CDB_ATOM_ITERM* iterm = top_netlist().find_iterm(unrouted);
        ftcl_debug_print("Failed to route iterm: %s", ftcl_eco_iterm_name(iterm));
        const CDB_ATOM_NODE* driver = find_local_driver(iterm);
        ftcl_debug_print("-> node: %s", path_or(driver));
        if (driver && driver->is_port())
            m_suspects.push_back(driver->get_id());
        m_failed_iterms.insert(iterm);
    }
}

size_t FTCL_ECO_TAP_CONNECTOR::blame_unrouted_taps(int iteration)
{
    ftcl_debug_print("ITER%03d had %u failing iterms", iteration, l_eco_state.last_result.unrouted_iterms.size());
    const size_t before = m_failed_ports.size();
    m_failed_ports.insert(m_suspects.begin(), m_suspects.end());
    const size_t blamed = m_failed_ports.size() - before;
    ftcl_debug_print("ITER%03d had %u new failing iterms (total=%u)", iteration, blamed, m_failed_ports.size());
    return blamed;
}

size_t FTCL_ECO_TAP_CONNECTOR::blame_bus_taps()
{
    size_t blamed = 0;
    for (auto tap = m_taps.begin(); tap != m_taps.end() && blamed <= m_max_blamed_at_once; ++tap) {
        const CDB_ATOM_NODE* port = tap->find_port();
        if (port && is_expendable_bus_bit(port) && m_failed_ports.insert(tap->port_id).second)
            ++blamed;
    }
    return blamed;
}

/// Answers whether delays can be annotated incrementally after it.
bool FTCL_ECO_TAP_CONNECTOR::make_connections(PASS pass)
{
    m_found_ffs = 0;
    m_replaced_ffs = 0;
    size_t periphery_taps = 0;
    bool has_new_periphery_port = false;
    for (const FTCL_ECO_TAP_CONNECTION& tap : m_taps) {
        const CDB_ATOM_NODE* port = tap.find_port();
        if (!port)
            continue;
        if (ftcl_eco_slk_is_periphery_tap(port)) {
            ++periphery_taps;
            has_new_periphery_port |= !present_source_of(port);
        }

        const bool is_blamed = m_failed_ports.contains(tap.port_id);
        if (pass != PASS::FINAL && !(is_blamed && m_retry_skip_failed_taps)) {
            make_connection(tap, port, pass);
        } else if (pass == PASS::FINAL && is_blamed) {
            FTCL_ECO_ROLLBACK rollback;
            make_connection(tap, port, pass);
            if (ftcl_eco_eval_int(m_interp, {"eco", "legalize"}))
                rollback.dismiss();
        }
    }
    ftcl_debug_print("Found %u modified periphery nodes (early_slk=%d)", periphery_taps, pass == PASS::EARLY);
    if (has_new_periphery_port)
        translate_periphery_ports(m_interp);
    return periphery_taps == 0 && pass != PASS::EARLY;
}

void FTCL_ECO_TAP_CONNECTOR::make_connection(const FTCL_ECO_TAP_CONNECTION& tap, const CDB_ATOM_NODE* port, PASS pass)
{
    const CDB_ATOM_OTERM* previous_source = present_source_of(port);
    const bool tie_to_gnd = must_tie(tap, port, pass);
    if (tie_to_gnd && is_grounded(port))
        return;
    const bool is_connected = tie_to_gnd ? connect_to_ground(port) : connect(tap.source_name, port);
    if (pass == PASS::EARLY)
        return;
    if (!is_connected && (tie_to_gnd || !(is_grounded(port) || connect_to_ground(port))))
        ftcl_debug_print("%s", tie_to_gnd ? "!tie_to_gnd" : "connected");

    std::vector<CDB_ATOM_NODE*> registers;
    if (is_connected && m_replace_ffs && !tie_to_gnd && !ftcl_eco_slk_is_periphery_tap(port) &&
        present_source_of(port) != previous_source) {
        registers = ftcl_eco_slk_pipeline_ffs_after_port(port);
        ftcl_debug_print("Found %u pipeline ffs in SLK partition for port %s", registers.size(),
                         port->get_string_hpath());
    }
    const size_t replaced = registers.size() < 2 ? 0 : replace_pipeline(tap, registers);
    m_found_ffs += registers.size();
    m_replaced_ffs += replaced;
    ftcl_debug_print("SPAM: %s, %s, %u, %u", port->get_string_hpath(),
                     path_or(present_source_of(port), tap.source_name), registers.size(), replaced);
}

bool FTCL_ECO_TAP_CONNECTOR::must_tie(const FTCL_ECO_TAP_CONNECTION& tap, const CDB_ATOM_NODE* port, PASS pass) const
{
    const auto is_dont_touch = [&] {
        return m_dont_tap_timing_dt &&
               ftcl_eco_eval_int(m_interp, {"eco", "get_info", "is_timing_dt", tap.source_name});
    };
    const bool is_ruled_out =
        pass == PASS::FINAL ? is_dont_touch() || feeds_only_a_dangling_lut(port) : m_failed_ports.contains(tap.port_id);
    return is_ruled_out || (!m_allow_tap_sld_partition && is_in_debug_partition(tap.source_name));
}

bool FTCL_ECO_TAP_CONNECTOR::connect(const std::string& source_name, const CDB_ATOM_NODE* port) const
{
    // An output of the device shares its name with the cell that drives it, so its buffer is named instead.
    const std::string sink_name =
        ftcl_eco_iterm_name(ftcl_eco_slk_is_periphery_tap(port) ? ftcl_eco_slk_tap_end(port) : port->iterms().front());
    ftcl_debug_print("ECO_SLK: eco connect %s %s", braced(source_name), braced(sink_name));
    l_connecting_taps = true;
    const SCOPE_GUARD done([] { l_connecting_taps = false; });
    return ftcl_eco_eval_int(m_interp, {"eco", "connect", source_name, sink_name});
}

bool FTCL_ECO_TAP_CONNECTOR::connect_to_ground(const CDB_ATOM_NODE* port) const
{
    spam_provide_ground(top_netlist());
    return connect(std::string(GROUND_CELL_NAME), port);
}

size_t FTCL_ECO_TAP_CONNECTOR::replace_pipeline(const FTCL_ECO_TAP_CONNECTION& tap,
                                                const std::vector<CDB_ATOM_NODE*>& registers) const
{
    if (!m_retry_using_pipelines && !m_failed_iterms.empty()) {
        ftcl_debug_print("Checking if pipeline failed before... %u failed_iterms", m_failed_iterms.size());
        if (std::ranges::any_of(registers, [this](const CDB_ATOM_NODE* node) { return has_failed_before(node); })) {
            ftcl_debug_print("Routing re-placed pipeline failed before - leaving original placement...");
            return 0;
        }
    }
    return ftcl_eco_slk_place_pipeline_ffs(m_interp, tap.source_name, registers);
}

bool FTCL_ECO_TAP_CONNECTOR::has_failed_before(const CDB_ATOM_NODE* node) const
{
    const auto has_failed = [this](const CDB_ATOM_ITERM* iterm) { return m_failed_iterms.contains(iterm); };
    return std::ranges::any_of(node->iterms(), has_failed) ||
           std::ranges::any_of(node->get_single_oterm()->fanout(), has_failed);
}
