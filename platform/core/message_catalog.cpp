#include "platform/core/message_catalog.h"

#include "platform/core/internal_error.h"
#include "platform/core/settings.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace {

struct PLACEHOLDER {
    size_t number;
    size_t length;
};

std::optional<PLACEHOLDER> placeholder_at(std::string_view text)
{
    if (!text.starts_with('%'))
        return std::nullopt;
    size_t number = 0;
    const auto [after, error] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
    const std::string_view rest = text.substr(after - text.data());
    if (error != std::errc() || !(rest.starts_with("!s!") || rest.starts_with("!d!")))
        return std::nullopt;
    return PLACEHOLDER{number, text.size() - rest.size() + std::string_view("!s!").size()};
}

// One pass over the text, so that an argument which looks like a placeholder comes out as given.
std::string fill_args(std::string_view text, std::initializer_list<std::string> arguments)
{
    std::string filled;
    while (!text.empty()) {
        if (const auto placeholder = placeholder_at(text)) {
            MSG_ASSERT(placeholder->number >= 1 && placeholder->number <= arguments.size());
            filled += arguments.begin()[placeholder->number - 1];
            text.remove_prefix(placeholder->length);
        } else {
            filled += text.front();
            text.remove_prefix(1);
        }
    }
    return filled;
}

bool is_listed(unsigned id, std::string list)
{
    std::ranges::replace(list, ',', ' ');
    std::istringstream words(list);
    for (std::string word; words >> word;) {
        if (word == std::to_string(id))
            return true;
    }
    return false;
}

} // namespace

MSG_POST MSG_DEFINITION::make(std::initializer_list<std::string> arguments) const
{
    if (type() != MSG_POST_TYPE::ERROR && MSG_INDEX::get_default_index().is_suppressed(id))
        return {};
    return {type(), fill_args(text, arguments), id, std::string(name)};
}

MSG_INDEX& MSG_INDEX::get_default_index()
{
    static MSG_INDEX index;
    return index;
}

std::optional<MSG_POST_TYPE> MSG_INDEX::type_of(unsigned id) const
{
    const auto found = m_types.find(id);
    return found == m_types.end() ? std::nullopt : std::optional(found->second);
}

bool MSG_INDEX::is_suppressed(unsigned id) const
{
    return is_listed(id, cfg_get_value("msg_suppress"));
}

MSG_ID_REGISTRAR::MSG_ID_REGISTRAR(std::span<const MSG_DEFINITION> catalog) : m_catalog(catalog)
{
    for (const MSG_DEFINITION& message : m_catalog) {
        const bool is_new = MSG_INDEX::get_default_index().m_types.emplace(message.id, message.type()).second;
        MSG_ASSERT_TEXT(is_new, fmt::format("Message id {} is registered twice", message.id));
    }
}

MSG_ID_REGISTRAR::~MSG_ID_REGISTRAR()
{
    for (const MSG_DEFINITION& message : m_catalog)
        MSG_INDEX::get_default_index().m_types.erase(message.id);
}
