#include "platform/netlist/cut_mac_unified_util.h"

#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_definition.h"

#include <algorithm>

namespace {

using IN = INPUT_PORT;
using OUT = OUTPUT_PORT;
using MAC = CUT_MAC_UNIFIED_UTIL;
using PARAM = ATOM_PARAMETER;
using enum ATOM_PARAMETER;

constexpr int64_t SOURCE_COEFFICIENT = 0;
constexpr int64_t SOURCE_INPUT = 1;

struct PORT_PARAMETERS {
    IN port;
    std::optional<PARAM> width;
    std::optional<PARAM> sign;
    std::optional<PARAM> clock;
    int narrow_bits = 0;
    int wide_bits = 0;
};

constexpr PORT_PARAMETERS l_ports[] = {
    {IN::DSP_MULT0_X, DSP_AX_WIDTH, DSP_MULT0_X_SIGNED, DSP_AX_CLOCK, 18, 27},
    {IN::DSP_MULT0_Y, DSP_AY_WIDTH, DSP_MULT0_Y_SIGNED, DSP_AY_CLOCK, 19, 27},
    {IN::DSP_MULT0_Z, DSP_AZ_WIDTH, DSP_MULT0_Y_SIGNED, DSP_AZ_CLOCK, 18, 26},
    {IN::DSP_MULT1_X, DSP_BX_WIDTH, DSP_MULT1_X_SIGNED, DSP_BX_CLOCK, 18},
    {IN::DB_DATA_BY, DSP_BY_WIDTH, DSP_MULT1_Y_SIGNED, DSP_BY_CLOCK, 19},
    {IN::DSP_MULT1_Z, DSP_BZ_WIDTH, DSP_MULT1_Y_SIGNED, DSP_BZ_CLOCK, 18},
    {IN::DSP_MULT0_COEF_SELECT, {}, {}, DSP_COEFSELA_CLOCK},
    {IN::DSP_MULT1_COEF_SELECT, {}, {}, DSP_COEFSELB_CLOCK},
    {IN::DSP_SCAN_IN, DSP_SCANIN_WIDTH, DSP_MULT0_Y_SIGNED, {}},
};

constexpr struct {
    PARAM x_source;
    PARAM preadder;
    PARAM subtract;
    PARAM coefficients[1 << MAC::SELECT_BITS];
} l_multipliers[] = {
    {CGA_ENUM_OPERAND_SOURCE_MAX,
     DSP_MULT0_PREADDER,
     DSP_MULT0_PREADDER_SUBTRACT,
     {DSP_MULT0_COEF_0, DSP_MULT0_COEF_1, DSP_MULT0_COEF_2, DSP_MULT0_COEF_3, DSP_MULT0_COEF_4, DSP_MULT0_COEF_5,
      DSP_MULT0_COEF_6, DSP_MULT0_COEF_7}},
    {DSP_MULT1_X_SOURCE,
     DSP_MULT1_PREADDER,
     DSP_MULT1_PREADDER_SUBTRACT,
     {DSP_MULT1_COEF_0, DSP_MULT1_COEF_1, DSP_MULT1_COEF_2, DSP_MULT1_COEF_3, DSP_MULT1_COEF_4, DSP_MULT1_COEF_5,
      DSP_MULT1_COEF_6, DSP_MULT1_COEF_7}},
};

PORT_PARAMETERS parameters_of(IN port)
{
    for (const PORT_PARAMETERS& row : l_ports)
        if (row.port == port)
            return row;
    return {port, {}, {}, {}};
}

std::optional<PARAM> width_parameter_of(OUT port)
{
    if (port == OUT::DSP_SCAN_OUT)
        return DSP_SCANOUT_WIDTH;
    return port == OUT::DSP_MULT1_RESULT ? std::optional(DSP_RESULTB_WIDTH) : std::nullopt;
}

int read(const CDB_ATOM_NODE* mac, std::optional<PARAM> parameter, int otherwise)
{
    return parameter ? static_cast<int>(mac->get_parameter(*parameter)) : otherwise;
}

void write(CDB_ATOM_NODE* mac, std::optional<PARAM> parameter, int value)
{
    MSG_ASSERT(parameter.has_value());
    mac->set_parameter(*parameter, value);
}

int connected_width(const CDB_ATOM_NODE* mac, IN port)
{
    int width = 0;
    for (const CDB_ATOM_ITERM* iterm : mac->iterms())
        if (iterm->is_used_as(port) && iterm->is_connected())
            width = std::max(width, iterm->get_literal_index() + 1);
    return width;
}

/// Some bit is driven, or tied to the level to which it does not float. All of these float low.
bool is_in_use(const CDB_ATOM_NODE* mac, IN port)
{
    return std::ranges::any_of(mac->iterms(), [port](const CDB_ATOM_ITERM* iterm) {
        return iterm->is_used_as(port) && (iterm->get_source(CDB_TRAVERSE::LOCAL) || iterm->is_vcc());
    });
}

int connected_width(const CDB_ATOM_NODE* mac, OUT port)
{
    int width = 0;
    for (const CDB_ATOM_OTERM* oterm : mac->oterms())
        if (oterm->get_port_type() == port && oterm->has_fanout(CDB_TRAVERSE::LOCAL))
            width = std::max(width, oterm->get_literal_index() + 1);
    return width;
}

bool is_scan_fed(const CDB_ATOM_NODE* mac)
{
    return mac->get_parameter(DSP_MULT0_USES_SCAN) != 0;
}

// Inside a block the link carries the whole operand, bit for bit and with its sign, and to nobody else.
bool is_plain_scan_link(const CDB_ATOM_NODE* from, const CDB_ATOM_NODE* to)
{
    const int width = MAC::get_input_port_width(to, IN::DSP_SCAN_IN);
    const int operand = MAC::get_input_port_width(from, is_scan_fed(from) ? IN::DSP_SCAN_IN : IN::DSP_MULT0_Y);
    if (!is_scan_fed(to) || width == 0 || width < operand || connected_width(from, OUT::DSP_SCAN_OUT) > width ||
        MAC::is_signed_input_port(from, IN::DSP_MULT0_Y) != MAC::is_signed_input_port(to, IN::DSP_MULT0_Y))
        return false;
    for (int bit = 0; bit < width; ++bit) {
        CDB_ATOM_OTERM* source = from->get_output_term_by_type(OUT::DSP_SCAN_OUT, bit);
        const CDB_ATOM_ITERM* sink = to->get_input_term_by_type(IN::DSP_SCAN_IN, bit);
        if (!source || !sink || sink->get_signal() != CDB_SIGNAL{source} || source->has_fanout_greater_than(1))
            return false;
    }
    return true;
}

bool has_the_inputs_of(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other)
{
    return std::all_of(other->iterms().begin(), other->iterms().end(), [atom](const CDB_ATOM_ITERM* theirs) {
        return iterms_are_identical(atom->get_input_term_by_type(theirs->get_port_type(), theirs->get_literal_index()),
                                    theirs);
    });
}

} // namespace

