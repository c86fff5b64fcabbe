#include "platform/netlist/blif_writer.h"

#include "platform/netlist/blif_output.h"
#include "platform/netlist/blif_reader.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"

#include <fmt/format.h>

#include <bit>

namespace {

using LITERALS = BLIF_OUTPUT::LITERALS;

// An edit can close a ring of buffers. No real path is this long.
constexpr int MAX_BUFFERS = 1024;

bool level_of(unsigned levels, int input)
{
    return (levels >> input & 1) != 0;
}
bool both(unsigned levels)
{
    return levels == 0b11;
}
bool odd_parity(unsigned levels)
{
    return std::popcount(levels) % 2 == 1;
}
bool majority(unsigned levels)
{
    return std::popcount(levels) >= 2;
}
/// Over (select, if high, if low).
bool choice(unsigned levels)
{
    return level_of(levels, level_of(levels, 0) ? 1 : 2);
}
BLIF_OUTPUT::FUNCTION function_of(const CDB_LUTMASK& mask)
{
    return [mask](unsigned levels) { return mask.evaluate(levels); };
}

bool is_virtual_cell(const CDB_ATOM_NODE& atom)
{
    return atom.is_lcell() && atom.test_bit(ATOM_BIT::VIRTUAL_IO);
}

/// The input that an atom merely hands on, if that is all it does.
std::optional<INPUT_PORT> passed_input(const CDB_ATOM_NODE& atom)
{
    switch (atom.get_type()) {
    case ATOM_TYPE::IO_PAD:
    case ATOM_TYPE::IO_IBUF:
    case ATOM_TYPE::IO_OBUF:
    case ATOM_TYPE::CLKBUF:
    case ATOM_TYPE::CLK_PULSE:
    case ATOM_TYPE::IOPLL: return CDB_ATOM_DEFINITION::of(atom.get_type()).inputs.front().port;
    default: break;
    }
    // The cell of a virtual port stands for the port, whatever its mask.
    const CDB_ATOM_OTERM* source = is_virtual_cell(atom) ? atom.get_source_of(INPUT_PORT::DATAA) : nullptr;
    const bool is_virtual_input = source && source->get_my_node()->is_port() && atom.has_fanout();
    return is_virtual_input ? std::optional(INPUT_PORT::DATAA) : std::nullopt;
}

/// A virtual cell with no port beside it is a port itself, on its dangling side.
bool is_primary_input(const CDB_ATOM_NODE& atom)
{
    if (atom.is_port())
        return !atom.is_output_port();
    if (!is_virtual_cell(atom) || atom.has_fanin() || !atom.get_single_oterm())
        return false;
    const CDB_ATOM_ITERM* sink = atom.get_single_oterm()->get_first_fanout();
    return sink && !sink->get_my_node()->test_bit(ATOM_BIT::VIRTUAL_IO);
}

bool is_primary_output(const CDB_ATOM_NODE& atom)
{
    return atom.is_output_port() || (is_virtual_cell(atom) && !atom.has_fanout() && atom.get_single_oterm());
}

CDB_SIGNAL signal_at(const CDB_ATOM_NODE& atom, INPUT_PORT port)
{
    if (const CDB_ATOM_ITERM* iterm = atom.get_input_term_by_type(port))
        return iterm->get_signal();
    return {.constant = CDB_ATOM_DEFINITION::of(atom.get_type()).find_input_port(port)->floats_high};
}

CDB_SIGNAL through_buffers(CDB_SIGNAL signal)
{
    for (int buffers = 0; buffers < MAX_BUFFERS; ++buffers) {
        const auto port = signal.source ? passed_input(*signal.source->get_my_node()) : std::nullopt;
        if (!port)
            return signal;
        const bool inverts = signal.inverted;
        signal = signal_at(*signal.source->get_my_node(), *port);
        bool& polarity = signal.source ? signal.inverted : signal.constant;
        polarity = polarity != inverts;
    }
    return {};
}

class BLIF_WRITER {
public:
    explicit BLIF_WRITER(const CDB_ATOM_NETLIST& top) : m_atoms(top.nodes(CDB_TRAVERSE::FLATTEN)) {}

