#pragma once

#include "platform/inert/housekeeping.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// What a name was given to.
struct HDB_INSTANCE_NAME_FLAG {
    static constexpr uint32_t INPUT_PIN = 0x1;
    static constexpr uint32_t OUTPUT_PIN = 0x2;
    static constexpr uint32_t BIDIR_PIN = 0x4;
    static constexpr uint32_t FITTER_CREATED = 0x4000;
    static constexpr uint32_t USER_REGISTER = 0x80000000;
};

/// One level of a hierarchical name. Names are interned in a tree that lives as long as the design: there is one
/// object for each path, shared by every copy of a netlist, and none is ever taken away.
class HDB_INSTANCE_NAME {
public:
    static constexpr char SEPARATOR = '|';

    /// The root of a new tree. Its path is empty.
    HDB_INSTANCE_NAME();
    ~HDB_INSTANCE_NAME();

    HDB_INSTANCE_NAME* get_parent() const { return m_parent; }
    const std::string& get_unit_name() const { return m_unit_name; }
    /// The unit names below the design's root, joined by the separator.
    std::string get_short_hpath() const;
    /// In order of creation.
    const std::vector<std::unique_ptr<HDB_INSTANCE_NAME>>& children() const { return m_children; }
    bool is_at_or_below(const HDB_INSTANCE_NAME* ancestor) const;

    HDB_INSTANCE_NAME* find_in_children(std::string_view unit_name) const;
    /// `path` is relative to this name. The empty path finds nothing.
    HDB_INSTANCE_NAME* find_in_descendants(std::string_view path) const;
    /// Finds the name, or creates it with the levels above it.
    HDB_INSTANCE_NAME* intern(std::string_view path);
    /// A child that did not exist before: `base`, or else `base` with the first free number.
    HDB_INSTANCE_NAME* create_synthesized_name(std::string_view base);
    /// Such a name beside this one, made from its unit name and `suffix`.
    HDB_INSTANCE_NAME* create_sibling_name(std::string_view suffix) const;

    bool test_flag(uint32_t mask) const { return (m_flags & mask) != 0; }
    void set_flag(uint32_t mask) { m_flags |= mask; }
    uint32_t get_flags() const { return m_flags; }

private:
    HDB_INSTANCE_NAME* intern_child(std::string_view unit_name);

    HDB_INSTANCE_NAME* m_parent = nullptr;
    std::string m_unit_name;
    uint32_t m_flags = 0;
    uint32_t m_next_suffix = 0;
    std::vector<std::unique_ptr<HDB_INSTANCE_NAME>> m_children;
    std::unique_ptr<std::unordered_map<std::string_view, HDB_INSTANCE_NAME*>> m_child_by_name;
};

/// The part of the name tree that belongs to one partition.
class HDB_NAMESPACE : public HDB_WILDCARD_ASSIGNMENTS {
public:
    explicit HDB_NAMESPACE(HDB_INSTANCE_NAME* root) : m_root(root) {}

    HDB_INSTANCE_NAME* get_root() const { return m_root; }
    HDB_INSTANCE_NAME* get_instance_name(std::string_view path) const { return m_root->find_in_descendants(path); }
    HDB_INSTANCE_NAME* create_instance_name(std::string_view path) const { return m_root->intern(path); }

private:
    HDB_INSTANCE_NAME* m_root;
};