MAC_MODE CUT_MAC_UNIFIED_UTIL::get_basic_mode(const CDB_ATOM_NODE* mac)
{
    return static_cast<MAC_MODE>(mac->get_parameter(DSP_MODE));
}

void CUT_MAC_UNIFIED_UTIL::set_basic_mode(CDB_ATOM_NODE* mac, MAC_MODE mode)
{
    mac->set_parameter(DSP_MODE, enum_number(mode));
}

int CUT_MAC_UNIFIED_UTIL::get_num_of_mult_elements(const CDB_ATOM_NODE* mac)
{
    const CUT_MULTIPLIER_PORTS& second = CUT_MULTIPLIERS[1];
    const bool is_read =
        std::ranges::any_of(std::initializer_list<OUT>{second.x_register, second.y_register, second.z_register,
                                                       second.select_register, second.y_scan_register},
                            [mac](OUT port) { return is_output_port_used(mac, port); });
    const bool uses_second = get_output_port_width(mac, OUT::DSP_MULT1_RESULT) > 0 ||
                             mac->get_parameter(DSP_MULT1_USES_SCAN) != 0 || is_read;
    return uses_second && get_basic_mode(mac) != MAC_MODE::M27X27 ? 2 : 1;
}

double CUT_MAC_UNIFIED_UTIL::get_usage_estimation(const CDB_ATOM_NODE* mac)
{
    return get_basic_mode(mac) == MAC_MODE::M27X27 ? 1.0 : get_num_of_mult_elements(mac) / 2.0;
}

int CUT_MAC_UNIFIED_UTIL::get_input_port_natural_width(const CDB_ATOM_NODE* mac, IN port)
{
    return get_basic_mode(mac) == MAC_MODE::M27X27 ? parameters_of(port).wide_bits : parameters_of(port).narrow_bits;
}

int CUT_MAC_UNIFIED_UTIL::get_input_port_width(const CDB_ATOM_NODE* mac, IN port)
{
    const int stored = read(mac, parameters_of(port).width, -1);
    return stored >= 0 ? stored : connected_width(mac, port);
}

void CUT_MAC_UNIFIED_UTIL::set_input_port_width(CDB_ATOM_NODE* mac, IN port, int width)
{
    const int pins = CDB_ATOM_DEFINITION::of(ATOM_TYPE::MAC).find_input_port(port)->width;
    write(mac, parameters_of(port).width, std::min(width, pins));
}

