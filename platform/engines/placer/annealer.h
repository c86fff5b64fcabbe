#pragma once

#include "platform/engines/placer/place_slots.h"

#include <functional>

class PLACE_CONNECTIONS;

/// Moves groups that each have a slot to better ones, by simulated annealing. The work grows in step with the number of
/// groups. `on_progress`, if any, hears the percent done after each step.
void place_anneal(std::span<PLACE_GROUP> groups, const PLACE_SLOTS& slots, PLACE_CONNECTIONS& connections,
                  GEN_RANDOM& random, const std::function<void(int percent)>& on_progress = {});
