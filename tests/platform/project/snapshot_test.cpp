#include "platform/core/md5.h"
#include "platform/core/messages.h"
#include "platform/core/random.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/project/checker/check_design.h"
#include "platform/project/checker/checked_design.h"
#include "platform/project/init_files.h"
#include "platform/project/storage/design_image.h"
#include "platform/project/storage/sealed_file.h"
#include "platform/project/store_record.h"
#include "platform/timing/tdb_manager.h"
#include "tests/support/test_netlist.h"
#include "tests/support/test_project.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <sstream>

namespace {

using DATABASE = QHD_DATABASE_UTILS;
using enum SNAPSHOT;
using testing::AllOf;
using testing::HasSubstr;
using testing::ThrowsMessage;

struct SNAPSHOTS : testing::Test {
    SNAPSHOTS()
    {
        project->set_assignment(PROJECT_OPTION::PARTITION, "debug", "c");
        project.fit();
    }

    TEST_PROJECT project{pipeline_around_child_blif(2, "01 1"), {.width = 8, .height = 6, .tracks = 8, .traits = {}}};
    const FIO_PATH path = DATABASE::get_snapshot_path(FINAL);
};

// What the checksum leaves out on purpose.
std::string ids_and_order()
{
    std::ostringstream text;
    for (const CDB_ATOM_NODE* atom : QHD_DESIGN::current().get_top_netlist()->nodes(CDB_TRAVERSE::HIERARCHICAL)) {
        text << index_of(atom->get_id()) << atom->get_string_hpath() << atom->get_eplace_location().x;
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            for (const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::LOCAL))
                text << oterm->get_string_hpath() << index_of(sink->get_my_node()->get_id());
    }
    QHD_DESIGN::current().get_chip().get_routing().debug_dump(text);
    return text.str();
}

// As the first version wrote them: with no length and no project.
void write_first_version(const FIO_PATH& path, std::string_view kind)
{
    const std::string payload = qhd_read_sealed_bytes(path, kind).payload;
    QHD_OUTPUT_ARCHIVE owner;
    owner(QHD_PROJECT::current().get_identity());
    ASSERT_TRUE(payload.starts_with(owner.bytes()));
    const std::string_view content = std::string_view(payload).substr(owner.bytes().size());
    fio_write_file(path, fmt::format("Vormlin {}\nversion 1\n{}\n{}", kind, QTL_MD5::of(content), content));
}

void limit_file_size()
{
    constexpr rlim_t BYTES = 1000;
    const rlimit limit{BYTES, BYTES};
    setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(SNAPSHOTS, BringBackEverything)
{
    QHD_DESIGN& design = QHD_DESIGN::current();
    CDB_ATOM_NODE* reg = find_atom(*design.get_top_netlist(), "p1");
    const ATOM_ID id = reg->get_id();
    CDB_ATOM_ITERM* clock = reg->get_input_term_by_type(INPUT_PORT::CLK);
    CDB_ATOM_OTERM* source = clock->get_source();
    clock->disconnect_from_source();
    clock->connect_to(source);
    clock->set_invert(true);
    reg->create_input_term(INPUT_PORT::ENA)->set_vcc();
    reg->set_metadata("KEY", std::string("a\0b", 3));
    design.get_chip().get_constraints().lock(id, CONSTRAINT_SOURCE::USER_LOCATION, {BBOX::at({1, 1})});
    design.find_partition("c")->get_state().set_read_only(true);
    design.set_model("m", "bytes");
    TDB_MANAGER::get()->set_borrow_db({{id, {1, 2, 3, 4}}});
    project.commit(FINAL);
    const std::string checksum = project.checksum();
    const std::string order = ids_and_order();
    const ATOM_ID next_id = CDB_ATOM_NODE::get_next_id();

    DATABASE::load_design(SYNTHESIZED);
    EXPECT_TRUE(TDB_MANAGER::get()->get_borrow_db().empty());
    const QHD_DESIGN& loaded = DATABASE::load_design(FINAL);

    EXPECT_EQ(project.checksum(), checksum);
    EXPECT_EQ(ids_and_order(), order);
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), next_id);
    EXPECT_FALSE(loaded.get_chip().get_constraints().allows(id, XY{2, 2}));
    EXPECT_TRUE(loaded.find_partition("c")->is_debug() && loaded.find_partition("c")->is_preserved());
    EXPECT_EQ(*loaded.find_model("m"), "bytes");
    EXPECT_EQ(TDB_MANAGER::get()->get_borrow_db().at(id)[3], 4);
}

