#include "platform/core/debug_channel.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace {

std::mutex l_mutex;

} // namespace

MSG_DEBUG_CHANNEL& MSG_DEBUG_CHANNEL::get(std::string_view tag)
{
    static auto* channels = new std::map<std::string, MSG_DEBUG_CHANNEL>; // static destructors may still print
    const std::lock_guard lock(l_mutex);
    return (*channels)[std::string(tag)];
}

bool MSG_DEBUG_CHANNEL::write(std::string line)
{
    if (!line.ends_with('\n'))
        line += '\n';
    const std::lock_guard lock(l_mutex);
    if (m_capture) {
        *m_capture += line;
    } else {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    return true;
}

MSG_DEBUG_CAPTURE::MSG_DEBUG_CAPTURE(std::string_view tag, MSG_D_LEVEL level)
    : m_channel(MSG_DEBUG_CHANNEL::get(tag)), m_outer_level(m_channel.m_level.exchange(level))
{
    const std::lock_guard lock(l_mutex);
    m_outer_capture = std::exchange(m_channel.m_capture, &m_text);
}

MSG_DEBUG_CAPTURE::~MSG_DEBUG_CAPTURE()
{
    const std::lock_guard lock(l_mutex);
    m_channel.m_capture = m_outer_capture;
    m_channel.set_level(m_outer_level);
}
