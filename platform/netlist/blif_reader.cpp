#include "platform/netlist/blif_reader.h"

#include "platform/netlist/blif_syntax.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_lutmask.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace {

constexpr size_t MAX_PARTITION_PORTS = 65535;

/// A net of one netlist. Flattened instances share the nets at their ports with the model around them.
struct WIRE {
    CDB_ATOM_OTERM* source = nullptr;
    std::optional<bool> constant;
};

/// One use of a model.
struct SCOPE {
    const BLIF_MODEL& model;
    CDB_ATOM_NETLIST& netlist;
    HDB_INSTANCE_NAME* name;
    std::vector<WIRE*> wires; ///< By net.

    HDB_INSTANCE_NAME* net_name(BLIF_NET_ID net) const { return name->intern(model.nets[net].name); }
};

class ELABORATOR {
public:
    ELABORATOR(const BLIF_FILE& file, const std::set<std::string>& partitions) : m_file(file), m_partitions(partitions)
    {
    }

    BLIF_DESIGN elaborate(HDB_INSTANCE_NAME* root)
    {
        const BLIF_MODEL& top = m_file.models.front();
        m_design.model_name = top.name;
        m_design.top = std::make_unique<CDB_ATOM_NETLIST>(root);
        fill_netlist(top, *m_design.top, ATOM_TYPE::PIN);
        for (const SINK& sink : m_sinks)
            connect(sink);
        return std::move(m_design);
    }

private:
    /// Connected last, when every wire has its source.
    struct SINK {
        CDB_ATOM_ITERM* iterm;
        const WIRE* wire;
        bool is_inverted = false;
    };

    static void connect(const SINK& sink)
    {
        if (sink.wire->source)
            sink.iterm->connect_to(sink.wire->source);
        else
            sink.iterm->disconnect_from_source(sink.wire->constant == true ? CONNECT_STATE::VCC : CONNECT_STATE::GND);
        sink.iterm->set_invert(sink.is_inverted);
    }

    void fill_netlist(const BLIF_MODEL& model, CDB_ATOM_NETLIST& netlist, ATOM_TYPE port_type)
    {
        SCOPE scope{model, netlist, netlist.get_namespace().get_root(), std::vector<WIRE*>(model.nets.size())};
        add_wires(scope);
        for (const BLIF_NET_ID net : model.inputs)
            scope.wires[net]->source = add_port(scope, port_type, net, false)->get_single_oterm();
        add_cells(scope);
        for (const BLIF_NET_ID net : model.outputs)
            m_sinks.push_back({add_port(scope, port_type, net, true)->iterms().front(), scope.wires[net]});
    }

    void add_wires(SCOPE& scope)
    {
        for (size_t net = 0; net < scope.wires.size(); ++net) {
            if (!scope.wires[net])
                scope.wires[net] = &m_wires.emplace_back();
            if (scope.model.nets[net].constant)
                scope.wires[net]->constant = scope.model.nets[net].constant;
        }
    }

    /// One level of a name, since that is what links a boundary port to its box.
    static std::string boundary_name(const BLIF_NET& net, bool is_output)
    {
        std::string name(net.name);
        std::replace(name.begin(), name.end(), HDB_INSTANCE_NAME::SEPARATOR, '/');
        return is_output ? name + "~port" : name;
    }

    CDB_ATOM_NODE* add_port(const SCOPE& scope, ATOM_TYPE type, BLIF_NET_ID net_id, bool is_output)
    {
        const BLIF_NET& net = scope.model.nets[net_id];
        const bool is_pin = type == ATOM_TYPE::PIN;
        HDB_INSTANCE_NAME* name = is_pin ? scope.net_name(net_id) : scope.name->intern(boundary_name(net, is_output));
        if (!is_pin || !is_output)
            claim(name, net.first_line);

        CDB_ATOM_NODE* port = scope.netlist.create_node(type, name);
        port->create_input_term(INPUT_PORT::D);
        port->create_output_term(OUTPUT_PORT::PORT_OUT);
        port->set_bit(ATOM_BIT::OUTPUT_PORT, is_output);
        if (is_pin && !is_output)
            port->set_metadata(BLIF_CLOCK_KEY, std::string(net.clock_mark));
        return port;
    }

    void add_cells(SCOPE& scope)
    {
        for (const BLIF_CELL& cell : scope.model.cells) {
            if (cell.kind)
                add_atom(scope, cell);
            else
                add_instance(scope, cell);
        }
    }

    void add_atom(SCOPE& scope, const BLIF_CELL& cell)
    {
        CDB_ATOM_NODE* atom =
            scope.netlist.create_node(cell.kind->type, claim(scope.name->intern(cell.name), cell.line));
        for (const auto& [parameter, value] : cell.parameters)
            atom->set_parameter(parameter, value);
        for (const BLIF_PROPERTY& attribute : cell.attributes)
            atom->set_metadata(attribute.name, std::string(attribute.value));
        add_terminals(scope, cell, *atom);

        if (atom->is_ff())
            atom->get_instance_name()->set_flag(HDB_INSTANCE_NAME_FLAG::USER_REGISTER);
        if (atom->get_input_term_by_type(INPUT_PORT::DATAG) || atom->get_input_term_by_type(INPUT_PORT::DATAH))
            atom->set_bit(ATOM_BIT::EXTENDED_LUT);
    }

