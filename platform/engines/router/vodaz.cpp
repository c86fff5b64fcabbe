#include "platform/engines/router/vodaz.h"

#include "platform/engines/router/negotiation.h"
#include "platform/engines/router/worklist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <optional>

namespace {

/// How often further routes are moved out of the way before a failure is accepted.
constexpr int MOST_EVICTION_ROUNDS = 8;

struct REQUEST {
    CDB_ATOM_ITERM* sink;
    bool is_anew;
};

/// One call of the router: a negotiation for what was asked, and more for the clocks of the registers that it moved.
class ROUTING_RUN {
public:
    ROUTING_RUN(CDB_CHIP_DB_ENTRY& chip, const VODAZ::IR_PARAMS& params) : m_chip(chip), m_params(params) {}

    VODAZ::IR_RESULT route(std::vector<REQUEST> requests)
    {
        for (const REQUEST& request : requests)
            m_sinks.push_back(request.sink);
        while (!requests.empty()) {
            const ROUND round = route_round(requests);
            if (round.negotiation_end)
                m_negotiation_end = round.negotiation_end;
            for (const ROUTE_JOB& job : round.jobs) {
                m_sinks.push_back(job.sink);
                m_reasons[job.sink] = round.failure;
            }
            requests = requests_for_clocks(round.clocks);
            m_params.timing_driven = false;
        }
        return summarize();
    }

private:
    struct ROUND {
        std::vector<ROUTE_JOB> jobs;
        std::vector<CDB_ATOM_ITERM*> clocks;
        VODAZ::IR_FAILURE failure = VODAZ::IR_FAILURE::NONE;
        std::optional<VODAZ::IR_NEGOTIATION_END> negotiation_end;
    };

    /// Other routes are moved only if that makes everything fit.
    ROUND route_round(const std::vector<REQUEST>& requests)
    {
        const CHECKPOINT_ID start = CDB_JOURNAL::get().get_checkpoint();
        ROUND round = attempt(requests);
        if (round.failure == VODAZ::IR_FAILURE::NONE || !m_params.aggressive_routability)
            return round;

        std::vector<REQUEST> widened = requests;
        for (int count = 0; count < MOST_EVICTION_ROUNDS && add_obstructing_sinks(round, widened); ++count) {
            CDB_JOURNAL::get().restore(start);
            round = attempt(widened);
            if (round.failure == VODAZ::IR_FAILURE::NONE)
                return round;
        }
        if (widened.size() == requests.size())
            return round;
        CDB_JOURNAL::get().restore(start);
        return attempt(requests);
    }

    ROUND attempt(const std::vector<REQUEST>& requests)
    {
        ROUTE_WORKLIST worklist(m_chip, m_params);
        for (const REQUEST& request : requests)
            request.is_anew ? worklist.add_anew(request.sink) : worklist.add(request.sink);

        ROUND round{worklist.take_jobs()};
        if (!round.jobs.empty()) {
            ROUTE_NEGOTIATION negotiation(m_chip, round.jobs, m_params);
            round.failure = negotiation.run();
            round.negotiation_end = negotiation.get_end();
            m_search_steps += negotiation.get_search_steps();
            negotiation.write();
        }
        round.clocks = worklist.clocks_of_moved_registers();
        return round;
    }

    /// Tells whether there were any that the round had not rerouted already.
    bool add_obstructing_sinks(const ROUND& round, std::vector<REQUEST>& requests)
    {
        const CDB_RE_ROUTING& routing = m_chip.get_routing();
        std::vector<ROUTE_JOB> failed;
        std::unordered_set<const CDB_ATOM_ITERM*> known;
        for (const ROUTE_JOB& job : round.jobs) {
            known.insert(job.sink);
            if (routing.find(job.sink) == RECORD_ID::NONE)
                failed.push_back({job.sink});
        }

        // Where the round rerouted every sink that has a route, as a whole route does, no route is left to move.
        if (!has_other_routes(known))
            return false;
        const size_t old_size = requests.size();
        const CHECKPOINT_ID before_probe = CDB_JOURNAL::get().get_checkpoint();
        VODAZ::IR_PARAMS params{.place_fabric_registers = m_params.place_fabric_registers};
        ROUTE_NEGOTIATION probe(m_chip, failed, params, ROUTE_WORKSPACE::OBSTACLES::MOVABLE);
        for (GID obstacle : probe.find_obstacles(round.jobs)) {
            for (RECORD_ID leaf : routing.leaves(routing.find(obstacle))) {
                if (known.insert(routing.get_iterm(leaf)).second)
                    requests.push_back({routing.get_iterm(leaf), true});
            }
        }
        m_search_steps += probe.get_search_steps();
        CDB_JOURNAL::get().restore(before_probe);
        return requests.size() > old_size;
    }

