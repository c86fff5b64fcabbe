#pragma once

#include "fitter/ftcl/debug/design_wrapper.h"
#include "platform/core/geometry.h"
#include "platform/device/fdi_delay.h"
#include "platform/device/fdi_timing_model.h"

/// The netlist, and the model that estimates a connection's delay before it is routed.
class FTCL_DEM_WRAPPER : public FTCL_DESIGN_WRAPPER {
public:
    static FTCL_DEM_WRAPPER& get() { return instance<FTCL_DEM_WRAPPER>(); }
    explicit FTCL_DEM_WRAPPER(const CDB_CHIP_DB_ENTRY& chip);

    static void enable_p2p();
    static void disable_p2p();

    /// None for a tile off the grid. The model knows tiles only: neither the terminal nor its z makes a difference.
    std::optional<FDI_DELAY> getEstDly(XY source, XY destination) const;

    void print_netlist_summary() const;

private:
    const FDI_TIMING_MODEL& m_model = FDI_TIMING_MODEL::get_timing_model(TDB_CORNER::SLOW_HOT);
};
