#include "platform/fitter/recompile/rr_netlist_diff.h"

#include "platform/fitter/taps/spam_factory.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lut_function.h"
#include "platform/netlist/retimed_mark.h"
#include "platform/project/qhd_design.h"

#include <algorithm>

namespace {

/// How many wires and copies in a row are looked through. It also ends a ring of them.
constexpr int MAX_DEPTH = 64;

/// These say how a cell is built, and not what it does.
constexpr std::array IMPLEMENTATION_PARAMETERS{ATOM_PARAMETER::TAINT_ID, ATOM_PARAMETER::PHYS_IMPL,
                                               ATOM_PARAMETER::PULSE_WIDTH, ATOM_PARAMETER::TIME_BORROW,
                                               ATOM_PARAMETER::TIMING_DONT_TOUCH};

using PAIRING_KEY = std::tuple<const HDB_INSTANCE_NAME*, ATOM_TYPE, bool, bool>;

PAIRING_KEY key_of(const CDB_ATOM_NODE* atom)
{
    return {atom->get_instance_name(), atom->get_type(), atom->is_output_port(), CUT_HIPI_UTIL::is_ff_bypassed(atom)};
}

struct WIRE {
    const CDB_ATOM_OTERM* source;
    bool is_inverted;
};

std::optional<WIRE> as_wire(const CDB_ATOM_NODE* atom)
{
    if (CUT_HIPI_UTIL::is_ff_bypassed(atom) && CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(atom)) {
        const CDB_ATOM_ITERM* data = atom->get_input_term_by_type(INPUT_PORT::D);
        if (const CDB_ATOM_OTERM* source = data ? data->get_source(CDB_TRAVERSE::LOCAL) : nullptr)
            return WIRE{source, data->is_inverted()};
    }
    if (const auto function = CUT_LUT_FUNCTION::of(atom); function && function->is_wire_or_inverter())
        return WIRE{function->inputs.front(), !function->is_wire()};
    return std::nullopt;
}

std::optional<bool> invert_if(std::optional<bool> relation, bool inverts)
{
    return relation ? std::optional(*relation != inverts) : std::nullopt;
}

/// The terminals of a box are numbered as they were made, so there only the name counts.
bool is_same_output(const CDB_ATOM_OTERM* a, const CDB_ATOM_OTERM* b)
{
    return a->get_my_node()->is_box()
               ? a->get_wysiwyg_port_name() == b->get_wysiwyg_port_name()
               : a->get_port_type() == b->get_port_type() && a->get_literal_index() == b->get_literal_index();
}

CDB_ATOM_ITERM* find_like(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm)
{
    return atom->is_box() ? atom->as_box()->find_input(iterm->get_wysiwyg_port_name())
                          : atom->get_input_term_by_type(iterm->get_port_type(), iterm->get_literal_index());
}

/// Every input that either atom has.
std::vector<std::pair<CDB_ATOM_ITERM*, const CDB_ATOM_ITERM*>> pair_inputs(const CDB_ATOM_NODE* fitted,
                                                                           const CDB_ATOM_NODE* wanted)
{
    std::vector<std::pair<CDB_ATOM_ITERM*, const CDB_ATOM_ITERM*>> pairs;
    for (const CDB_ATOM_ITERM* iterm : wanted->iterms())
        pairs.emplace_back(find_like(fitted, iterm), iterm);
    for (CDB_ATOM_ITERM* iterm : fitted->iterms()) {
        if (!find_like(wanted, iterm))
            pairs.emplace_back(iterm, nullptr);
    }
    return pairs;
}

bool has_parameters_of(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other)
{
    return std::ranges::all_of(other->parameters(), [&](const CDB_ATOM_NODE::PARAMETER& parameter) {
        return std::ranges::count(IMPLEMENTATION_PARAMETERS, parameter.first) > 0 ||
               atom->get_parameter(parameter.first) == parameter.second;
    });
}

/// The fit gives periphery cells delays and electrical settings of their own.
bool is_configured_alike(const CDB_ATOM_NODE* fitted, const CDB_ATOM_NODE* wanted)
{
    return has_parameters_of(fitted, wanted) &&
           (!CUT_ATOM_UTIL::can_be_in_core(wanted) || has_parameters_of(wanted, fitted)) &&
           fitted->get_metadata(CDB_CONTENTS_KEY) == wanted->get_metadata(CDB_CONTENTS_KEY);
}

/// An input of the logic analyzer that the source ties off is the tap flow's to connect.
bool is_tap(const CDB_ATOM_NODE* box, const CDB_ATOM_ITERM* wanted)
{
    const QHD_PARTITION* partition =
        box->is_box() ? QHD_DESIGN::current().find_partition(box->get_instance_name()) : nullptr;
    return partition && partition->is_debug() && SPAM_FACTORY::is_spam_needed() &&
           !(wanted && wanted->get_source(CDB_TRAVERSE::LOCAL));
}

/// The atoms that feed these within their netlist, themselves included, up to and including those that end the walk.
template <class ENDS>
std::vector<const CDB_ATOM_NODE*> collect_cone(std::vector<const CDB_ATOM_NODE*> cone, const ENDS& ends_walk)
{
    const size_t roots = cone.size();
    std::unordered_set<const CDB_ATOM_NODE*> seen(cone.begin(), cone.end());
    for (size_t next = 0; next < cone.size(); ++next) {
        if (next >= roots && ends_walk(cone[next]))
            continue;
        for (const CDB_ATOM_ITERM* iterm : cone[next]->iterms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
            if (source && seen.insert(source->get_my_node()).second)
                cone.push_back(source->get_my_node());
        }
    }
    return cone;
}

} // namespace

