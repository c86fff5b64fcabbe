#pragma once

#include "platform/core/enums/msg_post_type.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A labelled list of chip areas that a message points at.
struct MSG_GEN_LOC_CHIP_AREA {
    int x1, y1, x2, y2;
};
struct MSG_GEN_LOC_NODE_LIST {
    std::string label;
    std::vector<MSG_GEN_LOC_CHIP_AREA> areas;
};

class MSG_REPORT;

// "Error", "Warning" or "Info", as a message is shown.
std::string_view msg_severity_word(MSG_POST_TYPE type);

// One message for the user, with its sub-messages. A default-constructed one is the null message that stands for a
// suppressed one: posting it, or adding it to another, does nothing.
class MSG_POST {
public:
    MSG_POST() = default;
    MSG_POST(MSG_POST_TYPE type, std::string text, unsigned id = 0, std::string name = {});

    bool is_null() const { return m_is_null; }
    MSG_POST_TYPE type() const { return m_type; }
    unsigned id() const { return m_id; }               // 0 outside a catalog
    const std::string& name() const { return m_name; } // with its severity letter, as "WFDRGN_..."
    const std::string& text() const { return m_text; }
    const std::vector<MSG_POST>& sub_messages() const { return m_sub_messages; }
    const std::vector<MSG_GEN_LOC_NODE_LIST>& locations() const { return m_locations; }

    void set_type(MSG_POST_TYPE type) { m_type = type; }
    void add_msg(MSG_POST sub_message);
    void add_locations(MSG_GEN_LOC_NODE_LIST locations) { m_locations.push_back(std::move(locations)); }
    void set_text_location(std::string file) { m_text_location = std::move(file); }
    /// Shown in quiet output too, as the summary that a user asked for.
    void set_always_shown() { m_is_always_shown = true; }
    bool is_always_shown() const { return m_is_always_shown; }

    // The lines that the user sees, sub-messages indented.
    std::string to_string() const;

    // Shows and counts the message in the report, or else the default report. False for a null message.
    bool post(MSG_REPORT* report = nullptr) const;

private:
    void append_lines(std::string& lines, size_t depth) const;

    bool m_is_null = true;
    MSG_POST_TYPE m_type = MSG_POST_TYPE::INFO;
    unsigned m_id = 0;
    std::string m_name;
    std::string m_text;
    std::vector<MSG_POST> m_sub_messages;
    std::vector<MSG_GEN_LOC_NODE_LIST> m_locations;
    std::string m_text_location;
    bool m_is_always_shown = false;
};

class MSG_CAPTURE;
class MSG_ERROR_WATCH;
class MSG_TEXT_WATCH;

// Where posted messages go: errors to standard error, the rest to standard output.
class MSG_REPORT {
public:
    // Hears every message that is added, shown or captured, under the report's lock. One at a time.
    using LISTENER = std::function<void(const MSG_POST&)>;

    void add(const MSG_POST& message);
    int count(MSG_POST_TYPE type) const;
    void set_listener(LISTENER listener);
    /// Quiet, it shows only warnings, errors and the messages that are always shown.
    void set_quiet(bool is_quiet);
    /// Every message that is not captured is written there as well, whether it is shown or not. Null for none.
    void set_log(std::FILE* log);
    /// For the end of the process, which no capture returns from: what is posted from now on is shown.
    void end_captures();

private:
    friend class MSG_CAPTURE;
    friend class MSG_ERROR_WATCH;
    friend class MSG_TEXT_WATCH;

    bool shows(const MSG_POST& message) const;

    mutable std::mutex m_mutex;
    std::array<int, 3> m_counts{};
    MSG_CAPTURE* m_capture = nullptr;
    std::vector<MSG_ERROR_WATCH*> m_error_watches;
    std::vector<MSG_TEXT_WATCH*> m_text_watches;
    LISTENER m_listener;
    bool m_is_quiet = false;
    std::FILE* m_log = nullptr;
};

MSG_REPORT& msg_get_default_report();