    std::string write(std::string_view model_name)
    {
        // Ports are named first, since theirs are the names that must not change.
        name_inputs();
        const std::vector<OUTPUT> outputs = name_outputs();
        name_cells();

        for (const CDB_ATOM_NODE* atom : m_atoms)
            write_atom(*atom);
        for (const OUTPUT& output : outputs)
            if (const BLIF_LITERAL source = literal(output.signal); source != BLIF_LITERAL{output.name})
                m_output.define_buffer(output.name, source);
        for (size_t next = 0; next < m_gates_in_use.size(); ++next)
            write_subckt(*m_gates_in_use[next]);

        return fmt::format(".model {}\n{}{}{}{}.end\n", CDB_EXPORT_NAMES("#").claim(model_name),
                           port_list(".inputs", m_inputs), port_list(".outputs", m_outputs),
                           port_list(".clock", m_declared_clocks), m_output.text());
    }

private:
    struct OUTPUT {
        std::string name;
        CDB_SIGNAL signal;
    };

    static std::string port_list(std::string_view keyword, const std::vector<std::string>& names)
    {
        constexpr size_t NAMES_PER_LINE = 8;
        std::string text(keyword);
        for (size_t index = 0; index < names.size(); ++index)
            text += (index > 0 && index % NAMES_PER_LINE == 0 ? " \\\n " : " ") + names[index];
        return names.empty() ? "" : text + '\n';
    }

    // Names

    void name_inputs()
    {
        for (const CDB_ATOM_NODE* atom : m_atoms) {
            const CDB_ATOM_OTERM* net = is_primary_input(*atom) ? atom->get_single_oterm() : nullptr;
            if (!net)
                continue;
            const std::string& name = m_net_names[net] = m_output.claim(atom->get_string_hpath());
            const std::string_view mark = atom->get_metadata(BLIF_CLOCK_KEY);
            if (mark == BLIF_CLOCK_IMPLICIT)
                m_implicit_clock = name;
            else
                (mark == BLIF_CLOCK_DECLARED ? m_declared_clocks : m_inputs).push_back(name);
        }
    }

    std::vector<OUTPUT> name_outputs()
    {
        std::vector<OUTPUT> outputs;
        for (const CDB_ATOM_NODE* atom : m_atoms) {
            if (!is_primary_output(*atom))
                continue;
            const CDB_SIGNAL signal = atom->is_port() ? output_signal(*atom) : CDB_SIGNAL{atom->get_single_oterm()};
            const bool is_own_net =
                signal.source && !signal.inverted && signal.source->get_instance_name() == atom->get_instance_name();
            outputs.push_back({is_own_net ? name_of(signal.source) : m_output.claim(atom->get_string_hpath()), signal});
            m_outputs.push_back(outputs.back().name);
        }
        return outputs;
    }

    /// What leaves by an output port. The wire cell of a virtual port is passed over, so that a register behind it
    /// keeps its name.
    static CDB_SIGNAL output_signal(const CDB_ATOM_NODE& port)
    {
        const CDB_SIGNAL signal = through_buffers(signal_at(port, INPUT_PORT::D));
        if (!signal.source || signal.inverted || !is_virtual_cell(*signal.source->get_my_node()))
            return signal;
        const CDB_ATOM_ITERM* data = CUT_LCELL_UTIL::get_wire_lut_input(signal.source->get_my_node());
        return data ? through_buffers(data->get_signal()) : signal;
    }

    void name_cells()
    {
        for (const CDB_ATOM_NODE* atom : m_atoms)
            if (atom->needs_site() && !passed_input(*atom))
                for (const CDB_ATOM_OTERM* oterm : atom->oterms())
                    name_of(oterm);
    }

    const std::string& name_of(const CDB_ATOM_OTERM* oterm)
    {
        std::string& name = m_net_names[oterm];
        if (name.empty())
            name = m_output.claim(oterm->get_string_hpath());
        return name;
    }

    // Signals

    BLIF_LITERAL literal(const CDB_SIGNAL& given)
    {
        const CDB_SIGNAL signal = through_buffers(given);
        if (!signal.source)
            return BLIF_LITERAL::constant(signal.constant);
        const CDB_ATOM_NODE* driver = signal.source->get_my_node();
        if (driver->is(ATOM_TYPE::CLOCK_GATE) && m_gate_ids.insert(driver->get_id()).second)
            m_gates_in_use.push_back(driver);
        return {name_of(signal.source), signal.inverted};
    }

    BLIF_LITERAL input(const CDB_ATOM_NODE& atom, INPUT_PORT port) { return literal(signal_at(atom, port)); }

    LITERALS inputs(const CDB_ATOM_NODE& atom, std::span<const INPUT_PORT> ports)
    {
        LITERALS literals;
        for (const INPUT_PORT port : ports)
            literals.push_back(input(atom, port));
        return literals;
    }

