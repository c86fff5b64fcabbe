#include "fitter/fdrgn/retiming/fdrgn_dedicated_repopulation_manager.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/stages/fdrgn_rtm_env.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/register_marks.h"
#include "platform/placement/port_map.h"
#include "platform/project/assignments.h"
#include "platform/timing/tdc_taint_manager.h"

#include <algorithm>

namespace {

using MANAGER = FDRGN_DEDICATED_REPOPULATION_MANAGER;

constexpr auto P2C_ASSIGNMENT = PROJECT_OPTION::FORCE_TESSEL_REGISTER_FOR_PERIPHERY_CORE_TRANSFER;
constexpr auto C2P_ASSIGNMENT = PROJECT_OPTION::FORCE_TESSEL_REGISTER_FOR_CORE_PERIPHERY_TRANSFER;

struct SETTINGS {
    bool repopulates = cfg_is_on("rtm_do_p2c_repopulation_in_post_plan", true);
    int max_errors = cfg_get_int_value("fdrgn_ded_depop_max_errors", 5);              ///< No limit unless positive.
    int max_listed_names = cfg_get_int_value("fdrgn_ded_depop_max_warning_nodes", 5); ///< No limit if negative.
    bool skips_p2c = cfg_is_on("kr_disable_depop_emif_p2c");
    bool skips_c2p = cfg_is_on("kr_disable_depop_emif_c2p");
    bool takes_every_transfer = cfg_is_on("kr_emif_depop_ff_for_every_p2c");
    bool skips_boundary_ports = cfg_is_on("kr_p2c_dedicated_depopulation_skip_boundary_port", true);
};

const SETTINGS& settings()
{
    static const SETTINGS instance;
    return instance;
}

uint32_t id_of(const CDB_ATOM_NODE* atom)
{
    return index_of(atom->get_id());
}

bool has_p2c_depopulation_acf_on(const CDB_ATOM_NODE* atom)
{
    return HDB_OPTION::is_on(P2C_ASSIGNMENT, atom->get_instance_name());
}

bool has_c2p_depopulation_acf_on(const CDB_ATOM_NODE* atom)
{
    return HDB_OPTION::is_on(C2P_ASSIGNMENT, atom->get_instance_name());
}

/// Only the periphery is placed this early.
bool is_periphery(const CDB_ATOM_NODE* atom)
{
    return atom->is_placed() && !atom->is_ff();
}

bool uses_secondary_signal(const CDB_ATOM_NODE* atom)
{
    MSG_ASSERT(atom->is_ff());
    return std::ranges::any_of(atom->iterms(), [](const CDB_ATOM_ITERM* iterm) {
        return iterm->is_connected() && !iterm->is_gnd() && !iterm->is_used_as(INPUT_PORT::CLK) &&
               !iterm->is_used_as(INPUT_PORT::D);
    });
}

/// 0 without the assignment.
int get_tessel_register_delay_chain(const CDB_ATOM_NODE* atom)
{
    const HDB_OPTION* option =
        HDB_OPTION::get_option(PROJECT_OPTION::TESSEL_REGISTER_DELAY_CHAIN, atom->get_instance_name());
    if (!option)
        return 0;
    switch (option->get_enum_value()) {
    case OPTION_VALUE::DELAY_CHAIN_1: return 1;
    case OPTION_VALUE::DELAY_CHAIN_2: return 2;
    case OPTION_VALUE::DELAY_CHAIN_3: return 4;
    default: MSG_FATAL("Unsupported tessel register delay chain setting");
    }
}

/// The register's own assignment holds over that of its destination.
void set_tessel_register_delay_chain(CDB_ATOM_NODE* reg, int of_destination)
{
    const int own = get_tessel_register_delay_chain(reg);
    if (const int level = own != 0 ? own : of_destination; level != 0)
        reg->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, level);
}

GID get_top_level_port_gid(const auto* terminal)
{
    const GID pin = U2B2_PORT_MAP_DB::get_pin(terminal);
    const CDB_ATOM_NODE* atom = terminal->get_my_node();
    if (pin == GID::NONE)
        fdrgn_debug_print("Ignoring P2C/C2P repopulation for TERM %s of atom %i (%s) of type = %s: it has %d port "
                          "mappings, but we only deal with TERM with exact 1 port mapping",
                          enum_name(terminal->get_port_type()), id_of(atom), atom->get_string_hpath(),
                          enum_name(atom->get_type()), 0);
    return pin;
}

