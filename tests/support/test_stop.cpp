#include "tests/support/test_stop.h"

#include "platform/core/stop_request.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/interpreter.h"
#include "tests/support/test_fit.h"

namespace {

void check_as_the_interpreter_does()
{
    gen_set_stop_check([] { atcl_stop_if_cancelled(atcl_get_interpreter()); });
}

} // namespace

TEST_STOP_AT::TEST_STOP_AT(int nth, std::function<void()> at_each_point)
{
    gen_set_stop_check([this, nth, at_each_point = std::move(at_each_point)] {
        if (at_each_point)
            at_each_point();
        if (++m_reached == nth)
            atcl_ask_to_stop(atcl_get_interpreter(), TEST_INTERRUPTED);
        atcl_stop_if_cancelled(atcl_get_interpreter());
    });
}

TEST_STOP_AT::~TEST_STOP_AT()
{
    check_as_the_interpreter_does();
    atcl_end_cancel(atcl_get_interpreter());
}

std::string test_error_of(const TEST_FIT& fit, std::string_view script)
{
    try {
        fit.tcl(script);
    } catch (const ATCL_LIMIT_ERROR&) { // the interpreter holds the error
        return atcl_get_result(atcl_get_interpreter());
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}
