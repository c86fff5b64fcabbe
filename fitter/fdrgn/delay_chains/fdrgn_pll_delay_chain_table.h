#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

/// The delay of one step of a PLL's delay chain, in picoseconds, on one device at one corner.
struct FDRGN_PLL_DELAY_CHAIN_TABLE_ENTRY {
    int m_device;
    std::string m_parameter;
    std::string m_corner;
    int m_value;
};

extern const std::vector<FDRGN_PLL_DELAY_CHAIN_TABLE_ENTRY> s_pll_delay_chain_table;

/// By corner. Of several rows for one corner the last holds. Empty for a device or chain that the table does not know.
std::map<std::string, int> fdrgn_lookup_pll_delay_chain_values(int base_device, std::string_view parameter);
