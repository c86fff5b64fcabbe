#pragma once

#include <string_view>

// A broken invariant. Bad input is a USER_ERROR instead.
class MSG_INTERNAL_ERROR {
public:
    static constexpr int EXIT_STATUS = 70;

    // Prints the condition with the module, the file and the line, and stops the process.
    [[noreturn]] static void report(std::string_view condition, const char* file, int line);
};

#define MSG_FATAL(text) MSG_INTERNAL_ERROR::report((text), __FILE__, __LINE__)

// Checked in every build. The text is evaluated only on failure.
#define MSG_ASSERT_TEXT(condition, text) (__builtin_expect(static_cast<bool>(condition), 1) ? void() : MSG_FATAL(text))
#define MSG_ASSERT(...) MSG_ASSERT_TEXT((__VA_ARGS__), #__VA_ARGS__)
