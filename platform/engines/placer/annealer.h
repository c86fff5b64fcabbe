#pragma once

#include "platform/engines/placer/place_slots.h"

class PLACE_CONNECTIONS;

/// Moves groups that each have a slot to better ones, by simulated annealing. The work grows in step with the number of
/// groups.
void place_anneal(std::span<PLACE_GROUP> groups, const PLACE_SLOTS& slots, PLACE_CONNECTIONS& connections,
                  GEN_RANDOM& random);
