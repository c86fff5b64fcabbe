#pragma once

#include "platform/core/enums/symbol_namespace.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// An interned text in a namespace. Equal symbols have equal ids; an id means nothing to another process, so files
// store the namespace and the text. Safe to use from any thread.
class QSYM {
public:
    constexpr QSYM() = default;

    // The symbol of that text, made on first use.
    static QSYM use(SYMBOL_NAMESPACE space, std::string_view text);
    // The symbol of that text, or the null symbol if nobody has used it.
    static QSYM get(SYMBOL_NAMESPACE space, std::string_view text);
    static constexpr QSYM from_id(uint32_t id) { return QSYM(id); }

    constexpr uint32_t id() const { return m_id; }
    constexpr bool is_null() const { return m_id == 0; }
    constexpr explicit operator bool() const { return m_id != 0; }
    constexpr SYMBOL_NAMESPACE get_namespace() const { return static_cast<SYMBOL_NAMESPACE>(m_id >> INDEX_BITS); }

    // Empty for the null symbol. Valid for the life of the process.
    const std::string& name() const;
    const char* cname() const { return name().c_str(); }

    constexpr bool operator==(const QSYM&) const = default;
    // By namespace, then text: the order must not depend on which symbol was used first.
    std::strong_ordering operator<=>(const QSYM& other) const;

private:
    static constexpr int INDEX_BITS = 24;

    constexpr explicit QSYM(uint32_t id) : m_id(id) {}

    uint32_t m_id = 0;
};

template <>
struct std::hash<QSYM> {
    size_t operator()(QSYM symbol) const noexcept { return symbol.id(); }
};
