#pragma once

#include "platform/engines/router/delay_budget.h"

#include <optional>
#include <string>

/// The inputs at which the routes through `iterm` end: itself, if it has a pin.
std::vector<CDB_ATOM_ITERM*> ftcl_eco_get_tlp_iterms(CDB_ATOM_ITERM* iterm);

/// Which segment of the connection to `tlp_iterm` ends at `iterm`; the last if `iterm` is not on it. None when the
/// connection has no driver.
std::optional<size_t> ftcl_eco_get_tlp_hop_index(CDB_ATOM_ITERM* tlp_iterm, const CDB_ATOM_ITERM* iterm);

/// One line for each input: its name and "{ (min, max) ... }".
std::string ftcl_eco_format_delay_budgets(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                          const VODAZ::DELAY_BUDGETS& budgets);
