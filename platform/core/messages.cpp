#include "platform/core/messages.h"

#include "platform/core/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr size_t INDENT = 4;

// Only long names, copied, since a command's word may change as it runs: a text with blanks, such as that of
// post_message, is no name, and may be the very text of a message. Messages are also made by other threads.
std::mutex l_quoted_words_mutex;
std::vector<std::string> l_quoted_words;

/// A message is read by a person, and may echo a word that a command was given: one of a megabyte would fill the
/// terminal, and every report that files the message. Such a text loses its middle, and says how long it was.
std::string shortened(std::string text)
{
    text = msg_shorten_quoted_words(std::move(text));
    constexpr size_t MAX_LENGTH = 16384;
    constexpr size_t KEPT_HEAD = 12288;
    constexpr size_t KEPT_TAIL = 2048;
    if (text.size() <= MAX_LENGTH)
        return text;
    return gen_excerpt(text, MAX_LENGTH, KEPT_HEAD, KEPT_TAIL);
}

// Flushed at once, since Tcl writes to the same streams through buffers of its own.
bool write_now(std::FILE* stream, const std::string& lines)
{
    const bool written = std::fputs(lines.c_str(), stream) >= 0;
    return std::fflush(stream) == 0 && written;
}

} // namespace

MSG_QUOTED_WORDS::MSG_QUOTED_WORDS(std::span<const std::string_view> words)
{
    const std::lock_guard lock(l_quoted_words_mutex);
    for (const std::string_view word : words) {
        if (gen_quoted_word(word).size() < word.size() && word.find_first_of(" \t\n") == std::string_view::npos) {
            l_quoted_words.emplace_back(word);
            ++m_count;
        }
    }
}

MSG_QUOTED_WORDS::~MSG_QUOTED_WORDS()
{
    const std::lock_guard lock(l_quoted_words_mutex);
    l_quoted_words.resize(l_quoted_words.size() - m_count);
}

std::string msg_shorten_quoted_words(std::string text)
{
    const std::lock_guard lock(l_quoted_words_mutex);
    // A message that is nothing but one of the words is one that a command was given to post.
    if (std::ranges::find(l_quoted_words, text) != l_quoted_words.end())
        return gen_shorten_quoted_words(std::move(text));
    const std::vector<std::string_view> words(l_quoted_words.begin(), l_quoted_words.end());
    return gen_shorten_quoted_words(std::move(text), words);
}

std::string_view msg_severity_word(MSG_POST_TYPE type)
{
    return type == MSG_POST_TYPE::ERROR ? "Error" : type == MSG_POST_TYPE::WARNING ? "Warning" : "Info";
}

MSG_POST::MSG_POST(MSG_POST_TYPE type, std::string text, unsigned id, std::string name)
    : m_is_null(false), m_type(type), m_id(id), m_name(std::move(name)), m_text(shortened(std::move(text)))
{
}

void MSG_POST::add_msg(MSG_POST sub_message)
{
    if (!sub_message.is_null())
        m_sub_messages.push_back(std::move(sub_message));
}

std::string MSG_POST::to_string() const
{
    std::string lines;
    if (!m_is_null)
        append_lines(lines, 0);
    return lines;
}

void MSG_POST::append_lines(std::string& lines, size_t depth) const
{
    const std::string margin(depth * INDENT, ' ');
    const std::string id = m_id ? fmt::format(" ({})", m_id) : "";
    const std::string file = m_text_location.empty() ? "" : " File: " + m_text_location;
    lines += fmt::format("{}{}{}: {}{}\n", margin, msg_severity_word(m_type), id, m_text, file);

    for (const MSG_GEN_LOC_NODE_LIST& list : m_locations) {
        lines += margin + std::string(INDENT, ' ') + list.label + ":";
        for (const MSG_GEN_LOC_CHIP_AREA& area : list.areas)
            lines += fmt::format(" ({}, {})-({}, {})", area.x1, area.y1, area.x2, area.y2);
        lines += '\n';
    }
    for (const MSG_POST& sub_message : m_sub_messages)
        sub_message.append_lines(lines, depth + 1);
}

bool MSG_POST::post(MSG_REPORT* report) const
{
    if (m_is_null)
        return false;
    (report ? *report : msg_get_default_report()).add(*this);
    return true;
}

