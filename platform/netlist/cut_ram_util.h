#pragma once

#include <optional>

class CDB_ATOM_NODE;

/// Port A of a memory writes, and port B reads.
enum class CDB_RAM_PORT_ENUM { A, B };

/// The shape of a RAM slice or LUTRAM.
class CUT_RAM_UTIL {
public:
    /// Of a RAM slice. Its ports are equally deep.
    static int get_address_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    /// 0 unless the port has a byte enable that is driven.
    static int get_byte_enable_mask_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static int get_first_bit_number(const CDB_ATOM_NODE* atom);

    /// How many bits wide the slice's block is configured on that port; none until a packer has decided.
    static std::optional<int> get_data_width_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static void set_data_width_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, int width);
};

class CUT_RAM_CHECKER_ATOM_PACKAGER {
public:
    /// Whether two memories take the same signal at every input but their data.
    static bool all_non_datain_iterms_match(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b);
};
