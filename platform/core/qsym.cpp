#include "platform/core/qsym.h"

#include "platform/core/internal_error.h"

#include <tbb/concurrent_vector.h>

#include <map>
#include <mutex>
#include <unordered_map>

namespace {

struct SYMBOL_TABLE {
    // Elements never move, so names are read without the lock and the maps can hold views of them.
    tbb::concurrent_vector<std::string> names{std::string()};
    std::map<SYMBOL_NAMESPACE, std::unordered_map<std::string_view, QSYM>> symbols;
    std::mutex mutex;
};

SYMBOL_TABLE& table()
{
    static auto* instance = new SYMBOL_TABLE; // outlives every static that holds a symbol
    return *instance;
}

} // namespace

QSYM QSYM::use(SYMBOL_NAMESPACE space, std::string_view text)
{
    const std::lock_guard lock(table().mutex);
    auto& symbols = table().symbols[space];
    if (const auto found = symbols.find(text); found != symbols.end())
        return found->second;

    const auto index = static_cast<uint32_t>(table().names.size());
    MSG_ASSERT(index < (1U << INDEX_BITS));
    const QSYM symbol(static_cast<uint32_t>(space) << INDEX_BITS | index);
    symbols.emplace(*table().names.emplace_back(text), symbol);
    return symbol;
}

QSYM QSYM::get(SYMBOL_NAMESPACE space, std::string_view text)
{
    const std::lock_guard lock(table().mutex);
    const auto& symbols = table().symbols[space];
    const auto found = symbols.find(text);
    return found == symbols.end() ? QSYM() : found->second;
}

const std::string& QSYM::name() const
{
    return table().names[m_id & ((1U << INDEX_BITS) - 1)];
}

std::strong_ordering QSYM::operator<=>(const QSYM& other) const
{
    if (m_id == other.m_id)
        return std::strong_ordering::equal;
    if (get_namespace() != other.get_namespace())
        return get_namespace() <=> other.get_namespace();
    return name() <=> other.name();
}
