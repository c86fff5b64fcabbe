#pragma once

class FITCC_ENV;

/// Writes the symbol table, device, netlist, constraints, placement and routing into the working directory, each as
/// fit_<section>.txt and compressed as fit_<section>.gz.
void fit_write_state(const FITCC_ENV& env);