    // Cells

    void write_atom(const CDB_ATOM_NODE& atom)
    {
        if (atom.is_port() || is_primary_input(atom) || passed_input(atom) || atom.is(ATOM_TYPE::CLOCK_GATE))
            return;
        if (atom.is_ff())
            write_register(atom);
        else if (!atom.is_lcell() && !atom.is_logic_module())
            write_subckt(atom);
        else
            for (const CDB_ATOM_OTERM* oterm : atom.oterms())
                write_lut_output(atom, *oterm);
    }

    void write_lut_output(const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& oterm)
    {
        const std::string& net = name_of(&oterm);
        const CDB_LUTMASK mask = CUT_LCELL_UTIL::get_lutmask(&atom);
        const OUTPUT_PORT port = oterm.get_port_type();
        LITERALS low_inputs = inputs(atom, CUT_LCELL_UTIL::get_low_half_ports(&atom));
        if (port == OUTPUT_PORT::COMBOUT && atom.is_lcell() && !CUT_LCELL_UTIL::is_extended(&atom)) {
            low_inputs.push_back(input(atom, INPUT_PORT::DATAF));
            m_output.define(net, low_inputs, function_of(mask));
            return;
        }

        LUT_HALF_PORTS high_ports = CUT_LCELL_UTIL::get_high_half_ports(&atom);
        if (atom.is_logic_module())
            high_ports.back() = port == OUTPUT_PORT::COMBOUT ? INPUT_PORT::LM_E : INPUT_PORT::LM_F;
        const LITERALS high_inputs = inputs(atom, high_ports);
        if (port == OUTPUT_PORT::LM_OUT0)
            m_output.define(net, low_inputs, function_of(mask.low_half()));
        else if (port == OUTPUT_PORT::LM_OUT1 || port == OUTPUT_PORT::SHAREOUT)
            m_output.define(net, high_inputs, function_of(mask.high_half()));
        else
            combine_halves(atom, oterm,
                           {m_output.derive(net + "~low", low_inputs, function_of(mask.low_half())),
                            m_output.derive(net + "~high", high_inputs, function_of(mask.high_half()))});
    }

    void combine_halves(const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& oterm, LITERALS halves)
    {
        if (oterm.get_port_type() == OUTPUT_PORT::COMBOUT) {
            halves.insert(halves.begin(), input(atom, atom.is_lcell() ? INPUT_PORT::DATAH : INPUT_PORT::LM_F));
            m_output.define(name_of(&oterm), halves, choice);
            return;
        }
        if (const CDB_ATOM_ITERM* share = atom.get_input_term_by_type(INPUT_PORT::SHAREIN);
            share && share->is_connected())
            halves.back() = literal(share->get_signal());
        halves.push_back(input(atom, atom.is_lcell() ? INPUT_PORT::CIN : INPUT_PORT::LM_CIN));
        m_output.define(name_of(&oterm), halves, oterm.get_port_type() == OUTPUT_PORT::SUMOUT ? odd_parity : majority);
    }

    void write_register(const CDB_ATOM_NODE& atom)
    {
        const CDB_ATOM_OTERM* oterm = atom.get_output_term_by_type(OUTPUT_PORT::Q);
        if (!oterm)
            return;
        const std::string& net = name_of(oterm);
        const BLIF_LITERAL enable = input(atom, INPUT_PORT::ENA);
        const BLIF_LITERAL not_cleared = input(atom, INPUT_PORT::CLRN);
        const bool is_bypassed = CUT_HIPI_UTIL::is_ff_bypassed(&atom);
        if (is_bypassed && enable == BLIF_LITERAL::constant(true)) {
            m_output.define(net, {input(atom, INPUT_PORT::D), !input(atom, INPUT_PORT::SCLR)}, both);
            return;
        }

        // The latch bears the register's name unless logic stands between the two.
        const bool is_direct = !is_bypassed && not_cleared == BLIF_LITERAL::constant(true);
        const std::string latch = is_direct ? net : m_output.claim(net + "~state");
        const BLIF_LITERAL state = m_output.derive(net + "~held", {{latch}, not_cleared}, both);
        const BLIF_LITERAL loaded = choose(net + "~loaded", enable, input(atom, INPUT_PORT::D), state);
        const BLIF_LITERAL next = m_output.derive(net + "~next", {loaded, !input(atom, INPUT_PORT::SCLR)}, both);

        if (!is_direct)
            m_output.define_buffer(net, is_bypassed ? next : state);
        write_latch(atom, latch, m_output.derive(net + "~taken", {next, not_cleared}, both), state);
    }