RR_NETLIST_DIFF::RR_NETLIST_DIFF(CDB_ATOM_NETLIST& fitted, const CDB_ATOM_NETLIST& wanted,
                                 std::vector<const CDB_ATOM_NODE*> edited)
    : m_fitted(fitted)
{
    spread_edits(std::move(edited));
    pair_by_name(wanted);
    const std::vector<CDB_ATOM_NODE*> wanted_atoms = wanted.nodes(CDB_TRAVERSE::LOCAL);
    for (const CDB_ATOM_NODE* atom : wanted_atoms) {
        if (CDB_ATOM_NODE* namesake = find_fitted(atom))
            compare(namesake, atom);
    }
    for (const CDB_ATOM_NODE* atom : wanted_atoms) {
        if (!find_fitted(atom) && !m_covered.contains(atom))
            add_new_cell(atom);
    }
    // The list grows while it is walked.
    for (size_t next = 0; next < m_new_cells.size(); ++next) {
        for (const CDB_ATOM_ITERM* iterm : m_new_cells[next]->iterms())
            require_driver_of(iterm);
    }
}

CDB_ATOM_NODE* RR_NETLIST_DIFF::find_fitted(const CDB_ATOM_NODE* wanted) const
{
    const auto found = m_fitted_by_wanted.find(wanted);
    return found == m_fitted_by_wanted.end() ? nullptr : found->second;
}

const CDB_ATOM_NODE* RR_NETLIST_DIFF::find_wanted(const CDB_ATOM_NODE* fitted) const
{
    const auto found = m_wanted_by_fitted.find(fitted);
    return found == m_wanted_by_fitted.end() ? nullptr : found->second;
}

void RR_NETLIST_DIFF::pair_by_name(const CDB_ATOM_NETLIST& wanted)
{
    std::map<PAIRING_KEY, const CDB_ATOM_NODE*> unpaired;
    for (const CDB_ATOM_NODE* atom : wanted.nodes(CDB_TRAVERSE::LOCAL))
        unpaired.emplace(key_of(atom), atom);

    for (CDB_ATOM_NODE* atom : m_fitted.nodes(CDB_TRAVERSE::LOCAL)) {
        if (is_retimed(atom))
            continue;
        if (const auto namesake = unpaired.extract(key_of(atom))) {
            m_fitted_by_wanted.emplace(namesake.mapped(), atom);
            m_wanted_by_fitted.emplace(atom, namesake.mapped());
        } else if (!atom->needs_site() &&
                   !atom->get_instance_name()->test_flag(HDB_INSTANCE_NAME_FLAG::FITTER_CREATED)) {
            m_unsupported.push_back(atom);
        }
    }
}

