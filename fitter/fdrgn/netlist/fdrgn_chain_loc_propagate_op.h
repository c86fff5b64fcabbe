#pragma once

class FITCC_ENV;

/// Makes the location of one cell of a carry or share chain hold for the others.
bool fdrgn_propagate_chain_assignments(FITCC_ENV* env);