// A memory file's digest is stored with the design, so a restore takes it back with the contents. Where no history is
// kept, as when a source is read, a model's change leaves the history that there is, which a netlist's change ends.
TEST_F(SNAPSHOTS, AMemoryFilesDigestGoesBackWithARestoreAndEndsNoHistory)
{
    QHD_DESIGN& design = QHD_DESIGN::current();
    CDB_JOURNAL& journal = CDB_JOURNAL::get();
    const QHD_INIT_FILE file{"words.mif", "words.mif", {}};
    fio_write_file(file.path, "WIDTH=4; DEPTH=4; DATA_RADIX=BIN;\nCONTENT BEGIN\n0 : 0001;\nEND;\n");
    const std::string model = "init_file:" + file.name;
    {
        const CDB_JOURNAL::SESSION session;
        const CHECKPOINT_ID before = journal.get_checkpoint();
        qhd_load_init_file(design, file);
        ASSERT_NE(design.find_model(model), nullptr);
        journal.restore(before);
        EXPECT_EQ(design.find_model(model), nullptr);
    }

    ASSERT_FALSE(journal.is_recording());
    const CHECKPOINT_ID kept = journal.get_checkpoint();
    qhd_load_init_file(design, file);
    EXPECT_TRUE(journal.can_restore(kept));
    for (CDB_ATOM_NODE* atom : design.get_top_netlist()->nodes(CDB_TRAVERSE::FLATTEN))
        if (atom->is_lcell()) {
            atom->set_lutmask(~atom->get_lutmask());
            break;
        }
    EXPECT_FALSE(journal.can_restore(kept));
}

TEST_F(SNAPSHOTS, ChecksumSeesEachKindOfChange)
{
    const auto top = [] { return QHD_DESIGN::current().get_top_netlist(); };
    const std::function<void()> edits[] = {
        [&] { find_atom(*top(), "c|d")->set_lutmask(0); },
        [&] { find_atom(*top(), "rA")->set_location_index(GID::NONE); },
        [&] { find_iterm(*top(), "rA", INPUT_PORT::D)->set_invert(true); },
        [&] { find_iterm(*top(), "rA", INPUT_PORT::D)->connect_to(find_oterm(*top(), "r0")); },
        [&] {
            CDB_RE_ROUTING& routing = QHD_DESIGN::current().get_chip().get_routing();
            CDB_RE_ROUTING_MODIFIER(routing, "test").erase_atom_routing(find_atom(*top(), "rZ"));
        },
    };
    std::set<std::string> checksums{project.checksum()};
    for (const auto& edit : edits) {
        DATABASE::load_design(FINAL);
        edit();
        EXPECT_TRUE(checksums.insert(project.checksum()).second) << checksums.size();
    }
}

/// Where the loaded design's cells of the core stand, by name.
std::map<std::string, GID> core_locations()
{
    std::map<std::string, GID> locations;
    for (const CDB_ATOM_NODE* atom : QHD_DESIGN::current().get_top_netlist()->nodes(CDB_TRAVERSE::FLATTEN))
        if (atom->needs_site() && !checker_is_periphery(atom) && !atom->is_route_register())
            locations.emplace(atom->get_string_hpath(), atom->get_location_index());
    return locations;
}

