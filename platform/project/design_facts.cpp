#include "platform/project/design_facts.h"

#include "platform/core/internal_error.h"
#include "platform/core/md5.h"
#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/design_checksum.h"
#include "platform/project/failed_calls.h"
#include "platform/project/fit_record.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/project/store_record.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/tcl/package.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>

extern char** environ;

namespace {

constexpr std::string_view SETTING = "qhd_check_design_facts";
constexpr std::string_view REVERTED = "Reverted to checkpoint ";
constexpr std::string_view REPLACES_CHANGES = "The final snapshot holds committed changes to ";
constexpr std::string_view DELETED = "Deleted the ";
// What a new process reads a snapshot with, as a user would, for the stage that the snapshot is stored for; its words
// come as arguments, never as script.
constexpr std::string_view READER_SCRIPT = R"(lassign $argv project snapshot stage
project_open $project
create_fitter_netlist -stage $stage -snapshot $snapshot
puts "Stored design [design_checksum]"
set faults [check_design]
puts "Faults [llength $faults]: [lindex $faults 0]"
)";
constexpr std::string_view READER_ANSWER = "Stored design ";
constexpr std::string_view READER_FAULTS = "Faults ";

// The snapshots that a new process can name when it loads one, with the stage that it loads each for.
struct READABLE_SNAPSHOT {
    SNAPSHOT snapshot;
    std::string_view stage;
};
constexpr READABLE_SNAPSHOT READABLE[] = {{SNAPSHOT::SYNTHESIZED, "plan"}, {SNAPSHOT::PLANNED, "plan"},
                                          {SNAPSHOT::PLACED, "place"},     {SNAPSHOT::ROUTED, "route"},
                                          {SNAPSHOT::RETIMED, "retime"},   {SNAPSHOT::FINAL, "finalize"}};

const READABLE_SNAPSHOT* find_readable(SNAPSHOT snapshot)
{
    const auto* found = std::ranges::find(READABLE, snapshot, &READABLE_SNAPSHOT::snapshot);
    return found == std::end(READABLE) ? nullptr : found;
}

// The snapshot files of the open project, and which project it is, since another may take its folder's name.
struct SNAPSHOT_FILES {
    QHD_PROJECT_IDENTITY project;
    FIO_PATH folder;
    std::set<SNAPSHOT> present;
};

constexpr std::string_view RESTARTED = "ECO: The undo history starts again here";

struct FACTS {
    bool changes = false;
    bool unchanged = false;
    bool restores = false;
    bool stores = false;
    bool fits = false;
    bool loads = false;
    bool read_only = false;
    bool failures = false;

    bool any() const { return changes || unchanged || restores || stores || fits || loads || read_only || failures; }
};

// A call under way that is checked at its end.
struct CALL {
    size_t first_store = 0;
    std::optional<QHD_UNDO_POSITION> position;
    int64_t changes = 0;
    uint64_t baselines = 0;
    std::unique_ptr<MSG_TEXT_WATCH> reverts;
    std::unique_ptr<MSG_TEXT_WATCH> replaced_changes;
    std::optional<SNAPSHOT_FILES> snapshots;
    std::unique_ptr<MSG_TEXT_WATCH> deletions;
    /// Whether a final snapshot that a fit of the call replaced differed from its fit's design, as a new process read
    /// it.
    std::optional<bool> replaced_differing;
    // What a failure must leave as it was: whether a design is loaded, and its checksum.
    const QHD_DESIGN* design = nullptr;
    std::optional<std::string> checksum;
    std::unique_ptr<MSG_TEXT_WATCH> restarts;
};

// The design as the last load or commit left it, and which design that was, since a design may be replaced without
// one. Each baseline is counted, so that a call knows whether one was taken while it ran.
struct BASELINE {
    const QHD_DESIGN* design = nullptr;
    std::string checksum;
};

QHD_UNDO_POSITION (*l_undo_position)() = nullptr;
std::vector<CALL> l_calls;
std::optional<BASELINE> l_baseline;
uint64_t l_baselines = 0;
// The design of each checkpoint of one history, from the first call after which it was the current one.
std::optional<uint64_t> l_history;
std::map<int, std::string> l_checkpoints;
// The digest of each partition that was read-only as the last load or commit left the design, by its name.
struct READ_ONLY_PARTS {
    const QHD_DESIGN* design = nullptr;
    std::map<std::string, std::string> digests;
};
std::optional<READ_ONLY_PARTS> l_read_only_parts;
// The checksum of the design that each snapshot file last had written into it by a commit, while calls are under way.
std::map<FIO_PATH, std::string> l_stored_checksums;

