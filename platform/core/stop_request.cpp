#include "platform/core/stop_request.h"

#include <thread>

namespace {

std::function<void()> l_check;
std::thread::id l_thread;

} // namespace

void gen_stop_if_asked()
{
    if (l_check && std::this_thread::get_id() == l_thread)
        l_check();
}

void gen_set_stop_check(std::function<void()> check)
{
    l_check = std::move(check);
    l_thread = std::this_thread::get_id();
}