/// Takes the loaded design back to the work of an earlier stage, as the journal records it.
void keep_work_of(SNAPSHOT stage)
{
    CDB_CHIP_DB_ENTRY& chip = QHD_DESIGN::current().get_chip();
    CDB_RE_ROUTING_MODIFIER routing(chip.get_routing(), "test");
    for (CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
        if (stage < ROUTED)
            routing.erase_atom_routing(atom);
        if (stage < PLACED && !checker_is_periphery(atom))
            atom->set_location_index(GID::NONE);
    }
}

TEST_F(SNAPSHOTS, ANewFitDropsStaleStagesButNeverTheLastFinalDesign)
{
    const std::string first_final = project.checksum();
    // A store takes only the work of the stage, so each is stored of the fitted design cut back to it.
    std::map<std::string, GID> placed;
    {
        const CDB_JOURNAL::SESSION session;
        DATABASE::load_design(FINAL);
        placed = core_locations();
        for (SNAPSHOT stage : {PLANNED, PLACED, ROUTED, FASTFORWARD}) {
            const CHECKPOINT_ID fitted = CDB_JOURNAL::get().get_checkpoint();
            keep_work_of(stage);
            project.commit(stage);
            CDB_JOURNAL::get().restore(fitted);
        }
    }
    EXPECT_EQ(DATABASE::get_latest_snapshot(), ROUTED);
    EXPECT_FALSE(DATABASE::is_current(FINAL));

    DATABASE::load_design(PLANNED);
    for (CDB_ATOM_NODE* atom : QHD_DESIGN::current().get_top_netlist()->nodes(CDB_TRAVERSE::FLATTEN))
        if (const auto place = placed.find(atom->get_string_hpath()); atom->needs_site() && place != placed.end())
            atom->set_location_index(place->second);
    project.commit(PLACED);
    QHD_PROJECT::open("p");
    EXPECT_EQ(DATABASE::get_latest_snapshot(), PLACED);
    EXPECT_TRUE(DATABASE::exists(PLANNED));
    EXPECT_THAT([] { DATABASE::load_design(ROUTED); }, ThrowsMessage<USER_ERROR>(HasSubstr("no routed snapshot")));

    const MSG_CAPTURE messages;
    DATABASE::load_design(FINAL);
    EXPECT_EQ(project.checksum(), first_final);
    EXPECT_TRUE(messages.contains("did not finish"));
}

TEST_F(SNAPSHOTS, DamagedAndForeignFilesAreNamed)
{
    const std::string whole = fio_read_file(path);
    std::string flipped = whole;
    flipped[whole.size() / 2] ^= 1;
    std::string newer = whole;
    newer.insert(whole.find("version ") + 8, "9");
    const std::pair<std::string, const char*> cases[] = {
        {"", "is not a snapshot"},  {fio_read_file(project->get_database_directory() / "project"), "is not a snapshot"},
        {newer, "another version"}, {whole.substr(0, whole.size() - 1), "is damaged"},
        {flipped, "is damaged"},    {whole + std::string(100, 'x'), "more than its header says"},
    };
    for (const auto& [content, fault] : cases) {
        fio_write_file(path, content);
        EXPECT_THAT([] { DATABASE::load_design(FINAL); },
                    ThrowsMessage<USER_ERROR>(AllOf(HasSubstr("final.snapshot"), HasSubstr(fault))));
        EXPECT_EQ(QHD_DESIGN::get(), nullptr);
    }
}

TEST_F(SNAPSHOTS, AProjectOfTheFirstVersionOpensAndRefusesItsOlderSnapshots)
{
    write_first_version(path, "snapshot");
    // A project that names itself in its files never wrote one that names no project.
    EXPECT_THAT(
        [] { DATABASE::load_design(FINAL); },
        ThrowsMessage<USER_ERROR>(HasSubstr("final.snapshot names no project, so it is not one of project p's")));

    // Its own project keeps its settings, but a snapshot of the first version was placed and routed on a device that
    // numbered its elements otherwise, and must not be read as one of today's.
    write_first_version(project->get_database_directory() / "project", "project");
    QHD_PROJECT::open("p");
    EXPECT_THAT([] { DATABASE::load_design(FINAL); },
                ThrowsMessage<USER_ERROR>(AllOf(HasSubstr("final.snapshot was stored by an earlier version"),
                                                HasSubstr("run_fit fits the design again"))));
    EXPECT_EQ(QHD_DESIGN::get(), nullptr);
}

