#pragma once

// Marks what stagebench shows to other modules. Every other symbol is hidden.
#define FITX_EXPORT __attribute__((visibility("default")))
