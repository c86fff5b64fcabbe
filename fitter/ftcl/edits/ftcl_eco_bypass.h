#pragma once

class CDB_ATOM_NODE;

/// Whether it is modifiable, has a clock, a data input and nothing else, and no data crosses a partition boundary at
/// it. Whether it is bypassed is not asked.
bool ftcl_eco_is_simple_bypass_ff(const CDB_ATOM_NODE* node);

/// Joins the fanouts of a simple register to its data source, and deletes it.
bool ftcl_eco_remove_bypass_ff(CDB_ATOM_NODE* node);

/// The same for any register whose data input has a source in its own netlist. Checks nothing.
void ftcl_eco_splice_out_register(CDB_ATOM_NODE* node, bool remove_routing);
