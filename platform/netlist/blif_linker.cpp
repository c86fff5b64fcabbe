#include "platform/core/enums/atom_mode.h"
#include "platform/core/text.h"
#include "platform/netlist/blif_reader.h"
#include "platform/netlist/blif_syntax.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace {

// A short file can nest its models into more than any memory holds.
constexpr int MAX_DEPTH = 64;
constexpr size_t MAX_OBJECTS = 8'000'000;

std::optional<int64_t> parse_hexadecimal(std::string_view digits)
{
    const std::optional<uint64_t> value = gen_parse_digits<uint64_t>(digits, 16);
    return value ? std::optional(static_cast<int64_t>(*value)) : std::nullopt;
}

std::optional<int64_t> parse_value(const CDB_PARAMETER_DEFINITION& definition, std::string_view text)
{
    const auto value = text.starts_with("0x") ? parse_hexadecimal(text.substr(2)) : gen_parse_number<int64_t>(text);
    if (definition.parameter == ATOM_PARAMETER::PHYS_IMPL) {
        const auto mode = value ? enum_from_number<ATOM_MODE>(*value) : enum_from_name<ATOM_MODE>(text);
        const bool is_register_mode = mode == ATOM_MODE::ALE_FF || mode == ATOM_MODE::DEV_PHYS_IMPL_HIPI;
        return is_register_mode ? std::optional<int64_t>(enum_number(*mode)) : std::nullopt;
    }
    return value && *value >= definition.min && *value <= definition.max ? value : std::nullopt;
}

/// "NAME" or "NAME[3]". The index is negative when it is no number.
std::pair<std::string_view, int> split_formal(std::string_view formal)
{
    const size_t bracket = formal.find('[');
    if (bracket == std::string_view::npos || !formal.ends_with(']'))
        return {formal, 0};
    const std::string_view digits = formal.substr(bracket + 1, formal.size() - bracket - 2);
    return {formal.substr(0, bracket), gen_parse_number<int>(digits).value_or(-1)};
}

class LINKER {
public:
    explicit LINKER(BLIF_FILE& file) : m_file(file)
    {
        for (BLIF_MODEL& model : file.models)
            if (!m_models.try_emplace(model.name, ENTRY{&model}).second)
                fail(model.line, "model \"{}\" is defined twice", model.name);
    }

    void link()
    {
        const BLIF_MODEL& top = m_file.models.front();
        if (top.is_blackbox)
            fail(top.line, "the first model, \"{}\", is a black box and holds no logic", top.name);
        link_model(m_models.at(top.name), 0);
    }

private:
    enum class PROGRESS { NEW, OPEN, LINKED };

    struct ENTRY {
        BLIF_MODEL* model;
        PROGRESS progress = PROGRESS::NEW;
        int levels_below = 0;
        size_t objects = 0; ///< Its cells and nets, with those of its instances.
    };

    void link_model(ENTRY& entry, int depth)
    {
        BLIF_MODEL& model = *entry.model;
        entry.progress = PROGRESS::OPEN;
        entry.objects = model.cells.size() + model.nets.size();
        for (const BLIF_NET_ID input : model.inputs)
            model.nets[input].driver_line = model.nets[input].first_line;

        for (BLIF_CELL& cell : model.cells) {
            const auto defined = cell.is_subckt ? m_models.find(cell.model_name) : m_models.end();
            if (defined != m_models.end() && !defined->second.model->is_blackbox)
                link_instance(entry, cell, defined->second, depth + 1);
            else
                link_atom(model, cell);
            check_pins(model, cell);
        }
        add_declared_clocks(model);
        check_nets_are_driven(model);
        name_cells(model);
        entry.progress = PROGRESS::LINKED;
    }

