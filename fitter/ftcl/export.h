#pragma once

// Marks what ecoshell shows to other modules. Every other symbol is hidden.
#define FTCL_EXPORT __attribute__((visibility("default")))
