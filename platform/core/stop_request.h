#pragma once

#include <functional>

// A user can ask the command under way to stop, as Ctrl-C does in the shell. Long work asks where stopping leaves
// nothing half done: between the passes of a router, the rounds of a placer, the steps of a resynthesis. There
// gen_stop_if_asked throws, and the scope guards of the command take back what it did; anywhere else the work goes on.
void gen_stop_if_asked();

// Set by the layer that runs commands, with a check that throws when a stop was asked for. Only the thread that set it
// asks: work on other threads stops with the parallel part that runs it.
void gen_set_stop_check(std::function<void()> check);
