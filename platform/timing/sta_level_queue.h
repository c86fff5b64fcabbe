#pragma once

#include "platform/timing/tdb_node.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

/// The nodes whose times are stale, by level, so that each is computed after all that it depends on.
class STA_LEVEL_QUEUE {
public:
    static constexpr int LAST_LEVEL = std::numeric_limits<int>::max();

    void push(const TDB_NODE& node)
    {
        const auto id = static_cast<size_t>(node.get_id());
        if (id >= m_is_queued.size())
            m_is_queued.resize(2 * id + 1);
        if (!std::exchange(m_is_queued[id], uint8_t{1}))
            file(node);
    }

    /// For a node whose level has changed. Its old entry stays and is passed over or computed in vain.
    void refile(const TDB_NODE& node)
    {
        const auto id = static_cast<size_t>(node.get_id());
        if (id < m_is_queued.size() && m_is_queued[id])
            file(node);
    }

    // Null when nothing is left within the bound. They write nothing once the queue has run empty.

    const TDB_NODE* pop_lowest(int at_most)
    {
        for (; m_lowest <= std::min(at_most, m_highest); ++m_lowest)
            if (const TDB_NODE* node = pop(m_lowest))
                return node;
        return nullptr;
    }

    const TDB_NODE* pop_highest(int at_least)
    {
        for (; m_highest >= std::max(at_least, m_lowest); --m_highest)
            if (const TDB_NODE* node = pop(m_highest))
                return node;
        return nullptr;
    }

private:
    void file(const TDB_NODE& node)
    {
        const int level = node.get_level();
        if (static_cast<size_t>(level) >= m_levels.size())
            m_levels.resize(static_cast<size_t>(level) + 1);
        m_levels[static_cast<size_t>(level)].push_back(&node);
        const bool was_empty = m_lowest > m_highest;
        m_lowest = was_empty ? level : std::min(m_lowest, level);
        m_highest = was_empty ? level : std::max(m_highest, level);
    }

    const TDB_NODE* pop(int level)
    {
        for (std::vector<const TDB_NODE*>& nodes = m_levels[static_cast<size_t>(level)]; !nodes.empty();) {
            const TDB_NODE* node = nodes.back();
            nodes.pop_back();
            if (std::exchange(m_is_queued[static_cast<size_t>(node->get_id())], uint8_t{0}))
                return node;
        }
        return nullptr;
    }

    std::vector<std::vector<const TDB_NODE*>> m_levels;
    std::vector<uint8_t> m_is_queued;
    int m_lowest = 0;
    int m_highest = -1;
};
