#pragma once

#include "platform/core/messages.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <span>

// One row of a module's catalog. The name begins with the severity letter: E, W or I.
// The text numbers its placeholders from 1: %1!s! takes a text and %2!d! an integer.
struct MSG_DEFINITION {
    unsigned id;
    std::string_view name;
    std::string_view text;

    constexpr MSG_POST_TYPE type() const
    {
        return name[0] == 'E' ? MSG_POST_TYPE::ERROR : name[0] == 'W' ? MSG_POST_TYPE::WARNING : MSG_POST_TYPE::INFO;
    }

    // The message, or the null message if it is a suppressed warning or info.
    MSG_POST make(std::initializer_list<std::string> arguments) const;
};

// A catalog row that is called like a function, with the arguments of its placeholders, to make its message.
template <typename... ARGS>
struct MSG_FACTORY : MSG_DEFINITION {
    [[nodiscard]] MSG_POST operator()(ARGS... arguments) const { return make({as_text(arguments)...}); }

private:
    static std::string as_text(std::string_view text) { return std::string(text); }
    static std::string as_text(int number) { return std::to_string(number); }
};

// Every registered message id, and which of them the user does not want to see.
class MSG_INDEX {
public:
    static MSG_INDEX& get_default_index();

    std::optional<MSG_POST_TYPE> type_of(unsigned id) const;
    const std::map<unsigned, MSG_POST_TYPE>& registered() const { return m_types; }

    // Listed in the setting msg_suppress ("21763,20874").
    bool is_suppressed(unsigned id) const;

private:
    friend class MSG_ID_REGISTRAR;

    std::map<unsigned, MSG_POST_TYPE> m_types;
};

// Keeps a module's ids in the default index while it lives. An id that is already there is an internal error.
class MSG_ID_REGISTRAR {
public:
    explicit MSG_ID_REGISTRAR(std::span<const MSG_DEFINITION> catalog);
    ~MSG_ID_REGISTRAR();
    MSG_ID_REGISTRAR(const MSG_ID_REGISTRAR&) = delete;
    MSG_ID_REGISTRAR& operator=(const MSG_ID_REGISTRAR&) = delete;

private:
    std::span<const MSG_DEFINITION> m_catalog;
};
