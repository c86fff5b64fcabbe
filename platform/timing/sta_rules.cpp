#include "platform/timing/sta_rules.h"

#include "platform/netlist/cdb_atom_node.h"

#include <numeric>

namespace {

using OBJECT = SDC_OBJECT::KIND;

// Each exception has two marks: its start or end was met, and its through point was.
int end_mark(size_t exception)
{
    return static_cast<int>(2 * exception);
}
int through_mark(size_t exception)
{
    return end_mark(exception) + 1;
}

bool includes(const std::vector<bool>& clocks, int clock)
{
    return clocks.empty() || clocks[static_cast<size_t>(clock)];
}

STA_TIMES uniform_times(STA_TAG tag, PICOSECONDS early, PICOSECONDS late)
{
    STA_TIMES times{tag};
    times.early.fill(early);
    times.late.fill(late);
    return times;
}

/// The bounds of one port against each clock edge.
class PORT_BOUNDS {
public:
    struct BOUNDS {
        std::optional<PICOSECONDS> min;
        std::optional<PICOSECONDS> max;
    };

    void apply(STA_TAG edge, const SDC_PORT_DELAY& delay)
    {
        if (!delay.add_delay)
            std::erase_if(m_bounds, [&](const auto& entry) { return entry.first != edge; });
        BOUNDS& bounds = m_bounds[edge];
        if (delay.min)
            bounds.min = delay.add_delay ? std::min(*delay.min, bounds.min.value_or(*delay.min)) : delay.min;
        if (delay.max)
            bounds.max = delay.add_delay ? std::max(*delay.max, bounds.max.value_or(*delay.max)) : delay.max;
    }
    const std::map<STA_TAG, BOUNDS>& get() const { return m_bounds; }

private:
    std::map<STA_TAG, BOUNDS> m_bounds;
};

} // namespace

void SDC_NAME_INDEX::add(const SDC_OBJECT& object, int record)
{
    if (object.pattern.find_first_of("*?") == std::string::npos)
        m_plain.emplace(object.pattern, ENTRY{object, record});
    else
        m_wild.push_back({object, record});
}

