#pragma once

#include "platform/core/ids.h"

#include <vector>

class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class FITCC_ENV;

/// Makes the location of one cell of a chain hold for the others. A subclass says what a chain is.
class FSAC_CHAIN_LOC_PROPAGATE_OP {
public:
    explicit FSAC_CHAIN_LOC_PROPAGATE_OP(FITCC_ENV* env) : m_env(env) {}

    /// Hands the chains to the design, which propagates its constraints now and whenever it loads them anew.
    bool work();

protected:
    ~FSAC_CHAIN_LOC_PROPAGATE_OP() = default;

    virtual bool is_chain_head(const CDB_ATOM_NODE* node) const = 0;
    /// Null at the end.
    virtual CDB_ATOM_NODE* get_next_chain_atom(const CDB_ATOM_NODE* atom) const = 0;

private:
    FITCC_ENV* m_env;
};

/// Locks each free cell of a chain to the LAB that it has in line with the first located cell. Where none is located,
/// the cells without a region join the first region among them. A cell whose LAB would not exist stays free.
void fsac_propagate_chain_constraints(CDB_CHIP_DB_ENTRY& chip, const std::vector<ATOM_ID>& chain);
