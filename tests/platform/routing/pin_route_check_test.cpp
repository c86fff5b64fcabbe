#include "platform/device/dev_device.h"
#include "platform/engines/editor/vcm.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/routing/pin_route_check.h"
#include "tests/support/test_chip.h"

#include <gmock/gmock.h>

#include <string>

namespace {

/// A register whose data input its LUT feeds inside the block.
CDB_ATOM_ITERM* fed_inside(const TEST_CHIP& design)
{
    for (CDB_ATOM_NODE* atom : design.top().nodes())
        if (atom->is_ff())
            for (CDB_ATOM_ITERM* iterm : atom->iterms())
                if (iterm->is_used_as(INPUT_PORT::D) && U2B2_PORT_MAP_DB::is_fed_internally(iterm))
                    return iterm;
    throw std::runtime_error("no register is fed inside its block");
}

/// A LUT input with a pin of its own, and so a route.
CDB_ATOM_ITERM* routed_lut_input(const TEST_CHIP& design)
{
    for (CDB_ATOM_ITERM* sink : design.sinks())
        if (sink->get_my_node()->is_lcell() && U2B2_PORT_MAP_DB::get_pin(sink) != GID::NONE)
            return sink;
    throw std::runtime_error("no LUT input is routed");
}

GID block_of(const CDB_ATOM_NODE* atom)
{
    return PLACE_DB::get()->get_device().get_place_info().get_block(atom->get_location_index())->parent;
}

/// The output of a LUT in another block than the sink's, which does not drive it yet.
CDB_ATOM_OTERM* lut_outside(const TEST_CHIP& design, const CDB_ATOM_ITERM* sink)
{
    for (const CDB_ATOM_NODE* atom : design.top().nodes())
        if (atom->is_lcell() && block_of(atom) != block_of(sink->get_my_node()) &&
            atom->get_single_oterm() != sink->get_source())
            return atom->get_single_oterm();
    throw std::runtime_error("no LUT outside the block");
}

GID free_site(DEVICE_ELEMENT kind)
{
    for (const GID site : PLACE_DB::get()->get_device().get_place_info().get_locations(kind))
        if (PLACE_DB::get()->is_free(site))
            return site;
    throw std::runtime_error("no free site");
}

/// Gives the sink another source, and with `remove_routing` takes its route away.
void reconnect(VCM& vcm, CDB_ATOM_ITERM* sink, CDB_ATOM_OTERM* source, bool remove_routing)
{
    VCM_CONNECTION connection = vcm.disconnect(sink, remove_routing);
    connection.source = source;
    vcm.connect(connection);
}

/// Two cells that a carry links inside their block, beside the random logic.
std::string with_carry_chain(std::string blif)
{
    blif.replace(blif.rfind(".end"), std::string::npos,
                 ".inputs ca cb\n.outputs cs\n.subckt lcell DATAA=ca DATAB=cb COUT=carry\n.cname low\n"
                 ".param LUT_MASK 0x3333333355555555\n.subckt lcell CIN=carry SUMOUT=cs\n.end\n");
    return blif;
}

} // namespace

