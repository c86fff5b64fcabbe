#pragma once

#include "platform/core/enums/device_trait.h"
#include "platform/core/enums/element_int_data.h"
#include "platform/core/enums/family_trait.h"
#include "platform/core/enums/part_trait.h"
#include "platform/device/dev_parameters.h"
#include "platform/device/dygr_place_info.h"
#include "platform/device/dygr_route_info.h"

/// A location as users write it, such as LAB_X3_Y4_N0 or X3_Y4.
struct DEV_LOCATION {
    DEVICE_ELEMENT kind = DEVICE_ELEMENT::NONE;
    XY tile;
    std::optional<int> z;
    std::optional<int> index; ///< Only of a routing element.

    static std::optional<DEV_LOCATION> parse(std::string_view text);
};

/// The generated device. It never changes once it is made, so any thread may read it.
class DEV_DEVICE {
public:
    /// Throws USER_ERROR for parameters from which no device can be made.
    explicit DEV_DEVICE(const DEV_PARAMETERS& parameters);
    ~DEV_DEVICE();

    const DEV_PARAMETERS& get_parameters() const { return m_parameters; }
    FAMILY get_family_enum() const { return m_parameters.family; }
    bool has_fabric_registers() const { return get_family_enum() == FAMILY::KR || get_family_enum() == FAMILY::QZ; }
    /// The number under which delay-chain tables know the device.
    int get_device_enum() const;
    bool has_trait(FAMILY_TRAIT trait) const;
    bool has_trait(PART_TRAIT trait) const;
    bool has_trait(DEVICE_TRAIT trait) const;
    std::optional<int> get_int_data(DEVICE_ELEMENT kind, ELEMENT_INT_DATA item) const;

    const DYGR_PLACE_INFO& get_place_info() const { return m_place_info; }
    const DYGR_ROUTE_INFO& get_route_info() const { return m_route_info; }
    BBOX get_bounds() const { return {0, 0, m_parameters.width - 1, m_parameters.height - 1}; }
    /// The clock sectors tile the grid from (0, 0).
    std::span<const BBOX> get_clock_regions() const { return m_clock_regions; }

    // These take blocks and routing elements alike, and answer none for any other gid.
    std::optional<XY> get_xy(GID gid) const;
    DEVICE_ELEMENT get_element_enum(GID gid) const;
    bool is_hipi_gid(GID gid) const
    {
        return m_route_info.contains(gid) && m_route_info.get_element(gid).is_hipi_site();
    }
    std::string get_location_name(GID gid) const;
    /// Without z, the top-level block.
    GID get_gid(const DEV_LOCATION& location) const;

    /// Faults of the device itself: fan-in that does not mirror fan-out, a name that does not resolve back, a pin that
    /// an output cannot reach.
    std::vector<std::string> check() const;

private:
    friend class DEV_BUILDER;

    DEV_PARAMETERS m_parameters;
    DYGR_PLACE_INFO m_place_info;
    DYGR_ROUTE_INFO m_route_info;
    std::vector<BBOX> m_clock_regions;
};

/// The device that the process works on.
class DMGR_UTILITY {
public:
    /// Null while there is none.
    static const DEV_DEVICE* get_current_device();
    /// Makes it the current one. Asking again for the same device costs nothing.
    static const DEV_DEVICE& create_device(const DEV_PARAMETERS& parameters);
    static void release_device();
};
