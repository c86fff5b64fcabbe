#include "platform/project/checker/check_design.h"

#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <deque>

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

// Registers make the signals, since a port would need a pad. `h` and `h2` are fabric registers.
constexpr std::string_view CIRCUIT = R"(
.subckt dff D=$false Q=clk
.subckt dff D=$false Q=clk2
.subckt dff D=$false Q=clk3
.subckt dff D=$false Q=a
.subckt dff D=$false Q=b
.subckt dff D=$false Q=c
.subckt lcell DATAA=a DATAB=b COMBOUT=n
.subckt dff D=n CLK=clk Q=q
.subckt dff D=c CLK=clk Q=h
.param PHYS_IMPL 401
.subckt dff D=h CLK=clk2 Q=q2
.subckt dff D=a CLK=clk3 Q=h2
.param PHYS_IMPL 401
.subckt dff D=h2 CLK=clk3 Q=q3
.subckt lcell DATAA=a DATAB=b DATAC=c DATAD=q DATAE=q2 COMBOUT=wide
.subckt lcell DATAA=clk DATAB=clk2 DATAC=clk3 DATAD=n COMBOUT=other
.subckt lcell DATAA=a COUT=carry
.cname adder
.subckt lcell DATAA=b CIN=carry SUMOUT=sum
)";

/// A legal design, placed by hand and routed breadth first, into which a test plants one fault.
class CHECKED_CHIP {
public:
    CHECKED_CHIP()
    {
        m_chip.set_atom_netlist(&netlist.top());
        for (const auto& [atom, location] :
             std::initializer_list<std::pair<const char*, const char*>>{{"clk", "X1_Y1_N1"},
                                                                        {"clk2", "X1_Y1_N4"},
                                                                        {"clk3", "X1_Y1_N7"},
                                                                        {"a", "X1_Y1_N10"},
                                                                        {"b", "X1_Y1_N13"},
                                                                        {"c", "X1_Y1_N16"},
                                                                        {"n", "X3_Y3_N0"},
                                                                        {"q", "X3_Y3_N1"},
                                                                        {"q2", "X3_Y3_N7"},
                                                                        {"q3", "X3_Y2_N7"},
                                                                        {"wide", "X3_Y3_N12"},
                                                                        {"other", "X3_Y3_N18"},
                                                                        {"adder", "X2_Y2_N0"},
                                                                        {"sum", "X2_Y2_N3"}})
            place(atom, location);
        route_all();
        netlist.atom("h")->set_location_index(routing().get_gid(above("q2", INPUT_PORT::D, 2)));
        netlist.atom("h2")->set_location_index(routing().get_gid(above("q3", INPUT_PORT::D, 2)));
        route_all();
    }

    std::vector<std::string> check(SNAPSHOT stage = SNAPSHOT::FINAL) const { return check_design(m_chip, stage); }
    const CDB_CHIP_DB_ENTRY& chip() const { return m_chip; }
    const DYGR_ROUTE_INFO& graph() const { return m_device.get_route_info(); }
    CDB_RE_ROUTING& routing() { return m_chip.get_routing(); }
    CDB_RE_ROUTING_MODIFIER edit() { return {routing(), "test"}; }

    void place(std::string_view atom, std::string_view location)
    {
        netlist.atom(atom)->set_location_index(m_device.get_gid(DEV_LOCATION::parse(location).value()));
    }

    /// The sink's record, its pin, its mux and so on.
    RECORD_ID above(std::string_view atom, INPUT_PORT port, int steps)
    {
        RECORD_ID record = routing().find(netlist.iterm(atom, port));
        for (; steps > 0; --steps)
            record = routing().get_parent(record);
        return record;
    }

    /// Another site of the same tile that hangs on the same pulse mux.
    GID site_beside(std::string_view atom)
    {
        const GID site = netlist.atom(atom)->get_location_index();
        for (const GID gid : graph().gids_at(*m_device.get_xy(site)))
            if (m_device.is_hipi_gid(gid) && !routing().is_used(gid) &&
                graph().get_hipi_pulse_mux(gid) == graph().get_hipi_pulse_mux(site))
                return gid;
        return GID::NONE;
    }

