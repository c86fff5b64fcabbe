#include "platform/core/messages.h"
#include "platform/core/random.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cdb_observer.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/netlist_cookie.h"
#include "tests/support/simulator.h"
#include "tests/support/test_netlist.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <map>

namespace {

using enum CDB_TRAVERSE;
using testing::ElementsAre;

const std::string PARTITIONED = ".inputs clk a b\n.outputs y\n.names a b n\n10 1\n"
                                ".subckt random clk=clk i0=a i1=b i2=n o0=y\n.cname u\n" +
                                random_blif({.inputs = 3, .outputs = 2, .luts = 12, .registers = 4});

/// Everything that a restore or a copy must keep, orders included.
std::string dump(const CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE traverse = HIERARCHICAL)
{
    std::string text = cdb_netlist_cookie(netlist, traverse) + std::to_string(netlist.size(traverse));
    for (const CDB_ATOM_NODE* atom : netlist.nodes(traverse)) {
        EXPECT_EQ(netlist.get_atom_by_id(atom->get_id()), atom);
        text += fmt::format("\n{} {} at {}, {} parameters:", index_of(atom->get_id()), atom->get_string_hpath(),
                            index_of(atom->get_location_index()), atom->parameters().size());
        if (atom->is_box())
            text += fmt::format(" {} in, {} out", atom->iterms().size(), atom->oterms().size());
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            EXPECT_EQ(atom->iterms()[static_cast<size_t>(iterm->get_slot())], iterm);
            EXPECT_EQ(atom->get_input_term_by_type(iterm->get_port_type(), iterm->get_literal_index()), iterm);
            text += fmt::format(" <{}", iterm->get_wysiwyg_port_name());
        }
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            text += fmt::format(" {} x{}", oterm->get_string_hpath(), oterm->get_number_of_local_fanouts());
            for (const CDB_ATOM_ITERM* sink : oterm->fanout(traverse == LOCAL ? LOCAL : FLATTEN))
                text += fmt::format(" {}.{}", index_of(sink->get_my_node()->get_id()), sink->get_wysiwyg_port_name());
        }
    }
    return text;
}

void edit_at_random(TEST_NETLIST& design, GEN_RANDOM& random)
{
    const std::vector<CDB_ATOM_NODE*> atoms = design.top().nodes(HIERARCHICAL);
    CDB_ATOM_NODE* atom = random.pick(atoms);
    CDB_ATOM_NETLIST& netlist = *atom->get_parent_netlist();
    const std::vector<CDB_ATOM_NODE*> neighbours = netlist.nodes(LOCAL);
    const auto iterms = atom->iterms();
    const auto sources = random.pick(neighbours)->oterms();
    CDB_ATOM_ITERM* iterm = random.pick(iterms);
    const std::string word = fmt::format("w{}", random.below(5));

    const std::function<void()> edits[] = {
        [&] { iterm->connect_to(random.pick(sources)); },
        [&] { iterm->copy_connection_from(*random.pick(neighbours)->iterms().front()); },
        [&] { iterm->disconnect_from_source(static_cast<CONNECT_STATE>(random.below(3))); },
        [&] { iterm->set_invert(!iterm->is_inverted()); },
        [&] { iterm->set_global(GLOBAL_TYPE::GLOBAL_CLOCK); },
        [&] { atom->set_lutmask(random.next()); },
        [&] { atom->clear_parameter(ATOM_PARAMETER::LUT_MASK); },
        [&] { atom->set_bit(ATOM_BIT::VIRTUAL_IO, random.chance(0.5)); },
        [&] { atom->set_metadata(word, random.chance(0.3) ? "" : std::to_string(random.next())); },
        [&] { atom->set_location_index(block_gid(random.below(100))); },
        [&] { atom->set_instance_name(design.name("u")->create_synthesized_name(word)); },
        [&] { atom->needs_site() ? void(cdb_duplicate_atom(atom)) : void(); },
        [&] { atom->is_box() ? void(atom->as_box()->add_input(word)) : netlist.remove_node(atom); },
        [&] { atom->is_box() ? void(atom->as_box()->add_output(word)) : void(); },
        [&] {
            if (atom->is_hierarchy_boundary() || iterms.size() < 2)
                return;
            iterm->disconnect_from_source();
            atom->set_ordered_input_term(iterm->get_slot(), nullptr);
            if (random.chance(0.5))
                atom->create_input_term(iterm->get_port_type(), iterm->get_literal_index());
        },
    };
    random.pick(edits)();
}

