#include "platform/core/random.h"
#include "platform/device/dygr_route_info.h"
#include "platform/engines/placer/placer.h"
#include "tests/platform/router/router_fixtures.h"

namespace {

using testing::IsEmpty;

const VODAZ::IR_PARAMS WITH_SITES{.place_fabric_registers = true};

/// An unplaced fabric register in front of inputs that have one source.
CDB_ATOM_NODE* insert_register(TEST_CHIP& design, const std::vector<CDB_ATOM_ITERM*>& inputs,
                               std::string_view clock = "clk~input")
{
    HDB_INSTANCE_NAME* name = design.top().get_namespace().get_root()->create_synthesized_name("fabric");
    CDB_ATOM_NODE* atom = design.top().create_node(ATOM_TYPE::FF, name);
    atom->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    atom->create_input_term(INPUT_PORT::D)->connect_to(inputs.front()->get_source());
    atom->create_input_term(INPUT_PORT::CLK)->connect_to(design.oterm(clock));
    atom->create_input_term(INPUT_PORT::CLK)->set_global(GLOBAL_TYPE::GLOBAL_CLOCK);
    for (CDB_ATOM_ITERM* input : inputs)
        input->connect_to(atom->create_output_term(OUTPUT_PORT::Q));
    return atom;
}

/// Register `near` feeds only register `far`, several tiles away.
class LONG_WIRE : public TEST_CHIP {
public:
    LONG_WIRE() : TEST_CHIP(".inputs clk a\n.outputs far\n.latch a near re clk 0\n.latch near far re clk 0\n")
    {
        place();
        move("near", {1, 1});
        move("far", {8, 7});
        route();
    }

