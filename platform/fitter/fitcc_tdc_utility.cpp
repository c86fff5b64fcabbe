#include "platform/fitter/fitcc_tdc_utility.h"

#include "platform/project/qhd_database.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_accessories.h"

namespace {

constexpr std::string_view MODEL_NAME = "timing_netlist";
constexpr std::string_view ORDINARY_RECORD = "ordinary";
constexpr std::string_view RETIMER_RECORD = "retimer";

int l_retimer_mode_scopes = 0;
bool l_is_in_retimer_mode = false;

std::string record()
{
    return std::string(l_is_in_retimer_mode ? RETIMER_RECORD : ORDINARY_RECORD);
}

} // namespace

void FITCC_TDC_UTILITY::serve_request(TDC_REQUEST_TYPE type, INVOKE_MODE mode, const TDC_TIMING_MODELS& models)
{
    m_mode = mode;
    tdc_get_accessories()->drop_annotations();
    if (!has_tdb_netlist() && !(type == TDC_REQUEST_TYPE::READ_FROM_DISK && read_tdb_netlist_from_disk())) {
        TDB_MANAGER::get()->get_or_create_tdb_netlist();
        l_is_in_retimer_mode = false;
    }
    l_is_in_retimer_mode |= l_retimer_mode_scopes > 0;
    load_corners(models);
}

void FITCC_TDC_UTILITY::load_corners(const TDC_TIMING_MODELS& models)
{
    TDB_MANAGER& manager = *TDB_MANAGER::get();
    if (const auto* list = std::get_if<TDB_TIMING_MODELS>(&models))
        manager.load_corners(*list);
    else if (std::get<DAT_TIMING_MODELS>(models) == DAT_TIMING_MODELS::DEFAULT)
        manager.get_corner_manager().load({{TDB_TIMING_MODEL::create_default_timing_model()}});
    else
        manager.get_corner_manager().load(TDB_TIMING_MODEL::get_list_of_timing_models());
}

void FITCC_TDC_UTILITY::perform_quick_timing_analysis() const
{
    TDB_MANAGER::get()->get_or_create_tdb_netlist().update();
}

void FITCC_TDC_UTILITY::rebuild_from_scratch() const
{
    TDB_MANAGER::get()->delete_tdb_netlist();
    perform_quick_timing_analysis();
}

bool FITCC_TDC_UTILITY::has_tdb_netlist()
{
    return TDB_MANAGER::get()->get_tdb_netlist() != nullptr;
}

bool FITCC_TDC_UTILITY::is_tdb_netlist_in_retimer_mode()
{
    return has_tdb_netlist() && l_is_in_retimer_mode;
}

void FITCC_TDC_UTILITY::delete_tdb_netlist_in_memory()
{
    TDB_MANAGER::get()->delete_tdb_netlist();
    l_is_in_retimer_mode = false;
}

bool FITCC_TDC_UTILITY::tdb_netlist_exists_on_disk()
{
    return QHD_DESIGN::current().find_model(MODEL_NAME) != nullptr;
}

std::string FITCC_TDC_UTILITY::tdb_netlist_path(SNAPSHOT snapshot)
{
    return qhd_snapshot_name(snapshot) + "/" + std::string(MODEL_NAME);
}

bool FITCC_TDC_UTILITY::read_tdb_netlist_from_disk()
{
    const std::string* stored = QHD_DESIGN::current().find_model(MODEL_NAME);
    if (!stored)
        return false;
    TDB_MANAGER::get()->get_or_create_tdb_netlist();
    l_is_in_retimer_mode = *stored == RETIMER_RECORD;
    return true;
}

bool FITCC_TDC_UTILITY::write_tdb_netlist_to_disk()
{
    if (has_tdb_netlist())
        QHD_DESIGN::current().set_model(MODEL_NAME, record());
    return has_tdb_netlist();
}

bool FITCC_TDC_UTILITY::write_tdb_netlist_to_snapshot(SNAPSHOT snapshot)
{
    if (has_tdb_netlist())
        QHD_DATABASE_UTILS::write_model(snapshot, MODEL_NAME, record());
    return has_tdb_netlist();
}

void FITCC_TDC_UTILITY::delete_tdb_netlist_from_disk()
{
    QHD_DESIGN::current().remove_model(MODEL_NAME);
}

FITCC_TDC_RETIMER_MODE::FITCC_TDC_RETIMER_MODE()
{
    ++l_retimer_mode_scopes;
}

FITCC_TDC_RETIMER_MODE::~FITCC_TDC_RETIMER_MODE()
{
    --l_retimer_mode_scopes;
}
