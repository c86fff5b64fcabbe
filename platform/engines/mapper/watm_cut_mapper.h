#pragma once

#include "platform/engines/mapper/watm_network.h"

/// How good a network is when each node is one LUT. Less is better.
struct WATM_COST {
    /// How far the worst output is behind its required time.
    PICOSECONDS lateness = 0;
    int area = 0;

    auto operator<=>(const WATM_COST&) const = default;
};

/// Also sets the arrival of each node.
WATM_COST watm_evaluate(WATM_NETWORK& network);

/// Covers a network with LUTs of up to six inputs so that its worst output is as early as can be, by priority cuts.
/// With `recover_area`, the time that other outputs have to spare is then traded for fewer LUTs. The result has one
/// node for each LUT, with its latest fanin last.
WATM_NETWORK watm_map(const WATM_NETWORK& network, bool recover_area);
