#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_rdb_table.h"
#include "platform/reports/rdb_report.h"
#include "platform/routing/connections.h"
#include "tests/support/simulator.h"
#include "tests/support/test_netlist.h"
#include "tests/support/test_project.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class AtomModUtility : public testing::Test {
protected:
    CDB_ATOM_NODE* atom(std::string_view name) const { return find_atom(m_top, name); }
    bool has_branch(std::string_view name) const
    {
        return m_chip.get_routing().find(find_iterm(m_top, name, INPUT_PORT::DATAA)) != RECORD_ID::NONE;
    }

    TEST_PROJECT m_project{R"(.model top
.inputs clk a b
.outputs x y z w v
.latch a first re clk 0
.latch a twin re clk 0
.latch a high re clk 1
.subckt dff !D=a CLK=clk Q=inverse
.subckt dff D=a CLK=clk ENA=b Q=enabled
.names first x
0 1
.names twin y
0 1
.names high z
0 1
.names inverse w
0 1
.names enabled v
0 1
.end
)"};
    CDB_CHIP_DB_ENTRY& m_chip = TEST_PROJECT::fit().get_chip();
    CDB_ATOM_NETLIST& m_top = *m_chip.get_atom_netlist();
    FITCC_RDB_TABLE m_table;
    AMM_ATOM_MOD_UTILITY m_amu{ATOM_MOD_ALGORITHM::GENERAL, &m_table};
};

TEST_F(AtomModUtility, MergesOnlyEquivalentRegistersAndReportsIt)
{
    const SIMULATOR before(m_top);
    for (const char* other : {"high", "inverse", "enabled"}) {
        EXPECT_FALSE(m_amu.merge_atoms(atom(other), atom("twin"))) << other;
        EXPECT_FALSE(m_amu.merge_atoms(atom("twin"), atom(other))) << other;
    }
    CDB_ATOM_NODE* absorbed = atom("first");
    ASSERT_TRUE(m_amu.merge_atoms(absorbed, atom("twin")));
    EXPECT_FALSE(absorbed->is_live());
    EXPECT_TRUE(same_behaviour(before, m_top));
    EXPECT_FALSE(has_branch("x"));
    EXPECT_TRUE(has_branch("y"));

    m_table.flush();
    const RDB_TABLE_OBJECT* table =
        RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder().find_table(FITCC_RDB_TABLE::TITLE);
    ASSERT_EQ(table->get_number_of_rows(), 2U);
    EXPECT_THAT(table->get_rows().back(), ElementsAre("first", "FF", "MERGED", "", "", "", "twin"));
}

TEST_F(AtomModUtility, KeepsTheWiresWhenOnlyAFabricRegisterComesOrGoes)
{
    CDB_ATOM_ITERM* sink = find_iterm(m_top, "x", INPUT_PORT::DATAA);
    CDB_ATOM_OTERM* driver = sink->get_source();
    CDB_ATOM_NODE* fabric = m_amu.create_atom(ATOM_TYPE::FF, atom("x"), "~fabric");
    fabric->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    m_amu.connect(driver, fabric, INPUT_PORT::D);
    m_amu.reconnect_iterm(sink, fabric->get_single_oterm());
    EXPECT_TRUE(route_is_complete(m_chip.get_routing(), sink));

    m_amu.move_fanouts(fabric->get_single_oterm(), driver);
    m_amu.delete_atom(fabric);
    EXPECT_THAT(TEST_PROJECT::faults(), IsEmpty());

    m_amu.delete_atom(driver->get_my_node());
    EXPECT_FALSE(has_branch("x"));
    EXPECT_THAT(TEST_PROJECT::faults(), IsEmpty());
}

} // namespace