void MSG_REPORT::add(const MSG_POST& message)
{
    const std::lock_guard lock(m_mutex);
    ++m_counts[enum_number(message.type())];
    if (message.type() != MSG_POST_TYPE::INFO) {
        const bool is_error = message.type() == MSG_POST_TYPE::ERROR;
        for (MSG_ERROR_WATCH* watch : m_error_watches) {
            std::string& first = is_error ? watch->m_first_error : watch->m_first_warning;
            if (first.empty())
                first = message.text();
        }
    }
    for (MSG_TEXT_WATCH* watch : m_text_watches)
        if (message.text().starts_with(watch->m_prefix))
            watch->m_texts.push_back(message.text());
    if (m_listener)
        m_listener(message);
    if (m_capture) {
        m_capture->m_messages.push_back(message);
        return;
    }
    const std::string lines = message.to_string();
    if (shows(message))
        write_now(message.type() == MSG_POST_TYPE::ERROR ? stderr : stdout, lines);
    // A log that cannot be filled, as on a full disk, is given up once with a word, so that the run goes on.
    if (m_log && !write_now(m_log, lines)) {
        m_log = nullptr;
        write_now(stderr, fmt::format("Warning: The log was not written to the end: {}\n", std::strerror(errno)));
    }
}

bool MSG_REPORT::shows(const MSG_POST& message) const
{
    return !m_is_quiet || message.type() != MSG_POST_TYPE::INFO || message.is_always_shown();
}

void MSG_REPORT::set_quiet(bool is_quiet)
{
    const std::lock_guard lock(m_mutex);
    m_is_quiet = is_quiet;
}

void MSG_REPORT::set_log(std::FILE* log)
{
    const std::lock_guard lock(m_mutex);
    m_log = log;
}

void MSG_REPORT::end_captures()
{
    const std::lock_guard lock(m_mutex);
    m_capture = nullptr;
}

void MSG_REPORT::set_listener(LISTENER listener)
{
    const std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

int MSG_REPORT::count(MSG_POST_TYPE type) const
{
    const std::lock_guard lock(m_mutex);
    return m_counts[enum_number(type)];
}

MSG_REPORT& msg_get_default_report()
{
    static MSG_REPORT report;
    return report;
}

MSG_CAPTURE::MSG_CAPTURE()
{
    const std::lock_guard lock(msg_get_default_report().m_mutex);
    m_outer = std::exchange(msg_get_default_report().m_capture, this);
}

MSG_CAPTURE::~MSG_CAPTURE()
{
    const std::lock_guard lock(msg_get_default_report().m_mutex);
    msg_get_default_report().m_capture = m_outer;
}

MSG_ERROR_WATCH::MSG_ERROR_WATCH()
{
    const std::lock_guard lock(msg_get_default_report().m_mutex);
    msg_get_default_report().m_error_watches.push_back(this);
}

MSG_ERROR_WATCH::~MSG_ERROR_WATCH()
{
    const std::lock_guard lock(msg_get_default_report().m_mutex);
    std::erase(msg_get_default_report().m_error_watches, this);
}

MSG_TEXT_WATCH::MSG_TEXT_WATCH(std::string prefix) : m_prefix(std::move(prefix))
{
    const std::lock_guard lock(msg_get_default_report().m_mutex);
    msg_get_default_report().m_text_watches.push_back(this);
}

MSG_TEXT_WATCH::~MSG_TEXT_WATCH()
{
    const std::lock_guard lock(msg_get_default_report().m_mutex);
    std::erase(msg_get_default_report().m_text_watches, this);
}

int MSG_CAPTURE::count(MSG_POST_TYPE type) const
{
    return static_cast<int>(std::ranges::count(m_messages, type, &MSG_POST::type));
}

int MSG_CAPTURE::count(std::string_view name) const
{
    return static_cast<int>(std::ranges::count_if(m_messages, [name](const MSG_POST& message) {
        return !message.name().empty() && (message.name() == name || message.name().substr(1) == name);
    }));
}

std::string MSG_CAPTURE::text() const
{
    std::string lines;
    for (const MSG_POST& message : m_messages)
        lines += message.to_string();
    return lines;
}

void msg_post(MSG_POST_TYPE type, std::string text)
{
    MSG_POST(type, std::move(text)).post();
}