int64_t l_checked_calls = 0;
std::set<std::string, std::less<>> l_checked_commands;
int64_t l_read_stores = 0;
int64_t l_unread_stores = 0;
bool l_says_at_exit = false;

FACTS checked_facts()
{
    const std::string value = gen_tolower(cfg_get_value(SETTING));
    if (value.empty() || value == "off" || value == "false" || value == "no" || value == "0")
        return {};
    if (value == "on" || value == "true" || value == "yes" || value == "1" || value == "all")
        return {true, true, true, true, true, true, true, true};
    FACTS facts;
    std::string_view rest = value;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find_first_of(", "), rest.size());
        const std::string_view name = rest.substr(0, end);
        facts.changes |= name == "changes";
        facts.unchanged |= name == "unchanged";
        facts.restores |= name == "restores";
        facts.stores |= name == "stores";
        facts.fits |= name == "fits";
        facts.loads |= name == "loads";
        facts.read_only |= name == "read_only";
        facts.failures |= name == "failures";
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return facts;
}

[[noreturn]] void broken(std::string_view command, std::string_view fact)
{
    MSG_FATAL(fmt::format("After {}: {}", gen_printable(command), fact));
}

std::optional<std::string> loaded_checksum()
{
    const QHD_DESIGN* design = QHD_DESIGN::get();
    return design ? std::optional(qhd_design_checksum(design->get_chip())) : std::nullopt;
}

void say_what_was_checked()
{
    std::fprintf(stdout,
                 "Info: The design's facts were checked after %lld calls of %zu commands, and %lld stored snapshots "
                 "were read back by new processes\n",
                 static_cast<long long>(l_checked_calls), l_checked_commands.size(),
                 static_cast<long long>(l_read_stores));
    if (l_unread_stores > 0)
        std::fprintf(stdout,
                     "Warning: %lld stored snapshots were not read in a new process, which only vormlin_fit "
                     "or a snapshot that it can name allows\n",
                     static_cast<long long>(l_unread_stores));
    std::fflush(stdout);
}

std::string digest_of_part(const QHD_PARTITION& partition)
{
    std::vector<std::string> atoms;
    for (const CDB_ATOM_NODE* atom : partition.get_netlist()->nodes(CDB_TRAVERSE::LOCAL))
        atoms.push_back(qhd_atom_checksum(atom));
    return QTL_MD5::of_unordered(std::move(atoms));
}

std::optional<READ_ONLY_PARTS> read_only_parts()
{
    const QHD_DESIGN* design = QHD_DESIGN::get();
    if (!design)
        return std::nullopt;
    READ_ONLY_PARTS parts{.design = design};
    for (const QHD_PARTITION* partition : design->partitions())
        if (partition->has_netlist() && !partition->is_modifiable())
            parts.digests.emplace(partition->get_name(), digest_of_part(*partition));
    return parts;
}

void check_read_only(std::string_view command)
{
    const QHD_DESIGN* design = QHD_DESIGN::get();
    if (!design || !l_read_only_parts || l_read_only_parts->design != design)
        return;
    for (const QHD_PARTITION* partition : design->partitions()) {
        const auto stored = l_read_only_parts->digests.find(partition->get_name());
        if (stored == l_read_only_parts->digests.end() || partition->is_modifiable())
            continue;
        if (digest_of_part(*partition) != stored->second)
            broken(command, fmt::format("partition {} is read-only, yet it differs from what the last load or commit "
                                        "left of it",
                                        partition->get_name()));
    }
}

void check_load(std::string_view command)
{
    const QHD_DESIGN* design = QHD_DESIGN::get();
    const std::optional<SNAPSHOT> named = qhd_session_snapshot();
    if (!design || !named || design->get_base_snapshot() == *named || qhd_uncommitted_changes() > 0)
        return;
    broken(command, fmt::format("the design that is loaded for editing came from the {} snapshot, yet its load named "
                                "the {} snapshot and no change is counted",
                                qhd_snapshot_name(design->get_base_snapshot()), qhd_snapshot_name(*named)));
}

