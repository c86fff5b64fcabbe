#include "platform/core/random.h"
#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/project/checker/check_design.h"
#include "tests/support/design_queries.h"
#include "tests/support/test_chip.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr XY PLAIN_LAB{1, 1};
constexpr XY MEMORY_LAB{2, 1};

std::string lut(std::string_view name, const std::vector<std::string>& inputs)
{
    return fmt::format(".names {} {}\n{} 1\n", fmt::join(inputs, " "), name, std::string(inputs.size(), '1'));
}

constexpr std::string_view CELLS = R"(
.inputs a b c d e f g h i k0 k1 k2
.subckt lcell DATAA=a DATAB=b DATAC=c DATAD=d DATAE=e COMBOUT=five
.subckt lcell DATAA=f DATAB=g DATAC=h DATAD=d !DATAE=e COMBOUT=shares_two
.subckt lcell DATAA=f DATAB=g DATAC=h DATAD=i DATAE=e COMBOUT=shares_one
.subckt lcell DATAA=a DATAB=b DATAC=c DATAD=d DATAE=e DATAF=f COMBOUT=six
.subckt lcell DATAA=a COMBOUT=one
.subckt lcell DATAA=a SUMOUT=s0 COUT=c0
.subckt lcell DATAA=b CIN=c0 SUMOUT=s1 COUT=c1
.subckt lcell DATAA=c CIN=c1 SUMOUT=s2 COUT=c2
.subckt lcell DATAA=c CIN=c2 SUMOUT=s3
.subckt dff D=a CLK=k0 Q=r0
.subckt dff D=a CLK=k1 Q=r1
.subckt dff D=a CLK=k2 Q=r2
.subckt dff D=a CLK=k0 ENA=b Q=enabled
.subckt dff D=b CLK=k0 Q=fabric
.param PHYS_IMPL 401
.subckt dff D=a CLK=k0 ENA=fabric Q=behind
.subckt lutram RADDR[0]=a WADDR[0]=b PORTADATAIN=c CLK=k0 DATAOUT=m0
.subckt lutram RADDR[0]=d WADDR[0]=b PORTADATAIN=e CLK=k0 DATAOUT=m1
.subckt lutram RADDR[0]=a WADDR[0]=c PORTADATAIN=c CLK=k0 DATAOUT=m2
)";

TEST(BLOCK_LEGALITY, NamesTheBrokenRule)
{
    using enum BLOCK_FAULT;
    const struct {
        std::vector<std::pair<std::string_view, int>> atoms;
        BLOCK_FAULT fault;
        XY tile = PLAIN_LAB;
    } cases[] = {
        {{{"five", 0}, {"shares_two", 3}}, NONE},
        {{{"five", 0}, {"shares_one", 3}}, ALE_INPUTS},
        {{{"one", 0}, {"six", 3}}, SITE_TAKEN},
        {{{"r0", 1}, {"r1", 1}}, SITE_TAKEN},
        {{{"r0", 0}}, WRONG_SITE},
        {{{"r0", 1}, {"enabled", 2}}, ALE_CONTROLS},
        {{{"r0", 1}, {"r1", 4}, {"enabled", 7}}, NONE},
        {{{"r0", 1}, {"r1", 4}, {"r2", 7}}, LAB_CONTROLS},
        {{{"s1", 3}, {"s2", 6}}, NONE},
        {{{"s1", 3}, {"s2", 9}}, CHAIN},
        {{{"s1", 0}, {"s3", 3}}, CHAIN},
        {{{"behind", 4}, {"fabric", lab_enable_fabric_place(1)}}, NONE},
        {{{"behind", 4}, {"fabric", lab_enable_fabric_place(0)}}, FABRIC_REGISTER},
        {{{"behind", 4}, {"fabric", lab_sync_clear_fabric_place(1)}}, FABRIC_REGISTER},
        {{{"m0", 0}}, WRONG_SITE},
        {{{"m0", 0}, {"m1", 3}}, NONE, MEMORY_LAB},
        {{{"m0", 0}, {"m2", 3}}, SHARED_PORTS, MEMORY_LAB},
    };
    TEST_CHIP design(CELLS);
    for (const auto& [atoms, fault, tile] : cases) {
        SCOPED_TRACE(testing::PrintToString(atoms));
        const CDB_JOURNAL::SESSION session;
        const CHECKPOINT_ID empty = CDB_JOURNAL::get().get_checkpoint();
        for (const auto& [name, z] : std::span(atoms).first(atoms.size() - 1))
            design.atom(name)->set_location_index(site_at(tile, z));
        const GID last_site = site_at(tile, atoms.back().second);
        EXPECT_EQ(place_check_move(design.atom(atoms.back().first), last_site), fault);

        design.atom(atoms.back().first)->set_location_index(last_site);
        EXPECT_EQ(place_check_location(last_site), fault);
        EXPECT_EQ(check_design(design.chip(), SNAPSHOT::SYNTHESIZED).empty(), fault == NONE);
        CDB_JOURNAL::get().restore(empty);
    }
}

