#include "platform/device/dev_element_tables.h"

#include <atomic>

namespace {

std::atomic<size_t> l_bytes_per_element = 0;

} // namespace

void dev_add_table_bytes_per_element(size_t bytes)
{
    l_bytes_per_element += bytes;
}

size_t dev_table_bytes_per_element()
{
    return l_bytes_per_element;
}
