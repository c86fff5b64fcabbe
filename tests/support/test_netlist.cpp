#include "tests/support/test_netlist.h"

#include "platform/core/random.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace {

template <class PREDICATE>
CDB_ATOM_NODE* find_atom_if(const CDB_ATOM_NETLIST& top, const PREDICATE& matches)
{
    const std::vector<CDB_ATOM_NODE*> atoms = top.nodes(CDB_TRAVERSE::HIERARCHICAL);
    const auto found = std::find_if(atoms.begin(), atoms.end(), matches);
    return found == atoms.end() ? nullptr : *found;
}

template <class THING>
THING* required(THING* thing, std::string_view what, std::string_view name)
{
    if (!thing)
        throw std::invalid_argument(fmt::format("the design has no {} \"{}\"", what, name));
    return thing;
}

/// An on-set that is near half full, so that signals keep toggling, and odd, so that every input matters.
std::string random_cover(size_t inputs, GEN_RANDOM& random)
{
    std::vector<std::string> rows;
    for (size_t levels = 0; levels < size_t{1} << inputs; ++levels)
        rows.push_back(fmt::format("{:0{}b} 1\n", levels, inputs));
    random.shuffle(rows);
    rows.resize(inputs == 1 ? 1 : rows.size() / 2 - 1 + size_t{2} * random.below(2));
    return fmt::format("{}", fmt::join(rows, ""));
}

} // namespace

std::string with_end(std::string_view blif)
{
    const bool has_end = blif.substr(0, blif.find_last_not_of(" \n") + 1).ends_with(".end");
    return fmt::format("{}{}", blif, has_end ? "" : "\n.end\n");
}

CDB_ATOM_NODE* find_atom(const CDB_ATOM_NETLIST& top, std::string_view name)
{
    const HDB_INSTANCE_NAME* wanted = top.get_namespace().get_instance_name(name);
    CDB_ATOM_NODE* cell = find_atom_if(top, [wanted](const CDB_ATOM_NODE* atom) {
        return atom->get_instance_name() == wanted && !atom->is_output_port();
    });
    return cell ? cell : find_output_port(top, name);
}

CDB_ATOM_NODE* find_output_port(const CDB_ATOM_NETLIST& top, std::string_view name)
{
    const HDB_INSTANCE_NAME* wanted = top.get_namespace().get_instance_name(name);
    const auto matches = [wanted](const CDB_ATOM_NODE* atom) {
        return atom->get_instance_name() == wanted && atom->is_output_port();
    };
    return required(find_atom_if(top, matches), "atom", name);
}

CDB_ATOM_OTERM* find_oterm(const CDB_ATOM_NETLIST& top, std::string_view name)
{
    const HDB_INSTANCE_NAME* wanted = top.get_namespace().get_instance_name(name);
    for (const CDB_ATOM_NODE* atom : top.nodes(CDB_TRAVERSE::HIERARCHICAL))
        for (CDB_ATOM_OTERM* oterm : atom->oterms())
            if (oterm->get_instance_name() == wanted && !atom->is_output_port())
                return oterm;
    return required<CDB_ATOM_OTERM>(nullptr, "net", name);
}

CDB_ATOM_ITERM* find_iterm(const CDB_ATOM_NETLIST& top, std::string_view atom, INPUT_PORT port, int index)
{
    return required(find_atom(top, atom)->get_input_term_by_type(port, index), "such input on", atom);
}

TEST_NETLIST::TEST_NETLIST(std::string_view blif, const std::set<std::string>& partitions)
    : m_design(blif_read_text(with_end(blif), "test.blif", &m_root, partitions))
{
}

std::string random_blif(const RANDOM_CIRCUIT& shape)
{
    GEN_RANDOM random(shape.seed);
    std::vector<std::string> nets;
    for (int input = 0; input < shape.inputs; ++input)
        nets.push_back(fmt::format("i{}", input));
    std::string text = fmt::format(".model random\n.inputs clk {}\n.outputs", fmt::join(nets, " "));
    for (int output = 0; output < shape.outputs; ++output)
        text += fmt::format(" o{}", output);
    text += '\n';

    for (int reg = 0; reg < shape.registers; ++reg) {
        nets.push_back(fmt::format("r{}", reg));
        text += fmt::format(".latch n{} r{} re clk 0\n", random.below(shape.luts), reg);
    }
    for (int lut = 0; lut < shape.luts; ++lut) {
        std::set<std::string> inputs;
        for (int wanted = random.between(2, 6); wanted > 0; --wanted)
            inputs.insert(random.pick(nets));
        nets.push_back(fmt::format("n{}", lut));
        text += fmt::format(".names {} n{}\n{}", fmt::join(inputs, " "), lut, random_cover(inputs.size(), random));
    }
    for (int output = 0; output < shape.outputs; ++output)
        text += fmt::format(".names n{} o{}\n1 1\n", shape.luts - 1 - output % shape.luts, output);
    return text + ".end\n";
}

std::optional<FIO_PATH> find_benchmark(std::string_view name)
{
    for (FIO_PATH folder = std::filesystem::read_symlink("/proc/self/exe"); folder.has_relative_path();) {
        folder = folder.parent_path();
        const FIO_PATH path = folder / "shared" / "circuits" / fmt::format("{}.blif", name);
        if (std::filesystem::exists(path))
            return path;
    }
    return std::nullopt;
}
