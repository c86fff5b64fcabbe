#include "platform/core/user_error.h"
#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/device/fdi_timing_model.h"

#include <gmock/gmock.h>

#include <queue>
#include <set>

namespace {

using enum DEVICE_ELEMENT;
using testing::IsEmpty;

DEV_PARAMETERS parameters(int width, int height, int tracks = 24, FAMILY family = FAMILY::KR)
{
    return {family, width, height, tracks, {}};
}

GID pin_at(const DEV_DEVICE& device, XY tile, BLOCK_PIN pin, int number)
{
    return device.get_route_info().get_block_pin(device.get_place_info().get_top_level_gid(tile), pin, number);
}

/// The least delay from `start` to the far side of every element.
std::vector<PICOSECONDS> delays_from(const DYGR_ROUTE_INFO& graph, GID start)
{
    std::vector<PICOSECONDS> delays(graph.size(), TIME_UNSET);
    std::priority_queue<std::pair<PICOSECONDS, GID>> queue;
    for (queue.emplace(0, start); !queue.empty();) {
        const auto [negated, gid] = queue.top();
        queue.pop();
        if (delays[index_of(gid)] != TIME_UNSET)
            continue;
        delays[index_of(gid)] = fdi_element_delay(graph.get_element(gid), 1) - negated;
        for (const GID next : graph.fanout_gids(gid))
            if (delays[index_of(next)] == TIME_UNSET)
                queue.emplace(-delays[index_of(gid)], next);
    }
    return delays;
}

TEST(Device, PassesItsOwnCheckInEveryShape)
{
    for (const DEV_PARAMETERS& shape : {parameters(6, 4, 2), parameters(7, 9, 24, FAMILY::QZ),
                                        parameters(17, 5, 5, FAMILY::VH_15), parameters(6, 18, 13, FAMILY::VH_50)}) {
        SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height);
        const DEV_DEVICE device(shape);
        EXPECT_THAT(device.check(), IsEmpty());

        const DYGR_PLACE_INFO& places = device.get_place_info();
        for (const DEVICE_ELEMENT kind : {MLAB_CELL, RAM_SLICE, DSP_SLICE, IO_PAD_SITE, PLL_SITE, PERIPHERY_SITE})
            EXPECT_FALSE(places.get_locations(kind).empty()) << enum_name(kind);
        EXPECT_EQ(places.get_block(places.get_locations(LAB).front())->implementation, ATOM_MODE::ALE_FF);
        EXPECT_EQ(places.get_locations(CLOCK_GATE_SITE).size(), device.get_clock_regions().size() * CLOCK_GATES);
    }
}

TEST(Device, RefusesAbsurdParametersAndKeepsTheCurrentOne)
{
    const DEV_DEVICE* current = &DMGR_UTILITY::create_device(parameters(6, 4));
    for (const DEV_PARAMETERS& bad :
         {parameters(5, 9), parameters(9, -1), parameters(900, 900), parameters(1 << 16, 1 << 16), parameters(9, 9, 1),
          parameters(9, 9, 100000), parameters(9, 9, 24, FAMILY::DELAY_CHAIN_RANGES)})
        EXPECT_THROW(DMGR_UTILITY::create_device(bad), USER_ERROR);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), current);
    EXPECT_THROW(dev_size_for({}, {.labs = 1'000'000}), USER_ERROR);
    DMGR_UTILITY::release_device();
}

TEST(Device, IsSizedToItsDemand)
{
    const std::pair<DEV_DEMAND, std::pair<DEVICE_ELEMENT, size_t>> cases[] = {
        {{.labs = 140}, {LAB, 200}},           {{.lutram_labs = 30}, {MLAB_CELL, 30 * LAB_HALVES}},
        {{.ram_blocks = 20}, {RAM_BLOCK, 20}}, {{.dsp_blocks = 20}, {DSP, 20}},
        {{.pins = 900}, {IO_PAD_SITE, 900}},   {{.plls = 3}, {PLL_SITE, 3}},
    };
    for (const auto& [demand, wanted] : cases) {
        const DEV_DEVICE device(dev_size_for(parameters(0, 0, 2), demand));
        const size_t available = device.get_place_info().get_locations(wanted.first).size();
        EXPECT_GE(available, wanted.second) << enum_name(wanted.first);
        EXPECT_LE(available, 2 * wanted.second) << enum_name(wanted.first);
    }
    EXPECT_GE(dev_size_for({}, {.longest_chain_labs = 20}).height, 22);
    EXPECT_EQ(dev_size_for(parameters(8, 7, 6), {.labs = 500}), parameters(8, 7, 6));
}