    BLIF_LITERAL choose(std::string_view name, const BLIF_LITERAL& select, const BLIF_LITERAL& high,
                        const BLIF_LITERAL& low)
    {
        if (select.is_constant())
            return select.inverted ? high : low;
        return m_output.derive(name, {select, high, low}, choice);
    }

    /// The gates in front of a rising-edge clock become enables.
    void write_latch(const CDB_ATOM_NODE& atom, const std::string& latch, BLIF_LITERAL next, const BLIF_LITERAL& state)
    {
        CDB_SIGNAL signal = through_buffers(signal_at(atom, INPUT_PORT::CLK));
        for (int gates = 0; gates < MAX_BUFFERS && signal.source && !signal.inverted; ++gates) {
            const CDB_ATOM_NODE& gate = *signal.source->get_my_node();
            if (!gate.is(ATOM_TYPE::CLOCK_GATE))
                break;
            next = choose(latch + "~gated", input(gate, INPUT_PORT::ENA), next, state);
            signal = through_buffers(signal_at(gate, INPUT_PORT::CLK));
        }

        const BLIF_LITERAL clock = literal(signal);
        std::string control;
        if (clock.is_constant())
            next = state;
        else if (clock.net != m_implicit_clock || clock.inverted)
            control =
                fmt::format("{} {} ", clock.inverted ? "fe" : "re", clock.net == m_implicit_clock ? "NIL" : clock.net);
        m_output.add_line(fmt::format(".latch {} {} {}{}", m_output.net_of(next), latch, control,
                                      atom.get_parameter(ATOM_PARAMETER::POWERS_UP_HIGH)));
    }

    template <class PORT, class TERMINAL>
    static std::string pin(const PORT* port, const TERMINAL& terminal, const std::string& net)
    {
        if (!port)
            return "";
        return port->width == 1 ? fmt::format(" {}={}", port->name, net)
                                : fmt::format(" {}[{}]={}", port->name, terminal.get_literal_index(), net);
    }

    void write_subckt(const CDB_ATOM_NODE& atom)
    {
        const CDB_ATOM_DEFINITION& kind = CDB_ATOM_DEFINITION::of(atom.get_type());
        std::string line = fmt::format(".subckt {}", kind.model_name);
        for (const CDB_ATOM_ITERM* iterm : atom.iterms())
            if (iterm->is_connected())
                line += pin(kind.find_input_port(iterm->get_port_type()), *iterm,
                            m_output.net_of(literal(iterm->get_signal())));
        for (const CDB_ATOM_OTERM* oterm : atom.oterms())
            line += pin(kind.find_output_port(oterm->get_port_type()), *oterm, name_of(oterm));
        m_output.add_line(line);

        if (!atom.get_single_oterm())
            m_output.add_line(".cname " + m_cell_names.claim(atom.get_string_hpath()));
        for (const CDB_PARAMETER_DEFINITION& parameter : kind.parameters)
            if (const int64_t value = atom.get_parameter(parameter.parameter); value != parameter.default_value)
                m_output.add_line(fmt::format(".param {} {}", enum_name(parameter.parameter), value));
        if (const std::string_view contents = atom.get_metadata(CDB_CONTENTS_KEY); !contents.empty())
            m_output.add_line(fmt::format(".param {} {}", CDB_CONTENTS_KEY, contents));
    }

    const std::vector<CDB_ATOM_NODE*> m_atoms;
    BLIF_OUTPUT m_output;
    CDB_EXPORT_NAMES m_cell_names{"#"};
    std::unordered_map<const CDB_ATOM_OTERM*, std::string> m_net_names;
    std::vector<std::string> m_inputs;
    std::vector<std::string> m_outputs;
    std::vector<std::string> m_declared_clocks;
    std::string m_implicit_clock;
    /// The clock gates that feed something other than a rising-edge register, and so stay cells.
    std::vector<const CDB_ATOM_NODE*> m_gates_in_use;
    std::set<ATOM_ID> m_gate_ids;
};

} // namespace

std::string blif_write_text(const CDB_ATOM_NETLIST& top, std::string_view model_name)
{
    return BLIF_WRITER(top).write(model_name);
}

void blif_write_file(const FIO_PATH& path, const CDB_ATOM_NETLIST& top, std::string_view model_name)
{
    fio_write_file(path, blif_write_text(top, model_name));
}
