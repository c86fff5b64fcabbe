#pragma once

#include "platform/core/enums/atom_type.h"

#include <string>
#include <vector>

class CDB_ATOM_NODE;

NAMED_ENUM(NETLIST_MOD_ACTION, int, CREATED = 1, DELETED = 2, DUPLICATED = 3, MODIFIED = 4, MERGED = 12);
NAMED_ENUM(NETLIST_MOD_ALGORITHM, int, NONE = 0, FITTER_OPTIMIZATION = 5);
NAMED_ENUM(NETLIST_MOD_REASON, int, NONE = 0, AREA = 1, RETIMING = 17);

/// One row of the table of netlist changes. It holds names, so it outlives the atoms.
struct FITCC_RDB_NETLIST_MOD {
    FITCC_RDB_NETLIST_MOD(const CDB_ATOM_NODE* atom, NETLIST_MOD_ACTION what);
    void set_dest_node(const CDB_ATOM_NODE* atom);

    std::string node;
    ATOM_TYPE type;
    NETLIST_MOD_ACTION action;
    std::string source_port;
    std::string destination;
    /// NONE takes the table's.
    NETLIST_MOD_REASON reason = NETLIST_MOD_REASON::NONE;
};

/// Collects the netlist changes of one operation for the fit report.
class FITCC_RDB_TABLE {
public:
    static constexpr std::string_view TITLE = "Fitter Netlist Optimizations";

    FITCC_RDB_TABLE() = default;
    /// Flushes.
    ~FITCC_RDB_TABLE() { flush(); }
    FITCC_RDB_TABLE(const FITCC_RDB_TABLE&) = delete;
    FITCC_RDB_TABLE& operator=(const FITCC_RDB_TABLE&) = delete;

    void set_fitcc_rdb_table_algorithm(NETLIST_MOD_ALGORITHM algorithm) { m_algorithm = algorithm; }
    void push_reason(NETLIST_MOD_REASON reason) { m_reasons.push_back(reason); }
    void pop_reason() { m_reasons.pop_back(); }

    void add_netlist_modification(FITCC_RDB_NETLIST_MOD row);
    /// Those not flushed yet.
    const std::vector<FITCC_RDB_NETLIST_MOD>& rows() const { return m_rows; }
    /// Appends the rows to the table TITLE of the fit report.
    void flush();

private:
    NETLIST_MOD_ALGORITHM m_algorithm = NETLIST_MOD_ALGORITHM::NONE;
    std::vector<NETLIST_MOD_REASON> m_reasons;
    std::vector<FITCC_RDB_NETLIST_MOD> m_rows;
};
