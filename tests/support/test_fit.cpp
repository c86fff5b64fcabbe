#include "tests/support/test_fit.h"

#include "platform/project/checker/check_design.h"
#include "tests/support/test_netlist.h"

TEST_FIT::TEST_FIT(std::string_view blif, const DEV_PARAMETERS& device) : m_project(blif, device) {}

TEST_FIT::~TEST_FIT()
{
    host_end_fit();
}

void TEST_FIT::begin()
{
    host_begin_fit(SNAPSHOT::SYNTHESIZED, FIT_STAGE::PLAN);
    m_last_stage = FIT_STAGE::NONE;
    m_source.emplace(top());
    host_prepare_periphery();
}

testing::AssertionResult TEST_FIT::run_to(FIT_STAGE last)
{
    if (!env())
        begin();
    for (const FIT_STAGE stage : FIT_STAGES) {
        if (stage <= m_last_stage || stage > last)
            continue;
        m_last_stage = stage;
        if (!host_run_stage(stage))
            return testing::AssertionFailure() << FIT2_ENV::stage_name(stage) << " failed:\n" << messages.text();
    }
    return testing::AssertionSuccess();
}

std::string TEST_FIT::tcl(std::string_view script) const
{
    return eval_words_or_throw(m_interpreter.get(), {"eval", std::string(script)});
}

CDB_ATOM_NODE* TEST_FIT::atom(std::string_view name)
{
    return find_atom(top(), name);
}

std::vector<std::string> TEST_FIT::faults()
{
    return check_design(chip(), QHD_DESIGN::current().get_current_snapshot());
}

testing::AssertionResult TEST_FIT::keeps_function() const
{
    return same_behaviour(*m_source, top());
}
