#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "fitter/fdrgn/stages/fdrgn_periphery_placement_util.h"
#include "fitter/fdrgn/stages/fdrgn_snapshot_decision.h"
#include "platform/core/debug_channel.h"
#include "platform/core/enums/family_trait.h"
#include "platform/core/user_error.h"
#include "platform/engines/router/rcf_interface_wrapper.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/pflow_env.h"
#include "platform/project/assignments.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const std::string CIRCUIT = random_blif({});

TEST(Lifecycle, ReportsProgressAndEachStageEndOnce)
{
    std::vector<std::pair<FITTER_STAGE, int>> progress;
    FITCC_ENV::set_status_listener([&](int percent, FITTER_STAGE stage) { progress.emplace_back(stage, percent); });
    TEST_FIT fit(CIRCUIT);
    EXPECT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    FITCC_ENV::set_status_listener({});

    using enum FITTER_STAGE;
    using std::pair;
    EXPECT_THAT(progress,
                ElementsAre(pair(PREPARATION, 0), pair(PREPARATION, 5), pair(PREPARATION, 60), pair(PREPARATION, 100),
                            pair(PLACE_AND_ROUTE, 25), pair(PLACE_AND_ROUTE, 50), pair(PLACE_AND_ROUTE, 75),
                            pair(PLACE_AND_ROUTE, 100), pair(POST_FIT, 0), pair(POST_FIT, 95), pair(POST_FIT, 100)));
    for (const char* message : {"FDRGN_FITTER_PREPARATION_END", "FDRGN_FITTER_ROUTING_END",
                                "FDRGN_FITTER_TESSEL_RETIMER_END", "FDRGN_FITTER_POST_OPERATION_END"})
        EXPECT_EQ(fit.messages.count(message), 1) << message;
    EXPECT_EQ(fit.messages.count("FDRGN_FITTER_ROUTE_FIXUP_END"), 0);
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());

    const MSG_DEBUG_CAPTURE debug("FDRGN");
    fdrgn_check_and_report(true, true);
    EXPECT_TRUE(debug.contains("It fits!"));
}

TEST(Lifecycle, TwoFitsInOneProcessAgreeAndLeaveNothingRegistered)
{
    std::set<std::string> checksums;
    for (int run = 0; run < 2; ++run) {
        TEST_FIT fit(CIRCUIT);
        ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
        checksums.insert(fit.checksum());
        host_end_fit();
        EXPECT_FALSE(FITCC_ENV::get_env());
        EXPECT_FALSE(FMAIN_ENV::has_allocated_interface_objects());
        EXPECT_FALSE(PFLOW_ENV::get()->get_ram_estimator());
        EXPECT_FALSE(PFLOW_ENV::get()->get_dynamic_router_constraints());
    }
    EXPECT_EQ(checksums.size(), 1U);
}

TEST(Lifecycle, EachFitLendsPeripheryPlanningRoutingConstraintsOfItsOwn)
{
    RCF_INTERFACE_WRAPPER* const current = rcf_drl_get_rcf_wrapper_ptr();
    for (int run = 0; run < 2; ++run) {
        TEST_FIT fit(CIRCUIT);
        fit.begin();
        RCF_INTERFACE_WRAPPER* const lent = PFLOW_ENV::get()->get_dynamic_router_constraints();
        ASSERT_TRUE(lent);
        EXPECT_EQ(FDRGN_VPR_DYNAMIC_RCF_UTILITY::get_instance()->get_rcf_wrapper(), lent);
        EXPECT_NE(lent, current);
        EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), current);
        ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
        EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), current);

        // The fit took its utility with it, so the next one asked for has made no wrapper.
        host_end_fit();
        EXPECT_FALSE(FDRGN_VPR_DYNAMIC_RCF_UTILITY::get_instance()->get_rcf_wrapper());
        FDRGN_VPR_DYNAMIC_RCF_UTILITY::destroy_instance();
    }
}

TEST(Lifecycle, AFamilyWithoutTheFloorplanTraitIsRefusedCleanly)
{
    TEST_FIT fit(CIRCUIT, {.traits = {{{TRAIT_KIND::FAMILY, enum_number(FAMILY_TRAIT::PRE_FITTER_FPP)}, false}}});
    EXPECT_THROW(fit.begin(), USER_ERROR);
    EXPECT_FALSE(FITCC_ENV::get_env());
}

TEST(LifecycleDeathTest, CallsOutOfOrderStop)
{
    EXPECT_DEATH(fdrgn_place(), "exists\\(\\)");
    TEST_FIT fit(CIRCUIT);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    EXPECT_DEATH(fdrgn_initialize_fitter(CMP_FACADE::get()), "s_env == NULL");
    bool changed = false;
    bool converged = false;
    EXPECT_DEATH(fdrgn_bsyn_post_route_fixup_iter(false, false, changed, converged), "vpr");
}

// Without a placer and router the stages go as far as their first engine call. The flow is chosen once a process, so
// each case makes its fit in a child of its own.
TEST(LifecycleDeathTest, WithoutEnginesOnlyTheEngineCallsStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto loaded_without_engines = [] {
        cfg_set_on("use_fitx_flow");
        auto fit = std::make_unique<TEST_FIT>(CIRCUIT);
        fit->begin();
        if (!fdrgn_process_design_without_device() || !fdrgn_load_user_constraints(false) ||
            FMAIN_ENV::get_vpr_facade())
            std::_Exit(1);
        fdrgn_check_and_report(true, false);
        FITCC_ENV::set_status_listener([](int percent, FITTER_STAGE) { std::cerr << "at " << percent << '\n'; });
        return fit;
    };
    EXPECT_DEATH(
        {
            const auto fit = loaded_without_engines();
            fdrgn_place();
        },
        "at 60\nat 100\n(.|\n)*vpr");
    EXPECT_DEATH(
        {
            const auto fit = loaded_without_engines();
            bool changed = false;
            bool converged = false;
            fdrgn_bsyn_post_route_fixup_iter(false, false, changed, converged);
        },
        "vpr");
}

