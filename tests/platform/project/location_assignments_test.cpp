#include "platform/core/messages.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/io_insertion.h"
#include "platform/project/location_assignments.h"
#include "tests/support/test_netlist.h"
#include "tests/support/test_project.h"

#include <gmock/gmock.h>

namespace {

using enum PROJECT_OPTION;

struct LOCATION_ASSIGNMENTS : testing::Test {
    LOCATION_ASSIGNMENTS() { cdb_insert_io_atoms(top); }

    GID location_of(std::string_view atom) const { return find_atom(top, atom)->get_location_index(); }

    TEST_PROJECT project{pipeline_around_child_blif(2, "01 1"), {.width = 12, .height = 10, .traits = {}}};
    CDB_CHIP_DB_ENTRY& chip = QHD_DATABASE_UTILS::load_design(SNAPSHOT::SYNTHESIZED).get_chip();
    CDB_ATOM_NETLIST& top = *chip.get_atom_netlist();
    const DEV_DEVICE& device = chip.get_device();
};

TEST_F(LOCATION_ASSIGNMENTS, BindCellsPadsAndWholeInstances)
{
    const GID pad_site = device.get_place_info().get_locations(DEVICE_ELEMENT::IO_PAD_SITE)[5];
    project->set_assignment(LOCATION, "LAB_X1_Y3_N1", "rA");
    project->set_assignment(LOCATION, "X1_Y7", "rB");
    project->set_assignment(LOCATION, device.get_location_name(pad_site), "side");
    project->set_assignment(REGION, "X1 Y1 X2 Y1; X1 Y8 X2 Y8", "c");
    project->set_assignment(LOCATION, "X1_Y1", "gone");

    const MSG_CAPTURE messages;
    qhd_apply_location_assignments(chip);
    project.place_and_route();

    EXPECT_EQ(location_of("rA"), device.get_place_info().get_gid(DEVICE_ELEMENT::NONE, 1, 3, 1));
    EXPECT_EQ(device.get_xy(location_of("rB")), (XY{1, 7}));
    EXPECT_EQ(location_of("side~pad"), pad_site);
    for (const char* atom : {"c|d", "c|s"})
        EXPECT_THAT(device.get_xy(location_of(atom))->y, testing::AnyOf(1, 8));
    EXPECT_TRUE(messages.contains("assignment to gone is ignored"));
}

TEST_F(LOCATION_ASSIGNMENTS, RefuseWhatCannotBeMet)
{
    struct CASE {
        PROJECT_OPTION option;
        const char* value;
        const char* instance;
        const char* fault;
    };
    project->set_assignment(LOCATION, "LAB_X1_Y3_N1", "rA");
    project->set_assignment(REGION, "1 1 2 2", "c");
    for (const CASE& each : {
             CASE{LOCATION, "X40_Y3", "rB", "does not exist on the device, which is 12 by 10"},
             CASE{LOCATION, "LAB_X1_Y3_N0", "rB", "cannot hold rB"},
             CASE{LOCATION, "LAB_X1_Y3_N1", "rB", "assigned to both rA and rB"},
             CASE{LOCATION, "X1_Y5", "c|s", "outside the REGION of c"},
             CASE{REGION, "1 1 12 2", "rB", "outside the device"},
         }) {
        project->set_assignment(each.option, each.value, each.instance);
        EXPECT_THAT([&] { qhd_apply_location_assignments(chip); },
                    testing::ThrowsMessage<USER_ERROR>(testing::HasSubstr(each.fault)));
        project->set_assignment(each.option, "", each.instance);
    }
}

} // namespace
