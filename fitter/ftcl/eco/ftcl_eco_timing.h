#pragma once

void ftcl_eco_load_timing_from_disk();

/// Ends the context, and with it the undo stack. With `pre_check`, a design that is not fully routed is left alone.
void update_timing(bool force_rebuild, bool pre_check);

/// Routes every connection that has no route, without the editor. After a failure, which is posted, nothing has
/// changed.
bool ftcl_eco_legacy_legalize();
