#pragma once

#include "fitter/fdrgn/dsp/fdrgn_dsp_device.h"
#include "platform/core/debug_channel.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "tests/support/test_fit.h"

#include <gmock/gmock.h>

/// BLIF of MACs m0, m1, ..., each with four-bit operands of its own from the bus `d` and its result on the bus
/// `m<n>_p`. The controls clk, clk2, e, f and r are there to be connected.
class DSP_DESIGN {
public:
    /// `settings` holds further pins, and parameters without their DSP_: "ENA[0]=e MODE:9". The nets of the outputs
    /// of registers, as in "AXREG[0]=x0", are outputs of the design.
    DSP_DESIGN& mac(std::string_view settings = "CLK[0]=clk", std::string_view operands = "XY");
    DSP_DESIGN& macs(int count);
    DSP_DESIGN& prime();
    /// Tap `tap` of a filter of `taps`, counted from 0. Only the first has a Y of its own.
    DSP_DESIGN& tap(int tap, int taps, std::string_view settings = {});
    DSP_DESIGN& cascade(int length);

    std::string text() const;

private:
    DSP_DESIGN& add(std::string_view model, std::string_view settings, std::string_view operands);
    void observe(const std::string& pin);

    int m_count = 0;
    std::string m_outputs;
    std::string m_cells;
};

/// A fit that is loaded but has run no stage.
class DSP_FIT : public TEST_FIT {
public:
    static constexpr int DEVICE_SIZE = 20;

    explicit DSP_FIT(const DSP_DESIGN& design, FAMILY family = FAMILY::KR);

    static std::vector<std::string> dsp_names();
    static FDRGN_DSP_DEVICE device() { return FDRGN_DSP_DEVICE::describe(chip().get_device()); }
    static int dsp_column() { return device().locations.front().x; }
    static void lock(std::string_view name, BBOX box);
    static void confine(const std::vector<std::string>& names, FMAIN_XACTO_REGION region);

    MSG_DEBUG_CAPTURE debug{"FDRGN"};
};
