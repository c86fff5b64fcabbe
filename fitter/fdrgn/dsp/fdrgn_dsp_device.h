#pragma once

#include "platform/core/geometry.h"

#include <optional>
#include <vector>

class DEV_DEVICE;

/// How many DSP locations some boxes hold.
struct FDRGN_DSP_CAPACITY {
    int locations = 0;
    int longest_run = 0; ///< That a chain can use.
};

/// What the MAC merges know of the device.
struct FDRGN_DSP_DEVICE {
    /// With the limits that the settings put on it.
    static FDRGN_DSP_DEVICE describe(const DEV_DEVICE& device);

    int get_grid_area() const { return num_cols * num_rows; }
    int get_longest_chain() const;
    /// The runs of DSP locations within an area, each one column wide and as tall as it can be.
    std::vector<BBOX> get_crg_dsp_boxes(const std::vector<BBOX>& area) const;
    FDRGN_DSP_CAPACITY get_crg_dsp_capacity(const std::vector<BBOX>& boxes) const;

    int num_cols = 0;
    int num_rows = 0;
    int num_dsp_locations = 0; ///< That may be used.
    int num_virtual_dsps = 0;  ///< The capacity, in units of usage.
    int dsp_block_height = 1;
    std::optional<int> address_register_row; ///< No chain crosses it.
    std::vector<XY> locations;               ///< Column by column, then row by row.
};

inline int fdrgn_area_of(const BBOX& box)
{
    return (box.x_max - box.x_min + 1) * (box.y_max - box.y_min + 1);
}

/// Whether MACs are to stay merged even where DSP locations are free.
bool fdrgn_packs_dsps_for_density();
