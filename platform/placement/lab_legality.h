#pragma once

#include "platform/placement/block_legality.h"

/// The rules of a LAB for atoms whose places suit them. They are the same in every LAB, so a packer can ask before it
/// has chosen one. `max_input_signals` lets it keep some lines in hand.
BLOCK_FAULT place_check_lab(std::span<const PLACED_ATOM> atoms, int max_input_signals);