struct PORTS {
    RTM_UTILITY::ATOMS registers;
    RTM_UTILITY::PERIPHERY_PINS pins;
};

/// A register without a pin to stand next to becomes an ordinary fabric register, to be placed after routing.
PORTS find_ports(const auto& transfers)
{
    PORTS ports;
    for (const auto& [reg, terminal] : transfers) {
        if (const GID pin = get_top_level_port_gid(terminal); pin != GID::NONE) {
            ports.registers.push_back(reg);
            ports.pins.emplace(reg->get_id(), pin);
            continue;
        }
        if (reg->get_metadata(P2C_HIPI::KEY) == P2C_HIPI::P2C)
            fdrgn_debug_print("failed to get top level port for TERM %s of atom %i (%s)",
                              enum_name(terminal->get_port_type()), id_of(terminal->get_my_node()),
                              terminal->get_my_node()->get_string_hpath());
        reg->set_metadata(P2C_HIPI::KEY, {});
        set_retimer_locked(reg, false);
    }
    return ports;
}

} // namespace

MANAGER::FDRGN_DEDICATED_REPOPULATION_MANAGER(FITCC_ENV* env)
    : m_verbose(cfg_is_on("fdrgn_dedicated_repopulation_verbose_debug")), m_env(env)
{
    MSG_ASSERT(m_env);
}

template <class... ARGS>
void MANAGER::trace(std::string_view format, const ARGS&... arguments) const
{
    if (m_verbose)
        fdrgn_debug_print(format, arguments...);
}

void MANAGER::trace_transfer(std::string_view format, const CDB_ATOM_NODE* periphery, const CDB_ATOM_NODE* core) const
{
    trace(format, id_of(periphery), format_as(periphery->get_location_index()), id_of(core));
}

bool MANAGER::run()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "P2C Dedicated Depopulation", "VPR - Other");
    if (!HIPI::is_hipi_family(m_env->get_base_family_code())) {
        fdrgn_debug_print("DEDICATED_REPOPULATION: not a real hipi device, skip");
        return true;
    }
    return depopulate() && (!settings().repopulates || repopulate());
}

bool MANAGER::depopulate()
{
    std::map<STATUS, RTM_UTILITY::ATOMS> refused;
    int errors = 0;
    for (CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        const STATUS status = check_core_ff(atom);
        if (status == STATUS::DEPOPULATE) {
            m_depop_atoms.push_back(atom);
            set_retimer_locked(atom);
            atom->set_bit(ATOM_BIT::DEDICATED_TRANSFER_REGISTER);
        } else if (status == STATUS::CONFLICTING_ASSIGNMENTS) {
            if (++errors == settings().max_errors)
                break;
        } else if (status != STATUS::NOT_A_CANDIDATE) {
            refused[status].push_back(atom);
        }
    }
    print_refusals(refused);
    if (errors > 0 || m_depop_atoms.empty())
        return errors == 0;

    fdrgn_debug_print("P2C dedicated depopulation depops %d core ff", m_depop_atoms.size());
    return FDRGN_RTM_ENV().create_rtm_utility()->force_depopulate(m_depop_atoms, tdc_get_atom_netlist_taint_manager());
}

void MANAGER::print_refusals(const std::map<STATUS, RTM_UTILITY::ATOMS>& refused)
{
    static const std::map<STATUS, std::string_view> REASONS{{STATUS::SECONDARY_SIGNAL, "secondary signal usage"},
                                                            {STATUS::DISCONNECTED, "disconnected core register"},
                                                            {STATUS::MULTIPLE_FANOUT, "multiple fan-out on connection"},
                                                            {STATUS::BOUNDARY_CROSSING, "partition boundary crossing"}};
    for (const auto& [status, atoms] : refused) {
        fdrgn_debug_print("%d paths cannot be implemented as HIPI because of %s", atoms.size(), REASONS.at(status));
        const int limit = settings().max_listed_names;
        for (size_t index = 0; index < atoms.size() && (limit < 0 || index < static_cast<size_t>(limit)); ++index)
            fdrgn_debug_print("\t%s", atoms[index]->get_string_hpath());
    }
}

