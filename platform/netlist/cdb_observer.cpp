#include "platform/netlist/cdb_observer.h"

CDB_OBSERVER::CDB_OBSERVER()
{
    all().push_back(this);
}

CDB_OBSERVER::~CDB_OBSERVER()
{
    std::erase(all(), this);
}

std::vector<CDB_OBSERVER*>& CDB_OBSERVER::all()
{
    // Never destroyed: observers that live until exit still leave the list.
    static auto& observers = *new std::vector<CDB_OBSERVER*>;
    return observers;
}
