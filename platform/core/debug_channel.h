#pragma once

#include "platform/core/sprintf.h"

#include <atomic>
#include <string>
#include <string_view>

using MSG_D_LEVEL = unsigned;

// The level of ordinary debug lines, and the level that `--debug` switches on.
inline constexpr MSG_D_LEVEL MSG_DEBUG_LEVEL = 2;

// A module's debug output, shown on standard output. A channel that is off formats nothing.
class MSG_DEBUG_CHANNEL {
public:
    // The channel of that module tag, which starts switched off. The reference stays valid.
    static MSG_DEBUG_CHANNEL& get(std::string_view tag);

    // Lines up to this level are shown; 0 shows none.
    void set_level(MSG_D_LEVEL level) { m_level = level; }
    MSG_D_LEVEL level() const { return m_level.load(std::memory_order_relaxed); }
    bool is_enabled(MSG_D_LEVEL line_level) const { return line_level <= level(); }

    // One printf-style line; the line end is added if missing. Tells whether it was shown.
    template <typename... ARGS>
    bool print(MSG_D_LEVEL line_level, std::string_view format, const ARGS&... arguments)
    {
        return is_enabled(line_level) && write(stl_sprintf(format, arguments...));
    }

private:
    friend class MSG_DEBUG_CAPTURE;

    bool write(std::string line);

    std::atomic<MSG_D_LEVEL> m_level = 0;
    std::string* m_capture = nullptr;
};

// Switches a channel on while it lives, and collects its lines in place of showing them.
class MSG_DEBUG_CAPTURE {
public:
    explicit MSG_DEBUG_CAPTURE(std::string_view tag, MSG_D_LEVEL level = MSG_DEBUG_LEVEL);
    ~MSG_DEBUG_CAPTURE();
    MSG_DEBUG_CAPTURE(const MSG_DEBUG_CAPTURE&) = delete;
    MSG_DEBUG_CAPTURE& operator=(const MSG_DEBUG_CAPTURE&) = delete;

    const std::string& text() const { return m_text; }
    bool contains(std::string_view piece) const { return m_text.find(piece) != std::string::npos; }
    void clear() { m_text.clear(); }

private:
    MSG_DEBUG_CHANNEL& m_channel;
    MSG_D_LEVEL m_outer_level;
    std::string* m_outer_capture;
    std::string m_text;
};