void RR_NETLIST_DIFF::spread_edits(std::vector<const CDB_ATOM_NODE*> edited)
{
    while (!edited.empty()) {
        const CDB_ATOM_NODE* atom = edited.back();
        edited.pop_back();
        if (!m_affected.insert(atom).second)
            continue;
        // What drove an output of the device in the source now drives its buffer.
        const CDB_ATOM_OTERM* pad = atom->is(ATOM_TYPE::PIN) ? atom->get_source_of(INPUT_PORT::D) : nullptr;
        if (pad && pad->get_my_node()->is_io_pad())
            m_affected.insert(CUT_ATOM_IO::get_output_buffer(pad->get_my_node()));
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            for (const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::LOCAL)) {
                if (!sink->get_my_node()->is_ff())
                    edited.push_back(sink->get_my_node());
            }
        }
    }
}

// Retimed logic cannot be compared cell by cell. But the fit made it from the logic that lies between the same cells in
// the source, so it is right for as long as no edit has touched that.
bool RR_NETLIST_DIFF::keeps_retiming(const CDB_ATOM_NODE* fitted)
{
    const auto is_landmark = [this](const CDB_ATOM_NODE* atom) { return !atom->is_ff() && find_wanted(atom); };
    const std::vector<const CDB_ATOM_NODE*> present = collect_cone({fitted}, is_landmark);
    if (std::ranges::none_of(present, is_retimed))
        return false;

    std::vector<const CDB_ATOM_NODE*> roots;
    std::unordered_set<const CDB_ATOM_NODE*> landmarks;
    for (const CDB_ATOM_NODE* atom : present) {
        if (atom != fitted && is_landmark(atom))
            landmarks.insert(find_wanted(atom));
        else if (const CDB_ATOM_NODE* namesake = find_wanted(atom))
            roots.push_back(namesake);
    }
    const auto goal = collect_cone(roots, [&](const CDB_ATOM_NODE* atom) { return landmarks.contains(atom); });
    if (std::ranges::any_of(goal, [this](const CDB_ATOM_NODE* atom) { return m_affected.contains(atom); }))
        return false;
    m_covered.insert(goal.begin(), goal.end());
    return true;
}

void RR_NETLIST_DIFF::compare(CDB_ATOM_NODE* fitted, const CDB_ATOM_NODE* wanted)
{
    if (CUT_ATOM_UTIL::can_be_in_core(wanted)) {
        if (!is_same_cell(fitted, wanted, 0) && !keeps_retiming(fitted))
            add_new_cell(wanted);
        return;
    }
    if (!is_configured_alike(fitted, wanted))
        m_unsupported.push_back(wanted);
    for (const auto& [fitted_input, wanted_input] : pair_inputs(fitted, wanted)) {
        if (is_same_input(fitted_input, wanted_input, 0) || is_tap(fitted, wanted_input) || keeps_retiming(fitted))
            continue;
        m_rewirings.push_back({fitted, fitted_input, wanted_input});
        require_driver_of(wanted_input);
    }
}

void RR_NETLIST_DIFF::add_new_cell(const CDB_ATOM_NODE* wanted)
{
    if (m_is_new.insert(wanted).second)
        (CUT_ATOM_UTIL::can_be_in_core(wanted) ? m_new_cells : m_unsupported).push_back(wanted);
}

void RR_NETLIST_DIFF::require_driver_of(const CDB_ATOM_ITERM* wanted)
{
    const CDB_ATOM_OTERM* source = wanted ? wanted->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
    if (source && !find_fitted(source->get_my_node()))
        add_new_cell(source->get_my_node());
}

// A fitted cell with a namesake will do what that does, whether it does so now or is about to be replaced.
std::optional<bool> RR_NETLIST_DIFF::relate(const CDB_ATOM_OTERM* fitted, const CDB_ATOM_OTERM* wanted, int depth)
{
    const CDB_ATOM_NODE* namesake = find_wanted(fitted->get_my_node());
    if (namesake == wanted->get_my_node())
        return is_same_output(fitted, wanted) ? std::optional(false) : std::nullopt;
    if (depth > MAX_DEPTH)
        return std::nullopt;
    if (const std::optional<WIRE> wire = namesake ? std::nullopt : as_wire(fitted->get_my_node()))
        return invert_if(relate(wire->source, wanted, depth + 1), wire->is_inverted);

    std::optional<bool> relation;
    if (const std::optional<WIRE> wire = as_wire(wanted->get_my_node()))
        relation = invert_if(relate(fitted, wire->source, depth + 1), wire->is_inverted);
    else if (!namesake && is_same_output(fitted, wanted) &&
             is_copy(fitted->get_my_node(), wanted->get_my_node(), depth))
        relation = false;
    if (relation)
        m_covered.insert(wanted->get_my_node());
    return relation;
}

