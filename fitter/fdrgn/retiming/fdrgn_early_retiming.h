#pragma once

#include "platform/core/settings.h"

struct FDRGN_EARLY_RETIMING_SETTINGS {
    /// Read on first use, and kept for the process.
    static FDRGN_EARLY_RETIMING_SETTINGS& get();

    bool skip_with_partial_reconfiguration = cfg_is_on("rtm_skip_early_rtm_pr");
    bool remove_ce_aclr = cfg_is_on("fit_hack_ce_aclr");
    bool delete_ce_aclr_iterms = cfg_is_on("fit_hack_ce_aclr_delete_iterms");
    bool delete_dangling_luts = cfg_is_on("fit_hack_ce_aclr_gobble");
    bool duplicate_registers = cfg_is_on("early_retiming_pre_dup_regs");
    bool dump_netlists = cfg_is_on("rtm_dump_early_retiming_netlists");
    bool write_verification_netlists = cfg_is_on("rtm_early_retime_onespin_legacy");
    bool update_fit_report = cfg_is_on("rtm_early_retime_update_fit_report");
};