TEST(Device, ResolvesLocationTexts)
{
    const DEV_DEVICE device(parameters(10, 8));
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"LAB_X3_Y4_N0", "LAB_COMB_X3_Y4_N0"},
        {"x3_y4", "LAB_X3_Y4"},
        {"X3_Y4_N61", "LAB_FF_X3_Y4_N61"},
        {"MLAB_CELL_X2_Y1_N6", "LAB_COMB_X2_Y1_N6"},
        {"H4_X1_Y1_N0_I3", "H4_X1_Y1_N0_I3"},
        {"MLAB_CELL_X1_Y1_N6", ""},
        {"LAB_FF_X3_Y4_N0", ""},
        {"DSP_X3_Y4", ""},
        {"LAB_X3_Y4_N100", ""},
        {"LAB_X30_Y4", ""},
        {"LAB_X3_Y99999999999", ""},
        {"LAB_X-3_Y4", ""},
        {"CAT_X3_Y4", ""},
        {"", ""},
    };
    for (const auto& [text, name] : cases) {
        const std::optional<DEV_LOCATION> location = DEV_LOCATION::parse(text);
        EXPECT_EQ(device.get_location_name(location ? device.get_gid(*location) : GID::NONE), name) << text;
    }
    EXPECT_FALSE(device.get_xy(routing_gid(device.get_route_info().size())));
    EXPECT_FALSE(device.get_xy(block_gid(device.get_place_info().size())));
}

TEST(Device, TellsItsGraphsApart)
{
    const DEV_DEVICE device(parameters(10, 8));
    const DYGR_ROUTE_INFO& graph = device.get_route_info();
    const auto type_above = [&](GID gid) { return graph.get_top_level_graph_from_edge(graph.fanin_gids(gid)[0], gid); };

    const GID carry_out = pin_at(device, {3, 3}, BLOCK_PIN::CARRY_OUT, 0);
    const GID carry_in = pin_at(device, {3, 3 + CHAIN_STEP}, BLOCK_PIN::CARRY_IN, 0);
    EXPECT_EQ(graph.get_top_level_graph_from_edge(carry_out, carry_in), GRAPH_TYPE::DEDICATED);
    EXPECT_EQ(graph.get_top_level_graph_from_edge(carry_in, carry_out), GRAPH_TYPE::FULL);
    EXPECT_EQ(type_above(pin_at(device, {0, 3}, BLOCK_PIN::DEDICATED_INPUT, 0)), GRAPH_TYPE::DEDICATED);
    EXPECT_EQ(type_above(pin_at(device, {3, 3}, BLOCK_PIN::ENABLE, 0)), GRAPH_TYPE::GENERAL_FABRIC);
    EXPECT_EQ(type_above(pin_at(device, {3, 3}, BLOCK_PIN::CLOCK, 0)), GRAPH_TYPE::CLOCK_NETWORK);

    // Every site is clocked through a pulse mux of its own tile, and neighbours through different ones.
    GID previous_mux = GID::NONE;
    for (const GID gid : graph.gids_at({3, 3})) {
        if (!device.is_hipi_gid(gid))
            continue;
        const GID mux = graph.get_hipi_pulse_mux(gid);
        EXPECT_EQ(device.get_element_enum(mux), PMUX);
        EXPECT_EQ(device.get_xy(mux), (XY{3, 3}));
        EXPECT_TRUE(mux != previous_mux || !graph.is_lab_input_mux(gid));
        previous_mux = mux;
    }
    EXPECT_NE(previous_mux, GID::NONE);
}

TEST(Device, KeepsTheRuleForLinesOutsideLabs)
{
    for (const FAMILY family : {FAMILY::KR, FAMILY::QZ}) {
        const DEV_DEVICE device(parameters(6, 4, 8, family));
        const DYGR_ROUTE_INFO& graph = device.get_route_info();
        for (size_t index = 0; index < graph.size(); ++index) {
            const GID gid = routing_gid(index);
            if (graph.get_dev_element_from_gid(gid) != LAB_LINE)
                continue;
            const bool feeds_lab =
                std::ranges::any_of(graph.fanout_gids(gid), [&](GID next) { return graph.is_lab_input_mux(next); });
            const int limit = *device.get_int_data(LAB_LINE, ELEMENT_INT_DATA::FANOUT_LIMIT);
            ASSERT_EQ(graph.get_element(gid).get_fanout_limit(), family == FAMILY::KR && !feeds_lab ? 1 : limit);
        }
    }
}

TEST(Device, HasClockSkewAndEstimatesNearTheFastestRoutes)
{
    const DEV_DEVICE device(parameters(24, 20));
    const DYGR_ROUTE_INFO& graph = device.get_route_info();
    const XY source{3, 3};
    const std::vector<PICOSECONDS> from_root = delays_from(graph, graph.get_global_clock_roots().back());
    const std::vector<PICOSECONDS> from_lut = delays_from(graph, pin_at(device, source, BLOCK_PIN::LUT_OUTPUT, 0));

    std::set<PICOSECONDS> arrivals;
    double estimated = 0;
    double fastest = 0;
    for (const GID lab : device.get_place_info().get_locations(LAB)) {
        arrivals.insert(from_root[index_of(graph.get_block_pin(lab, BLOCK_PIN::CLOCK, 0))]);
        estimated += fdi_estimate_delay(source, *device.get_xy(lab));
        fastest += from_lut[index_of(graph.get_block_pin(lab, BLOCK_PIN::LUT_INPUT, static_cast<int>(ALE_PIN::D0)))];
    }
    EXPECT_THAT(estimated / fastest, testing::AllOf(testing::Ge(1), testing::Le(1.3)));
    EXPECT_THAT(*arrivals.rbegin() - *arrivals.begin(), testing::AllOf(testing::Ge(20), testing::Le(150)));
}

} // namespace
