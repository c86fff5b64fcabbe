#pragma once

class FDRGN_DSP_FLOORPLAN;

/// Whether the chains fit their columns, and the used locations fit the device and the regions. Posts what does not.
bool fdrgn_check_floorplan(const FDRGN_DSP_FLOORPLAN& floorplan);

/// Posts the error that names the atoms which found no location.
void fdrgn_print_user_nofit_message(const FDRGN_DSP_FLOORPLAN& floorplan);
