#include "platform/timing/tdc_accessories.h"

#include "platform/timing/tdb_manager.h"

#include <utility>

void TDC_ACCESSORIES::annotate(TDB_EDGE* edge, const TDB_DELAYS& delays)
{
    TDB_MANAGER::get()->get_tdb_netlist()->set_4_delays(edge, delays);
    m_has_annotations = true;
}

void TDC_ACCESSORIES::drop_annotations()
{
    TDB_NETLIST* timing = TDB_MANAGER::get()->get_tdb_netlist();
    if (std::exchange(m_has_annotations, false) && timing)
        timing->clear_delay_overrides();
}

void TDC_ACCESSORIES::set_up_rtm_utility()
{
    if (!m_rtm_utility)
        m_rtm_utility.emplace();
}

TDC_ACCESSORIES* tdc_get_accessories()
{
    static TDC_ACCESSORIES accessories;
    return &accessories;
}
