#include "platform/core/forest.h"
#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using FOREST = QGL_FOREST<char>;

// Each node as the values from its root down to it. In a sorted forest, pre-order is the order of these texts.
std::vector<std::string> paths_of(const FOREST& forest, const std::vector<int>& ids)
{
    std::vector<std::string> paths;
    for (int id : ids) {
        std::string& path = paths.emplace_back();
        for (; id != FOREST::NONE; id = forest.parent(id))
            path.insert(path.begin(), forest[id]);
    }
    return paths;
}

FOREST random_forest(GEN_RANDOM& random)
{
    FOREST forest;
    for (int step = 0; step < 30; ++step) {
        const int parent = random.between(FOREST::NONE, forest.id_limit() - 1);
        const auto value = static_cast<char>(random.between('a', 'd'));
        if (std::ranges::none_of(forest.children(parent), [&](int child) { return forest[child] == value; }))
            forest.add_child(parent, value);
    }
    forest.sort();
    return forest;
}

TEST(FOREST, merging_sorted_forests_gives_their_sorted_union)
{
    GEN_RANDOM random;
    for (int round = 0; round < 50; ++round) {
        FOREST own = random_forest(random);
        const FOREST other = random_forest(random);
        std::set<std::string> expected;
        for (const FOREST* forest : {&std::as_const(own), &other})
            std::ranges::copy(paths_of(*forest, forest->preorder()), std::inserter(expected, expected.end()));

        own.merge(other);
        ASSERT_EQ(paths_of(own, own.preorder()), std::vector(expected.begin(), expected.end()));
    }
}

TEST(FOREST, a_walk_stays_below_its_top)
{
    FOREST forest;
    const int root = forest.add_root('r');
    forest.add_child(root, 'a');
    const int middle = forest.add_child(root, 'b');
    const int below = forest.add_child(middle, 'x');
    const int last = forest.add_child(root, 'c');
    EXPECT_EQ(forest.preorder(middle), (std::vector{middle, below}));

    forest.add_child(last, 'y');
    forest.add_root('s');
    EXPECT_EQ(paths_of(forest, forest.leaves()), (std::vector<std::string>{"ra", "rbx", "rcy", "s"}));
}

} // namespace
