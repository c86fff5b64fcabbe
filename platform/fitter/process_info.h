#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The words that started the process, joined by blanks.
std::string gen_get_command_line();

/// In bytes.
uint64_t mem_info_get_process_peak_virtual_used();
uint64_t mem_info_get_process_current_virtual_used();

/// Whether this is a build for customers: the setting gen_customer_build.
bool gen_debug_is_customer_build();

// Values that a regression test sets before a fit and reads after it. They are kept as the settings "SECTION/KEY", and
// the setting tst_regtest_mode switches them on.

bool tst_is_regtest_mode();
/// Empty when unset.
std::string tst_get_value(std::string_view section, std::string_view key);
void tst_set_value(std::string_view section, std::string_view key, std::string_view value);
