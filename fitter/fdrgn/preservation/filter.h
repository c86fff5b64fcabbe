#pragma once

#include "fitter/fdrgn/preservation/keep_sets.h"

// Reduces the copy of a partition to its keep set.

class CDB_CHIP_DB_ENTRY;
class CDB_RE_PRESSLACK_CONTAINER;
struct QDB_STATE;

using BBIC_CUT_SET = std::unordered_set<CDB_ATOM_ITERM*>;

/// Gives the partition its reduced state, read-only, and makes that the active one. Boxes are not relinked.
void bbic_create_depopulated_state(QHD_PARTITION& partition, const bbic_keep_record& record,
                                   const BBIC_GID_SET& kept_gids);

/// The atoms of a copied netlist that have the ids of those in `source`.
void bbic_translate_keep_set(bbic_keep_record& translated, const bbic_keep_record& source,
                             const CDB_ATOM_NETLIST& netlist);

/// `keep` holds atoms of the state's own netlist.
void bbic_filter_partition_state(const QHD_PARTITION& partition, QDB_STATE& state, const BBIC_ATOM_SET& keep,
                                 const BBIC_GID_SET& kept_gids);

/// Remembers the router's slacks on the routing that is about to be hidden.
void bbic_preserve_hidden_slack_records(CDB_CHIP_DB_ENTRY& chip, const BBIC_GID_SET& kept_gids,
                                        const CDB_RE_PRESSLACK_CONTAINER& slacks);
