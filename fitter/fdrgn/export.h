#pragma once

// Marks what netforge shows to other modules. Every other symbol is hidden.
#define FDRGN_EXPORT __attribute__((visibility("default")))
