#include "fitter/fdrgn/stages/fdrgn_snapshot_decision.h"

#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/settings.h"
#include "platform/fitter/process_info.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/project/assignments.h"

#include <algorithm>

namespace {

INTERMEDIATE_SNAPSHOT_DECISION compute_intermediate_snapshot_decision()
{
    if (HDB_OPTION::is_on(PROJECT_OPTION::FAST_FORWARD_ANALYSIS))
        return {true, "Tessel-Retimer Fast Forward analysis is being enabled"};
    if (HDB_OPTION::is_on(PROJECT_OPTION::ENABLE_FORMAL_VERIFICATION))
        return {true, "Formal Verification support is being enabled"};
    if (RAPID_RECOMPILE_OP::is_user_rapid_recompile_flow())
        return {true, "Rapid Recompile is being enabled"};
    if (cfg_is_on("fit2_force_intermediate_snapshot_write"))
        return {true, "it is enabled by internal ini"};
    if (HDB_OPTION::is_on(PROJECT_OPTION::ENABLE_INTERMEDIATE_SNAPSHOTS))
        return {true, "ENABLE_INTERMEDIATE_SNAPSHOTS KSF assignment is enabled"};
    return {false, "ENABLE_INTERMEDIATE_SNAPSHOTS KSF assignment is disabled"};
}

bool command_line_has_stage_option(std::string_view command_line)
{
    constexpr std::array OPTIONS{"--plan", "--place", "--route", "--retime", "--final", "--fastforward"};
    return std::any_of(OPTIONS.begin(), OPTIONS.end(),
                       [&](const char* option) { return command_line.find(option) != std::string_view::npos; });
}

} // namespace

INTERMEDIATE_SNAPSHOT_DECISION make_intermediate_snapshot_decision(std::string_view command_line)
{
    INTERMEDIATE_SNAPSHOT_DECISION decision = compute_intermediate_snapshot_decision();
    if (decision.enabled || !command_line_has_stage_option(command_line))
        post_message_and_free(fdrgn_msg_intermediate_fit_snapshot(
            decision.enabled ? "be committed" : "not be committed", decision.reason));
    return decision;
}

bool fdrgn_write_intermediate_snapshot(std::string* reason)
{
    static const INTERMEDIATE_SNAPSHOT_DECISION decision = make_intermediate_snapshot_decision(gen_get_command_line());
    if (reason)
        *reason = decision.reason;
    return decision.enabled;
}
