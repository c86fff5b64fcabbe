#include "fitter/ftcl/reports/post.h"

#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/tcl/interpreter.h"

#include <cstdio>
#include <new>

namespace {

constexpr size_t LONGEST_TEXT = 4095;

bool ftcl_eco_read_suppress_errors()
{
    static const bool suppress = cfg_is_on("rapid_eco_suppress_errors") || cfg_is_on("ftcl_eco_suppress_errors");
    return suppress;
}

} // namespace

void ftcl_eco_post_msg(MSG_POST message)
{
    if (message.is_null())
        return;
    if (ftcl_eco_read_suppress_errors())
        message.set_type(MSG_POST_TYPE::WARNING);
    ftcl_eco_post_undemoted(message);
}

void ftcl_eco_post_msg(const MSG_POST& message, std::string_view hint)
{
    if (message.is_null() || hint.empty()) {
        ftcl_eco_post_msg(message);
        return;
    }
    const bool ends_sentence = message.text().ends_with('.') || message.text().ends_with(". ");
    std::string text = message.text();
    while (text.ends_with(' '))
        text.pop_back();
    text += (ends_sentence ? " " : ". ") + std::string(hint);
    MSG_POST hinted(message.type(), std::move(text), message.id(), message.name());
    for (const MSG_POST& sub_message : message.sub_messages())
        hinted.add_msg(sub_message);
    ftcl_eco_post_msg(std::move(hinted));
}

void ftcl_eco_post_undemoted(const MSG_POST& message)
{
    message.post();
}

void ftcl_eco_post_line(std::string_view type, const std::string& line)
{
    Tcl_Interp* tcl_interp = atcl_get_interpreter();
    MSG_ASSERT(tcl_interp);
    try {
        eval_words(tcl_interp, {"post_message", "-type", std::string(type), line});
    } catch (const std::bad_alloc&) {
        ftcl_eco_print_unposted(type, line);
    }
}

void ftcl_eco_print_unposted(std::string_view type, std::string_view text) noexcept
{
    const bool is_error = type == "error";
    std::fprintf(is_error ? stderr : stdout, "%s: %.*s\n",
                 is_error            ? "Error"
                 : type == "warning" ? "Warning"
                                     : "Info",
                 static_cast<int>(text.size()), text.data());
}

void ftcl_eco_post_error_text(const std::string& text)
{
    ftcl_eco_post_message_text(ftcl_eco_read_suppress_errors() ? "warning" : "error", text);
}

void ftcl_eco_post_message_text(std::string_view type, const std::string& text)
{
    ftcl_eco_read_suppress_errors(); // the first posting of any kind settles it
    // Shortened before it is cut, so that the rest of a message that quotes a long name stays.
    try {
        ftcl_eco_post_line(type, msg_shorten_quoted_words(text).substr(0, LONGEST_TEXT));
    } catch (const std::bad_alloc&) {
        ftcl_eco_print_unposted(type, text);
    }
}