int CUT_MAC_UNIFIED_UTIL::get_output_port_width(const CDB_ATOM_NODE* mac, OUT port)
{
    return std::max(read(mac, width_parameter_of(port), 0), connected_width(mac, port));
}

void CUT_MAC_UNIFIED_UTIL::set_output_port_width(CDB_ATOM_NODE* mac, OUT port, int width)
{
    write(mac, width_parameter_of(port), width);
}

bool CUT_MAC_UNIFIED_UTIL::is_output_port_used(const CDB_ATOM_NODE* mac, OUT port)
{
    return connected_width(mac, port) > 0;
}

std::optional<OUT> CUT_MAC_UNIFIED_UTIL::get_observable_port_type(IN port, int stage)
{
    for (const CUT_MULTIPLIER_PORTS& ports : CUT_MULTIPLIERS) {
        if (stage == 1 && port == ports.y)
            return ports.y_scan_register;
        if (stage != 0)
            continue;
        const std::pair<IN, OUT> registers[] = {
            {ports.x, ports.x_register},
            {ports.y, ports.y_register},
            {ports.z, ports.z_register},
            {ports.select, ports.select_register},
        };
        for (const auto& [input, output] : registers)
            if (input == port)
                return output;
    }
    return std::nullopt;
}

int CUT_MAC_UNIFIED_UTIL::get_observable_width(const CDB_ATOM_NODE* mac, IN port, int stage)
{
    if (!get_observable_port_type(port, stage))
        return 0;
    const bool is_y = port == IN::DSP_MULT0_Y || port == IN::DB_DATA_BY;
    const bool is_scan_fed =
        mac->get_parameter(port == IN::DSP_MULT0_Y ? DSP_MULT0_USES_SCAN : DSP_MULT1_USES_SCAN) != 0;
    if (port == IN::DSP_MULT0_COEF_SELECT || port == IN::DSP_MULT1_COEF_SELECT)
        return SELECT_BITS;
    const int natural = get_input_port_natural_width(mac, port);
    return is_y && is_scan_fed ? natural : std::min(get_input_port_width(mac, port), natural);
}

bool CUT_MAC_UNIFIED_UTIL::is_signed_input_port(const CDB_ATOM_NODE* mac, IN port)
{
    return read(mac, parameters_of(port).sign, 0) != 0;
}

void CUT_MAC_UNIFIED_UTIL::set_signed_input_port(CDB_ATOM_NODE* mac, IN port, bool is_signed)
{
    write(mac, parameters_of(port).sign, is_signed);
}

int CUT_MAC_UNIFIED_UTIL::get_input_port_clock(const CDB_ATOM_NODE* mac, IN port, int stage)
{
    if (stage == 0)
        return read(mac, parameters_of(port).clock, 0);
    return stage == 1 && (port == IN::DSP_MULT0_Y || port == IN::DB_DATA_BY) ? read(mac, DSP_SCAN_DELAY_CLOCK, 0) : 0;
}

void CUT_MAC_UNIFIED_UTIL::set_input_port_clock(CDB_ATOM_NODE* mac, IN port, int clock)
{
    write(mac, parameters_of(port).clock, clock);
}

int CUT_MAC_UNIFIED_UTIL::get_output_port_clock(const CDB_ATOM_NODE* mac)
{
    if (const int stored = read(mac, DSP_RESULT_CLOCK, -1); stored >= 0)
        return stored;
    for (int clock = 1; clock <= CLOCKS; ++clock)
        if (mac->get_source_of(IN::CLK, clock - 1))
            return clock;
    return 0;
}

void CUT_MAC_UNIFIED_UTIL::set_output_port_clock(CDB_ATOM_NODE* mac, int clock)
{
    mac->set_parameter(DSP_RESULT_CLOCK, clock);
}

bool CUT_MAC_UNIFIED_UTIL::is_clock_in_use(const CDB_ATOM_NODE* mac, int clock)
{
    return get_output_port_clock(mac) == clock || read(mac, DSP_SCAN_DELAY_CLOCK, 0) == clock ||
           std::any_of(std::begin(l_ports), std::end(l_ports),
                       [&](const PORT_PARAMETERS& row) { return read(mac, row.clock, 0) == clock; });
}

CDB_ATOM_ITERM* CUT_MAC_UNIFIED_UTIL::get_clock_iterm(const CDB_ATOM_NODE* mac, int clock)
{
    CDB_ATOM_ITERM* own = mac->get_input_term_by_type(IN::CLK, clock - 1);
    return own && own->is_connected() ? own : mac->get_input_term_by_type(IN::CLK);
}

