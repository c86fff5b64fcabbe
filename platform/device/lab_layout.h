#pragma once

// The sub-locations of a LAB. Ten elements of two halves; a half is a LUT and two registers. The LAB's own fabric
// registers follow: one in front of the synchronous clear and one in front of the enable of each half.

constexpr int LAB_ALES = 10;
constexpr int LAB_HALVES = 2 * LAB_ALES;
constexpr int HALF_PLACES = 3;
constexpr int ALE_PLACES = 2 * HALF_PLACES;
constexpr int LAB_LOGIC_PLACES = LAB_ALES * ALE_PLACES;
constexpr int LAB_PLACES = LAB_LOGIC_PLACES + 2 * LAB_HALVES;

/// How many different signals of each kind the registers of one LAB can have.
constexpr int LAB_CLOCKS = 2;
constexpr int LAB_ENABLES = 3;
constexpr int LAB_SYNC_CLEARS = 2;
constexpr int LAB_ASYNC_CLEARS = 2;

/// The lines that enter a LAB, and how many of them a legal LAB may need. The rest is the router's room to move.
constexpr int LAB_LINES = 64;
constexpr int LAB_MAX_INPUT_SIGNALS = 50;

constexpr bool lab_is_lut_place(int z)
{
    return z < LAB_LOGIC_PLACES && z % HALF_PLACES == 0;
}
constexpr bool lab_is_register_place(int z)
{
    return z < LAB_LOGIC_PLACES && z % HALF_PLACES != 0;
}
constexpr bool lab_is_fabric_place(int z)
{
    return z >= LAB_LOGIC_PLACES;
}

/// The half (0 to 19) and the element (0 to 9) that a place belongs to or serves.
constexpr int lab_half_of(int z)
{
    return lab_is_fabric_place(z) ? (z - LAB_LOGIC_PLACES) / 2 : z / HALF_PLACES;
}
constexpr int lab_ale_of(int z)
{
    return lab_half_of(z) / 2;
}

constexpr int lab_lut_place(int half)
{
    return half * HALF_PLACES;
}
constexpr int lab_sync_clear_fabric_place(int half)
{
    return LAB_LOGIC_PLACES + 2 * half;
}
constexpr int lab_enable_fabric_place(int half)
{
    return LAB_LOGIC_PLACES + 2 * half + 1;
}

/// The LUT inputs of an element. A and B serve both halves; C0, D0 and E only the first, C1, D1 and F only the
/// second. A LUT of six or more inputs takes the whole element.
enum class ALE_PIN { A, B, C0, D0, E, C1, D1, F };
constexpr int ALE_PINS = 8;
