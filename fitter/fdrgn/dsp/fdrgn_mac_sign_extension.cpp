#include "fitter/fdrgn/dsp/fdrgn_mac_sign_extension.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/dsp/fdrgn_mac_merge_dump.h"
#include "fitter/fdrgn/messages.h"
#include "platform/core/settings.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_mac_unified_util.h"

namespace {

using IN = INPUT_PORT;
using OUT = OUTPUT_PORT;
using MAC = CUT_MAC_UNIFIED_UTIL;

/// Those that an atom's mode does not read have no natural width.
constexpr IN EXTENSION_PORTS[] = {IN::DSP_MULT0_X, IN::DSP_MULT0_Y, IN::DSP_MULT0_Z, IN::DSP_MULT1_X, IN::DB_DATA_BY,
                                  IN::DSP_MULT1_Z, IN::DSP_MULT2_X, IN::DSP_MULT2_Y, IN::DSP_MULT3_X, IN::DSP_MULT3_Y};

const CDB_ATOM_ITERM* find_connected(const CDB_ATOM_NODE* mac, IN port, int bit)
{
    const CDB_ATOM_ITERM* iterm = mac->get_input_term_by_type(port, bit);
    return iterm && iterm->is_connected() ? iterm : nullptr;
}

bool carry_the_same(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b)
{
    return iterms_are_identical(a, b) || iterms_are_from_different_but_equivalent_registers(a, b);
}

bool refuse(const CDB_ATOM_NODE* mac)
{
    fdrgn_debug_print("Error: Could not sign extend MAC %d", index_of(mac->get_id()));
    post_message_and_free(fdrgn_msg_fdrgn_illegal_dsp_atom(mac->get_instance_name()->get_short_hpath()));
    return false;
}

bool has_internal_scan_link(const CDB_ATOM_NODE* mac)
{
    return mac->get_parameter(ATOM_PARAMETER::DSP_MULT1_USES_SCAN) != 0;
}

bool scans_out_first_y(const CDB_ATOM_NODE* mac)
{
    const MAC_MODE mode = MAC::get_basic_mode(mac);
    return mode == MAC_MODE::M27X27 || mode == MAC_MODE::M18X18_SYSTOLIC || has_internal_scan_link(mac);
}

/// The one MAC of its partition that the scan output feeds. Any other kind of link is the placer's to refuse.
CDB_ATOM_NODE* find_scan_successor(const CDB_ATOM_NODE* mac)
{
    CDB_ATOM_NODE* successor = nullptr;
    for (const CDB_ATOM_OTERM* oterm : mac->oterms()) {
        const CDB_ATOM_ITERM* sink =
            oterm->get_port_type() == OUT::DSP_SCAN_OUT ? oterm->get_first_fanout(CDB_TRAVERSE::LOCAL) : nullptr;
        if (!sink)
            continue;
        if (!sink->is_used_as(IN::DSP_SCAN_IN) || (successor && successor != sink->get_my_node()))
            return nullptr;
        successor = sink->get_my_node();
    }
    return successor;
}

} // namespace

FDRGN_MAC_SIGN_EXTENSION::FDRGN_MAC_SIGN_EXTENSION(FITCC_ENV* env)
    : m_env(env),
      m_atom_mod_utility(env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::GENERAL)),
      m_debug(cfg_is_on("fdrgn_mac_sign_ext_debug"))
{
}

FDRGN_MAC_SIGN_EXTENSION::~FDRGN_MAC_SIGN_EXTENSION() = default;

bool FDRGN_MAC_SIGN_EXTENSION::work()
{
    fdrgn_debug_print("START MAC Sign Extension:");
    if (m_debug)
        fdrgn_dump_mac_netlist(m_env, "fdrgn_mac_pre_sign_ext.echo");
    m_counts.clear();

    bool ok = true;
    for (CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->modifiable_nodes()) {
        if (!ok || !atom->is_mac())
            continue;
        ok = perform_sign_extension(atom) && perform_duplication_coeff_select(atom);
        cut_add_observable_oterms(atom);
    }

    if (m_debug)
        fdrgn_dump_mac_netlist(m_env, "fdrgn_mac_post_sign_ext.echo");
    print_summary();
    m_messenger.post();
    return ok;
}

bool FDRGN_MAC_SIGN_EXTENSION::perform_sign_extension(CDB_ATOM_NODE* mac)
{
    ++m_counts[MAC::get_basic_mode(mac)].macs;
    for (const IN port : EXTENSION_PORTS)
        if (const int natural = MAC::get_input_port_natural_width(mac, port);
            natural > 0 && !sign_extend_port(mac, port, natural))
            return false;
    return true;
}

bool FDRGN_MAC_SIGN_EXTENSION::sign_extend_port(CDB_ATOM_NODE* mac, IN port, int natural_width)
{
    const int width = MAC::get_input_port_width(mac, port);
    if (!MAC::is_signed_input_port(mac, port) || width == 0)
        return true;
    const CDB_ATOM_ITERM* sign = find_connected(mac, port, width - 1);
    if (!sign)
        return refuse(mac);
    if (width >= natural_width)
        return true;

    bool is_extended = false;
    for (int bit = width; bit < natural_width; ++bit) {
        const CDB_ATOM_ITERM* existing = find_connected(mac, port, bit);
        if (existing && !carry_the_same(existing, sign))
            return refuse(mac);
        if (!existing)
            copy_bit(sign, mac, port, bit, "FDRGN_MAC_SIGN");
        is_extended |= !existing;
    }
    m_counts[MAC::get_basic_mode(mac)].extended_ports += is_extended;

    MAC::set_input_port_width(mac, port, natural_width);
    trace_width("data", natural_width, mac, enum_number(port));
    if (feeds_scan_output(mac, port))
        widen_scan_chain(mac, width, natural_width);
    return true;
}

