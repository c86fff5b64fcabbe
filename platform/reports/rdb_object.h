#pragma once

#include "platform/core/enums/report_label.h"

#include <string>
#include <utility>

class RDB_FOLDER_OBJECT;

// Anything that a report holds: a folder, a table or a link.
class RDB_OBJECT {
public:
    explicit RDB_OBJECT(std::string name) : m_name(std::move(name)) {}
    virtual ~RDB_OBJECT() = default;
    RDB_OBJECT(const RDB_OBJECT&) = delete;
    RDB_OBJECT& operator=(const RDB_OBJECT&) = delete;

    const std::string& get_name() const { return m_name; }
    // Null until the object is filed.
    RDB_FOLDER_OBJECT* get_parent() const { return m_parent; }
    const std::string& get_creator_module() const { return m_creator_module; }
    void set_creator_module(std::string module) { m_creator_module = std::move(module); }

private:
    friend class RDB_FOLDER_OBJECT;

    std::string m_name;
    std::string m_creator_module;
    RDB_FOLDER_OBJECT* m_parent = nullptr;
};

// Stands for another report of the same project.
class RDB_LINK_OBJECT : public RDB_OBJECT {
public:
    RDB_LINK_OBJECT(std::string name, REPORT_LABEL target) : RDB_OBJECT(std::move(name)), m_target(target) {}

    REPORT_LABEL get_target() const { return m_target; }

private:
    REPORT_LABEL m_target;
};
