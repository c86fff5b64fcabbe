#include "fitter/fdrgn/dsp/fdrgn_qdsp_merge_util.h"

#include "platform/core/internal_error.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

using IN = INPUT_PORT;
using OUT = OUTPUT_PORT;
using MAC = CUT_MAC_UNIFIED_UTIL;

constexpr MAC_MODE MERGEABLE_MODE = MAC_MODE::CDB_MAC_MODE_M18X18_FULL;
constexpr IN WHOLE_BLOCK_INPUTS[] = {IN::DSP_MULT1_COEF_SELECT, IN::DSP_SUBTRACT,  IN::DSP_ACCUMULATE, IN::DSP_NEGATE,
                                     IN::DSP_LOAD_CONSTANT,     IN::DSP_CASCADE_IN};

/// Whether the second multiplier's registers have an output for every bit of the first's that is read.
bool fits_the_second_registers(const CDB_ATOM_NODE* mac)
{
    return std::ranges::all_of(FDRGN_QDSP_MOVED_INPUTS, [mac](const std::pair<IN, IN>& moved) {
        return std::ranges::all_of(std::initializer_list<int>{0, 1}, [&](int stage) {
            const std::optional<OUT> from = MAC::get_observable_port_type(moved.first, stage);
            const std::optional<OUT> to = MAC::get_observable_port_type(moved.second, stage);
            return !from || MAC::get_output_port_width(mac, *from) <=
                                CDB_ATOM_DEFINITION::of(ATOM_TYPE::MAC).find_output_port(*to)->width;
        });
    });
}

/// The highest bit that does something. One that is tied to the level to which it floats does not.
const CDB_ATOM_ITERM* find_last_used_bit(const CDB_ATOM_NODE* mac, IN port)
{
    const CDB_ATOM_ITERM* last = nullptr;
    for (const CDB_ATOM_ITERM* iterm : mac->iterms()) {
        if (!iterm->is_used_as(port) || !iterm->is_connected() ||
            (iterm->is_vcc_or_gnd() && iterm->is_vcc() == CUT_ATOM_UTIL::floats_high(iterm)))
            continue;
        if (!last || iterm->get_literal_index() > last->get_literal_index())
            last = iterm;
    }
    return last;
}

bool is_input_port_used(const CDB_ATOM_NODE* mac, IN port)
{
    return find_last_used_bit(mac, port) != nullptr;
}

bool uses_scan_chain(const CDB_ATOM_NODE* mac)
{
    return is_input_port_used(mac, IN::DSP_SCAN_IN) || MAC::is_output_port_used(mac, OUT::DSP_SCAN_OUT);
}

bool is_scan_chain_predecessor(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b)
{
    const CDB_ATOM_ITERM* scan_in = find_last_used_bit(b, IN::DSP_SCAN_IN);
    const CDB_ATOM_OTERM* source = scan_in ? scan_in->get_source() : nullptr;
    return source && source->get_my_node() == a && MAC::is_output_port_used(a, OUT::DSP_SCAN_OUT);
}

bool are_input_ports_identical(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b, IN port)
{
    const int width = std::max(MAC::get_input_port_width(a, port), MAC::get_input_port_width(b, port));
    for (int bit = 0; bit < width; ++bit)
        if (!iterms_are_identical(a->get_input_term_by_type(port, bit), b->get_input_term_by_type(port, bit)))
            return false;
    return true;
}

bool check_scan_chain_settings(const CDB_ATOM_NODE* kept, const CDB_ATOM_NODE* absorbed)
{
    return (!uses_scan_chain(kept) && !uses_scan_chain(absorbed)) || is_scan_chain_predecessor(kept, absorbed);
}

bool is_scan_fed(const CDB_ATOM_NODE* mac)
{
    return mac->get_parameter(ATOM_PARAMETER::DSP_MULT0_USES_SCAN) != 0;
}

void set_mac_params_for_18x18_full(CDB_ATOM_NODE* kept, const CDB_ATOM_NODE* absorbed)
{
    // The sign of X is that of the coefficients too.
    MAC::set_signed_input_port(kept, IN::DSP_MULT1_X, MAC::is_signed_input_port(absorbed, IN::DSP_MULT0_X));
    MAC::set_signed_input_port(
        kept, IN::DB_DATA_BY,
        is_scan_fed(absorbed) ? MAC::is_signed_input_port(kept, is_scan_fed(kept) ? IN::DSP_SCAN_IN : IN::DSP_MULT0_Y)
                              : MAC::is_signed_input_port(absorbed, IN::DSP_MULT0_Y));
    MAC::set_preadder_subtract(kept, 1, MAC::is_preadder_subtract(absorbed, 0));
    MAC::set_operand_sources(kept, 1, MAC::get_operand_sources(absorbed, 0));
    if (!MAC::is_preadder_used(absorbed) && !MAC::is_coefficient_used(absorbed))
        return;
    for (int index = 0; index < 1 << MAC::get_input_port_width(absorbed, IN::DSP_MULT0_COEF_SELECT); ++index)
        kept->set_parameter(MAC::get_coefficient_parameter(1, index),
                            absorbed->get_parameter(MAC::get_coefficient_parameter(0, index)));
}

} // namespace

