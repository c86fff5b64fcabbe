#include "platform/netlist/vlgo_netlist_writer.h"

#include "platform/core/text.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_export_names.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

class VERILOG_WRITER {
public:
    explicit VERILOG_WRITER(const CDB_ATOM_NETLIST& top) : m_atoms(top.nodes(CDB_TRAVERSE::FLATTEN)) {}

    std::string write(std::string_view module_name)
    {
        std::vector<std::string> ports;
        for (const CDB_ATOM_NODE* atom : m_atoms)
            if (atom->is_port())
                ports.push_back(declare_port(*atom));

        std::string wires;
        for (const CDB_ATOM_NODE* atom : m_atoms)
            if (!atom->is_port())
                for (const CDB_ATOM_OTERM* oterm : atom->oterms())
                    wires += fmt::format("wire {};\n", m_nets[oterm] = identifier(oterm->get_string_hpath()));

        std::string body;
        for (const CDB_ATOM_NODE* atom : m_atoms) {
            if (!atom->is_port())
                body += instance(*atom);
            else if (const CDB_ATOM_ITERM* data = atom->get_input_term_by_type(INPUT_PORT::D);
                     data && atom->is_output_port())
                body += fmt::format("assign {}= {};\n", m_output_ports.at(atom), expression(*data));
        }
        return fmt::format("module \\{} (\n    {}\n);\n\n{}\n{}\nendmodule\n", CDB_EXPORT_NAMES("").claim(module_name),
                           fmt::join(ports, ",\n    "), wires, body);
    }

private:
    /// Escaped, which lets any name through. Ports, wires and instances share one name space.
    std::string identifier(std::string_view name) { return fmt::format("\\{} ", m_names.claim(name)); }

    std::string declare_port(const CDB_ATOM_NODE& port)
    {
        const std::string name = identifier(port.get_string_hpath());
        for (const CDB_ATOM_OTERM* oterm : port.oterms())
            m_nets[oterm] = name;
        if (port.is_output_port())
            m_output_ports[&port] = name;
        return (port.is_output_port() ? "output " : "input ") + name;
    }

    static std::string constant(bool level) { return level ? "1'b1" : "1'b0"; }

    std::string expression(const CDB_ATOM_ITERM& iterm) const
    {
        const CDB_SIGNAL signal = iterm.get_signal();
        return signal.source ? (signal.inverted ? "~" : "") + m_nets.at(signal.source) : constant(signal.constant);
    }

    /// `bits` begins with bit 0.
    static std::string connection(std::string_view port, std::vector<std::string> bits)
    {
        std::reverse(bits.begin(), bits.end());
        const std::string joined = fmt::format("{}", fmt::join(bits, ", "));
        return fmt::format(".{}({})", gen_tolower(port), bits.size() == 1 ? joined : '{' + joined + '}');
    }

    void connect_inputs(const CDB_ATOM_NODE& atom, const CDB_INPUT_DEFINITION& port,
                        std::vector<std::string>& list) const
    {
        std::vector<std::string> bits;
        for (int index = 0; index < port.width; ++index) {
            const CDB_ATOM_ITERM* iterm = atom.get_input_term_by_type(port.port, index);
            if (!iterm || !iterm->is_connected())
                continue;
            bits.resize(port.width, constant(port.floats_high));
            bits[index] = expression(*iterm);
        }
        if (!bits.empty())
            list.push_back(connection(port.name, std::move(bits)));
    }

    /// Returns the declarations of the wires that fill the gaps of a bus.
    std::string connect_outputs(const CDB_ATOM_NODE& atom, const CDB_OUTPUT_DEFINITION& port,
                                std::vector<std::string>& list)
    {
        std::string declarations;
        std::vector<std::string> bits;
        for (int index = 0; index < port.width; ++index) {
            const CDB_ATOM_OTERM* oterm = atom.get_output_term_by_type(port.port, index);
            if (!oterm)
                continue;
            while (std::ssize(bits) < index)
                declarations += fmt::format("wire {};\n", bits.emplace_back(identifier("unused")));
            bits.push_back(m_nets.at(oterm));
        }
        if (!bits.empty())
            list.push_back(connection(port.name, std::move(bits)));
        return declarations;
    }

    static std::string parameter_list(const CDB_ATOM_NODE& atom, const CDB_ATOM_DEFINITION& kind)
    {
        std::vector<std::string> list;
        for (const CDB_PARAMETER_DEFINITION& definition : kind.parameters) {
            const ATOM_PARAMETER parameter = definition.parameter;
            if (parameter == ATOM_PARAMETER::LUT_MASK)
                list.push_back(fmt::format(".LUT_MASK(64'h{:016X})", atom.get_lutmask()));
            else if (atom.get_parameter(parameter) != definition.default_value)
                list.push_back(fmt::format(".{}({})", enum_name(parameter), atom.get_parameter(parameter)));
        }
        if (const std::string_view contents = atom.get_metadata(CDB_CONTENTS_KEY); !contents.empty())
            list.push_back(fmt::format(".{}({}'h{})", CDB_CONTENTS_KEY, 4 * contents.size(), contents));
        return list.empty() ? "" : fmt::format("#({}) ", fmt::join(list, ", "));
    }

    std::string instance(const CDB_ATOM_NODE& atom)
    {
        const CDB_ATOM_DEFINITION& kind = CDB_ATOM_DEFINITION::of(atom.get_type());
        std::vector<std::string> connections;
        std::string declarations;
        for (const CDB_INPUT_DEFINITION& port : kind.inputs)
            connect_inputs(atom, port, connections);
        for (const CDB_OUTPUT_DEFINITION& port : kind.outputs)
            declarations += connect_outputs(atom, port, connections);
        return fmt::format("{}vormlin_{} {}{}({});\n", declarations, gen_tolower(enum_name(kind.type)),
                           parameter_list(atom, kind), identifier(atom.get_string_hpath() + "~I"),
                           fmt::join(connections, ", "));
    }

    const std::vector<CDB_ATOM_NODE*> m_atoms;
    CDB_EXPORT_NAMES m_names{""};
    std::unordered_map<const CDB_ATOM_OTERM*, std::string> m_nets;
    std::unordered_map<const CDB_ATOM_NODE*, std::string> m_output_ports;
};

} // namespace

std::string VLGO_NETLIST_WRITER::to_text(const CDB_ATOM_NETLIST& top, std::string_view module_name)
{
    return VERILOG_WRITER(top).write(module_name);
}

void VLGO_NETLIST_WRITER::write(const CDB_ATOM_NETLIST& top, const FIO_PATH& directory, std::string_view name)
{
    fio_write_file(directory / FIO_PATH(fmt::format("{}.vo", name)).filename(), to_text(top, name));
}