/// Follows the design by its events alone.
struct MIRROR : CDB_OBSERVER {
    void on_atom_added(CDB_ATOM_NODE& atom) override { locations[atom.get_id()] = atom.get_location_index(); }
    void on_atom_removed(CDB_ATOM_NODE& atom) override { locations.erase(atom.get_id()); }
    void on_atom_moved(CDB_ATOM_NODE& atom, GID old) override
    {
        EXPECT_EQ(std::exchange(locations.at(atom.get_id()), atom.get_location_index()), old);
    }
    void on_connection_changed(CDB_ATOM_ITERM& iterm, CDB_ATOM_OTERM* old) override
    {
        EXPECT_EQ(std::exchange(sources[&iterm], iterm.get_source(LOCAL)), old);
    }

    void look_at(const CDB_ATOM_NETLIST& top)
    {
        locations.clear();
        for (CDB_ATOM_NODE* atom : top.nodes(HIERARCHICAL)) {
            on_atom_added(*atom);
            for (const CDB_ATOM_ITERM* iterm : atom->iterms())
                sources[iterm] = iterm->get_source(LOCAL);
        }
    }

    std::map<ATOM_ID, GID> locations;
    std::map<const CDB_ATOM_ITERM*, CDB_ATOM_OTERM*> sources;
};

TEST(Journal, RestoresAnyRunOfEditsAndTellsTheObservers)
{
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        TEST_NETLIST design(PARTITIONED, {"u"});
        design.top().set_design_top(true);
        const std::vector<CDB_ATOM_NODE*> atoms = design.top().nodes(HIERARCHICAL);
        const CDB_JOURNAL::SESSION session;
        CDB_JOURNAL& journal = CDB_JOURNAL::get();
        MIRROR mirror;
        mirror.look_at(design.top());

        GEN_RANDOM random(seed);
        std::vector<std::pair<CHECKPOINT_ID, std::string>> marks;
        for (int round = 0; round < 30; ++round) {
            marks.emplace_back(journal.get_checkpoint(), dump(design.top()));
            for (int edits = random.between(1, 25); edits > 0; --edits)
                edit_at_random(design, random);
            if (random.chance(0.6))
                continue;
            marks.resize(random.below(marks.size()) + 1);
            journal.restore(marks.back().first);
            ASSERT_EQ(dump(design.top()), marks.back().second) << "seed " << seed;

            const std::map<ATOM_ID, GID> heard = mirror.locations;
            mirror.look_at(design.top());
            ASSERT_EQ(heard, mirror.locations);
        }
        journal.restore(marks.front().first);
        EXPECT_EQ(design.top().nodes(HIERARCHICAL), atoms);
    }
}

TEST(Journal, AStaleCheckpointIsHarmlessAndADestroyedNetlistLeavesNothingBehind)
{
    const CDB_JOURNAL::SESSION session;
    CDB_JOURNAL& journal = CDB_JOURNAL::get();
    const CHECKPOINT_ID start = journal.get_checkpoint();
    {
        const TEST_NETLIST design(".names y");
        design.top().set_design_top(true);
        design.atom("y")->set_lutmask(1);
        const CHECKPOINT_ID stale = journal.get_checkpoint();
        journal.restore(start);
        EXPECT_GT(journal.get_checkpoint(), stale);

        design.atom("y")->set_lutmask(2);
        journal.restore(stale);
        EXPECT_EQ(design.atom("y")->get_lutmask(), 0U);
        design.atom("y")->set_lutmask(3);
    }
    const CHECKPOINT_ID emptied = journal.get_checkpoint();
    journal.restore(start);
    EXPECT_EQ(journal.get_checkpoint(), emptied);
}

TEST(Netlist, SignalsGatherInversionsAndTiesAcrossBoundaries)
{
    const TEST_NETLIST design(".inputs a\n.outputs y\n.subckt m i=a o=y\n.cname u\n"
                              ".model m\n.inputs i\n.outputs o\n.conn i o",
                              {"u"});
    CDB_ATOM_BLACKBOX& box = *design.atom("u")->as_box();
    CDB_ATOM_ITERM* inner = design.iterm("u|o", INPUT_PORT::DATAA);
    box.find_input("i")->set_invert(true);
    EXPECT_EQ(inner->get_signal(), (CDB_SIGNAL{design.oterm("a"), true}));
    inner->set_invert(true);
    EXPECT_EQ(inner->get_signal(), (CDB_SIGNAL{design.oterm("a"), false}));
    box.find_input("i")->set_gnd();
    EXPECT_EQ(inner->get_signal(), CDB_SIGNAL{.constant = true});

    // A ring of nothing but boundaries.
    design.iterm("u|o~port", INPUT_PORT::D)->connect_to(design.oterm("u|i"));
    box.find_input("i")->connect_to(design.oterm("y"));
    EXPECT_EQ(inner->get_source(), nullptr);
    EXPECT_THAT(design.oterm("u|i")->fanout(), ElementsAre(inner, design.output_port("y")->iterms().front()));
}