FDRGN_QDSP_MERGE_UTIL_VH::FDRGN_QDSP_MERGE_UTIL_VH(FITCC_ENV* env)
    : FDRGN_QDSP_MERGE_UTIL_INTERFACE(
          env,
          {.clocking = FDRGN_QDSP_CLOCKING::CLOCKS, .compares_clear_types = false, .scan_link_replaces_y_port = false})
{
}

FDRGN_QDSP_MERGE_UTIL_KR::FDRGN_QDSP_MERGE_UTIL_KR(FITCC_ENV* env)
    : FDRGN_QDSP_MERGE_UTIL_INTERFACE(
          env,
          {.clocking = FDRGN_QDSP_CLOCKING::CLOCKS, .compares_clear_types = true, .scan_link_replaces_y_port = true})
{
}

FDRGN_QDSP_MERGE_UTIL_QZ::FDRGN_QDSP_MERGE_UTIL_QZ(FITCC_ENV* env)
    : FDRGN_QDSP_MERGE_UTIL_INTERFACE(
          env,
          {.clocking = FDRGN_QDSP_CLOCKING::ENABLES, .compares_clear_types = true, .scan_link_replaces_y_port = true})
{
}

std::unique_ptr<FDRGN_QDSP_MERGE_UTIL_INTERFACE> FDRGN_QDSP_MERGE_UTIL_INTERFACE::create(FITCC_ENV* env)
{
    switch (env->get_base_family_code()) {
    case FAMILY::VH_15:
    case FAMILY::VH_50: return std::make_unique<FDRGN_QDSP_MERGE_UTIL_VH>(env);
    case FAMILY::KR: return std::make_unique<FDRGN_QDSP_MERGE_UTIL_KR>(env);
    case FAMILY::QZ: return std::make_unique<FDRGN_QDSP_MERGE_UTIL_QZ>(env);
    default: MSG_FATAL("unsupported family");
    }
}

FDRGN_QDSP_MERGE_UTIL_INTERFACE::FDRGN_QDSP_MERGE_UTIL_INTERFACE(FITCC_ENV* env, RULES rules)
    : m_env(env),
      m_rules(rules),
      m_atom_mod_utility(env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::DSP_MERGE))
{
    m_rdb_table.set_fitcc_rdb_table_algorithm(NETLIST_MOD_ALGORITHM::FITTER_OPTIMIZATION);
    m_rdb_table.push_reason(NETLIST_MOD_REASON::AREA);
}

FDRGN_QDSP_MERGE_UTIL_INTERFACE::~FDRGN_QDSP_MERGE_UTIL_INTERFACE() = default;

MAC_MODE FDRGN_QDSP_MERGE_UTIL_INTERFACE::get_mergeable_mode_of_atom(const CDB_ATOM_NODE* atom) const
{
    const bool is_mergeable =
        atom->is_mac() &&
        m_env->get_atom_mod_drc()->atom_mod_allowed_for_operation(atom, ATOM_MOD_OPERATION::DELETE_OR_MERGE) &&
        MAC::get_num_of_mult_elements(atom) == 1 && MAC::get_basic_mode(atom) == MERGEABLE_MODE &&
        check_for_unsupported_mac_features(atom);
    if (!is_mergeable)
        return MAC_MODE::NOT_MERGEABLE;
    // The feature check has refused both already: a second multiplier would have to share them.
    MSG_ASSERT_TEXT(!MAC::can_have_chainout_adder(atom), "!m_mac_util->can_have_chainout_adder(mac_atom)");
    MSG_ASSERT_TEXT(!MAC::can_have_chainout_accum(atom), "!m_mac_util->can_have_chainout_accum(mac_atom)");
    return MERGEABLE_MODE;
}

