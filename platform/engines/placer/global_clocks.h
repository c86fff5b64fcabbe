#pragma once

class CDB_ATOM_ITERM;

/// Whether it is a clock input that a global network can serve.
bool place_may_use_clock_network(const CDB_ATOM_ITERM* iterm);
