#pragma once

#include "platform/core/enums/project_option.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class HDB_OPTION;

/// The assignment that is meant for this very atom, or null. An output port and its virtual I/O cell may bear the name
/// of their driver, whose assignments are not theirs.
const HDB_OPTION* fitx_get_own_option(PROJECT_OPTION option, const CDB_ATOM_NODE* atom);

/// Copies per-instance options into atom parameters. An atom that lacks the parameter fails the command; those before
/// it keep their settings.
void fitx_apply_atom_settings(const CDB_ATOM_NETLIST& netlist);