bool RR_NETLIST_DIFF::is_copy(const CDB_ATOM_NODE* fitted, const CDB_ATOM_NODE* wanted, int depth)
{
    if (fitted->get_type() != wanted->get_type() || !fitted->needs_site())
        return false;
    // A pair that is met again while it is being compared counts as different.
    const auto [known, is_first_time] = m_known_copies.emplace(std::pair(fitted->get_id(), wanted->get_id()), false);
    if (is_first_time)
        known->second = is_same_cell(fitted, wanted, depth + 1);
    return known->second;
}

bool RR_NETLIST_DIFF::is_same_cell(const CDB_ATOM_NODE* fitted, const CDB_ATOM_NODE* wanted, int depth)
{
    if (const std::optional<bool> answer = is_same_lut(fitted, wanted, depth))
        return *answer;
    const auto is_present = [&](const CDB_ATOM_OTERM* oterm) {
        return fitted->get_output_term_by_type(oterm->get_port_type(), oterm->get_literal_index()) != nullptr;
    };
    return is_configured_alike(fitted, wanted) && std::ranges::all_of(wanted->oterms(), is_present) &&
           std::ranges::all_of(pair_inputs(fitted, wanted),
                               [&](const auto& inputs) { return is_same_input(inputs.first, inputs.second, depth); });
}

/// None unless both are plain LUTs.
std::optional<bool> RR_NETLIST_DIFF::is_same_lut(const CDB_ATOM_NODE* fitted, const CDB_ATOM_NODE* wanted, int depth)
{
    const std::optional<CUT_LUT_FUNCTION> present = CUT_LUT_FUNCTION::of(fitted);
    const std::optional<CUT_LUT_FUNCTION> goal = CUT_LUT_FUNCTION::of(wanted);
    if (!present || !goal)
        return std::nullopt;

    // Each fitted input as a function of the wanted ones. Most have kept their position, so that is tried first.
    const size_t width = goal->inputs.size();
    std::vector<uint64_t> inputs;
    for (size_t position = 0; position < present->inputs.size(); ++position) {
        for (size_t step = 0; step < width && inputs.size() == position; ++step) {
            const size_t candidate = (position + step) % width;
            if (const auto is_inverted = relate(present->inputs[position], goal->inputs[candidate], depth)) {
                const uint64_t mask = CDB_LUTMASK::input_mask(static_cast<int>(candidate));
                inputs.push_back(*is_inverted ? ~mask : mask);
            }
        }
        if (inputs.size() == position)
            return false;
    }
    return cdb_compose_lutmask(present->mask, inputs) == goal->mask;
}

bool RR_NETLIST_DIFF::is_same_input(const CDB_ATOM_ITERM* fitted, const CDB_ATOM_ITERM* wanted, int depth)
{
    const CDB_ATOM_OTERM* present = fitted ? fitted->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
    const CDB_ATOM_OTERM* goal = wanted ? wanted->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
    if (present || goal)
        return present && goal && relate(present, goal, depth) == (fitted->is_inverted() != wanted->is_inverted());

    const auto level_of = [&](const CDB_ATOM_ITERM* iterm) {
        return iterm && iterm->is_connected() ? iterm->is_vcc() : CUT_ATOM_UTIL::floats_high(fitted ? fitted : wanted);
    };
    return level_of(fitted) == level_of(wanted);
}

size_t RR_NETLIST_DIFF::get_largest_cloud() const
{
    std::unordered_set<const CDB_ATOM_NODE*> unseen(m_new_cells.begin(), m_new_cells.end());
    size_t largest = 0;
    for (const CDB_ATOM_NODE* seed : m_new_cells) {
        std::vector<const CDB_ATOM_NODE*> cloud;
        const auto visit = [&](const CDB_ATOM_NODE* cell) {
            if (unseen.erase(cell) > 0)
                cloud.push_back(cell);
        };
        visit(seed);
        for (size_t next = 0; next < cloud.size(); ++next) {
            for (const CDB_ATOM_ITERM* iterm : cloud[next]->iterms()) {
                if (const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL))
                    visit(source->get_my_node());
            }
            for (const CDB_ATOM_OTERM* oterm : cloud[next]->oterms()) {
                for (const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::LOCAL))
                    visit(sink->get_my_node());
            }
        }
        largest = std::max(largest, cloud.size());
    }
    return largest;
}