TEST(BLOCK_LEGALITY, CountsOnlySignalsFromOutside)
{
    std::string blif = ".inputs";
    for (int n = 0; n < 6 * LAB_ALES; ++n)
        blif += fmt::format(" i{}", n);
    blif += '\n';
    for (int n = 0; n < 8; ++n)
        blif += fmt::format(".names i{} i{} i{} i{} i{} i{} l{}\n111111 1\n", 6 * n, 6 * n + 1, 6 * n + 2, 6 * n + 3,
                            6 * n + 4, 6 * n + 5, n);
    TEST_CHIP design(blif + lut("fits", {"i50", "i51", "i0", "l0", "l1"}) + lut("too_many", {"i50", "i51", "i52"}));
    for (int n = 0; n < 8; ++n)
        design.atom(fmt::format("l{}", n))->set_location_index(site_at(PLAIN_LAB, n * ALE_PLACES));

    const GID site = site_at(PLAIN_LAB, 8 * ALE_PLACES);
    EXPECT_EQ(place_check_move(design.atom("fits"), site), BLOCK_FAULT::NONE);
    EXPECT_EQ(place_check_move(design.atom("too_many"), site), BLOCK_FAULT::LAB_INPUTS);
}

TEST(PORT_MAP, LutsThatFitNeverPutTwoSignalsOnOnePin)
{
    constexpr int LUTS = 40;
    GEN_RANDOM random(3);
    std::vector<std::string> nets{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    std::string blif = fmt::format(".inputs {}\n", fmt::join(nets, " "));
    for (int n = 0; n < LUTS; ++n) {
        random.shuffle(nets);
        blif += lut(fmt::format("n{}", n), {nets.begin(), nets.begin() + random.between(3, 5)});
    }
    TEST_CHIP design(blif);
    const DYGR_ROUTE_INFO& graph = design.chip().get_device().get_route_info();

    for (int pair = 0; pair < LUTS * LUTS; ++pair) {
        const std::array cells{design.atom(fmt::format("n{}", pair / LUTS)),
                               design.atom(fmt::format("n{}", pair % LUTS))};
        if (cells[0] == cells[1])
            continue;
        std::set<const CDB_ATOM_OTERM*> signals;
        for (const int side : {0, 1}) {
            cells[side]->set_location_index(site_at(PLAIN_LAB, lab_lut_place(side)));
            for (const CDB_ATOM_ITERM* iterm : cells[side]->iterms())
                signals.insert(iterm->get_source());
        }
        const bool fits = place_check_location(site_at(PLAIN_LAB, 0)) == BLOCK_FAULT::NONE;
        ASSERT_EQ(fits, signals.size() <= ALE_PINS);

        std::map<int, const CDB_ATOM_OTERM*> on_pin;
        for (int side = 0; fits && side < 2; ++side) {
            for (const CDB_ATOM_ITERM* iterm : cells[side]->iterms()) {
                const int pin = graph.decode_block_port(U2B2_PORT_MAP_DB::get_pin(iterm))->number;
                ASSERT_EQ(on_pin.emplace(pin, iterm->get_source()).first->second, iterm->get_source());
                ASSERT_TRUE(pin <= int(ALE_PIN::B) || (pin >= int(ALE_PIN::C1)) == (side == 1));
            }
        }
        for (CDB_ATOM_NODE* cell : cells)
            cell->set_location_index(GID::NONE);
    }
}

TEST(PORT_MAP, FollowsInputOrderAndPlacement)
{
    TEST_CHIP design(".inputs a b c d e clk\n" + lut("five", {"a", "b", "c", "d", "e"}) + lut("small", {"a", "b"}) +
                     ".latch five q re clk 0\n");
    const auto pins_by_signal = [&] {
        std::map<std::string, GID> pins;
        for (const CDB_ATOM_ITERM* iterm : design.atom("five")->iterms())
            pins[iterm->get_source()->get_string_hpath()] = U2B2_PORT_MAP_DB::get_pin(iterm);
        return pins;
    };
    design.atom("five")->set_location_index(site_at(PLAIN_LAB, 0));
    const std::map<std::string, GID> alone = pins_by_signal();
    design.atom("small")->set_location_index(site_at(PLAIN_LAB, 3));
    EXPECT_EQ(pins_by_signal(), alone);

    CDB_ATOM_ITERM* first = design.iterm("five", INPUT_PORT::DATAA);
    CDB_ATOM_ITERM* last = design.iterm("five", INPUT_PORT::DATAE);
    CDB_ATOM_OTERM* moved = first->get_source();
    first->connect_to(last->get_source());
    last->connect_to(moved);
    EXPECT_EQ(U2B2_PORT_MAP_DB::get_pin(last), alone.at(first->get_source()->get_string_hpath()));

    const CDB_ATOM_ITERM* data = design.iterm("q", INPUT_PORT::D);
    for (const auto& [z, is_internal] : {std::pair(2, true), std::pair(4, false)}) {
        design.atom("q")->set_location_index(site_at(PLAIN_LAB, z));
        EXPECT_EQ(U2B2_PORT_MAP_DB::is_fed_internally(data), is_internal);
        EXPECT_EQ(U2B2_PORT_MAP_DB::get_pin(data) == GID::NONE, is_internal);
    }
}

TEST(PLACE_DB, FollowsMovesRemovalsAndUndo)
{
    TEST_CHIP design(CELLS);
    const PLACE_DB& placement = *PLACE_DB::get();
    const std::vector<GID> elements = placement.get_device().get_route_info().gids_at(PLAIN_LAB);
    const GID fabric_site = *std::find_if(elements.begin(), elements.end(),
                                          [&](GID gid) { return placement.get_device().is_hipi_gid(gid); });
    CDB_ATOM_NODE* r0 = design.atom("r0");
    CDB_ATOM_NODE* r1 = design.atom("r1");
    CDB_ATOM_NODE* fabric = design.atom("fabric");
    const GID site = site_at(PLAIN_LAB, 7);
    fabric->set_location_index(fabric_site);
    r1->set_location_index(site);
    r0->set_location_index(site);
    EXPECT_EQ(placement.get_atom(site), r0);
    EXPECT_THAT(placement.get_ale_atoms_of(site_at(PLAIN_LAB, 11)), ElementsAre(r0, r1));
    EXPECT_THAT(placement.get_ale_atoms_of(fabric_site), IsEmpty());

    const CDB_JOURNAL::SESSION session;
    const CHECKPOINT_ID before = CDB_JOURNAL::get().get_checkpoint();
    design.top().remove_node(r0);
    fabric->set_location_index(GID::NONE);
    design.chip().get_constraints().lock(r1->get_id(), CONSTRAINT_SOURCE::USER_LOCATION, {BBOX::at(MEMORY_LAB)});
    EXPECT_THAT(placement.get_atoms_at(PLAIN_LAB), ElementsAre(r1));
    EXPECT_FALSE(design.chip().get_constraints().allows(r1->get_id(), site));

    CDB_JOURNAL::get().restore(before);
    EXPECT_THAT(placement.get_atoms_at(PLAIN_LAB), ElementsAre(r0, r1, fabric));
    EXPECT_TRUE(design.chip().get_constraints().allows(r1->get_id(), site));
    EXPECT_THAT(placement.get_atoms_at({-1, 500}), IsEmpty());
}

} // namespace