// While it lives, the default report's messages are collected here in place of being shown. They still count.
class MSG_CAPTURE {
public:
    MSG_CAPTURE();
    ~MSG_CAPTURE();
    MSG_CAPTURE(const MSG_CAPTURE&) = delete;
    MSG_CAPTURE& operator=(const MSG_CAPTURE&) = delete;

    const std::vector<MSG_POST>& messages() const { return m_messages; }
    int count(MSG_POST_TYPE type) const;
    // How many have this catalog name, given with or without its severity letter.
    int count(std::string_view name) const;
    // Everything that would have been shown.
    std::string text() const;
    bool contains(std::string_view piece) const { return text().find(piece) != std::string::npos; }
    void clear() { m_messages.clear(); }

private:
    friend class MSG_REPORT;

    MSG_CAPTURE* m_outer;
    std::vector<MSG_POST> m_messages;
};

// Keeps the text of the first error and of the first warning that reach the default report while it lives, shown or
// captured, so that a command that fails can answer with its reason.
class MSG_ERROR_WATCH {
public:
    MSG_ERROR_WATCH();
    ~MSG_ERROR_WATCH();
    MSG_ERROR_WATCH(const MSG_ERROR_WATCH&) = delete;
    MSG_ERROR_WATCH& operator=(const MSG_ERROR_WATCH&) = delete;

    // Empty while none has been posted.
    const std::string& first_error() const { return m_first_error; }
    const std::string& first_warning() const { return m_first_warning; }
    // The reason of a failure: the first error, else the first warning, since some refusals are catalog warnings.
    // Empty while neither has been posted.
    const std::string& reason() const { return m_first_error.empty() ? m_first_warning : m_first_error; }

private:
    friend class MSG_REPORT;

    std::string m_first_error;
    std::string m_first_warning;
};

// Keeps the texts of the messages that begin with a prefix and reach the default report while it lives, shown or
// captured, of every severity: what a user read of the work done meanwhile.
class MSG_TEXT_WATCH {
public:
    explicit MSG_TEXT_WATCH(std::string prefix);
    ~MSG_TEXT_WATCH();
    MSG_TEXT_WATCH(const MSG_TEXT_WATCH&) = delete;
    MSG_TEXT_WATCH& operator=(const MSG_TEXT_WATCH&) = delete;

    const std::vector<std::string>& texts() const { return m_texts; }

private:
    friend class MSG_REPORT;

    std::string m_prefix;
    std::vector<std::string> m_texts;
};

// The names that the commands under way were given, while it lives: every message, and every failure that a command
// answers with, shortens them where it quotes them (gen_shorten_quoted_words). A word with blanks is no name.
class MSG_QUOTED_WORDS {
public:
    explicit MSG_QUOTED_WORDS(std::span<const std::string_view> words);
    ~MSG_QUOTED_WORDS();
    MSG_QUOTED_WORDS(const MSG_QUOTED_WORDS&) = delete;
    MSG_QUOTED_WORDS& operator=(const MSG_QUOTED_WORDS&) = delete;

private:
    size_t m_count = 0;
};

std::string msg_shorten_quoted_words(std::string text);

// Messages outside the catalogs: msg_info("Routed {} nets", count).
void msg_post(MSG_POST_TYPE type, std::string text);

template <typename... ARGS>
void msg_error(fmt::format_string<const ARGS&...> format, const ARGS&... arguments)
{
    msg_post(MSG_POST_TYPE::ERROR, fmt::vformat(format, fmt::make_format_args(arguments...)));
}

template <typename... ARGS>
void msg_warning(fmt::format_string<const ARGS&...> format, const ARGS&... arguments)
{
    msg_post(MSG_POST_TYPE::WARNING, fmt::vformat(format, fmt::make_format_args(arguments...)));
}

template <typename... ARGS>
void msg_info(fmt::format_string<const ARGS&...> format, const ARGS&... arguments)
{
    msg_post(MSG_POST_TYPE::INFO, fmt::vformat(format, fmt::make_format_args(arguments...)));
}
