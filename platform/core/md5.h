#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct MD5Context;

// A running MD5 digest. It tells changed data from unchanged data; it is no defence against an attacker.
class QTL_MD5 {
public:
    QTL_MD5();
    ~QTL_MD5();

    static std::string of(std::string_view bytes) { return QTL_MD5().add(bytes).hex_digest(); }

    // The same for every order of the texts.
    static std::string of_unordered(std::vector<std::string> texts);

    QTL_MD5& add(std::string_view bytes);

    template <typename VALUE>
    QTL_MD5& add_value(VALUE value)
    {
        static_assert(std::is_arithmetic_v<VALUE> || std::is_enum_v<VALUE>);
        return add({reinterpret_cast<const char*>(&value), sizeof value});
    }

    // 32 lower-case hexadecimal digits for what was added so far.
    std::string hex_digest() const;

private:
    std::unique_ptr<MD5Context> m_context;
};
