#pragma once

#include "platform/device/dev_device.h"
#include "platform/placement/block_legality.h"

/// The fitter's questions about what may stand where. Location texts are read with DEV_LOCATION::parse.
class FITCC_DEVICE {
public:
    explicit FITCC_DEVICE(const DEV_DEVICE& device) : m_device(device) {}

    const DEV_DEVICE& get_dev_device() const { return m_device; }

    /// The kind of the top-level block whose first row is that tile; NONE elsewhere.
    DEVICE_ELEMENT get_physical_location_type(int x, int y) const
    {
        const DYGR_PLACE_INFO& blocks = m_device.get_place_info();
        const DYGR_PLACE_BLOCK* block = blocks.get_block(blocks.get_top_level_gid(XY{x, y}));
        return block && block->y == y ? block->kind : DEVICE_ELEMENT::NONE;
    }

    /// None for ports, boxes and fabric registers.
    std::vector<DEVICE_ELEMENT> get_compatible_element_enums(const CDB_ATOM_NODE* atom) const
    {
        const DEVICE_ELEMENT kind = place_site_kind(atom);
        return kind == DEVICE_ELEMENT::NONE ? std::vector<DEVICE_ELEMENT>{} : std::vector{kind};
    }

private:
    const DEV_DEVICE& m_device;
};
