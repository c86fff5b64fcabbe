#pragma once

#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fitcc_rdb_table.h"

// What the flows set up before they call the retiming engine.

inline void fdrgn_request_estimated_timing(FITCC_ENV* env)
{
    env->get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                                INVOKE_MODE::ESTIMATED_DELAYS);
}

/// Lists netlist changes in the fit report as made for retiming.
class FDRGN_RETIMING_TABLE : public FITCC_RDB_TABLE {
public:
    FDRGN_RETIMING_TABLE()
    {
        set_fitcc_rdb_table_algorithm(NETLIST_MOD_ALGORITHM::FITTER_OPTIMIZATION);
        push_reason(NETLIST_MOD_REASON::RETIMING);
    }
};
