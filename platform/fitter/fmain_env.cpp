#include "platform/fitter/fmain_env.h"

#include <map>
#include <string>

namespace {

using SLOTS = std::map<std::string, std::shared_ptr<void>, std::less<>>;

// Never destroyed: an object's destructor may lie in a library that is gone when the process exits in mid-fit.
SLOTS& filled_slots()
{
    static auto* slots = new SLOTS;
    return *slots;
}

} // namespace

bool FMAIN_ENV::has_allocated_interface_objects()
{
    return !filled_slots().empty();
}

void* FMAIN_ENV::find(std::string_view slot)
{
    const auto found = filled_slots().find(slot);
    return found == filled_slots().end() ? nullptr : found->second.get();
}

void FMAIN_ENV::store(std::string_view slot, std::shared_ptr<void> object)
{
    // The old object dies last, when the registry is whole again. Emptying a slot allocates nothing: the guards of a
    // fit that ran out of memory empty theirs.
    SLOTS::node_type replaced;
    if (const auto found = filled_slots().find(slot); found != filled_slots().end())
        replaced = filled_slots().extract(found);
    if (object)
        filled_slots().emplace(slot, std::move(object));
}
