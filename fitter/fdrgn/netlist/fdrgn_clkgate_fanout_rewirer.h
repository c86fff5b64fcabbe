#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/fitter/packing/sector_clock_gates.h"

#include <memory>

class FDRGN_CLKGATE_FANOUT_REWIRER_IMPL;

/// Moves each sink of a gated clock to the gate of that clock which serves the sink's sector.
class FDRGN_EXPORT FDRGN_CLKGATE_FANOUT_REWIRER : public FMAIN_CLKGATE_FANOUT_REWIRER {
public:
    explicit FDRGN_CLKGATE_FANOUT_REWIRER(FITCC_ENV* env);
    ~FDRGN_CLKGATE_FANOUT_REWIRER() override;

    bool work() override;
    void set_atom_location(ATOM_ID atom, int x, int y) override;
    void free_all_atom_locations() override;

private:
    std::unique_ptr<FDRGN_CLKGATE_FANOUT_REWIRER_IMPL> m_impl;
};