TEST_F(SNAPSHOTS, NoBytesCrashTheReaderEvenUnderAGoodChecksum)
{
    // A larger device is sound, and only slow to make; the owner comes before it.
    QHD_OUTPUT_ARCHIVE owner;
    owner(project->get_identity());
    const size_t DEVICE_BYTES = owner.bytes().size() + 24;
    const std::string payload = qhd_read_sealed_bytes(path, "snapshot").payload;
    GEN_RANDOM random;
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string changed = payload;
        changed[DEVICE_BYTES + random.below(payload.size() - DEVICE_BYTES)] ^= static_cast<char>(1 << random.below(8));
        qhd_write_sealed_bytes(path, "snapshot", changed);
        try {
            DATABASE::load_design(FINAL);
            project.checksum();
            project.faults();
        } catch (const USER_ERROR& error) {
            EXPECT_THAT(error.what(), HasSubstr("final.snapshot"));
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST_F(SNAPSHOTS, AFailedOrKilledWriteLeavesTheEarlierOne)
{
    const std::string checksum = project.checksum();
    find_atom(*QHD_DESIGN::current().get_top_netlist(), "into")->set_lutmask(0);
    GTEST_FLAG_SET(death_test_style, "fast");

    EXPECT_EXIT((limit_file_size(), project.commit(FINAL)), testing::KilledBySignal(SIGXFSZ), "");
    const auto commit_on_a_full_disk = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        limit_file_size();
        try {
            project.commit(FINAL);
        } catch (const USER_ERROR& error) {
            std::fputs(error.what(), stderr);
            std::_Exit(1);
        }
    };
    EXPECT_EXIT(commit_on_a_full_disk(), testing::ExitedWithCode(1), "Cannot write .*final.snapshot");
    CDB_ATOM_NETLIST& top = *QHD_DESIGN::current().get_top_netlist();
    find_atom(top, "into")->create_input_term(INPUT_PORT::CLK)->connect_to(find_oterm(top, "rA"));
    EXPECT_THROW(project.commit(FINAL), USER_ERROR);

    DATABASE::load_design(FINAL);
    EXPECT_EQ(project.checksum(), checksum);
}

// What a run says it stored is read from this record, so it holds each snapshot that reached its file, and no other.
TEST_F(SNAPSHOTS, TheRecordOfStoresHoldsEachSnapshotThatReachedItsFile)
{
    const QHD_PROJECT_IDENTITY own = project->get_identity();
    const size_t before = qhd_stores().size();
    project.commit(ROUTED);
    DATABASE::write_model(PLACED, "model", "bytes"); // there is no such snapshot
    DATABASE::write_model(FINAL, "model", "bytes");
    CDB_ATOM_NETLIST& top = *QHD_DESIGN::current().get_top_netlist();
    find_atom(top, "into")->create_input_term(INPUT_PORT::CLK)->connect_to(find_oterm(top, "rA"));
    EXPECT_THROW(project.commit(FINAL), USER_ERROR);

    std::vector<std::pair<SNAPSHOT, FIO_PATH>> stored;
    for (const QHD_STORE& store : qhd_stores_since(before, own))
        stored.emplace_back(store.snapshot, store.file);
    EXPECT_EQ(stored, (std::vector<std::pair<SNAPSHOT, FIO_PATH>>{{ROUTED, DATABASE::get_snapshot_path(ROUTED)},
                                                                  {FINAL, path}}));
    EXPECT_EQ(qhd_stores().size(), before + 2);
    EXPECT_TRUE(qhd_stores_since(before, {own.name, own.key + "0"}).empty());
}

} // namespace
