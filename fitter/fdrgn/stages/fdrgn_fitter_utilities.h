#pragma once

class FITCC_ENV;

/// Makes and registers the objects through which the platform calls back during a fit.
void fdrgn_create_fitter_utilities();
/// Safe when some or all of them were never made.
void fdrgn_delete_fitter_utilities();
/// Does nothing in a fit without utilities.
void fdrgn_flush_periphery_report();

/// Only a fabric register can feed a carry input.
void fdrgn_force_carry_chain_registers_to_hipi(FITCC_ENV* env);
