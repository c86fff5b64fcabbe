#include "fitter/fdrgn/hold/fdrgn_spar_settings.h"

#include "platform/core/settings.h"

namespace {

void read(std::string_view key, bool& value)
{
    value = cfg_is_on(key, value);
}
void read(std::string_view key, int& value)
{
    value = cfg_get_int_value(key, value);
}
void read(std::string_view key, float& value)
{
    value = cfg_get_float_value(key, value);
}
void read(std::string_view key, std::string& value)
{
    value = cfg_get_value(key, value);
}

SPAR_SETTINGS read_settings()
{
    SPAR_SETTINGS settings;
    read("fdrgn_spar_num_iter", settings.num_iter);
    read("fdrgn_spar_max_arcs_per_iter", settings.max_arcs_per_iter);
    read("fdrgn_spar_enable_ista", settings.enable_ista);
    read("fdrgn_spar_ie_on_vcm_failure", settings.ie_on_vcm_failure);
    read("fdrgn_spar_force_dat_all_corners", settings.force_dat_all_corners);
    read("fdrgn_spar_force_sdc_read", settings.force_sdc_read);
    read("fdrgn_spar_sta_hold_gb", settings.sta_hold_gb);
    read("fdrgn_spar_min_hold_failure", settings.min_hold_failure);
    read("fdrgn_spar_max_hold_failure", settings.max_hold_failure);
    read("fdrgn_spar_fix_setup", settings.fix_setup);
    read("fdrgn_spar_max_setup_attempts", settings.max_setup_attempts);
    read("fdrgn_spar_halo_for_hold", settings.halo_for_hold);
    read("fdrgn_spar_hold_crit_slack", settings.hold_crit_slack);
    read("enable_shared_labline_downstream_ripup_KR", settings.shared_labline_ripup);
    read("fdrgn_spar_disable_slalloc", settings.disable_slalloc);
    read("fdrgn_spar_proportional_slalloc", settings.proportional_slalloc);
    read("fdrgn_spar_slalloc_dual_critical_slack_threshold", settings.dual_critical_slack_threshold);
    read("fdrgn_spar_slalloc_delay_chasm_slack_threshold", settings.delay_chasm_slack_threshold);
    read("fdrgn_spar_use_vodaz_delays", settings.use_vodaz_delays);
    read("fdrgn_spar_zero_delay_thresh", settings.zero_delay_thresh);
    read("fdrgn_spar_scale_positive_slacks", settings.scale_positive_slacks);
    read("fdrgn_spar_hold_guardband_frac", settings.hold_guardband_frac);
    read("fdrgn_spar_hold_guardband_abs", settings.hold_guardband_abs);
    read("fdrgn_spar_hold_guardband_abs_per_iter", settings.hold_guardband_abs_per_iter);
    read("fdrgn_spar_first_guardband_iter", settings.first_guardband_iter);
    read("fdrgn_spar_adaptive_hold_guardband", settings.adaptive_hold_guardband);
    read("fdrgn_spar_add_wireluts_for_hold", settings.add_wireluts_for_hold);
    read("fdrgn_spar_wirelut_hold_failure_threshold", settings.wirelut_hold_failure_threshold);
    read("fdrgn_spar_use_delay_chain_for_hold_qz_dsp", settings.delay_chain_for_dsp);
    read("fdrgn_spar_use_delay_chain_for_hold_qz_ram", settings.delay_chain_for_ram);
    read("fdrgn_spar_debug", settings.debug);
    read("fdrgn_spar_debug_sta_slacks", settings.debug_sta_slacks);
    read("fdrgn_spar_debug_sta_slacks_prefix", settings.debug_sta_slacks_prefix);
    read("fdrgn_spar_debug_slalloc", settings.debug_slalloc);
    read("fdrgn_spar_ie_on_slack_discontinuity", settings.ie_on_slack_discontinuity);
    read("fdrgn_spar_slalloc_dump_connected_component", settings.dump_connected_component);
    read("fdrgn_spar_dump_delay_correlation", settings.dump_delay_correlation);
    read("fdrgn_spar_dump_netlist", settings.dump_netlist);
    read("report_fmax_per_phase", settings.report_fmax_per_phase);
    read("fdrgn_spar_report_fmax_per_iteration", settings.report_fmax_per_iteration);
    return settings;
}

const SPAR_SETTINGS l_settings_at_load = read_settings();

} // namespace

const SPAR_SETTINGS& SPAR_SETTINGS::at_load()
{
    return l_settings_at_load;
}
