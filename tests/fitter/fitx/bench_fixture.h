#pragma once

#include "platform/device/dev_device.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

/// A design loaded into stagebench, with virtual I/Os. `setup` runs before it is loaded.
class TEST_BENCH : public TEST_FIT {
public:
    explicit TEST_BENCH(std::string_view blif, std::string_view setup = "",
                        const DEV_PARAMETERS& device = {.width = 14, .height = 14, .tracks = 24})
        : TEST_FIT(blif, device)
    {
        tcl(setup);
        tcl("load_package fitx; fitx_load_stage -stage plan");
        m_source.emplace(top());
        tcl("fitx_insert_virtual_ios");
    }

    /// The text of the Tcl error that a script ends in.
    std::string error_of(std::string_view script) const
    {
        return tcl(fmt::format("if {{[catch {{{}}} message]}} {{set message}} else {{list no error}}", script));
    }

    /// Takes the design from wherever it is to a final snapshot, which it loads again and judges.
    void expect_sound_finish() const
    {
        tcl("fitx_place_unplaced_auto; fitx_route_auto");
        EXPECT_EQ(tcl("fitx_commit_stage -stage finalize"), "1");
        tcl("create_fitter_netlist -stage finalize -snapshot final");
        EXPECT_THAT(faults(), testing::IsEmpty());
        EXPECT_TRUE(same_behaviour(*m_source, top()));
    }

    static const DYGR_PLACE_BLOCK& site_of(const CDB_ATOM_NODE* cell)
    {
        const DYGR_PLACE_BLOCK* site = chip().get_device().get_place_info().get_block(cell->get_location_index());
        if (!site)
            throw std::runtime_error(cell->get_string_hpath() + " stands on no site");
        return *site;
    }
    static const DYGR_PLACE_BLOCK& site_of(std::string_view name) { return site_of(atom(name)); }

private:
    std::optional<SIMULATOR> m_source;
};
