#pragma once

class FITCC_ENV;

/// Takes the wires that lead nowhere out of the routing of each low-power clock buffer. Other nets keep theirs.
void fdrgn_cleanup_dangling_clock_routing(FITCC_ENV* env);