void check_changes(std::string_view command, const CALL& call, const std::optional<std::string>& checksum,
                   const FACTS& facts)
{
    if (!checksum || !l_baseline || l_baseline->design != QHD_DESIGN::get() || !qhd_has_change_watch())
        return;
    const int64_t count = qhd_uncommitted_changes();
    if (facts.changes && *checksum != l_baseline->checksum && count == 0)
        broken(command, "the design differs from the one that was loaded or last committed, yet no change is counted");
    // A change taken back by another edit still counts, but a call that began with none and changed nothing has none.
    const bool began_unchanged = call.changes == 0 || call.baselines != l_baselines;
    if (facts.unchanged && *checksum == l_baseline->checksum && count > 0 && began_unchanged)
        broken(command, fmt::format("{} changes are counted, yet the design is the one that was loaded or last "
                                    "committed",
                                    count));
}

std::optional<int> reverted_checkpoint(const CALL& call)
{
    if (call.reverts->texts().empty())
        return std::nullopt;
    return gen_parse_number<int>(std::string_view(call.reverts->texts().back()).substr(REVERTED.size()));
}

void check_restores(std::string_view command, const CALL& call, const std::optional<std::string>& checksum)
{
    if (!l_undo_position)
        return;
    const QHD_UNDO_POSITION now = l_undo_position();
    if (!checksum) {
        l_checkpoints.clear();
        return;
    }
    const std::optional<int> reverted = reverted_checkpoint(call);
    if (reverted && call.position && call.position->history == now.history && l_history == now.history) {
        const auto found = l_checkpoints.find(*reverted);
        if (found != l_checkpoints.end() && found->second != *checksum)
            broken(command, fmt::format("it said \"{}{}\", yet the design is not the one that checkpoint {} had",
                                        REVERTED, *reverted, *reverted));
    }
    if (l_history != now.history) {
        l_checkpoints.clear();
        l_history = now.history;
    }
    l_checkpoints.erase(l_checkpoints.upper_bound(now.checkpoint), l_checkpoints.end());
    l_checkpoints.try_emplace(now.checkpoint, *checksum);
}

// The project folder that holds the snapshot, with only that snapshot, so that the new process neither waits on this
// one's lock nor touches its files.
FIO_PATH copy_project(const QHD_STORE& store, const FIO_PATH& scratch)
{
    const FIO_PATH folder = store.file.parent_path();
    const FIO_PATH copy = scratch / folder.filename();
    std::filesystem::create_directories(copy);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && (entry.path().extension() != ".snapshot" || entry.path() == store.file))
            std::filesystem::copy_file(entry.path(), copy / entry.path().filename());
    }
    return scratch / folder.stem();
}

FIO_PATH this_program()
{
    std::error_code unknown;
    return std::filesystem::read_symlink("/proc/self/exe", unknown);
}

// Answers the status and all that it printed.
std::pair<int, std::string> run_reader(const FIO_PATH& project, const QHD_STORE& store, const FIO_PATH& scratch)
{
    const FIO_PATH script = scratch / "read.tcl";
    const FIO_PATH output = scratch / "output.txt";
    fio_write_file(script, READER_SCRIPT);
    const std::string program = this_program().string();
    std::vector<std::string> words{program,
                                   "-t",
                                   script.string(),
                                   project.string(),
                                   qhd_snapshot_name(store.snapshot),
                                   std::string(find_readable(store.snapshot)->stage)};
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int failure = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        return {-1, fmt::format("it could not be started: {}", std::strerror(failure))};
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), fio_read_file(output)};
}

bool can_read_in_new_process(const QHD_STORE& store)
{
    return this_program().filename() == "vormlin_fit" && find_readable(store.snapshot);
}

