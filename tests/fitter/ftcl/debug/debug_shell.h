#pragma once

#include "platform/device/dev_device.h"
#include "platform/tcl/interpreter.h"
#include "tests/support/test_project.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <sstream>

/// A six-input LUT before a register.
constexpr std::string_view PROBE_CIRCUIT = R"(.model top
.inputs clk a b c d e f
.outputs q
.names a b c d e f reduce_and_0
111111 1
.latch reduce_and_0 q re clk 0
.end
)";

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

struct ANSWER {
    int code;
    std::string result;
    std::string printed;

    std::vector<std::string> lines() const { return lines_of(printed); }
};

/// An interpreter with the fitter utilities loaded.
class DEBUG_SHELL : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(run("load_package fitter_utilities").code, TCL_OK); }
    void TearDown() override { DMGR_UTILITY::release_device(); }

    template <typename... ARGS>
    ANSWER run(std::string_view script, const ARGS&... arguments)
    {
        testing::internal::CaptureStdout();
        const int code = atcl_tcl_eval(m_interpreter.get(), fmt::format(fmt::runtime(script), arguments...));
        return {code, atcl_get_result(m_interpreter.get()), testing::internal::GetCapturedStdout()};
    }

    static DEV_PARAMETERS part(int width, int height) { return {FAMILY::KR, width, height, 8, {}}; }
    static const DEV_DEVICE& device() { return *DMGR_UTILITY::get_current_device(); }
    static const DYGR_ROUTE_INFO& graph() { return device().get_route_info(); }
    static GID gid_of(std::string_view name) { return device().get_gid(DEV_LOCATION::parse(name).value()); }

private:
    ATCL_INTERPRETER m_interpreter;
};