bool MANAGER::repopulate()
{
    if (m_depop_atoms.empty())
        return true;
    const PORTS sources = find_ports(m_p2c_candidates);
    const PORTS destinations = find_ports(m_c2p_candidates);
    return FDRGN_RTM_ENV().create_rtm_utility()->repopulate_dedicated(sources.registers, sources.pins,
                                                                      destinations.registers, destinations.pins);
}

MANAGER::STATUS MANAGER::check_core_ff(CDB_ATOM_NODE* atom)
{
    if (!atom->is_ff())
        return STATUS::NOT_A_CANDIDATE;
    if (m_verbose)
        trace("Dedicated Repopulation: working on core ff %d - %s", id_of(atom), atom->get_string_hpath());
    if (const std::optional<STATUS> status = check_assignments(atom))
        return *status;
    if (const std::optional<STATUS> status = check_p2c(atom))
        return *status;
    return check_c2p(atom);
}

std::optional<MANAGER::STATUS> MANAGER::check_assignments(const CDB_ATOM_NODE* reg) const
{
    const bool is_p2c = has_p2c_depopulation_acf_on(reg);
    const bool is_c2p = has_c2p_depopulation_acf_on(reg);
    if (is_p2c)
        trace("   has_p2c_depopulation_acf_on on it");
    if (is_c2p)
        trace("   has_c2p_depopulation_acf_on on it");

    if (is_p2c && is_c2p) {
        post_message_and_free(fdrgn_msg_forced_tessel_register_has_c2p_and_p2c_constraint(reg->get_string_hpath()));
        return STATUS::CONFLICTING_ASSIGNMENTS;
    }
    if (is_p2c || is_c2p) {
        if (uses_secondary_signal(reg)) {
            trace("Skip depopulation on core atom %d due to secondary signal", id_of(reg));
            return STATUS::SECONDARY_SIGNAL;
        }
        const auto& locks = m_env->get_design()->get_atom_location_constraint(reg->get_id()).locked;
        if (const auto lock = locks.find(CONSTRAINT_SOURCE::USER_LOCATION);
            lock != locks.end() && lock->second.is_specified_exactly())
            post_message_and_free(fdrgn_msg_forced_tessel_register_has_location_assignment(
                reg->get_string_hpath(), std::string(enum_name(is_p2c ? P2C_ASSIGNMENT : C2P_ASSIGNMENT))));
    } else if (reg->is_placed()) {
        trace("Dedicated Repopulation: found one candidate but already placed %d", id_of(reg));
    }
    return reg->is_placed() ? std::optional(STATUS::NOT_A_CANDIDATE) : std::nullopt;
}

std::optional<MANAGER::STATUS> MANAGER::check_p2c(CDB_ATOM_NODE* reg)
{
    const CDB_ATOM_OTERM* source = reg->get_source_of(INPUT_PORT::D);
    if (settings().skips_p2c || !source || !is_periphery(source->get_my_node()))
        return std::nullopt;
    const CDB_ATOM_NODE* periphery = source->get_my_node();
    if (has_p2c_depopulation_acf_on(reg) || has_p2c_depopulation_acf_on(periphery) || settings().takes_every_transfer)
        return check_assigned_p2c(reg, source);

    // A copy that an earlier fit made of an assigned register does not bear the assignment itself.
    const auto is_assigned = [](const CDB_ATOM_ITERM* sink) {
        return has_p2c_depopulation_acf_on(sink->get_my_node());
    };
    if (!RAPID_RECOMPILE_OP::is_user_rapid_recompile_flow() ||
        reg->get_string_hpath().find("~_Duplicate") == std::string::npos ||
        std::ranges::none_of(source->fanout(), is_assigned))
        return std::nullopt;
    trace_transfer("Depopulation on P2C from Periphery atom %d placed on %u to k-aware duplicated core ff %d",
                   periphery, reg);
    return choose_p2c(reg, source);
}