/// True when it uses none.
bool FDRGN_QDSP_MERGE_UTIL_INTERFACE::check_for_unsupported_mac_features(const CDB_ATOM_NODE* mac) const
{
    static const bool merges_scan_chains = cfg_is_on("fdrgn_mac_merge_enable_scanchains", true);
    const bool has_too_many_clocks =
        m_rules.clocking == FDRGN_QDSP_CLOCKING::ENABLES && MAC::get_input_port_width(mac, IN::CLK) > 1;
    return std::none_of(std::begin(WHOLE_BLOCK_INPUTS), std::end(WHOLE_BLOCK_INPUTS),
                        [mac](IN port) { return is_input_port_used(mac, port); }) &&
           !MAC::is_output_port_used(mac, OUT::DSP_CASCADE_OUT) && !has_too_many_clocks &&
           MAC::get_input_port_width(mac, IN::DSP_MULT0_COEF_SELECT) <= MAC::SELECT_BITS &&
           (merges_scan_chains || !uses_scan_chain(mac)) && fits_the_second_registers(mac);
}

double FDRGN_QDSP_MERGE_UTIL_INTERFACE::get_dsp_usage_of_atom(const CDB_ATOM_NODE* atom)
{
    return atom->is_mac() ? MAC::get_usage_estimation(atom) : 1.0;
}

bool FDRGN_QDSP_MERGE_UTIL_INTERFACE::can_merge_mac_atoms(const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* second,
                                                          std::optional<MODES> modes) const
{
    if (!modes)
        modes.emplace(get_mergeable_mode_of_atom(first), get_mergeable_mode_of_atom(second));
    if (modes != MODES(MERGEABLE_MODE, MERGEABLE_MODE))
        return false;
    if (is_scan_chain_predecessor(second, first))
        std::swap(first, second);
    return check_misc_mac_settings(first, second) &&
           FDRGN_QDSP_CLOCK_MAP(first, second, m_rules.clocking).is_complete() &&
           are_input_ports_identical(first, second, IN::CLRN) && check_scan_chain_settings(first, second) &&
           m_env->get_atom_mod_drc()->atoms_are_compatible_for_merge(first, second);
}

bool FDRGN_QDSP_MERGE_UTIL_INTERFACE::check_misc_mac_settings(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) const
{
    return MAC::is_preadder_used(a) == MAC::is_preadder_used(b) &&
           MAC::is_coefficient_used(a) == MAC::is_coefficient_used(b) &&
           MAC::is_preadder_subtract(a, 0) == MAC::is_preadder_subtract(b, 0) &&
           (!m_rules.compares_clear_types || MAC::has_synchronous_clears(a) == MAC::has_synchronous_clears(b));
}

void FDRGN_QDSP_MERGE_UTIL_INTERFACE::merge_mac_atoms(CDB_ATOM_NODE* first, CDB_ATOM_NODE* second, MAC_MODE mode)
{
    MSG_ASSERT_TEXT(mode == MERGEABLE_MODE, "unsupported MAC merge mode");
    const auto [kept, absorbed] =
        is_scan_chain_predecessor(second, first) ? std::pair(second, first) : std::pair(first, second);
    m_env->indicate_that_atom_netlist_is_modified(kept->get_id());
    m_env->indicate_that_atom_netlist_is_modified(absorbed->get_id());

    FDRGN_QDSP_CLOCK_MAP(kept, absorbed, m_rules.clocking).apply(kept, *m_atom_mod_utility);
    MAC::set_basic_mode(kept, mode);
    // The parameters come first: the number of coefficients is read from connections that are about to move.
    set_mac_params_for_18x18_full(kept, absorbed);
    move_mac_data_input_and_output_for_18x18_full(kept, absorbed);
    inherit_location_constraint(kept, absorbed);

    FITCC_RDB_NETLIST_MOD row(absorbed, NETLIST_MOD_ACTION::MERGED);
    row.set_dest_node(kept);
    m_rdb_table.add_netlist_modification(std::move(row));
    m_atom_mod_utility->delete_atom(absorbed);
}

void FDRGN_QDSP_MERGE_UTIL_INTERFACE::move_mac_data_input_and_output_for_18x18_full(CDB_ATOM_NODE* kept,
                                                                                    CDB_ATOM_NODE* absorbed)
{
    for (const auto& [from, to] : FDRGN_QDSP_MOVED_INPUTS) {
        const bool is_select = from == IN::DSP_MULT0_COEF_SELECT;
        if (!is_select)
            MAC::set_input_port_width(kept, to, MAC::get_input_port_width(absorbed, from));
        const int bits = is_select ? MAC::SELECT_BITS : MAC::get_input_port_natural_width(absorbed, from);
        for (int bit = 0; bit < bits; ++bit)
            m_atom_mod_utility->transfer_connection(absorbed->get_input_term_by_type(from, bit), kept, to, bit);
    }
    move_fanouts(absorbed, OUT::DSP_MULT0_RESULT, kept, OUT::DSP_MULT1_RESULT);
    MAC::set_output_port_width(kept, OUT::DSP_MULT1_RESULT, MAC::NARROW_RESULT_BITS);
    if (is_scan_chain_predecessor(kept, absorbed))
        internalize_scan_link(kept, absorbed);
    move_observable_ports(kept, absorbed);
}