CDB_ATOM_ITERM* CUT_MAC_UNIFIED_UTIL::get_enable_iterm(const CDB_ATOM_NODE* mac, int clock)
{
    return mac->get_input_term_by_type(IN::ENA, clock - 1);
}

bool CUT_MAC_UNIFIED_UTIL::can_have_chainout_adder(const CDB_ATOM_NODE* mac)
{
    return is_in_use(mac, IN::DSP_CASCADE_IN);
}

bool CUT_MAC_UNIFIED_UTIL::can_have_chainout_accum(const CDB_ATOM_NODE* mac)
{
    return is_in_use(mac, IN::DSP_ACCUMULATE);
}

bool CUT_MAC_UNIFIED_UTIL::has_synchronous_clears(const CDB_ATOM_NODE* mac)
{
    return mac->get_parameter(DSP_CLEAR_TYPE) != 0;
}

CUT_OPERAND_SOURCES CUT_MAC_UNIFIED_UTIL::get_operand_sources(const CDB_ATOM_NODE* mac, int multiplier)
{
    return {mac->get_parameter(l_multipliers[multiplier].x_source) == SOURCE_COEFFICIENT,
            mac->get_parameter(l_multipliers[multiplier].preadder) != 0};
}

void CUT_MAC_UNIFIED_UTIL::set_operand_sources(CDB_ATOM_NODE* mac, int multiplier, CUT_OPERAND_SOURCES sources)
{
    mac->set_parameter(l_multipliers[multiplier].x_source,
                       sources.x_is_coefficient ? SOURCE_COEFFICIENT : SOURCE_INPUT);
    mac->set_parameter(l_multipliers[multiplier].preadder, sources.y_is_preadder);
}

bool CUT_MAC_UNIFIED_UTIL::is_preadder_subtract(const CDB_ATOM_NODE* mac, int multiplier)
{
    return mac->get_parameter(l_multipliers[multiplier].subtract) != 0;
}

void CUT_MAC_UNIFIED_UTIL::set_preadder_subtract(CDB_ATOM_NODE* mac, int multiplier, bool subtracts)
{
    mac->set_parameter(l_multipliers[multiplier].subtract, subtracts);
}

ATOM_PARAMETER CUT_MAC_UNIFIED_UTIL::get_coefficient_parameter(int multiplier, int index)
{
    return l_multipliers[multiplier].coefficients[index];
}

bool CUT_MAC_UNIFIED_UTIL::can_share_a_block(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b)
{
    for (const CDB_ATOM_NODE* mac : {a, b}) {
        if (connected_width(mac, OUT::DSP_MULT0_RESULT) > NARROW_RESULT_BITS)
            return false;
        if (has_synchronous_clears(a) != has_synchronous_clears(b) && connected_width(mac, IN::CLRN) > 0)
            return false;
    }
    return (!is_scan_fed(a) && !is_scan_fed(b) && !is_output_port_used(a, OUT::DSP_SCAN_OUT) &&
            !is_output_port_used(b, OUT::DSP_SCAN_OUT)) ||
           is_plain_scan_link(a, b) != is_plain_scan_link(b, a);
}

void cut_add_observable_oterms(CDB_ATOM_NODE* mac)
{
    for (const CUT_MULTIPLIER_PORTS& ports : CUT_MULTIPLIERS) {
        for (const auto& [port, stage] : {std::pair(ports.x, 0), std::pair(ports.y, 0), std::pair(ports.z, 0),
                                          std::pair(ports.select, 0), std::pair(ports.y, 1)}) {
            const OUT output = *MAC::get_observable_port_type(port, stage);
            if (!MAC::is_output_port_used(mac, output))
                continue;
            for (int bit = 0; bit < MAC::get_observable_width(mac, port, stage); ++bit)
                if (!mac->get_output_term_by_type(output, bit))
                    mac->create_output_term(output, bit);
        }
    }
}

bool iterms_are_identical(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b)
{
    const bool has_a = a && a->is_connected();
    const bool has_b = b && b->is_connected();
    return has_a == has_b && (!has_a || a->get_signal() == b->get_signal());
}

bool iterms_are_from_different_but_equivalent_registers(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b)
{
    const CDB_SIGNAL first = a->get_signal();
    const CDB_SIGNAL second = b->get_signal();
    if (!first.source || !second.source || first.inverted != second.inverted)
        return false;
    const CDB_ATOM_NODE* one = first.source->get_my_node();
    const CDB_ATOM_NODE* other = second.source->get_my_node();
    const auto agree_on = [=](PARAM parameter) {
        return one->get_parameter(parameter) == other->get_parameter(parameter);
    };
    return one != other && one->is_ff() && other->is_ff() && agree_on(POWERS_UP_HIGH) && agree_on(BYPASS) &&
           has_the_inputs_of(one, other) && has_the_inputs_of(other, one);
}