MANAGER::STATUS MANAGER::check_assigned_p2c(CDB_ATOM_NODE* reg, const CDB_ATOM_OTERM* source)
{
    const CDB_ATOM_NODE* periphery = source->get_my_node();
    const auto refuse = [&](STATUS status, const std::string& cause, const CDB_ATOM_NODE* core) {
        trace_transfer("Skip depopulation on P2C from Periphery atom %d placed on %u to core ff %d due to " + cause,
                       periphery, core);
        return status;
    };
    if (uses_secondary_signal(reg))
        return refuse(STATUS::SECONDARY_SIGNAL, "secondary signal", reg);
    if (!reg->has_fanout())
        return refuse(STATUS::DISCONNECTED, "0 fanout", reg);
    for (const CDB_ATOM_ITERM* sink : reg->get_single_oterm()->fanout(CDB_TRAVERSE::LOCAL))
        if (settings().skips_boundary_ports && sink->get_my_node()->is_hierarchy_boundary())
            return refuse(STATUS::BOUNDARY_CROSSING, "boundary port", sink->get_my_node());

    if (source->has_fanout_greater_than(1))
        trace_transfer("Not skipping depopulation on P2C from Periphery atom %d placed on %u to core ff %d though the "
                       "periphery has more than 1 fanout",
                       periphery, reg);
    return choose_p2c(reg, source);
}

MANAGER::STATUS MANAGER::choose_p2c(CDB_ATOM_NODE* reg, const CDB_ATOM_OTERM* source)
{
    reg->set_metadata(P2C_HIPI::KEY, P2C_HIPI::P2C);
    trace_transfer("Depopulation on P2C from Periphery atom %d placed on %u to core ff %d", source->get_my_node(), reg);
    m_p2c_candidates.push_back({reg, source});
    return STATUS::DEPOPULATE;
}

/// At most two, which is one too many.
std::vector<const CDB_ATOM_ITERM*> MANAGER::find_c2p_destinations(const CDB_ATOM_NODE* reg) const
{
    const bool is_assigned = has_c2p_depopulation_acf_on(reg) || settings().takes_every_transfer;
    std::vector<const CDB_ATOM_ITERM*> destinations;
    for (const CDB_ATOM_ITERM* sink : reg->get_single_oterm()->fanout()) {
        const CDB_ATOM_NODE* atom = sink->get_my_node();
        if (!is_periphery(atom) || !(is_assigned || has_c2p_depopulation_acf_on(atom)))
            continue;
        trace("Dedicated Repopulation:  acf on fanout %d - %s", id_of(atom), atom->get_string_hpath());
        destinations.push_back(sink);
        if (destinations.size() > 1)
            break;
    }
    return destinations;
}

MANAGER::STATUS MANAGER::check_c2p(CDB_ATOM_NODE* reg)
{
    if (settings().skips_c2p || !reg->get_single_oterm())
        return STATUS::NOT_A_CANDIDATE;
    const std::vector<const CDB_ATOM_ITERM*> destinations = find_c2p_destinations(reg);
    if (destinations.empty())
        trace("Dedicated Repopulation: found no c2p connection on core ff %d", id_of(reg));
    else if (reg->get_single_oterm()->has_fanout_greater_than(1))
        trace("Dedicated Repopulation: found more than one c2p connection on core ff %d", id_of(reg));
    else
        return check_c2p_destination(reg, destinations.front());
    return STATUS::MULTIPLE_FANOUT;
}

MANAGER::STATUS MANAGER::check_c2p_destination(CDB_ATOM_NODE* reg, const CDB_ATOM_ITERM* destination)
{
    const CDB_ATOM_NODE* periphery = destination->get_my_node();
    const auto refuse = [&](STATUS status, const std::string& cause, const CDB_ATOM_NODE* core) {
        trace_transfer("Skip depopulation on C2P from Periphery atom %d placed on %u to core ff %d due to " + cause,
                       periphery, core);
        return status;
    };
    if (uses_secondary_signal(reg))
        return refuse(STATUS::SECONDARY_SIGNAL, "secondary control signal", reg);
    if (!reg->get_source_of(INPUT_PORT::D))
        return refuse(STATUS::DISCONNECTED, "no fanin", reg);
    const CDB_ATOM_NODE* driver =
        reg->get_input_term_by_type(INPUT_PORT::D)->get_source(CDB_TRAVERSE::LOCAL)->get_my_node();
    if (settings().skips_boundary_ports && driver->is_hierarchy_boundary())
        return refuse(STATUS::BOUNDARY_CROSSING, "boundary port", driver);

    m_c2p_candidates.push_back({reg, destination});
    reg->set_metadata(P2C_HIPI::KEY, P2C_HIPI::C2P);
    set_tessel_register_delay_chain(reg, get_tessel_register_delay_chain(periphery));
    trace_transfer("Depopulation on C2P from Periphery atom %d placed on %u to core ff %d", periphery, reg);
    return STATUS::DEPOPULATE;
}