    void link_instance(ENTRY& parent, BLIF_CELL& cell, ENTRY& child, int depth)
    {
        if (child.progress == PROGRESS::OPEN)
            fail(cell.line, "model \"{}\" is recursive: it contains itself", cell.model_name);
        if (depth + child.levels_below > MAX_DEPTH)
            fail(cell.line, "models are nested more than {} deep", MAX_DEPTH);
        if (child.progress == PROGRESS::NEW)
            link_model(child, depth);
        if (!cell.parameter_texts.empty())
            fail(cell.parameter_texts.front().line, "model \"{}\" has no parameters", cell.model_name);

        parent.levels_below = std::max(parent.levels_below, child.levels_below + 1);
        parent.objects += child.objects;
        if (parent.objects > MAX_OBJECTS)
            fail(cell.line, "the design has more than {} cells and nets", MAX_OBJECTS);
        cell.model = child.model;
        link_instance_pins(*parent.model, cell);
    }

    void link_instance_pins(BLIF_MODEL& parent, BLIF_CELL& cell)
    {
        const BLIF_MODEL& child = *cell.model;
        std::vector<bool> is_fed(child.nets.size());
        for (BLIF_PIN& pin : cell.pins) {
            const auto found = child.net_by_name.find(pin.formal);
            const BLIF_NET* port = found == child.net_by_name.end() ? nullptr : &child.nets[found->second];
            if (!port || !(port->is_input || port->is_output))
                fail(cell.line, "model \"{}\" has no port \"{}\"", child.name, pin.formal);
            pin.port = found->second;
            // A net that is both kinds of port is named twice: first as the input.
            pin.is_output = port->is_output && (!port->is_input || is_fed[pin.port]);
            is_fed[pin.port] = true;
        }
        for (const BLIF_NET_ID input : child.inputs) {
            if (is_fed[input])
                continue;
            if (input != child.implicit_clock)
                fail(cell.line, "input \"{}\" of model \"{}\" is not connected", child.nets[input].name, child.name);
            cell.pins.push_back({.formal = child.nets[input].name, .net = implicit_clock(parent), .port = input});
        }
    }

    void link_atom(BLIF_MODEL& model, BLIF_CELL& cell)
    {
        cell.kind = CDB_ATOM_DEFINITION::find_by_model_name(cell.model_name);
        if (!cell.kind)
            fail(cell.line, "unknown model \"{}\": the file gives no logic for it", cell.model_name);
        if (cell.needs_implicit_clock)
            cell.pins.back().net = implicit_clock(model);
        for (BLIF_PIN& pin : cell.pins)
            if (!link_atom_pin(*cell.kind, pin))
                fail(cell.line, "model \"{}\" has no port \"{}\"", cell.model_name, pin.formal);
        for (const BLIF_PROPERTY& property : cell.parameter_texts)
            link_parameter(cell, property);
    }

    static bool link_atom_pin(const CDB_ATOM_DEFINITION& kind, BLIF_PIN& pin)
    {
        pin.is_inverted = pin.formal.starts_with('!');
        const auto [name, index] = split_formal(pin.formal.substr(pin.is_inverted ? 1 : 0));
        pin.index = index;
        if (const CDB_INPUT_DEFINITION* input = kind.find_input_port(name)) {
            pin.port = enum_number(input->port);
            return index >= 0 && index < input->width;
        }
        const CDB_OUTPUT_DEFINITION* output = kind.find_output_port(name);
        pin.is_output = true;
        pin.port = output ? enum_number(output->port) : 0;
        return output && !pin.is_inverted && index >= 0 && index < output->width;
    }

    void link_parameter(BLIF_CELL& cell, const BLIF_PROPERTY& property)
    {
        const bool is_memory = cell.kind->find_output_port(OUTPUT_PORT::RAM_DATA_OUT) != nullptr;
        if (is_memory && gen_toupper(property.name) == CDB_CONTENTS_KEY) {
            const std::string_view digits = property.value.substr(property.value.starts_with("0x") ? 2 : 0);
            if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
                fail(property.line, "{} must be a hexadecimal number", CDB_CONTENTS_KEY);
            cell.attributes.push_back({property.line, CDB_CONTENTS_KEY, digits});
            return;
        }
        const auto parameter = enum_from_name<ATOM_PARAMETER>(property.name);
        const CDB_PARAMETER_DEFINITION* definition = parameter ? cell.kind->find_parameter(*parameter) : nullptr;
        if (!definition)
            fail(property.line, "model \"{}\" has no parameter \"{}\"", cell.model_name, property.name);
        const std::optional<int64_t> value = parse_value(*definition, property.value);
        if (!value)
            fail(property.line, "\"{:.40}\" is not a value of {}", property.value, property.name);
        cell.parameters.emplace_back(*parameter, *value);
    }

