#pragma once

struct SPAR_STATE;

/// Arranges the failing arcs in the rerouting forest, and adds as arcs the connections that must be rerouted with them.
void build_reroute_forest(SPAR_STATE& spar);