void FDRGN_QDSP_MERGE_UTIL_INTERFACE::move_observable_ports(CDB_ATOM_NODE* kept, CDB_ATOM_NODE* absorbed)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const int stages =
        device ? device->get_int_data(DEVICE_ELEMENT::DSP, ELEMENT_INT_DATA::DSP_EXTRA_INPUT_STAGES).value_or(1) : 1;
    for (int stage = 0; stage <= stages; ++stage)
        for (const auto& [from, to] : FDRGN_QDSP_MOVED_INPUTS)
            move_observable_port(from, to, kept, absorbed, static_cast<unsigned short>(stage));
}

void FDRGN_QDSP_MERGE_UTIL_INTERFACE::move_observable_port(IN from, IN to, CDB_ATOM_NODE* kept, CDB_ATOM_NODE* absorbed,
                                                           unsigned short stage)
{
    const std::optional<OUT> source = MAC::get_observable_port_type(from, stage);
    const std::optional<OUT> target = MAC::get_observable_port_type(to, stage);
    if (!source || !target)
        return;
    // The kept atom's register holds what the absorbed one held, and 0 above it as that did.
    for (int bit = 0; bit < MAC::get_output_port_width(absorbed, *source); ++bit) {
        CDB_ATOM_OTERM* oterm = absorbed->get_output_term_by_type(*source, bit);
        if (!oterm || !oterm->has_fanout(CDB_TRAVERSE::LOCAL))
            continue;
        CDB_ATOM_OTERM* taker = kept->get_output_term_by_type(*target, bit);
        if (!taker)
            taker = kept->create_output_term(*target, bit, oterm->get_instance_name());
        m_atom_mod_utility->move_fanouts(oterm, taker);
    }
}

void FDRGN_QDSP_MERGE_UTIL_INTERFACE::move_fanouts(CDB_ATOM_NODE* absorbed, OUT from, CDB_ATOM_NODE* kept, OUT to)
{
    for (CDB_ATOM_OTERM* oterm : absorbed->oterms()) {
        if (oterm->get_port_type() != from || !oterm->has_fanout(CDB_TRAVERSE::LOCAL))
            continue;
        // A new output takes over the name of the net, by which users find it.
        HDB_INSTANCE_NAME* name = oterm->get_instance_name();
        m_atom_mod_utility->move_fanouts(oterm, kept->create_output_term(to, oterm->get_literal_index(), name));
    }
}

void FDRGN_QDSP_MERGE_UTIL_INTERFACE::internalize_scan_link(CDB_ATOM_NODE* kept, CDB_ATOM_NODE* absorbed)
{
    for (CDB_ATOM_ITERM* iterm : absorbed->iterms())
        if (iterm->is_used_as(IN::DSP_SCAN_IN))
            m_atom_mod_utility->disconnect_iterm(iterm);
    move_fanouts(absorbed, OUT::DSP_SCAN_OUT, kept, OUT::DSP_SCAN_OUT);
    kept->set_parameter(ATOM_PARAMETER::DSP_MULT1_USES_SCAN, true);
    if (m_rules.scan_link_replaces_y_port)
        MAC::set_input_port_width(kept, IN::DB_DATA_BY, 0);
}

void FDRGN_QDSP_MERGE_UTIL_INTERFACE::inherit_location_constraint(const CDB_ATOM_NODE* kept,
                                                                  const CDB_ATOM_NODE* absorbed) const
{
    PLACE_CONSTRAINTS& constraints = m_env->get_chip_db_entry()->get_constraints();
    const FMAIN_LOCATION_CONSTRAINT& inherited = constraints.get(absorbed->get_id());
    FMAIN_LOCATION_CONSTRAINT joint = constraints.get(kept->get_id());
    if (inherited.has_corral())
        joint.region = inherited.region;
    for (const auto& [source, where] : inherited.locked) {
        BBOX& box = joint.locked.try_emplace(source, where).first->second.box;
        box = box.intersection(where.box);
    }
    constraints.set(kept->get_id(), std::move(joint));
    constraints.clear(absorbed->get_id());
}