    void check_pins(BLIF_MODEL& model, const BLIF_CELL& cell)
    {
        std::set<std::tuple<bool, int, int>> connected;
        for (const BLIF_PIN& pin : cell.pins) {
            if (cell.is_subckt && !connected.emplace(pin.is_output, pin.port, pin.index).second)
                fail(cell.line, "port \"{}\" is connected twice", pin.formal);
            if (!pin.is_output)
                continue;
            BLIF_NET& net = model.nets[pin.net];
            if (const int other_line = std::exchange(net.driver_line, cell.line))
                fail(cell.line, "net \"{}\" is driven twice: here and on line {}", net.name, other_line);
        }
    }

    static void add_clock_input(BLIF_MODEL& model, BLIF_NET_ID clock, std::string_view mark)
    {
        BLIF_NET& net = model.nets[clock];
        net.is_input = true;
        net.driver_line = net.first_line;
        net.clock_mark = mark;
        model.inputs.push_back(clock);
    }

    BLIF_NET_ID implicit_clock(BLIF_MODEL& model)
    {
        if (!model.implicit_clock) {
            std::string name = "clock";
            for (int number = 1; model.net_by_name.contains(name); ++number)
                name = fmt::format("clock_{}", number);
            model.implicit_clock = model.use_net(m_file.made_names.emplace_back(name), model.line);
            add_clock_input(model, *model.implicit_clock, BLIF_CLOCK_IMPLICIT);
        }
        return *model.implicit_clock;
    }

    static void add_declared_clocks(BLIF_MODEL& model)
    {
        for (const BLIF_NET_ID clock : model.declared_clocks)
            if (model.nets[clock].driver_line == 0)
                add_clock_input(model, clock, BLIF_CLOCK_DECLARED);
    }

    void check_nets_are_driven(BLIF_MODEL& model) const
    {
        for (BLIF_NET& net : model.nets) {
            if (net.driver_line != 0)
                continue;
            if (net.name != "$true" && net.name != "$false" && net.name != "$undef")
                fail(net.first_line, "net \"{}\" is not driven", net.name);
            net.constant = net.name == "$true";
        }
    }

    /// An atom without `.cname` is named after its first output, and anything else after its model.
    void name_cells(BLIF_MODEL& model)
    {
        std::set<std::string_view> given;
        for (const BLIF_CELL& cell : model.cells)
            if (!cell.name.empty() && !given.insert(cell.name).second)
                fail(cell.line, "two cells are named \"{}\"", cell.name);

        std::map<std::string_view, int> next_number;
        for (BLIF_CELL& cell : model.cells) {
            const auto output = std::find_if(cell.pins.begin(), cell.pins.end(), std::mem_fn(&BLIF_PIN::is_output));
            if (cell.name.empty() && cell.kind && output != cell.pins.end())
                cell.name = model.nets[output->net].name;
            while (cell.name.empty()) {
                const std::string name = fmt::format("{}_{}", cell.model_name, next_number[cell.model_name]++);
                if (!given.contains(name) && !model.net_by_name.contains(name))
                    cell.name = m_file.made_names.emplace_back(name);
            }
        }
    }

    template <class... ARGS>
    [[noreturn]] void fail(int line, fmt::format_string<const ARGS&...> format, const ARGS&... arguments) const
    {
        m_file.fail(line, fmt::vformat(format, fmt::make_format_args(arguments...)));
    }

    BLIF_FILE& m_file;
    std::map<std::string_view, ENTRY> m_models;
};

} // namespace

void blif_link(BLIF_FILE& file)
{
    LINKER(file).link();
}
