#include "host/flow/fit_session.h"

#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/user_error.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/netlist/cdb_observer.h"
#include "platform/project/qhd_database.h"

namespace {

class EDIT_WATCH : private CDB_OBSERVER {
public:
    bool has_edits = false;

private:
    void on_atom_added(CDB_ATOM_NODE&) override { has_edits = true; }
    void on_atom_removed(CDB_ATOM_NODE&) override { has_edits = true; }
    void on_atom_changed(CDB_ATOM_NODE&) override { has_edits = true; }
    void on_atom_moved(CDB_ATOM_NODE&, GID) override { has_edits = true; }
    void on_connection_changed(CDB_ATOM_ITERM&, CDB_ATOM_OTERM*) override { has_edits = true; }
    void on_routing_changed(const CDB_ATOM_LOGICAL_PORT&) override { has_edits = true; }
};

EDIT_WATCH& edit_watch()
{
    static EDIT_WATCH watch;
    return watch;
}

} // namespace

SNAPSHOT host_snapshot_of(FIT_STAGE stage)
{
    switch (stage) {
    case FIT_STAGE::PLAN: return SNAPSHOT::PLANNED;
    case FIT_STAGE::PLACE: return SNAPSHOT::PLACED;
    case FIT_STAGE::ROUTE: return SNAPSHOT::ROUTED;
    case FIT_STAGE::RETIME: return SNAPSHOT::RETIMED;
    case FIT_STAGE::FINALIZE: return SNAPSHOT::FINAL;
    case FIT_STAGE::NONE: break;
    }
    return SNAPSHOT::SYNTHESIZED;
}

void host_begin_fit(SNAPSHOT source, FIT_STAGE stage)
{
    host_end_fit();
    QHD_DATABASE_UTILS::load_design(source);
    host_enter_stage(stage);
    edit_watch().has_edits = false;
    if (!fdrgn_initialize_fitter(CMP_FACADE::get())) {
        host_end_fit();
        throw USER_ERROR("The fitter does not support this device");
    }
}

void host_enter_stage(FIT_STAGE stage)
{
    FIT2_ENV::get()->set_stage(stage);
    QHD_DESIGN::current().set_current_snapshot(host_snapshot_of(stage));
}

void host_commit_fit()
{
    QHD_DATABASE_UTILS::commit_design();
    edit_watch().has_edits = false;
}

bool host_fit_has_edits()
{
    return FITCC_ENV::get_env() && edit_watch().has_edits;
}

void host_end_fit()
{
    if (!FITCC_ENV::get_env())
        return;
    fdrgn_bbic_shutdown();
    fdrgn_shutdown_fitter();
    RAPID_RECOMPILE_OP::reset();
    FIT2_ENV::get()->set_stage(FIT_STAGE::NONE);
    QHD_DATABASE_UTILS::unload_design();
}