    void move(std::string_view name, XY tile)
    {
        atom(name)->set_location_index(place_find_nearest_site(atom(name), tile));
    }
    CDB_ATOM_ITERM* sink() const { return iterm("far", INPUT_PORT::D); }
    GID input_mux() { return route_of(routing(), sink()).rbegin()[1]; }
};

TEST(FabricRegisters, TakeASiteOnTheRouteThatIsThereAndOnlyOnRequest)
{
    LONG_WIRE design;
    const std::vector<GID> route = route_of(design.routing(), design.sink());
    const PICOSECONDS delay = delay_of(design, design.sink());
    const CDB_ATOM_NODE* added = insert_register(design, {design.sink()});
    EXPECT_THAT(route_segment_delays(design.routing(), design.sink()).value(),
                testing::ElementsAre(delay - delay / 2, delay / 2));

    design.route({});
    EXPECT_FALSE(added->is_placed());

    design.route(WITH_SITES);
    EXPECT_EQ(route_of(design.routing(), design.sink()), route);
    EXPECT_THAT(route, testing::Contains(added->get_location_index()));
    const std::vector<PICOSECONDS> segments = route_segment_delays(design.routing(), design.sink()).value();
    EXPECT_EQ(segments.at(0) + segments.at(1), delay);
    EXPECT_LEGAL(design);
}

TEST(FabricRegisters, ChainsAndTreesOfTwoClocksGetSitesWithOrWithoutARoute)
{
    for (bool is_routed_before : {false, true}) {
        TEST_CHIP design(random_blif({.luts = 150, .registers = 40}));
        design.place();
        if (is_routed_before)
            design.route();
        GEN_RANDOM random;
        for (int count = 0; count < 250; ++count) {
            const std::vector<CDB_ATOM_ITERM*> sinks = data_sinks_of(design);
            const std::vector<CDB_ATOM_ITERM*> ends = route_segments_of(random.pick(sinks));
            CDB_ATOM_ITERM* end = random.pick(ends);
            // Sinks of one logic element that took one pin would need two behind different registers.
            std::vector<CDB_ATOM_ITERM*> inputs = end->get_source()->fanout();
            if (random.chance(0.6)) {
                std::erase_if(inputs, [&](const CDB_ATOM_ITERM* input) { return input != end; });
                if (!route_passes_through(end) &&
                    design.routing().get_dygr_route_info().get_element(U2B2_PORT_MAP_DB::get_pin(end)).get_index() % 8 <
                        2)
                    continue;
            }
            insert_register(design, inputs, random.chance(0.7) ? "clk~input" : "i0~input");
        }
        EXPECT_THAT(design.route(WITH_SITES).unrouted, IsEmpty());
        EXPECT_LEGAL(design);
    }
}

TEST(FabricRegisters, APlacedOneIsAWaypointOrAFailure)
{
    LONG_WIRE design;
    const DYGR_ROUTE_INFO& graph = design.routing().get_dygr_route_info();
    const auto site_at = [&](XY tile, bool is_wire) {
        const std::vector<GID> gids = graph.gids_at(tile);
        return *std::find_if(gids.begin(), gids.end(), [&](GID gid) {
            return graph.get_element(gid).is_hipi_site() && (graph.get_element(gid).get_length() > 0) == is_wire;
        });
    };
    CDB_ATOM_NODE* added = insert_register(design, {design.sink()});
    added->set_location_index(site_at({1, 8}, true));
    design.route(WITH_SITES);
    EXPECT_THAT(route_of(design.routing(), design.sink()), testing::Contains(site_at({1, 8}, true)));
    EXPECT_LEGAL(design);

    added->set_location_index(site_at({1, 8}, false));
    const VODAZ::IR_RESULT result = design.route(WITH_SITES);
    EXPECT_EQ(result.failure, VODAZ::IR_FAILURE::NO_REGISTER_SITE);
    EXPECT_THAT(result.unrouted, testing::ElementsAre(design.sink()));
}

TEST(FabricRegisters, OneOnAnInputMuxFollowsItsSink)
{
    LONG_WIRE design;
    insert_register(design, {design.sink()})->set_location_index(design.input_mux());
    design.route(WITH_SITES);
    design.move("far", {4, 4});
    EXPECT_THAT(design.route(WITH_SITES).unrouted, IsEmpty());
    EXPECT_LEGAL(design);
}

TEST(FabricRegisters, MoveToMeetTheWindowOfEachSegmentUnlessLocked)
{
    using BUDGETS = std::vector<VODAZ::DELAY_BUDGET>;
    struct CASE {
        BUDGETS budgets;
        bool is_locked;
        bool moves;
    };
    for (const CASE& test : {CASE{{{.min = 900}, {}}, false, false}, CASE{{{}, {.min = 250}}, false, true},
                             CASE{{{.min = 700}, {.min = 600}}, false, true}, CASE{{{.max = 200}, {}}, false, true},
                             CASE{{{.min = 900}, {.min = 250}}, true, false}}) {
        LONG_WIRE design;
        const GID mux = design.input_mux();
        CDB_ATOM_NODE* added = insert_register(design, {design.sink()});
        added->set_location_index(mux);
        design.route(WITH_SITES);
        if (test.is_locked)
            design.chip().get_constraints().lock(added->get_id(), CONSTRAINT_SOURCE::USER_LOCATION,
                                                 {BBOX{0, 0, 9, 9}, mux});

        const VODAZ::DELAY_BUDGETS budgets{{design.sink(), test.budgets}};
        const BUDGETS reached = reroute(design, {design.sink()}, {.delay_budgets = &budgets}).delays.at(design.sink());

        EXPECT_EQ(added->get_location_index() != mux, test.moves);
        for (size_t segment = 0; segment < (test.is_locked ? 1 : 2); ++segment) {
            const VODAZ::DELAY_BUDGET& budget = test.budgets[segment];
            EXPECT_GE(reached.at(segment).min, budget.min == TIME_UNSET ? 0 : budget.min);
            EXPECT_LE(reached.at(segment).min, budget.min == TIME_UNSET ? budget.max : budget.min + 100);
        }
        EXPECT_LEGAL(design);
    }
}

} // namespace
