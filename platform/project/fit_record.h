#pragma once

#include "platform/project/qhd_design.h"

#include <optional>
#include <string>
#include <vector>

// A final snapshot keeps a record of the design that its fit stored: its checksum, and a digest of each node. Every
// store of the final snapshot derives from it what differs from the fit's design and keeps that beside it, whatever
// command made the difference, so that a fit that replaces the snapshot can tell without loading it.

/// For the store, just before it writes the final snapshot. A design that a fit made becomes the one its fit stored;
/// any other keeps the record and notes what differs from it.
void qhd_update_fit_record(QHD_DESIGN& design);

struct QHD_FIT_CHANGES {
    /// Whether the design is another than the one its fit stored.
    bool differs = false;
    /// The nodes that it does not have as its fit stored them, by name. A design may differ outside its nodes alone.
    std::vector<std::string> nodes;
};

/// As the design's last store as the final snapshot noted them; none where no fit left a record in it.
std::optional<QHD_FIT_CHANGES> qhd_changes_since_fit(const QHD_DESIGN& design);
/// The same for the project's final snapshot, without loading it; none where there is none.
std::optional<QHD_FIT_CHANGES> qhd_stored_changes_since_fit();

/// The checksum that the fit of the project's final snapshot recorded; none where no fit left a record in it.
std::optional<std::string> qhd_stored_fit_checksum();
