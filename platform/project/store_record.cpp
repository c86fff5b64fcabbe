#include "platform/project/store_record.h"

namespace {

std::vector<QHD_STORE> l_stores;
QHD_STORE_ORIGIN (*l_origin)() = nullptr;

} // namespace

const std::vector<QHD_STORE>& qhd_stores()
{
    return l_stores;
}

std::vector<QHD_STORE> qhd_stores_since(size_t count, const QHD_PROJECT_IDENTITY& project)
{
    std::vector<QHD_STORE> stores;
    for (size_t at = count; at < l_stores.size(); ++at)
        if (l_stores[at].project == project)
            stores.push_back(l_stores[at]);
    return stores;
}

void qhd_record_store(const QHD_PROJECT_IDENTITY& project, const FIO_PATH& file, SNAPSHOT snapshot)
{
    l_stores.push_back({project, file, snapshot, l_origin ? l_origin() : QHD_STORE_ORIGIN()});
}

void qhd_set_store_origin(QHD_STORE_ORIGIN (*origin)())
{
    l_origin = origin;
}
