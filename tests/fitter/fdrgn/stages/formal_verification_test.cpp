#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/project/assignments.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

namespace fs = std::filesystem;

class FormalScript : public testing::Test {
protected:
    FormalScript() { m_fit.tcl("set_assignment ENABLE_FORMAL_VERIFICATION on"); }

    // A project only takes the names of the generated families.
    static void name_family(const std::string& name)
    {
        const_cast<HDB_OPTION&>(*HDB_OPTION::get_option(PROJECT_OPTION::FAMILY)) = HDB_OPTION(name);
    }

    static std::string script(const std::string& stage)
    {
        return fio_read_file("verification/" + stage + "/onespin.tcl");
    }

    TEST_FIT m_fit{random_blif({})};
};

TEST_F(FormalScript, ComparesWithThePreviousSnapshotAndDropsLaterStages)
{
    name_family("Pelkor 10");
    fio_write_file("elsewhere/kept", "");
    for (const char* stage : {"planned", "routed"})
        fio_write_file(fs::path("verification") / stage / "old", "");
    fs::create_directory_symlink(fs::absolute("elsewhere"), "verification/retimed");

    fdrgn_write_formal_verification_flow(SNAPSHOT::FINAL);
    EXPECT_TRUE(fs::exists("verification/routed/old"));

    fdrgn_write_formal_verification_flow(SNAPSHOT::PLACED);
    EXPECT_THAT(script("placed"), StartsWith("set vormlin_root $::env(VORMLIN_DIR);\n"
                                             "set device \"pelkor10\"\n"
                                             "load_settings ec_fpga_dravik:${device}_vmsx\n\n"
                                             "read_verilog -golden fv/planned/*.vo\n\n"
                                             "read_verilog -revised fv/placed/*.vo\n\n"
                                             "elaborate -golden\n"));
    EXPECT_THAT(script("placed"), EndsWith("::dravik::vormlin::get_failing_compare_points\n"));
    EXPECT_TRUE(fs::exists("verification/planned/old"));
    EXPECT_FALSE(fs::exists("verification/routed") || fs::exists("verification/retimed"));
    EXPECT_TRUE(fs::exists("elsewhere/kept"));

    fdrgn_write_formal_verification_flow(SNAPSHOT::RETIMED);
    EXPECT_THAT(script("routed"), HasSubstr("-revised fv/routed/*.vo"));
}

TEST_F(FormalScript, NamesReachTheToolAsLiteralWords)
{
    name_family("a $x\" [error]\\");
    const CFG_OVERRIDE directory("eda_formal_output_dir", "a b[error];c");
    fdrgn_write_formal_verification_flow(SNAPSHOT::PLANNED);

    m_fit.tcl(R"(set env(VORMLIN_DIR) .
                 proc puts args {}
                 proc unknown args {lappend ::calls $args}
                 source verification/planned/onespin.tcl)");
    EXPECT_EQ(m_fit.tcl("set device"), "a $x\" [error]\\");
    EXPECT_EQ(m_fit.tcl("join [lindex $calls 1] |"), "read_verilog|-golden|a b[error];c/synthesized/*.vo");
}

} // namespace
