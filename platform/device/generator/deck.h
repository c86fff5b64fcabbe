#pragma once

#include "platform/core/random.h"

#include <algorithm>
#include <vector>

/// Deals numbers from a pack that is shuffled anew whenever it runs out. Switch patterns made this way load all their
/// sources equally, and have no regularity that would shut a signal into a subset of the tracks.
class DEV_DECK {
public:
    explicit DEV_DECK(std::vector<int> cards = {}) : m_cards(std::move(cards)), m_next(m_cards.size()) {}

    size_t size() const { return m_cards.size(); }

    /// Different cards in rising order; all of them if there are too few.
    std::vector<int> deal(size_t count, GEN_RANDOM& random)
    {
        std::vector<int> hand;
        while (hand.size() < std::min(count, m_cards.size())) {
            if (m_next == m_cards.size()) {
                random.shuffle(m_cards);
                std::stable_partition(m_cards.begin(), m_cards.end(),
                                      [&](int card) { return std::count(hand.begin(), hand.end(), card) == 0; });
                m_next = 0;
            }
            hand.push_back(m_cards[m_next++]);
        }
        std::sort(hand.begin(), hand.end());
        return hand;
    }

private:
    std::vector<int> m_cards;
    size_t m_next;
};