// After a check that passed, the next one looks at what changed since; it must answer as a look at everything does,
// and look at everything where it cannot tell what changed.
TEST(PinRouteCheck, AnswersAsTheWholeWalkAfterEachKindOfEdit)
{
    TEST_CHIP design(with_carry_chain(random_blif({.luts = 40, .registers = 12})));
    design.fit();
    VCM vcm(VCM_STATE::ROUTED);
    PIN_ROUTE_CHECK& check = PIN_ROUTE_CHECK::get();
    const size_t everything = PIN_ROUTE_CHECK::check_everything(design.chip()).visited;
    CDB_ATOM_ITERM* const inside = fed_inside(design);
    CDB_ATOM_ITERM* const lut_input = routed_lut_input(design);
    CDB_ATOM_OTERM* const other_source = lut_outside(design, lut_input);
    CDB_ATOM_NODE* const carry_source = design.atom("low");
    const CDB_ATOM_ITERM* const carry_in =
        carry_source->get_output_term_by_type(OUTPUT_PORT::COUT)->fanout(CDB_TRAVERSE::LOCAL).front();
    ASSERT_TRUE(U2B2_PORT_MAP_DB::is_fed_internally(carry_in));
    const auto erase_route = [&](const CDB_ATOM_ITERM* sink) {
        CDB_RE_ROUTING_MODIFIER(design.routing(), "test").erase_leaf(design.routing().find(sink));
    };

    struct CASE {
        std::string_view name;
        std::function<void()> edit;
        bool passes;
        bool looks_at_everything = false;
    };
    const std::vector<CASE> cases{
        {"nothing", [] {}, true},
        {"a LUT mask", [&] { vcm.set_lutmask(lut_input->get_my_node(), 0x6996); }, true},
        {"a connection to another source without its route", [&] { reconnect(vcm, lut_input, other_source, true); },
         false},
        {"a connection routed anew",
         [&] {
             reconnect(vcm, lut_input, other_source, true);
             ASSERT_TRUE(vcm.implement().is_ok());
         },
         true},
        {"a route made anew and then taken away",
         [&] {
             reconnect(vcm, lut_input, other_source, true);
             ASSERT_TRUE(vcm.implement().is_ok());
             ASSERT_TRUE(check.check(design.chip()).passed);
             erase_route(lut_input);
         },
         false},
        {"a register's data input fed from outside its block",
         [&] { reconnect(vcm, inside, lut_outside(design, inside), false); }, false},
        {"a register moved away from the LUT that fed it inside the block",
         [&] { inside->get_my_node()->set_location_index(free_site(DEVICE_ELEMENT::LAB_FF)); }, false},
        {"the LUT that fed a register inside the block unplaced",
         [&] { inside->get_source()->get_my_node()->set_location_index(GID::NONE); }, false},
        {"a route taken away", [&] { erase_route(lut_input); }, false},
        {"the route of an earlier source taken away",
         [&] {
             reconnect(vcm, lut_input, other_source, false);
             ASSERT_TRUE(check.check(design.chip()).passed) << "the route of the earlier source still ends there";
             erase_route(lut_input);
         },
         false},
        {"an undo to a connection not yet routed",
         [&] {
             reconnect(vcm, lut_input, other_source, true);
             const CHECKPOINT_ID pending = vcm.get_checkpoint_id();
             ASSERT_TRUE(vcm.implement().is_ok());
             ASSERT_TRUE(check.check(design.chip()).passed);
             vcm.restore_checkpoint(pending);
         },
         false},
        {"a carry's source that comes to take its whole element, so that the link leaves the block",
         [&] { carry_source->set_bit(ATOM_BIT::EXTENDED_LUT); }, false},
        {"a partition's box added", [&] { design.top().create_node(ATOM_TYPE::BLACK_BOX, design.name("box")); }, true,
         true},
        {"pins that a partition gives",
         [&] {
             U2B2_PORT_MAP_DB::merge({{lut_input, U2B2_PORT_MAP_DB::get_pin(lut_input)}});
         },
         true, true},
    };
    for (const CASE& one : cases) {
        SCOPED_TRACE(one.name);
        const CHECKPOINT_ID start = vcm.get_checkpoint_id();
        ASSERT_TRUE(check.check(design.chip()).passed);
        one.edit();
        const PIN_ROUTE_CHECK::RESULT whole = PIN_ROUTE_CHECK::check_everything(design.chip());
        const PIN_ROUTE_CHECK::RESULT followed = check.check(design.chip());
        EXPECT_EQ(whole.passed, one.passes);
        EXPECT_EQ(followed.passed, whole.passed);
        if (one.passes) {
            EXPECT_EQ(followed.visited == everything, one.looks_at_everything) << followed.visited << " looked at";
        }
        U2B2_PORT_MAP_DB::reset();
        vcm.restore_checkpoint(start);
        EXPECT_EQ(check.check(design.chip()).passed, PIN_ROUTE_CHECK::check_everything(design.chip()).passed);
    }
    EXPECT_THAT(design.faults(), testing::IsEmpty());
}
