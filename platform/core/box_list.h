#pragma once

#include "platform/core/geometry.h"

#include <vector>

/// What each box of the first list shares with each of the second, in that order. Empty boxes are left out.
inline std::vector<BBOX> gen_intersect_box_lists(const std::vector<BBOX>& first, const std::vector<BBOX>& second)
{
    std::vector<BBOX> common;
    for (const BBOX& a : first)
        for (const BBOX& b : second)
            if (const BBOX box = a.intersection(b); box.is_valid())
                common.push_back(box);
    return common;
}
