#include "platform/project/fit_record.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/design_checksum.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_partition.h"
#include "platform/project/source_digest.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

// Names hold no blank, so these are apart from the digest of every partition.
constexpr std::string_view CHECKSUM_MODEL = "fit checksum";
// One name a line. Absent while the design is its fit's.
constexpr std::string_view CHANGES_MODEL = "fit changes";

using CHECKSUMS = std::unordered_map<const CDB_ATOM_NODE*, std::string>;

std::string digest_model_of(const QHD_PARTITION& partition)
{
    return "fit:" + partition.get_name();
}

QHD_SOURCE_DIGEST digest_of(const QHD_PARTITION& partition, const CHECKSUMS& checksums)
{
    return QHD_SOURCE_DIGEST(*partition.get_netlist(), [&checksums](const CDB_ATOM_NODE* atom) {
        const auto found = checksums.find(atom);
        return found != checksums.end() ? found->second : qhd_atom_checksum(atom);
    });
}

void record_fit(QHD_DESIGN& design, std::string checksum)
{
    const CHECKSUMS checksums = qhd_routed_atom_checksums(design.get_chip());
    for (const QHD_PARTITION* partition : design.partitions())
        if (partition->has_netlist())
            design.set_model(digest_model_of(*partition), digest_of(*partition, checksums).get_text());
    design.set_model(CHECKSUM_MODEL, std::move(checksum));
    design.remove_model(CHANGES_MODEL);
}

std::vector<std::string> find_changed_nodes(const QHD_DESIGN& design)
{
    const CHECKSUMS checksums = qhd_routed_atom_checksums(design.get_chip());
    std::vector<std::string> nodes;
    for (const QHD_PARTITION* partition : design.partitions()) {
        if (!partition->has_netlist())
            continue;
        const std::string* fitted = design.find_model(digest_model_of(*partition));
        for (const CDB_ATOM_NODE* atom : digest_of(*partition, checksums).find_changes_since(fitted ? *fitted : ""))
            nodes.push_back(atom->get_string_hpath());
    }
    std::ranges::sort(nodes);
    return nodes;
}

std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return lines;
}

std::optional<QHD_FIT_CHANGES> changes_in(const QHD_DESIGN::MODELS& models)
{
    if (!models.contains(CHECKSUM_MODEL))
        return std::nullopt;
    const auto changes = models.find(CHANGES_MODEL);
    return changes != models.end() ? QHD_FIT_CHANGES{true, split_lines(changes->second)} : QHD_FIT_CHANGES{};
}

} // namespace

void qhd_update_fit_record(QHD_DESIGN& design)
{
    std::string checksum = qhd_design_checksum_as_journaled(design.get_chip());
    if (design.is_fit_result()) {
        record_fit(design, std::move(checksum));
        return;
    }
    const std::string* fitted = design.find_model(CHECKSUM_MODEL);
    if (!fitted || *fitted == checksum) {
        design.remove_model(CHANGES_MODEL);
        return;
    }
    std::string names;
    for (const std::string& node : find_changed_nodes(design))
        names += node + '\n';
    design.set_model(CHANGES_MODEL, std::move(names));
}

std::optional<QHD_FIT_CHANGES> qhd_changes_since_fit(const QHD_DESIGN& design)
{
    return changes_in(design.get_models());
}

std::optional<QHD_FIT_CHANGES> qhd_stored_changes_since_fit()
{
    const std::optional<QHD_DESIGN::MODELS> models = QHD_DATABASE_UTILS::read_models(SNAPSHOT::FINAL);
    return models ? changes_in(*models) : std::nullopt;
}

std::optional<std::string> qhd_stored_fit_checksum()
{
    return QHD_DATABASE_UTILS::read_model(SNAPSHOT::FINAL, CHECKSUM_MODEL);
}