void check_store(std::string_view command, const QHD_STORE& store)
{
    if (std::error_code missing; !std::filesystem::exists(store.file, missing))
        return; // a later step of the call removed it, or moved the project
    if (!can_read_in_new_process(store)) {
        ++l_unread_stores;
        return;
    }
    const FIO_PATH scratch =
        std::filesystem::temp_directory_path() / fmt::format("vormlin_stored_{}_{}", getpid(), l_checked_calls);
    const auto [status, printed] = run_reader(copy_project(store, scratch), store, scratch);
    ++l_read_stores;
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    const std::string name = qhd_snapshot_name(store.snapshot);
    const size_t at = printed.rfind(READER_ANSWER);
    if (status != 0 || at == std::string::npos)
        broken(command, fmt::format("a new process cannot read the {} snapshot that it stored, {}: {}", name,
                                    store.file.string(), printed));
    // The source as it is read holds the work of no stage, so only the later snapshots can be judged for theirs.
    const size_t faults = printed.rfind(READER_FAULTS);
    if (store.snapshot != SNAPSHOT::SYNTHESIZED &&
        (faults == std::string::npos || !printed.substr(faults).starts_with("Faults 0:")))
        broken(command, fmt::format("it stored a design that is not legal for the {} snapshot, {}: a new process "
                                    "finds {}",
                                    name, store.file.string(), printed.substr(std::min(faults, printed.size()))));
    // A snapshot rewritten for what it holds beside the design keeps the design that it had.
    const auto stored = l_stored_checksums.find(store.file);
    if (stored == l_stored_checksums.end())
        return;
    const std::string read = printed.substr(at + READER_ANSWER.size(), stored->second.size());
    if (read != stored->second)
        broken(command, fmt::format("it stored a design with checksum {} as the {} snapshot, {}, and a new process "
                                    "reads {}",
                                    stored->second, name, store.file.string(), read));
}

void check_stores(std::string_view command, const CALL& call)
{
    std::map<FIO_PATH, const QHD_STORE*> latest; // what an earlier store of the same file wrote is gone
    const std::vector<QHD_STORE>& stores = qhd_stores();
    for (size_t at = call.first_store; at < stores.size(); ++at)
        latest[stores[at].file] = &stores[at];
    for (const auto& [file, store] : latest)
        check_store(command, *store);
}

std::optional<SNAPSHOT_FILES> snapshot_files()
{
    const QHD_PROJECT* project = QHD_PROJECT::get();
    if (!project)
        return std::nullopt;
    SNAPSHOT_FILES files{project->get_identity(), project->get_database_directory(), {}};
    for (SNAPSHOT snapshot : enum_values<SNAPSHOT>())
        if (std::error_code ignored;
            snapshot >= SNAPSHOT::SYNTHESIZED && snapshot <= SNAPSHOT::FINAL &&
            std::filesystem::is_regular_file(QHD_DATABASE_UTILS::get_snapshot_path(snapshot), ignored))
            files.present.insert(snapshot);
    return files;
}

/// The snapshots that a message of the store names as deleted: "Deleted the placed, routed and retimed snapshots of".
std::set<std::string, std::less<>> named_deletions(const MSG_TEXT_WATCH& deletions)
{
    std::set<std::string, std::less<>> names;
    for (const std::string& text : deletions.texts()) {
        std::string_view list = std::string_view(text).substr(DELETED.size());
        list = list.substr(0, list.find(" snapshot"));
        while (!list.empty()) {
            const size_t comma = list.find(", ");
            const size_t end = std::min({comma, list.find(" and "), list.size()});
            names.emplace(list.substr(0, end));
            list.remove_prefix(std::min(end + (end == comma ? 2 : 5), list.size()));
        }
    }
    return names;
}

// A store that deletes a snapshot names it, since a run_fit -from or a report may have counted on it.
void check_deletions(std::string_view command, const CALL& call)
{
    if (!call.snapshots || call.first_store == qhd_stores().size())
        return;
    const std::optional<SNAPSHOT_FILES> now = snapshot_files();
    if (!now || now->project != call.snapshots->project || now->folder != call.snapshots->folder)
        return;
    const std::set<std::string, std::less<>> named = named_deletions(*call.deletions);
    for (SNAPSHOT snapshot : call.snapshots->present)
        if (!now->present.contains(snapshot) && !named.contains(qhd_snapshot_name(snapshot)))
            broken(command,
                   fmt::format("it stored a design and deleted the {} snapshot of project {} without naming it",
                               qhd_snapshot_name(snapshot), now->project.name));
}

