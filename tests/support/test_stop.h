#pragma once

#include <functional>
#include <string>
#include <string_view>

class TEST_FIT;

/// The text that the tests' asks to stop give, as the shell's Ctrl-C does.
inline constexpr std::string_view TEST_INTERRUPTED = "Interrupted by Ctrl-C";

/// While it lives, asks to stop, as the shell's Ctrl-C does, when the command under way comes to its nth point where it
/// may stop (gen_stop_if_asked or atcl_stop_if_cancelled). The command stops there: no timing is involved.
/// `at_each_point` hears each point as it comes, so that a test can tell where they lie.
class TEST_STOP_AT {
public:
    explicit TEST_STOP_AT(int nth, std::function<void()> at_each_point = {});
    ~TEST_STOP_AT();
    TEST_STOP_AT(const TEST_STOP_AT&) = delete;
    TEST_STOP_AT& operator=(const TEST_STOP_AT&) = delete;

    /// How many points where it may stop the command came to.
    int reached() const { return m_reached; }

private:
    int m_reached = 0;
};

/// The error that a script of the fixture ends in, or "" when it ends without one. Unlike Tcl's catch, it sees an
/// interruption, which unwinds every level of the evaluation.
std::string test_error_of(const TEST_FIT& fit, std::string_view script);