    void route(CDB_ATOM_ITERM* sink, GID pin)
    {
        const CDB_ATOM_OTERM* driver = route_driver_of(sink);
        const RECORD_ID root = edit().insert_source(driver);
        if (routing().get_child_count(root) == 0)
            edit().append_child(root, U2B2_PORT_MAP_DB::get_pin(driver));

        std::unordered_map<GID, GID> next{{pin, GID::NONE}};
        std::deque<GID> queue{pin};
        for (; !routing().is_used(queue.at(0)); queue.pop_front())
            for (const GID gid : graph().fanin_gids(queue.front()))
                if ((!routing().is_used(gid) || routing().get_root(routing().find(gid)) == root) &&
                    next.emplace(gid, queue.front()).second)
                    queue.push_back(gid);

        RECORD_ID record = routing().find(queue.front());
        for (GID gid = next[queue.front()]; gid != GID::NONE; gid = next[gid])
            record = edit().append_child(record, gid);
        edit().insert_sink(record, sink);
    }

    TEST_NETLIST netlist{CIRCUIT};

private:
    void route_all()
    {
        for (CDB_ATOM_ITERM* sink : route_find_unrouted(routing(), netlist.top()))
            route(sink, U2B2_PORT_MAP_DB::get_pin(sink));
    }

    DEV_DEVICE m_device{{FAMILY::KR, 8, 6, 12, {}}};
    CDB_CHIP_DB_ENTRY m_chip{m_device};
};

struct PLANTED_FAULT {
    std::string_view report;
    void (*plant)(CHECKED_CHIP&);
};

void expect_each_found(std::span<const PLANTED_FAULT> faults)
{
    for (const PLANTED_FAULT& fault : faults) {
        CHECKED_CHIP chip;
        fault.plant(chip);
        EXPECT_THAT(chip.check(), Contains(HasSubstr(std::string(fault.report))));
    }
}

TEST(CheckDesign, AsksOnlyWhatTheStageHasDone)
{
    CHECKED_CHIP chip;
    EXPECT_THAT(chip.check(), IsEmpty());

    const RECORD_ID line = chip.above("n", INPUT_PORT::DATAA, 3);
    const auto fanout = chip.graph().fanout_gids(chip.routing().get_gid(line));
    chip.edit().append_child(line,
                             *std::ranges::find_if(fanout, [&](GID gid) { return !chip.routing().is_used(gid); }));
    EXPECT_THAT(chip.check(), IsEmpty()) << "a load on a route is legal";

    chip.edit().erase_leaf(chip.above("h", INPUT_PORT::CLK, 0));
    chip.netlist.atom("h")->set_location_index(GID::NONE);
    EXPECT_THAT(chip.check(SNAPSHOT::PLACED), IsEmpty());
    EXPECT_THAT(chip.check(SNAPSHOT::ROUTED), testing::ElementsAre("h is not placed"));

    chip.routing().clear();
    EXPECT_THAT(chip.check(SNAPSHOT::PLACED), IsEmpty());
    chip.netlist.atom("n")->set_location_index(GID::NONE);
    EXPECT_THAT(chip.check(SNAPSHOT::PLANNED), IsEmpty());
    EXPECT_THAT(chip.check(SNAPSHOT::PLACED), testing::ElementsAre("n is not placed"));
}

TEST(CheckDesign, FindsFaultsOfPlacement)
{
    const PLANTED_FAULT faults[] = {
        {"n and wide both stand on LAB_COMB_X3_Y3_N0", [](CHECKED_CHIP& chip) { chip.place("wide", "X3_Y3_N0"); }},
        {"n cannot stand on LAB_FF_X3_Y3_N2", [](CHECKED_CHIP& chip) { chip.place("n", "X3_Y3_N2"); }},
        {"q cannot stand on LAB_FF_X3_Y3_N60", [](CHECKED_CHIP& chip) { chip.place("q", "X3_Y3_N60"); }},
        {"q cannot stand on gid 99999",
         [](CHECKED_CHIP& chip) { chip.netlist.atom("q")->set_location_index(GID{99999}); }},
        {"wide and other need 9 inputs", [](CHECKED_CHIP& chip) { chip.place("other", "X3_Y3_N15"); }},
        {"half 0 of LAB_X3_Y3 have different clocks", [](CHECKED_CHIP& chip) { chip.place("q2", "X3_Y3_N2"); }},
        {"LAB_X3_Y3 has 3 clocks", [](CHECKED_CHIP& chip) { chip.place("q3", "X3_Y3_N31"); }},
        {"sum does not stand next after adder", [](CHECKED_CHIP& chip) { chip.place("sum", "X2_Y2_N6"); }},
        {"fabric register h cannot reach q2/D[0]", [](CHECKED_CHIP& chip) { chip.place("h", "X3_Y3_N64"); }},
        {"h and h2 have different clocks",
         [](CHECKED_CHIP& chip) { chip.netlist.atom("h2")->set_location_index(chip.site_beside("h")); }},
        {"h/ENA[0] is in use",
         [](CHECKED_CHIP& chip) {
             chip.netlist.atom("h")->create_input_term(INPUT_PORT::ENA)->connect_to(chip.netlist.oterm("a"));
         }},
        {"n/CLK[0] is an input that its kind of atom does not have",
         [](CHECKED_CHIP& chip) {
             chip.netlist.atom("n")->create_input_term(INPUT_PORT::CLK)->connect_to(chip.netlist.oterm("a"));
         }},
    };
    expect_each_found(faults);
}

