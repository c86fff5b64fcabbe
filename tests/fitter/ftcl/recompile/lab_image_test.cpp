#include "fitter/ftcl/recompile/ftcl_eco_lab_image.h"
#include "platform/device/lab_layout.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/place_db.h"
#include "tests/support/test_fit.h"

#include <gmock/gmock.h>

namespace {

// A failing input may come straight from a pin: the tile of its source holds no logic elements to rotate.
TEST(LabImage, OnlyALabOfMovableCellsCanBeRotated)
{
    TEST_FIT fit(R"(.model top
.inputs clk a b c
.outputs y
.names a b p
11 1
.names b c q
10 1
.names p q r
01 1
.latch r y re clk 0
.end
)");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    const PLACE_DB& places = fit.chip().get_place_db();
    const CDB_ATOM_NODE* pin = nullptr;
    for (const CDB_ATOM_NODE* atom : fit.top().nodes())
        if (atom->is_io_ibuf() && atom->is_placed())
            pin = atom;
    ASSERT_TRUE(pin);

    const LAB_IMAGE beside_a_pin(*places.get_base_xy_from_atom(pin));
    EXPECT_TRUE(beside_a_pin.get_cells().empty());
    EXPECT_FALSE(beside_a_pin.is_supported());
    EXPECT_THAT(beside_a_pin.describe(), testing::StartsWith("LAB_IMAGE("));

    const LAB_IMAGE logic(*places.get_base_xy_from_atom(fit.atom("p")));
    EXPECT_FALSE(logic.get_cells().empty());
    EXPECT_TRUE(logic.is_supported());
    EXPECT_EQ(logic.get_identity().size(), static_cast<size_t>(LAB_ALES));
}

} // namespace
