#pragma once

class DEV_DEVICE;

/// The device of the loaded design, or else the current one, or else that of the open project. Null if there is none.
const DEV_DEVICE* qhd_find_device();
