#pragma once

#include "platform/timing/sta_slack.h"
#include "platform/timing/tdb_node.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

/// What tells apart the halves of paths that meet at a node: all that the check between two halves depends on.
struct STA_TAG {
    enum FLAG : uint16_t {
        FALLING = 1,    ///< Of the clock's falling edge; in the clock network, inverted.
        ASYNC = 2,      ///< Ends in a recovery and removal check.
        ONLY_LONG = 4,  ///< Of a port delay that has only its maximum.
        ONLY_SHORT = 8, ///< Of one that has only its minimum.
    };

    uint16_t clock = STA_NO_CLOCK;
    uint16_t flags = 0;
    uint32_t marks = 0; ///< The set of exceptions whose objects it has met, as STA_RULES numbers them; 0 for none.

    bool has(FLAG flag) const { return (flags & flag) != 0; }
    auto operator<=>(const STA_TAG&) const = default;
};

/// The shortest and the longest of the half paths with one tag. A head runs from the launching clock edge to a node. A
/// tail runs from there back to the capturing edge, so that a head and a tail add up to what the edges must allow.
struct STA_TIMES {
    STA_TAG tag;
    TDB_DELAYS early{};
    TDB_DELAYS late{};

    STA_TIMES delayed(const TDB_DELAYS& early_delay, const TDB_DELAYS& late_delay) const
    {
        STA_TIMES sum = *this;
        for (size_t corner = 0; corner < early.size(); ++corner) {
            sum.early[corner] += early_delay[corner];
            sum.late[corner] += late_delay[corner];
        }
        return sum;
    }
    STA_TIMES delayed(const TDB_DELAYS& delay) const { return delayed(delay, delay); }

    bool operator==(const STA_TIMES&) const = default;
};

/// Times in order of tag, one for each.
class STA_TIMES_MERGER {
public:
    void clear() { m_times.clear(); }
    std::span<const STA_TIMES> times() const { return m_times; }

    void add(const STA_TIMES& times)
    {
        auto place = m_times.begin();
        while (place != m_times.end() && place->tag < times.tag)
            ++place;
        if (place == m_times.end() || place->tag != times.tag) {
            m_times.insert(place, times);
            return;
        }
        for (size_t corner = 0; corner < times.early.size(); ++corner) {
            place->early[corner] = std::min(place->early[corner], times.early[corner]);
            place->late[corner] = std::max(place->late[corner], times.late[corner]);
        }
    }

private:
    std::vector<STA_TIMES> m_times;
};

/// The times of a node. Nearly all have a single tag, which needs no allocation.
class STA_TIMES_LIST {
public:
    std::span<const STA_TIMES> times() const { return {m_size > 1 ? m_many.get() : &m_one, m_size}; }

    /// Answers whether that changed anything.
    bool assign(std::span<const STA_TIMES> values)
    {
        if (std::equal(values.begin(), values.end(), times().begin(), times().end()))
            return false;
        if (values.size() != m_size)
            m_many = values.size() > 1 ? std::make_unique<STA_TIMES[]>(values.size()) : nullptr;
        m_size = static_cast<uint32_t>(values.size());
        std::copy(values.begin(), values.end(), m_size > 1 ? m_many.get() : &m_one);
        return true;
    }

private:
    STA_TIMES m_one;
    uint32_t m_size = 0;
    std::unique_ptr<STA_TIMES[]> m_many;
};