std::vector<int> SDC_NAME_INDEX::find(const CDB_ATOM_NODE& atom) const
{
    if (empty())
        return {};
    const std::string name = atom.get_string_hpath();
    const OBJECT kind = atom.is_port() ? OBJECT::PORT : OBJECT::CELL;
    std::vector<int> records;
    const auto consider = [&](const ENTRY& entry) {
        if ((entry.object.kind == OBJECT::ANY || entry.object.kind == kind) && sdc_matches(entry.object.pattern, name))
            records.push_back(entry.record);
    };
    for (auto [entry, end] = m_plain.equal_range(name); entry != end; ++entry)
        consider(entry->second);
    std::for_each(m_wild.begin(), m_wild.end(), consider);
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

STA_RULES::STA_RULES(const SDC_CONSTRAINTS& constraints, const std::vector<std::string>& clock_ports,
                     const std::vector<SDC_EXCEPTION>& selection)
    : m_constraints(constraints)
{
    for (const SDC_CLOCK& clock : constraints.clocks)
        add_clock(clock);
    if (constraints.clocks.empty())
        for (const std::string& port : clock_ports)
            add_clock({port, SDC_CONSTRAINTS::DEFAULT_PERIOD, {{port, OBJECT::PORT}}, 0, std::nullopt});

    add_latencies();
    for (const SDC_UNCERTAINTY& values : constraints.uncertainties)
        m_uncertainties.push_back({sort_out(values.from, nullptr, 0), sort_out(values.to, nullptr, 0), values});
    const auto index_ports = [](const std::vector<SDC_PORT_DELAY>& delays, SDC_NAME_INDEX& index) {
        for (size_t record = 0; record < delays.size(); ++record)
            for (const SDC_OBJECT& port : delays[record].ports)
                index.add(port, static_cast<int>(record));
    };
    index_ports(constraints.input_delays, m_input_delays);
    index_ports(constraints.output_delays, m_output_delays);
    for (const SDC_EXCEPTION& exception : constraints.exceptions)
        add_exception(exception, false);
    for (const SDC_EXCEPTION& exception : selection)
        add_exception(exception, true);
}

void STA_RULES::add_clock(const SDC_CLOCK& clock)
{
    const int id = static_cast<int>(m_clocks.size()) + 1;
    m_clocks.push_back(
        {id, clock.name, clock.period, clock.rise, clock.fall.value_or(clock.rise + clock.period / 2), 0});
    for (const SDC_OBJECT& source : clock.sources)
        m_clock_sources.add(source, id);
}

void STA_RULES::add_latencies()
{
    for (size_t record = 0; record < m_constraints.latencies.size(); ++record) {
        const SDC_LATENCY& latency = m_constraints.latencies[record];
        const CLOCK_SET clocks = sort_out(latency.objects, &m_latencies, static_cast<int>(record));
        for (STA_CLOCK& clock : m_clocks)
            if (includes(clocks, clock.id))
                clock.latency = latency.latency;
    }
}

void STA_RULES::add_exception(const SDC_EXCEPTION& exception, bool is_selection)
{
    const size_t index = m_exceptions.size();
    m_exceptions.push_back({sort_out(exception.from, &m_starts, end_mark(index)),
                            sort_out(exception.to, &m_ends, end_mark(index)), exception, is_selection});
    for (const SDC_OBJECT& object : exception.through)
        m_throughs.add(object, through_mark(index));
}

STA_RULES::CLOCK_SET STA_RULES::sort_out(const SDC_OBJECTS& objects, SDC_NAME_INDEX* index, int record) const
{
    CLOCK_SET clocks(objects.empty() ? 0 : m_clocks.size() + 1);
    for (const SDC_OBJECT& object : objects) {
        const bool may_be_clock = object.kind == OBJECT::ANY || object.kind == OBJECT::CLOCK;
        bool is_clock = false;
        for (const STA_CLOCK& clock : m_clocks)
            if (may_be_clock && sdc_matches(object.pattern, clock.name))
                clocks[static_cast<size_t>(clock.id)] = is_clock = true;
        if (!is_clock && index)
            index->add(object, record);
    }
    return clocks;
}

void STA_RULES::add_clock_sources(const CDB_ATOM_NODE& atom, STA_TIMES_MERGER& clocks) const
{
    for (const int id : m_clock_sources.find(atom)) {
        const PICOSECONDS latency = m_clocks[static_cast<size_t>(id - 1)].latency;
        clocks.add(uniform_times({static_cast<uint16_t>(id)}, latency, latency));
    }
}

PICOSECONDS STA_RULES::get_pin_latency(const CDB_ATOM_NODE& atom) const
{
    const std::vector<int> records = m_latencies.find(atom);
    return records.empty() ? 0 : m_constraints.latencies[static_cast<size_t>(records.back())].latency;
}

void STA_RULES::add_port_times(const CDB_ATOM_NODE& port, STA_TIMES_MERGER& times)
{
    const bool is_output = port.is_output_port();
    const std::vector<SDC_PORT_DELAY>& delays = is_output ? m_constraints.output_delays : m_constraints.input_delays;
    const uint32_t marks = is_output ? get_end_marks(port) : get_start_marks(port);

    PORT_BOUNDS port_bounds;
    for (const int record : (is_output ? m_output_delays : m_input_delays).find(port)) {
        const SDC_PORT_DELAY& delay = delays[static_cast<size_t>(record)];
        const uint16_t flags = delay.clock_fall ? STA_TAG::FALLING : 0;
        for (const STA_CLOCK& clock : m_clocks)
            if (clock.name == delay.clock)
                port_bounds.apply({static_cast<uint16_t>(clock.id), flags, marks}, delay);
    }
    for (const auto& [edge, bounds] : port_bounds.get()) {
        STA_TAG tag = edge;
        tag.flags |=
            static_cast<uint16_t>((bounds.min ? 0 : STA_TAG::ONLY_LONG) | (bounds.max ? 0 : STA_TAG::ONLY_SHORT));
        const PICOSECONDS latency = m_clocks[tag.clock - 1U].latency * (is_output ? -1 : 1);
        times.add(uniform_times(tag, bounds.min.value_or(0) + latency, bounds.max.value_or(0) + latency));
    }
    // A minimum delay that names the port constrains it even without a clock.
    if (port_bounds.get().empty() && marks != 0)
        times.add({{STA_NO_CLOCK, 0, marks}});
}

uint32_t STA_RULES::intern(const std::vector<int>& marks)
{
    if (marks.empty())
        return 0;
    const auto [entry, is_new] = m_mark_set_ids.try_emplace(marks, m_mark_sets.size());
    if (is_new)
        m_mark_sets.push_back(marks);
    return entry->second;
}

uint32_t STA_RULES::unite(uint32_t marks, uint32_t more)
{
    if (more == 0)
        return marks;
    std::vector<int> both;
    std::set_union(m_mark_sets[marks].begin(), m_mark_sets[marks].end(), m_mark_sets[more].begin(),
                   m_mark_sets[more].end(), std::back_inserter(both));
    return intern(both);
}

STA_RELATION STA_RULES::relate(STA_TAG head, STA_TAG tail) const
{
    STA_RELATION relation = relate_edges(head, tail);
    apply_exceptions(head, tail, relation);
    apply_uncertainty(head, tail, relation);
    if (head.has(STA_TAG::ONLY_LONG) || tail.has(STA_TAG::ONLY_LONG))
        relation.shortest.reset();
    if (head.has(STA_TAG::ONLY_SHORT) || tail.has(STA_TAG::ONLY_SHORT))
        relation.longest.reset();
    return relation;
}

// Over all cycles, the distances from a launching to a capturing edge differ by the multiples of the periods' greatest
// common divisor. Setup takes the least distance above 0, and hold the one before it.
STA_RELATION STA_RULES::relate_edges(STA_TAG head, STA_TAG tail) const
{
    if (head.clock == STA_NO_CLOCK || tail.clock == STA_NO_CLOCK)
        return {};
    const STA_CLOCK& launch = m_clocks[head.clock - 1U];
    const STA_CLOCK& capture = m_clocks[tail.clock - 1U];
    const PICOSECONDS step = std::gcd(launch.period, capture.period);
    const PICOSECONDS distance = (tail.has(STA_TAG::FALLING) ? capture.fall : capture.rise) -
                                 (head.has(STA_TAG::FALLING) ? launch.fall : launch.rise);
    const PICOSECONDS setup = distance % step > 0 ? distance % step : distance % step + step;
    return {setup, setup - step, setup};
}

bool STA_RULES::applies(size_t exception, STA_TAG head, STA_TAG tail) const
{
    const auto has_mark = [this](STA_TAG tag, int mark) {
        return std::binary_search(m_mark_sets[tag.marks].begin(), m_mark_sets[tag.marks].end(), mark);
    };
    const EXCEPTION& rule = m_exceptions[exception];
    return (includes(rule.from, head.clock) || has_mark(head, end_mark(exception))) &&
           (includes(rule.to, tail.clock) || has_mark(tail, end_mark(exception))) &&
           (rule.values.through.empty() || has_mark(head, through_mark(exception)) ||
            has_mark(tail, through_mark(exception)));
}

void STA_RULES::apply_exceptions(STA_TAG head, STA_TAG tail, STA_RELATION& relation) const
{
    bool is_hold_false = false;
    for (size_t index = 0; index < m_exceptions.size(); ++index) {
        const EXCEPTION& rule = m_exceptions[index];
        if (applies(index, head, tail) == rule.is_selection)
            continue;
        if (rule.values.min_delay) {
            relation.shortest = rule.values.min_delay;
            continue;
        }
        if (rule.values.cuts_setup)
            relation.longest.reset();
        is_hold_false |= rule.values.cuts_hold;
    }
    if (is_hold_false)
        relation.shortest.reset();
}

void STA_RULES::apply_uncertainty(STA_TAG head, STA_TAG tail, STA_RELATION& relation) const
{
    if (tail.clock == STA_NO_CLOCK)
        return;
    PICOSECONDS setup = 0;
    PICOSECONDS hold = 0;
    // One between two named clocks holds over one of the capturing clock alone.
    for (const bool names_both : {false, true}) {
        for (const UNCERTAINTY& rule : m_uncertainties) {
            if (rule.from.empty() != names_both && includes(rule.from, head.clock) && includes(rule.to, tail.clock)) {
                setup = rule.values.setup.value_or(setup);
                hold = rule.values.hold.value_or(hold);
            }
        }
    }
    if (relation.longest)
        *relation.longest -= setup;
    if (relation.shortest)
        *relation.shortest += hold;
}
