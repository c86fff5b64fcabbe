#include "platform/project/assignment_targets.h"

#include "platform/core/messages.h"
#include "platform/core/scope_guard.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/netlist/blif_reader.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

enum class TARGET { INPUT_PIN, OUTPUT_PIN, REGISTER, CELL, INSTANCE };

std::string_view describe(TARGET target)
{
    switch (target) {
    case TARGET::INPUT_PIN: return "an input pin";
    case TARGET::OUTPUT_PIN: return "an output pin";
    case TARGET::REGISTER: return "a register";
    case TARGET::CELL: return "a cell";
    case TARGET::INSTANCE: return "an instance of a model";
    }
    return {};
}

TARGET target_of(const CDB_ATOM_NODE& atom)
{
    if (atom.is(ATOM_TYPE::PIN))
        return atom.test_bit(ATOM_BIT::OUTPUT_PORT) ? TARGET::OUTPUT_PIN : TARGET::INPUT_PIN;
    return atom.is_ff() ? TARGET::REGISTER : TARGET::CELL;
}

/// What each name of a source is. A script may make many assignments in a row, so the last source read is kept for
/// as long as its file is the same.
class SOURCE_TARGETS {
public:
    static const SOURCE_TARGETS& of(const FIO_PATH& source)
    {
        static std::optional<SOURCE_TARGETS> last;
        const STAMP stamp = STAMP::of(source);
        if (!last || last->m_source != source || last->m_stamp != stamp)
            last.emplace(source, stamp);
        return *last;
    }

    /// A port and the register behind it may share a name. Empty for a name that the source lacks.
    std::span<const TARGET> find(std::string_view name) const
    {
        const auto found = m_targets.find(name);
        return found == m_targets.end() ? std::span<const TARGET>() : found->second;
    }

    std::string closest_phrase(std::string_view name) const
    {
        const std::vector<std::string> closest = gen_closest_words(name, m_names, 1);
        return closest.empty() ? std::string() : "; " + gen_closest_phrase(closest);
    }

    struct STAMP {
        std::filesystem::file_time_type written;
        uintmax_t size = 0;

        static STAMP of(const FIO_PATH& source)
        {
            std::error_code unknown;
            return {std::filesystem::last_write_time(source, unknown), std::filesystem::file_size(source, unknown)};
        }
        bool operator==(const STAMP&) const = default;
    };

    SOURCE_TARGETS(const FIO_PATH& source, STAMP stamp) : m_source(source), m_stamp(stamp)
    {
        // Reading the source leaves the loaded design alone, and its ids too.
        SCOPE_GUARD keep_ids([next_id = CDB_ATOM_NODE::get_next_id()] { CDB_ATOM_NODE::reset_next_id(next_id); });
        HDB_INSTANCE_NAME root;
        const BLIF_DESIGN design = blif_read_file(source, &root);
        for (const std::string& instance : design.instances)
            m_targets[instance].push_back(TARGET::INSTANCE);
        for (const CDB_ATOM_NODE* atom : design.top->nodes())
            m_targets[atom->get_string_hpath()].push_back(target_of(*atom));
        for (const auto& [name, target] : m_targets)
            m_names.push_back(name);
    }

private:
    FIO_PATH m_source;
    STAMP m_stamp;
    std::map<std::string, std::vector<TARGET>, std::less<>> m_targets;
    std::vector<std::string> m_names;
};

/// The one kind of target that an option can take, where it can take only one, and what those targets are called.
struct ONLY_TARGET {
    TARGET target;
    std::string_view those;
};

std::optional<ONLY_TARGET> only_target_of(PROJECT_OPTION option)
{
    switch (option) {
    case PROJECT_OPTION::INPUT_DELAY_CHAIN: return ONLY_TARGET{TARGET::INPUT_PIN, "input pins"};
    case PROJECT_OPTION::OUTPUT_DELAY_CHAIN:
    case PROJECT_OPTION::OE_DELAY_CHAIN: return ONLY_TARGET{TARGET::OUTPUT_PIN, "output pins"};
    default: return std::nullopt;
    }
}

} // namespace

void qhd_check_assignment_target(const FIO_PATH& source, PROJECT_OPTION option, std::string_view instance)
{
    const SOURCE_TARGETS& targets = SOURCE_TARGETS::of(source);
    const std::span<const TARGET> found = targets.find(instance);
    if (found.empty()) {
        msg_warning("The design has no instance {}{}. The {} assignment to it does nothing until the design has one",
                    instance, targets.closest_phrase(instance), enum_name(option));
        return;
    }
    const auto is_any = [found](TARGET target) { return std::ranges::count(found, target) > 0; };
    if (option == PROJECT_OPTION::PARTITION && !is_any(TARGET::INSTANCE))
        throw USER_ERROR("{} is a cell, not an instance of a model, so it cannot be a partition", instance);
    if (const std::optional<ONLY_TARGET> only = only_target_of(option); only && !is_any(only->target))
        throw USER_ERROR("{} applies to {}, and {} is {}", enum_name(option), only->those, instance,
                         describe(found.front()));
}
