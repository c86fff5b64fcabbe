#pragma once

class FITCC_ENV;

/// Cuts the clock enable and the asynchronous clear off every register. That changes the logic: it lets a developer see
/// what retiming could gain without them. With `delete_iterms` the inputs are deleted rather than left unconnected, and
/// with `delete_dangling` the LUTs that served only those inputs go too.
void remove_ce_aclr_inputs(FITCC_ENV* env, bool delete_iterms, bool delete_dangling);
