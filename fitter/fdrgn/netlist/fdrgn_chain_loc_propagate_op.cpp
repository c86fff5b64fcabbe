#include "fitter/fdrgn/netlist/fdrgn_chain_loc_propagate_op.h"

#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/fitter/packing/fsac_chain_loc_propagate_op.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

bool is_fed_at(const CDB_ATOM_NODE* cell, INPUT_PORT port)
{
    const CDB_ATOM_ITERM* iterm = cell->get_input_term_by_type(port);
    return iterm && iterm->is_connected() && !iterm->is_vcc_or_gnd();
}

class FDRGN_CHAIN_LOC_PROPAGATE_OP final : public FSAC_CHAIN_LOC_PROPAGATE_OP {
public:
    using FSAC_CHAIN_LOC_PROPAGATE_OP::FSAC_CHAIN_LOC_PROPAGATE_OP;

private:
    bool is_chain_head(const CDB_ATOM_NODE* node) const override
    {
        return node->is_lcell() && get_next_chain_atom(node) && !is_fed_at(node, INPUT_PORT::CIN) &&
               !is_fed_at(node, INPUT_PORT::SHAREIN);
    }

    CDB_ATOM_NODE* get_next_chain_atom(const CDB_ATOM_NODE* atom) const override
    {
        MSG_ASSERT_TEXT(atom, "atom != 0");
        for (const OUTPUT_PORT port : {OUTPUT_PORT::COUT, OUTPUT_PORT::SHAREOUT}) {
            const CDB_ATOM_OTERM* link = atom->get_output_term_by_type(port);
            if (const CDB_ATOM_ITERM* next = link ? link->get_first_fanout() : nullptr)
                return next->get_my_node();
        }
        return nullptr;
    }
};

} // namespace

bool fdrgn_propagate_chain_assignments(FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Propagate Chain Assignments");
    return FDRGN_CHAIN_LOC_PROPAGATE_OP(env).work();
}