    bool has_other_routes(const std::unordered_set<const CDB_ATOM_ITERM*>& sinks) const
    {
        const CDB_RE_ROUTING& routing = m_chip.get_routing();
        for (RECORD_ID root : routing.roots()) {
            for (RECORD_ID leaf : routing.leaves(root)) {
                if (!sinks.contains(routing.get_iterm(leaf)))
                    return true;
            }
        }
        return false;
    }

    std::vector<REQUEST> requests_for_clocks(const std::vector<CDB_ATOM_ITERM*>& clocks)
    {
        CDB_RE_ROUTING_MODIFIER modifier(m_chip.get_routing(), "router");
        std::vector<REQUEST> requests;
        for (CDB_ATOM_ITERM* clock : clocks) {
            if (const RECORD_ID old = m_chip.get_routing().find(clock); old != RECORD_ID::NONE)
                modifier.erase_leaf(old);
            requests.push_back({clock, false});
        }
        return requests;
    }

    VODAZ::IR_RESULT summarize()
    {
        VODAZ::IR_RESULT result;
        result.delays.reserve(m_reasons.size());
        for (CDB_ATOM_ITERM* sink : m_sinks) {
            const auto reason = m_reasons.extract(sink);
            if (!reason)
                continue;
            if (const auto delays = route_segment_delays(m_chip.get_routing(), sink)) {
                result.rerouted.push_back(sink);
                for (PICOSECONDS delay : *delays)
                    result.delays[sink].push_back({delay, delay});
                continue;
            }
            result.unrouted.push_back(sink);
            if (result.routing_succeeded())
                result.failure =
                    reason.mapped() == VODAZ::IR_FAILURE::NONE ? VODAZ::IR_FAILURE::NO_ROUTE : reason.mapped();
        }
        if (!result.routing_succeeded())
            result.negotiation_end = m_negotiation_end;
        result.search_steps = m_search_steps;
        return result;
    }

    CDB_CHIP_DB_ENTRY& m_chip;
    VODAZ::IR_PARAMS m_params;
    /// In the order of the result, with repeats.
    std::vector<CDB_ATOM_ITERM*> m_sinks;
    /// For each sink that became a job: what failed in its round, if anything did.
    std::unordered_map<const CDB_ATOM_ITERM*, VODAZ::IR_FAILURE> m_reasons;
    std::optional<VODAZ::IR_NEGOTIATION_END> m_negotiation_end;
    int64_t m_search_steps = 0;
};

} // namespace

namespace VODAZ {

struct INCREMENTAL_ROUTER::STATE {
    CDB_CHIP_DB_ENTRY& chip;
    IR_PARAMS params;
    std::vector<REQUEST> requests;
    /// Routes go into the design at once. The journal takes them out again unless they are committed.
    std::optional<CDB_JOURNAL::SESSION> session;
    CHECKPOINT_ID checkpoint = 0;
};

INCREMENTAL_ROUTER::INCREMENTAL_ROUTER(CDB_CHIP_DB_ENTRY& chip, const IR_PARAMS& params)
    : m_state(new STATE{chip, params})
{
}

INCREMENTAL_ROUTER::~INCREMENTAL_ROUTER()
{
    if (m_state->session)
        CDB_JOURNAL::get().restore(m_state->checkpoint);
}

void INCREMENTAL_ROUTER::add_connection(CDB_ATOM_ITERM* sink)
{
    m_state->requests.push_back({sink, false});
}

void INCREMENTAL_ROUTER::reroute_connection(CDB_ATOM_ITERM* sink)
{
    m_state->requests.push_back({sink, true});
}

IR_RESULT INCREMENTAL_ROUTER::route_all_new_connections()
{
    if (!m_state->session) {
        m_state->session.emplace();
        m_state->checkpoint = CDB_JOURNAL::get().get_checkpoint();
    }
    return ROUTING_RUN(m_state->chip, m_state->params).route(std::exchange(m_state->requests, {}));
}

void INCREMENTAL_ROUTER::commit()
{
    m_state->session.reset();
}

} // namespace VODAZ
