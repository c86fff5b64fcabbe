#pragma once

#include <cstddef>
#include <cstdint>

// Identifiers are scoped enumerations so that one kind cannot be passed for another. They order, hash and print
// (with %u or %d) like their numbers.

/// A place on the device. The top bit marks a routing element; without it the gid is a placement block.
enum class GID : uint32_t { NONE = 0xFFFFFFFF };

/// Unique across all partitions of a design, and never given twice.
enum class ATOM_ID : uint32_t { NONE = 0 };

/// A record of a routing forest.
enum class RECORD_ID : int32_t { NONE = -1 };

constexpr uint32_t GID_ROUTING_BIT = 0x80000000;

constexpr uint32_t format_as(GID gid)
{
    return static_cast<uint32_t>(gid);
}
constexpr uint32_t format_as(ATOM_ID id)
{
    return static_cast<uint32_t>(id);
}
constexpr int32_t format_as(RECORD_ID id)
{
    return static_cast<int32_t>(id);
}

constexpr bool is_routing_gid(GID gid)
{
    return gid != GID::NONE && (format_as(gid) & GID_ROUTING_BIT) != 0;
}
constexpr bool is_block_gid(GID gid)
{
    return (format_as(gid) & GID_ROUTING_BIT) == 0;
}
constexpr GID routing_gid(size_t index)
{
    return GID{static_cast<uint32_t>(index) | GID_ROUTING_BIT};
}
constexpr GID block_gid(size_t index)
{
    return GID{static_cast<uint32_t>(index)};
}

/// Dense indices for side tables. Routing elements and placement blocks are each numbered from 0.
constexpr uint32_t index_of(GID gid)
{
    return format_as(gid) & ~GID_ROUTING_BIT;
}
constexpr uint32_t index_of(ATOM_ID id)
{
    return format_as(id);
}
constexpr uint32_t index_of(RECORD_ID id)
{
    return static_cast<uint32_t>(id);
}