TEST(CheckDesign, FindsFaultsOfRouting)
{
    using enum INPUT_PORT;
    const PLANTED_FAULT faults[] = {
        {"open: no complete route leads from b to n/DATAB[0]",
         [](CHECKED_CHIP& chip) { chip.edit().erase_leaf(chip.above("n", DATAB, 0)); }},
        {"open: no complete route leads from b to n/DATAB[0]",
         [](CHECKED_CHIP& chip) {
             const RECORD_ID gap = chip.edit().insert_virtual_sink(chip.above("n", DATAB, 3));
             chip.edit().move_tree_under(gap, chip.above("n", DATAB, 1));
         }},
        {"short: LAB_RE_X3_Y3",
         [](CHECKED_CHIP& chip) {
             chip.edit().append_child(chip.above("n", DATAB, 3), chip.routing().get_gid(chip.above("n", DATAA, 2)));
         }},
        {"which is no edge",
         [](CHECKED_CHIP& chip) { chip.edit().move_tree_under(chip.above("n", DATAB, 3), chip.above("n", DATAB, 1)); }},
        {"its fanout limit is 16",
         [](CHECKED_CHIP& chip) {
             const RECORD_ID line = chip.above("n", DATAB, 3);
             for (const GID gid : chip.graph().fanout_gids(chip.routing().get_gid(line)))
                 if (!chip.routing().is_used(gid))
                     chip.edit().append_child(line, gid);
         }},
        {"fabric register h is off its route: nothing uses",
         [](CHECKED_CHIP& chip) { chip.netlist.atom("h")->set_location_index(chip.site_beside("h")); }},
        {"carries b, not c",
         [](CHECKED_CHIP& chip) {
             chip.netlist.atom("h")->set_location_index(chip.routing().get_gid(chip.above("n", DATAB, 2)));
         }},
        {"q2/D[0] should get c, but its route brings h",
         [](CHECKED_CHIP& chip) { chip.netlist.iterm("q2", D)->connect_to(chip.netlist.oterm("c")); }},
        {"the route to n/DATAB[0] ends at",
         [](CHECKED_CHIP& chip) {
             const GID lab = chip.graph().decode_block_port(chip.routing().get_gid(chip.above("n", DATAB, 1)))->block;
             chip.edit().erase_leaf(chip.above("n", DATAB, 0));
             constexpr int PIN_OF_THE_OTHER_HALF = 7;
             chip.route(chip.netlist.iterm("n", DATAB),
                        chip.graph().get_block_pin(lab, BLOCK_PIN::LUT_INPUT, PIN_OF_THE_OTHER_HALF));
         }},
        {"the route of c starts at", [](CHECKED_CHIP& chip) { chip.place("c", "X1_Y1_N19"); }},
        {"stale leaf: n/DATAB[0] takes no route",
         [](CHECKED_CHIP& chip) { chip.netlist.iterm("n", DATAB)->set_gnd(); }},
        {"is stale: it starts at no output",
         [](CHECKED_CHIP& chip) { chip.netlist.top().remove_node(chip.netlist.atom("b")); }},
    };
    expect_each_found(faults);
}

// A store asks just after the commit that it ends has asked, and need not look again at a design that nothing changed.
TEST(CheckDesign, AStoreAsksAgainAfterAnyChangeOrRestore)
{
    CHECKED_CHIP chip;
    const CDB_JOURNAL::SESSION session;
    const CHECKPOINT_ID legal = CDB_JOURNAL::get().get_checkpoint();
    EXPECT_NO_THROW(require_legal_design(chip.chip(), SNAPSHOT::FINAL));
    chip.edit().erase_leaf(chip.above("n", INPUT_PORT::DATAB, 0));
    EXPECT_THROW(require_legal_design(chip.chip(), SNAPSHOT::FINAL), USER_ERROR);
    CDB_JOURNAL::get().restore(legal);
    EXPECT_NO_THROW(require_legal_design(chip.chip(), SNAPSHOT::FINAL));
    chip.netlist.atom("h")->set_location_index(chip.site_beside("h"));
    EXPECT_THROW(require_legal_design(chip.chip(), SNAPSHOT::FINAL), USER_ERROR);
}

} // namespace