// Only run_fit says so; a stagebench flow stores without a word.
void check_replaced_fit(std::string_view command, const CALL& call)
{
    if (!call.replaced_differing || command != "run_fit")
        return;
    const bool warned = !call.replaced_changes->texts().empty();
    if (warned && !*call.replaced_differing)
        broken(command, "it warned of committed changes that it replaces, yet the final snapshot that it replaced held "
                        "the design that its fit recorded");
    if (!warned && *call.replaced_differing)
        broken(command, "it replaced a final snapshot that differs from the design its fit recorded, without a "
                        "warning of the committed changes that it replaces");
}

void begin_call() noexcept
{
    // Its room is kept, so that a call can always be followed.
    l_calls.emplace_back();
    CALL& call = l_calls.back();
    call.first_store = qhd_stores().size();
    call.baselines = l_baselines;
    try {
        const FACTS facts = checked_facts();
        if (!facts.any())
            return;
        if (l_undo_position)
            call.position = l_undo_position();
        call.changes = qhd_uncommitted_changes();
        if (facts.failures) {
            call.design = QHD_DESIGN::get();
            call.checksum = loaded_checksum();
            call.restarts = std::make_unique<MSG_TEXT_WATCH>(std::string(RESTARTED));
        }
        call.reverts = std::make_unique<MSG_TEXT_WATCH>(std::string(REVERTED));
        call.replaced_changes = std::make_unique<MSG_TEXT_WATCH>(std::string(REPLACES_CHANGES));
        if (facts.stores) {
            call.snapshots = snapshot_files();
            call.deletions = std::make_unique<MSG_TEXT_WATCH>(std::string(DELETED));
        }
    } catch (const std::bad_alloc&) {
        call.reverts.reset(); // then nothing is checked after it, rather than fail the call
    }
}

std::string position_name(const std::optional<QHD_UNDO_POSITION>& position)
{
    return position ? fmt::format("checkpoint {} of history {}", position->checkpoint, position->history) : "none";
}

// A history that ended where the user could restore no checkpoint, or with the sentence that says so, is no loss
// that the user is not told of.
bool is_same_history(const QHD_UNDO_POSITION& before, const QHD_UNDO_POSITION& now, bool said_restart)
{
    if (now.history == before.history)
        return now.checkpoint == before.checkpoint;
    return now.checkpoint == 0 && (before.checkpoint == 0 || said_restart);
}

// What a call that failed touched, by its first fault; none when it took all of it back.
std::optional<std::string> fault_of_failure(const CALL& call, const std::optional<std::string>& checksum,
                                            const QHD_PARTIAL_FAILURE& partial)
{
    // A design loaded again as it was is the same: a fit that fails keeps the design that it would have replaced.
    if (!QHD_DESIGN::get() != !call.design && !(partial.may_unload && !QHD_DESIGN::get()))
        return call.design ? "the design that was loaded is gone" : "a design is loaded";
    if (QHD_DESIGN::get() && checksum != call.checksum)
        return "the design differs from the one that it began with";
    const bool said_restart = call.restarts && !call.restarts->texts().empty();
    if (const std::optional<QHD_UNDO_POSITION> now = l_undo_position ? std::optional(l_undo_position()) : std::nullopt;
        now && call.position && !is_same_history(*call.position, *now, said_restart))
        return fmt::format("the undo history is at {} where it was at {}", position_name(now),
                           position_name(call.position));
    for (size_t at = call.first_store; at < qhd_stores().size(); ++at) {
        const QHD_STORE& store = qhd_stores()[at];
        if (!partial.may_store_stages || store.snapshot == SNAPSHOT::FINAL)
            return fmt::format("it stored the {} snapshot, {}", qhd_snapshot_name(store.snapshot), store.file.string());
    }
    return std::nullopt;
}

void check_failure(const ATCL_ENDED_CALL& ended, const CALL& call, const std::optional<std::string>& checksum)
{
    const QHD_PARTIAL_FAILURE* partial = qhd_partial_failure(ended.words);
    if (ended.code != TCL_ERROR || (partial && partial->keeps_all))
        return;
    if (const std::optional<std::string> fault =
            fault_of_failure(call, checksum, partial ? *partial : QHD_PARTIAL_FAILURE{}))
        broken(ended.command, fmt::format("it failed, yet {}", *fault));
}