TEST(Netlist, ACopyKeepsEverythingAndCanTakeOverThePartitions)
{
    TEST_NETLIST design(PARTITIONED, {"u"});
    GEN_RANDOM random;
    for (int edits = 0; edits < 40; ++edits)
        edit_at_random(design, random);
    const std::string whole = dump(design.top());
    const std::vector<CDB_ATOM_NODE*> atoms = design.top().nodes(LOCAL);
    CDB_ATOM_NODE* box = *std::find_if(atoms.begin(), atoms.end(), std::mem_fn(&CDB_ATOM_NODE::is_box));

    const auto top_copy = design.top().deep_copy();
    auto child_copy = box->as_box()->get_child_netlist()->deep_copy();
    CDB_ATOM_NODE* box_copy = top_copy->get_atom_by_id(box->get_id());
    EXPECT_EQ(dump(*top_copy, LOCAL), dump(design.top(), LOCAL));

    box->as_box()->set_child_netlist(child_copy.get());
    box_copy->as_box()->set_child_netlist(child_copy.get());
    box->as_box()->set_child_netlist(nullptr);
    EXPECT_EQ(child_copy->get_parent_blackbox(), box_copy);
    EXPECT_EQ(dump(*top_copy), whole);

    child_copy.reset();
    EXPECT_EQ(box_copy->as_box()->get_child_netlist(), nullptr);
}

TEST(Netlist, WideBoxesFindEachTerminal)
{
    TEST_NETLIST design(".inputs a");
    CDB_ATOM_BLACKBOX& box = *design.top().create_node(ATOM_TYPE::BLACK_BOX, design.name("u"))->as_box();
    for (int bit = 0; bit < 300; ++bit) {
        CDB_ATOM_ITERM* iterm = box.add_input(std::to_string(bit));
        EXPECT_EQ(design.top().find_iterm(iterm), iterm);
        EXPECT_EQ(box.find_input(std::to_string(bit / 2))->get_literal_index(), bit / 2);
    }
    EXPECT_EQ(box.find_input("300"), nullptr);
}

TEST(Netlist, TheCookieSeesContentAndNotOrder)
{
    const auto cookie = [](const std::string& cells) {
        return cdb_netlist_cookie(TEST_NETLIST(".inputs a b\n" + cells).top());
    };
    const std::string original = cookie(".names z\n.subckt dff D=a CLK=b Q=q");
    EXPECT_EQ(cookie(".subckt dff Q=q CLK=b D=a\n.param BYPASS 0\n.names z"), original);
    for (const char* change : {"D=b CLK=a Q=q", "!D=a CLK=b Q=q", "D=a CLK=b Q=r", "D=a CLK=b ENA=$false Q=q",
                               "D=a CLK=b Q=q\n.param BYPASS 1", "D=a CLK=b Q=q\n.attr K V"})
        EXPECT_NE(cookie(std::string(".names z\n.subckt dff ") + change), original) << change;
}

TEST(Netlist, ADuplicateDoesTheSameUnderANameOfItsOwn)
{
    TEST_NETLIST design(".inputs clk a b\n.outputs q\n.subckt dff !D=a CLK=clk ENA=b Q=q\n.param POWERS_UP_HIGH 1");
    const SIMULATOR before(design.top());
    design.name("q~DUPLICATE_1");
    EXPECT_EQ(cdb_duplicate_atom(design.atom("q"))->get_string_hpath(), "q~DUPLICATE");
    CDB_ATOM_NODE* copy = cdb_duplicate_atom(design.atom("q"));
    EXPECT_EQ(copy->get_single_oterm()->get_string_hpath(), "q~DUPLICATE_2");
    design.output_port("q")->iterms().front()->connect_to(copy->get_single_oterm());
    EXPECT_TRUE(same_behaviour(before, design.top()));

    const MSG_CAPTURE messages;
    EXPECT_TRUE(CUT_UTIL::check_duplicate_atom_names(&design.top()));
    copy->set_instance_name(design.name("q"));
    EXPECT_FALSE(CUT_UTIL::check_duplicate_atom_names(&design.top()));
    EXPECT_FALSE(CUT_UTIL::check_duplicate_oterm_names(&design.top()));
    EXPECT_TRUE(messages.contains("named \"q\""));
}

} // namespace
