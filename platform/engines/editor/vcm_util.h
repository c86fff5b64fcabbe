#pragma once

#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_RE_ROUTING;

/// What the routing says about an input. Nothing is said about an input that has no route.
class VCM_UTIL {
public:
    /// The other inputs that its block pin serves.
    static std::vector<CDB_ATOM_ITERM*> get_shared_tlp_iterms(const CDB_ATOM_ITERM* iterm,
                                                              const CDB_RE_ROUTING& routing);
    /// The other inputs behind the LAB line that it comes in by.
    static std::vector<CDB_ATOM_ITERM*> get_shared_lab_line_iterms(const CDB_ATOM_ITERM* iterm,
                                                                   const CDB_RE_ROUTING& routing);
    /// The real driver, behind any fabric registers.
    static CDB_ATOM_OTERM* get_route_source(const CDB_ATOM_ITERM* iterm);
};
