#pragma once

#include <optional>
#include <string_view>
#include <vector>

// Declares an `enum class` whose names are known at run time:
//
//     NAMED_ENUM(COLOR, int32_t, RED = 1, GREEN = 5);
//
// A value is an integer literal, or left out to count on. The list is kept as text and read on first use, which costs
// the compiler next to nothing.
#define NAMED_ENUM(NAME, UNDERLYING, ...)                                                                              \
    enum class NAME : UNDERLYING { __VA_ARGS__ };                                                                      \
    constexpr const char* enum_declaration(NAME)                                                                       \
    {                                                                                                                  \
        return #__VA_ARGS__;                                                                                           \
    }                                                                                                                  \
    static_assert(true)

// The names and values of one NAMED_ENUM.
class ENUM_TABLE {
public:
    struct ENTRY {
        std::string_view name;
        long long value;
    };

    explicit ENUM_TABLE(std::string_view declaration);

    template <typename E>
    static const ENUM_TABLE& of()
    {
        static const ENUM_TABLE table(enum_declaration(E{}));
        return table;
    }

    const std::vector<ENTRY>& entries() const { return m_entries; }
    std::string_view name_of(long long value) const;
    const ENTRY* find(std::string_view name) const;

private:
    std::vector<ENTRY> m_entries;
};

// The enumerator's name, or "" for a value that has none.
template <typename E>
std::string_view enum_name(E value)
{
    return ENUM_TABLE::of<E>().name_of(static_cast<long long>(value));
}

// The enumerator of that name, in either case.
template <typename E>
std::optional<E> enum_from_name(std::string_view name)
{
    const ENUM_TABLE::ENTRY* entry = ENUM_TABLE::of<E>().find(name);
    return entry ? std::optional(static_cast<E>(entry->value)) : std::nullopt;
}

// The enumerator with that number, if one is declared.
template <typename E>
std::optional<E> enum_from_number(long long number)
{
    return ENUM_TABLE::of<E>().name_of(number).empty() ? std::nullopt : std::optional(static_cast<E>(number));
}

// Every enumerator, in the order of declaration.
template <typename E>
std::vector<E> enum_values()
{
    std::vector<E> values;
    for (const ENUM_TABLE::ENTRY& entry : ENUM_TABLE::of<E>().entries())
        values.push_back(static_cast<E>(entry.value));
    return values;
}

template <typename E>
constexpr int enum_number(E value)
{
    return static_cast<int>(value);
}
