#pragma once

#include <cstddef>

// Those who keep a table over all routing elements of a device say here what it takes for each element, so that a
// device can tell before it is built how much address space the process will need for it.

void dev_add_table_bytes_per_element(size_t bytes);
size_t dev_table_bytes_per_element();
