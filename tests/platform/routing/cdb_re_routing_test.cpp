#include "platform/core/random.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cdb_observer.h"
#include "tests/support/test_chip.h"

#include <gmock/gmock.h>

#include <sstream>

namespace {

using testing::ElementsAre;

constexpr std::string_view WIRE = ".inputs a\n.outputs y\n.names a y\n1 1\n";

CDB_ATOM_LOGICAL_PORT output_of(uint32_t atom)
{
    return {ATOM_ID{atom}, OUTPUT_PORT::PORT_OUT};
}

CDB_ATOM_LOGICAL_PORT input_of(uint32_t atom)
{
    return {ATOM_ID{atom}, INPUT_PORT::D};
}

std::vector<RECORD_ID> live_records(const CDB_RE_ROUTING& routing)
{
    std::vector<RECORD_ID> records;
    for (RECORD_ID root : routing.roots()) {
        const std::vector<RECORD_ID> tree = routing.subtree(root);
        records.insert(records.end(), tree.begin(), tree.end());
    }
    return records;
}

/// The trees with their record ids.
std::string describe(const CDB_RE_ROUTING& routing)
{
    std::ostringstream text;
    routing.debug_dump(text);
    for (RECORD_ID id : live_records(routing))
        text << index_of(id) << ':' << routing.get_child_count(id) << ' ';
    return text.str();
}

/// Few elements and ports, so that many are held twice.
void edit_at_random(CDB_RE_ROUTING& routing, GEN_RANDOM& random)
{
    CDB_RE_ROUTING_MODIFIER modifier(routing, "test");
    modifier.insert_source(output_of(1 + random.below(4)));
    const std::vector<RECORD_ID> records = live_records(routing);
    const RECORD_ID record = random.pick(records);
    const RECORD_ID other = random.pick(records);
    const GID element = routing_gid(random.below(30));
    const bool is_root = routing.get_parent(record) == RECORD_ID::NONE;
    switch (random.below(12)) {
    case 0: return modifier.erase(record);
    case 1: return modifier.erase_leaf(routing.leaves(record).back());
    case 2: return void(modifier.insert_virtual_sink(record));
    case 3: return void(modifier.insert_sink(record, input_of(1 + random.below(9))));
    case 4:
    case 5: return routing.is_sink(record) ? modifier.set_port(record, input_of(1 + random.below(9))) : void();
    case 6:
    case 7:
        if (!is_root && routing.get_common_ancestor(record, other) != record)
            random.chance(0.5) ? modifier.move_tree_under(other, record) : modifier.move_children(record, other);
        return;
    default: modifier.append_child(record, element);
    }
}

void expect_lookups_agree(const CDB_RE_ROUTING& routing)
{
    const std::vector<RECORD_ID> records = live_records(routing);
    ASSERT_EQ(records.size(), routing.get_live_count());
    for (uint32_t n = 0; n < 30; ++n) {
        std::vector<RECORD_ID> of_element;
        std::vector<RECORD_ID> of_port;
        for (RECORD_ID id : records) {
            if (routing.get_gid(id) == routing_gid(n))
                of_element.push_back(id);
            if (routing.is_port(id) && routing.get_port(id) == input_of(n))
                of_port.push_back(id);
        }
        for (std::vector<RECORD_ID>* holders : {&of_element, &of_port}) {
            if (holders->empty())
                holders->push_back(RECORD_ID::NONE);
        }
        ASSERT_THAT(routing.find(routing_gid(n)), testing::AnyOfArray(of_element));
        ASSERT_THAT(routing.find(input_of(n)), testing::AnyOfArray(of_port));
    }
}

TEST(Routing, UndoGivesBackTheSameRecordsInTheSameOrder)
{
    TEST_CHIP design(WIRE);
    const CDB_JOURNAL::SESSION session;
    GEN_RANDOM random;
    std::vector<std::pair<CHECKPOINT_ID, std::string>> states;
    for (int step = 0; step < 600; ++step) {
        states.emplace_back(CDB_JOURNAL::get().get_checkpoint(), describe(design.routing()));
        edit_at_random(design.routing(), random);
        if (random.chance(0.05)) {
            states.resize(states.size() - random.below(std::min<size_t>(states.size(), 15)));
            CDB_JOURNAL::get().restore(states.back().first);
            ASSERT_EQ(describe(design.routing()), states.back().second);
        }
        expect_lookups_agree(design.routing());
    }
    CDB_JOURNAL::get().restore(states.front().first);
    EXPECT_TRUE(design.routing().empty());
}

TEST(Routing, ObserversHearOfBothTreesOfAMoveAndNothingOfACopy)
{
    struct LISTENER : CDB_OBSERVER {
        void on_routing_changed(const CDB_ATOM_LOGICAL_PORT& root) override { roots.push_back(root); }
        std::vector<CDB_ATOM_LOGICAL_PORT> roots;
    };

    TEST_CHIP design(WIRE);
    CDB_RE_ROUTING_MODIFIER modifier(design.routing(), "test");
    const RECORD_ID wire = modifier.append_child(modifier.insert_source(output_of(1)), routing_gid(0));
    const RECORD_ID other_root = modifier.insert_source(output_of(2));

    const CDB_JOURNAL::SESSION session;
    const CHECKPOINT_ID start = CDB_JOURNAL::get().get_checkpoint();
    LISTENER listener;
    CDB_RE_ROUTING copy(design.routing());
    CDB_RE_ROUTING_MODIFIER(copy, "test").erase_leaf(wire);
    modifier.move_tree_under(other_root, wire);
    CDB_JOURNAL::get().restore(start);

    EXPECT_THAT(listener.roots, ElementsAre(output_of(1), output_of(2), output_of(2), output_of(1)));
    EXPECT_THAT(copy.roots(), ElementsAre(other_root));
}

} // namespace
