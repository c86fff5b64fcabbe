#include "platform/timing/pti_delay_annotator.h"

#include "platform/timing/tdb_manager.h"

void PTI_DELAY_ANNOTATOR::build_multicorner(const TDB_TIMING_MODELS& models) const
{
    TDB_MANAGER::get()->load_corners(models);
}