    void add_terminals(SCOPE& scope, const BLIF_CELL& cell, CDB_ATOM_NODE& atom)
    {
        const auto outputs = std::count_if(cell.pins.begin(), cell.pins.end(), std::mem_fn(&BLIF_PIN::is_output));
        for (const BLIF_PIN& pin : cell.pins) {
            WIRE* wire = scope.wires[pin.net];
            if (!pin.is_output) {
                m_sinks.push_back({atom.create_input_term(INPUT_PORT(pin.port), pin.index), wire, pin.is_inverted});
                continue;
            }
            HDB_INSTANCE_NAME* name = outputs == 1 ? atom.get_instance_name() : scope.net_name(pin.net);
            if (name != atom.get_instance_name())
                claim(name, cell.line);
            wire->source = atom.create_output_term(OUTPUT_PORT(pin.port), pin.index, name);
        }
        if (outputs == 0)
            atom.create_output_term(cell.kind->outputs.front().port);
    }

    void add_instance(SCOPE& parent, const BLIF_CELL& cell)
    {
        HDB_INSTANCE_NAME* name = parent.name->intern(cell.name);
        const std::string& path = m_design.instances.emplace_back(name->get_short_hpath());
        if (path.size() > BLIF_MAX_NAME_LENGTH)
            m_file.fail(cell.line,
                        fmt::format("the instance's path is longer than {} characters", BLIF_MAX_NAME_LENGTH));
        if (m_partitions.contains(path))
            add_partition(parent, cell, name);
        else
            flatten(parent, cell, name);
    }

    void flatten(SCOPE& parent, const BLIF_CELL& cell, HDB_INSTANCE_NAME* name)
    {
        SCOPE scope{*cell.model, parent.netlist, name, std::vector<WIRE*>(cell.model->nets.size())};
        for (const BLIF_PIN& pin : cell.pins) {
            if (scope.wires[pin.port])
                add_feedthrough(parent, cell, pin.net, scope.wires[pin.port]);
            else
                scope.wires[pin.port] = parent.wires[pin.net];
        }
        add_wires(scope);
        add_cells(scope);
    }

    /// For a model whose input is its output too: a wire LUT from `from` drives `net`.
    void add_feedthrough(SCOPE& scope, const BLIF_CELL& cell, BLIF_NET_ID net, const WIRE* from)
    {
        CDB_ATOM_NODE* lut = scope.netlist.create_node(ATOM_TYPE::LCELL_COMB, claim(scope.net_name(net), cell.line));
        lut->set_lutmask(CDB_LUTMASK::input_mask(0));
        m_sinks.push_back({lut->create_input_term(INPUT_PORT::DATAA), from});
        scope.wires[net]->source = lut->create_output_term(OUTPUT_PORT::COMBOUT);
    }

    void add_partition(SCOPE& parent, const BLIF_CELL& cell, HDB_INSTANCE_NAME* name)
    {
        const BLIF_MODEL& model = *cell.model;
        if (std::max(model.inputs.size(), model.outputs.size()) > MAX_PARTITION_PORTS)
            m_file.fail(cell.line, fmt::format("a partition has at most {} inputs or outputs", MAX_PARTITION_PORTS));

        CDB_ATOM_BLACKBOX* box = parent.netlist.create_node(ATOM_TYPE::BLACK_BOX, claim(name, cell.line))->as_box();
        for (const BLIF_PIN& pin : cell.pins) {
            const std::string port = boundary_name(model.nets[pin.port], pin.is_output);
            if (pin.is_output)
                parent.wires[pin.net]->source = box->add_output(port, parent.net_name(pin.net));
            else
                m_sinks.push_back({box->add_input(port), parent.wires[pin.net]});
        }
        for (const BLIF_NET_ID output : model.outputs)
            box->add_output(boundary_name(model.nets[output], true));

        CDB_ATOM_NETLIST& child = *m_design.partitions.emplace_back(std::make_unique<CDB_ATOM_NETLIST>(name));
        box->set_child_netlist(&child);
        fill_netlist(model, child, ATOM_TYPE::BOUNDARY_PORT);
    }

    HDB_INSTANCE_NAME* claim(HDB_INSTANCE_NAME* name, int line)
    {
        if (!m_claimed.insert(name).second)
            m_file.fail(line, fmt::format("two cells or nets are named \"{}\"", name->get_short_hpath()));
        return name;
    }

    const BLIF_FILE& m_file;
    const std::set<std::string>& m_partitions;
    BLIF_DESIGN m_design;
    std::deque<WIRE> m_wires;
    std::vector<SINK> m_sinks;
    std::unordered_set<const HDB_INSTANCE_NAME*> m_claimed;
};

} // namespace

BLIF_DESIGN blif_read_text(std::string_view text, std::string_view file_name, HDB_INSTANCE_NAME* root,
                           const std::set<std::string>& partitions)
{
    BLIF_FILE file = blif_parse(text, file_name);
    blif_link(file);
    return ELABORATOR(file, partitions).elaborate(root);
}

BLIF_DESIGN blif_read_file(const FIO_PATH& path, HDB_INSTANCE_NAME* root, const std::set<std::string>& partitions)
{
    return blif_read_text(blif_read_file_text(path), path.string(), root, partitions);
}

std::string blif_read_file_text(const FIO_PATH& path)
{
    // The largest device has some 2.4 million places for cells, and a design that fills it takes some hundreds of
    // megabytes of BLIF.
    constexpr size_t MAX_FILE_SIZE = size_t{1} << 30;
    return fio_read_file(path, MAX_FILE_SIZE, "a BLIF file can need");
}