TEST(Lifecycle, AnErrorSinceInitializationStopsPreparationButAWarningDoesNot)
{
    TEST_FIT fit(CIRCUIT);
    msg_error("from an earlier fit");
    fit.begin();
    msg_warning("harmless");
    const uint64_t initial_cookie = fit.env()->get_design()->get_cookie();
    {
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        EXPECT_TRUE(fdrgn_process_design_without_device());
        EXPECT_TRUE(debug.contains(fmt::format("Initial fitcc netlist cookie: {}\n", initial_cookie)));
    }

    const uint64_t cookie = fit.env()->get_design()->get_cookie();
    msg_error("fatal");
    EXPECT_FALSE(fdrgn_process_design_without_device());
    EXPECT_EQ(fit.env()->get_design()->get_cookie(), cookie);
}

TEST(SnapshotDecision, TheFirstReasonWinsAndSingleStagesAreNotToldOfANo)
{
    using enum PROJECT_OPTION;
    const struct {
        std::vector<PROJECT_OPTION> options;
        const char* command_line;
        bool enabled;
        const char* posted;
    } cases[] = {
        {{ENABLE_FORMAL_VERIFICATION, ENABLE_INTERMEDIATE_SNAPSHOTS},
         "fit --place",
         true,
         "Intermediate fitter snapshots will be committed because Formal Verification support is being enabled during "
         "compilation."},
        {{ENABLE_FORMAL_VERIFICATION, FAST_FORWARD_ANALYSIS}, "fit", true, "because Tessel-Retimer Fast Forward"},
        {{ENABLE_INTERMEDIATE_SNAPSHOTS}, "fit", true, "KSF assignment is enabled"},
        {{}, "fit", false, "will not be committed because ENABLE_INTERMEDIATE_SNAPSHOTS KSF assignment is disabled"},
        {{}, "fit --placement", false, nullptr},
    };
    for (const auto& test : cases) {
        const MSG_CAPTURE messages;
        for (const PROJECT_OPTION option : test.options)
            ACF_MANAGER::get().set(option, "on");
        EXPECT_EQ(make_intermediate_snapshot_decision(test.command_line).enabled, test.enabled) << messages.text();
        EXPECT_TRUE(test.posted ? messages.contains(test.posted) : messages.messages().empty()) << messages.text();
        ACF_MANAGER::get().clear();
    }
}

TEST(SnapshotDecisionDeathTest, IsMadeOnceAProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ACF_MANAGER::get().set(PROJECT_OPTION::ENABLE_FORMAL_VERIFICATION, "on");
            const MSG_CAPTURE messages;
            const bool enabled = fdrgn_write_intermediate_snapshot(nullptr);
            ACF_MANAGER::get().clear();
            std::string reason;
            const bool again = fdrgn_write_intermediate_snapshot(&reason);
            std::cerr << reason;
            std::_Exit(enabled && again && messages.count("FDRGN_INTERMEDIATE_FIT_SNAPSHOT") == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^Formal Verification support is being enabled$");
}

void move_unchecked(CDB_ATOM_NODE* atom, GID site)
{
    cfg_set_off("enable_vh_postfit_netlist_check");
    atom->set_location_index(site);
}

// Each fault is made on a finished fit. A moved block is also unrouted, so the netlist check is left out for those.
TEST(PostFitChecksDeathTest, EachFailedCheckStopsWithItsError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TEST_FIT fit(".inputs clk a b\n.outputs y z\n.subckt mac AX[0]=a AY[0]=b CLK[0]=clk RESULTA[0]=product\n"
                 ".subckt lutram PORTADATAIN=a RADDR[0]=b WADDR[0]=b WE=a CLK=clk DATAOUT=m\n.latch m z re clk "
                 "0\n.names product y\n1 1\n");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    CDB_ATOM_NODE* reg = fit.atom("z");
    const GID register_site = reg->get_location_index();
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] {
             reg->get_input_term_by_type(INPUT_PORT::D)
                 ->connect_to(fit.atom("product")->get_output_term_by_type(OUTPUT_PORT::DSP_MULT0_RESULT));
         },
         "Final postfit netlist check failed"},
        {[&] { move_unchecked(fit.atom("product"), register_site); }, "Post Fit Check of MAC failed"},
        {[&] {
             // In parallel the MAC check comes after the LUTRAM check, which would see the LAB spoilt.
             cfg_set_on("fitcc_parallize_mac_check");
             cfg_set_on("fitcc_skip_postfit_lutram_check");
             move_unchecked(fit.atom("product"), register_site);
         },
         "Post Fit Check of MAC failed"},
        {[&] { move_unchecked(fit.atom("m"), register_site); },
         "FITCC_CHECK_LUTRAM_LEGALITY_OP postfit operation failed, check debug messages for details"},
    };
    fdrgn_check_and_report(true, true);
    for (const auto& [spoil, error] : cases)
        EXPECT_DEATH(
            {
                spoil();
                fdrgn_check_and_report(true, true);
            },
            error)
            << error;
    // Without checks, nothing looks at the sites. The names are always looked at, and reported.
    move_unchecked(fit.atom("m"), register_site);
    fit.atom("m")->set_instance_name(reg->get_instance_name());
    fdrgn_check_and_report(true, false);
    EXPECT_TRUE(fit.messages.contains("Two atoms are named \"z\""));
    EXPECT_TRUE(fit.messages.contains("Two output terminals are named \"z\""));
}

} // namespace