/// False in the families whose scan chains keep their width.
bool FDRGN_MAC_SIGN_EXTENSION::feeds_scan_output(const CDB_ATOM_NODE* mac, IN port) const
{
    const FAMILY family = m_env->get_base_family_code();
    if ((family != FAMILY::KR && family != FAMILY::QZ) || !MAC::is_output_port_used(mac, OUT::DSP_SCAN_OUT))
        return false;
    if (port == IN::DSP_MULT0_Y)
        return has_internal_scan_link(mac) != (MAC::get_basic_mode(mac) == MAC_MODE::M27X27);
    return port == IN::DB_DATA_BY && !scans_out_first_y(mac);
}

void FDRGN_MAC_SIGN_EXTENSION::widen_scan_chain(CDB_ATOM_NODE* mac, int first_bit, int width)
{
    while (MAC::get_output_port_width(mac, OUT::DSP_SCAN_OUT) < width) {
        CDB_ATOM_NODE* successor = find_scan_successor(mac);
        if (!successor)
            return;
        for (int bit = first_bit; bit < width; ++bit)
            m_atom_mod_utility->connect(mac->create_output_term(OUT::DSP_SCAN_OUT, bit), successor, IN::DSP_SCAN_IN,
                                        bit);
        MAC::set_output_port_width(mac, OUT::DSP_SCAN_OUT, width);
        MAC::set_input_port_width(successor, IN::DSP_SCAN_IN, width);
        trace_width("output data", width, mac, enum_number(OUT::DSP_SCAN_OUT));
        trace_width("input data", width, successor, enum_number(IN::DSP_SCAN_IN));
        m_env->indicate_that_atom_netlist_is_modified(mac->get_id());
        m_env->indicate_that_atom_netlist_is_modified(successor->get_id());

        if (successor->get_parameter(ATOM_PARAMETER::DSP_MULT0_USES_SCAN) == 0 || !scans_out_first_y(successor))
            return;
        mac = successor;
    }
}

bool FDRGN_MAC_SIGN_EXTENSION::perform_duplication_coeff_select(CDB_ATOM_NODE* mac)
{
    if (MAC::get_basic_mode(mac) != MAC_MODE::M27X27 || !MAC::is_coefficient_used(mac))
        return true;
    const int width = std::max(MAC::get_input_port_width(mac, IN::DSP_MULT0_COEF_SELECT),
                               MAC::get_input_port_width(mac, IN::DSP_MULT1_COEF_SELECT));
    for (int bit = 0; bit < width; ++bit) {
        const CDB_ATOM_ITERM* first = find_connected(mac, IN::DSP_MULT0_COEF_SELECT, bit);
        const CDB_ATOM_ITERM* second = find_connected(mac, IN::DSP_MULT1_COEF_SELECT, bit);
        if (!first)
            return true;
        if (!second)
            copy_bit(first, mac, IN::DSP_MULT1_COEF_SELECT, bit, "FDRGN_MAC_DUP");
        else if (!carry_the_same(second, first))
            return refuse(mac);
    }
    return match_coeff_select_clocks(mac);
}

bool FDRGN_MAC_SIGN_EXTENSION::match_coeff_select_clocks(CDB_ATOM_NODE* mac)
{
    const int first = MAC::get_input_port_clock(mac, IN::DSP_MULT0_COEF_SELECT);
    const int second = MAC::get_input_port_clock(mac, IN::DSP_MULT1_COEF_SELECT);
    if (second == first)
        return true;
    if (second == 0) {
        MAC::set_input_port_clock(mac, IN::DSP_MULT1_COEF_SELECT, first);
        return true;
    }
    m_messenger.add_msg(fdrgn_msg_fdrgn_coef_sel_clk_mismatch(
        mac->oterms().empty() ? mac->get_string_hpath() : mac->oterms().front()->get_string_hpath()));
    return false;
}

void FDRGN_MAC_SIGN_EXTENSION::copy_bit(const CDB_ATOM_ITERM* from, CDB_ATOM_NODE* mac, IN port, int bit,
                                        const char* tag)
{
    m_atom_mod_utility->copy_connection(from, mac, port, bit);
    m_env->indicate_that_atom_netlist_is_modified(mac->get_id());
    if (m_debug)
        fdrgn_debug_print("%s: Copy iterm to MAC %d, Port %d, Iterm %d", tag, index_of(mac->get_id()),
                          enum_number(port), bit);
}

void FDRGN_MAC_SIGN_EXTENSION::trace_width(const char* what, int width, const CDB_ATOM_NODE* mac, int port) const
{
    if (m_debug)
        fdrgn_debug_print("FDRGN_MAC_SIGN: Set %s width %d on MAC %d port %d", what, width, index_of(mac->get_id()),
                          port);
}

void FDRGN_MAC_SIGN_EXTENSION::print_summary() const
{
    fdrgn_debug_print("\tMAC Sign Extension Summary:");
    for (const auto& [mode, counts] : m_counts) {
        fdrgn_debug_print("\t\tNumber of MACs of mode %d: %d", enum_number(mode), counts.macs);
        if (counts.extended_ports > 0)
            fdrgn_debug_print("\t\t\tnumber of these sign extended: %d", counts.extended_ports);
    }
}