void check_call(const ATCL_ENDED_CALL& ended, const CALL& call)
{
    const std::string_view command = ended.command;
    const FACTS facts = checked_facts();
    if (!facts.any() || !call.reverts)
        return;
    if (!std::exchange(l_says_at_exit, true))
        std::atexit(say_what_was_checked);
    ++l_checked_calls;
    if (!l_checked_commands.contains(command))
        l_checked_commands.emplace(command);
    const bool needs_checksum = facts.changes || facts.unchanged || facts.restores || facts.failures;
    const std::optional<std::string> checksum = needs_checksum ? loaded_checksum() : std::nullopt;
    if (facts.changes || facts.unchanged)
        check_changes(command, call, checksum, facts);
    if (facts.restores)
        check_restores(command, call, checksum);
    if (facts.failures)
        check_failure(ended, call, checksum);
    if (facts.stores) {
        check_stores(command, call);
        check_deletions(command, call);
    }
    if (facts.fits)
        check_replaced_fit(command, call);
    if (facts.loads)
        check_load(command);
    if (facts.read_only)
        check_read_only(command);
}

void end_call(const ATCL_ENDED_CALL& ended) noexcept
{
    if (l_calls.empty())
        return;
    const CALL call = std::move(l_calls.back());
    l_calls.pop_back();
    try {
        check_call(ended, call);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Warning: The design's facts were not checked after %.*s: %s\n",
                     static_cast<int>(ended.command.size()), ended.command.data(), error.what());
    }
    if (l_calls.empty())
        l_stored_checksums.clear();
}

[[maybe_unused]] const bool l_is_installed = [] {
    l_calls.reserve(8);
    atcl_set_call_check({.begin = begin_call, .end = end_call});
    return true;
}();

} // namespace

void qhd_set_undo_position(QHD_UNDO_POSITION (*position)())
{
    l_undo_position = position;
}

void qhd_note_undo_start()
{
    if (!l_calls.empty() && l_calls.back().reverts && l_undo_position)
        l_calls.back().position = l_undo_position();
}

void qhd_note_design_baseline()
{
    ++l_baselines;
    l_checkpoints.clear();
    l_baseline.reset();
    l_read_only_parts.reset();
    const FACTS facts = checked_facts();
    if (facts.read_only) {
        try {
            l_read_only_parts = read_only_parts();
        } catch (const std::bad_alloc&) {
            l_read_only_parts.reset(); // unchecked until the next baseline, as the changes below
        }
    }
    if (!facts.changes && !facts.unchanged && !facts.restores)
        return;
    try {
        if (const QHD_DESIGN* design = QHD_DESIGN::get())
            l_baseline = BASELINE{design, qhd_design_checksum(design->get_chip())};
    } catch (const std::bad_alloc&) {
        l_baseline.reset(); // the changes go unchecked until the next baseline, rather than fail what took it
    }
}

void qhd_note_stored_design(const FIO_PATH& path, const QHD_DESIGN& design)
{
    if (l_calls.empty() || !checked_facts().stores)
        return;
    try {
        l_stored_checksums[path] = qhd_design_checksum(design.get_chip());
    } catch (const std::bad_alloc&) {
        l_stored_checksums.erase(path); // then only whether a new process can read it is checked
    }
}

void qhd_note_final_replaced_by_fit(const FIO_PATH& path)
{
    if (l_calls.empty() || !checked_facts().fits || l_calls.back().replaced_differing)
        return;
    CALL& call = l_calls.back();
    const QHD_STORE store{QHD_PROJECT::current().get_identity(), path, SNAPSHOT::FINAL, {}};
    // What cannot be read here is the store's to refuse, so the fact goes unchecked rather than fail the store.
    std::optional<std::string> recorded;
    try {
        recorded = qhd_stored_fit_checksum();
    } catch (const std::exception&) {
        return;
    }
    if (!recorded || !can_read_in_new_process(store)) {
        call.replaced_differing = false;
        return;
    }
    const FIO_PATH scratch =
        std::filesystem::temp_directory_path() / fmt::format("vormlin_replaced_{}_{}", getpid(), l_checked_calls);
    const auto [status, printed] = run_reader(copy_project(store, scratch), store, scratch);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    const size_t at = printed.rfind(READER_ANSWER);
    if (status != 0 || at == std::string::npos)
        return; // one that no process can read holds no committed changes
    call.replaced_differing = printed.substr(at + READER_ANSWER.size(), recorded->size()) != *recorded;
}
