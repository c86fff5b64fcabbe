#pragma once

class CDB_ATOM_NODE;

/// No wire LUTs are put at the boundary of a reconfigurable partition.
struct QPR {
    struct WIRELUTS {
        static bool is_pr_input_wirelut(const CDB_ATOM_NODE* /*atom*/) { return false; }
        static bool is_pr_output_wirelut(const CDB_ATOM_NODE* /*atom*/) { return false; }
    };
};
