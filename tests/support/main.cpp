// The main function of every test executable. Each case runs in an empty directory of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// A death test starts the executable anew where its parent started, and tells no listener. This leads it into a
// directory of its own in that of its case, since the parent may hold a project there open, and so locked.
constexpr const char* SCRATCH_VARIABLE = "VORMLIN_TEST_SCRATCH";

// A new empty directory in `parent`; empty when it cannot be made.
fs::path make_directory_in(const fs::path& parent, std::string_view prefix)
{
    std::string name = parent / (std::string(prefix) + "_XXXXXX");
    return mkdtemp(name.data()) ? fs::path(name) : fs::path();
}

class SCRATCH_DIRECTORY : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        m_scratch = make_directory_in(fs::temp_directory_path(), "vormlin_test");
        ASSERT_FALSE(m_scratch.empty()) << "cannot create a directory in " << fs::temp_directory_path();
        fs::current_path(m_scratch);
        setenv(SCRATCH_VARIABLE, m_scratch.c_str(), 1);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        fs::current_path(m_home);
        std::error_code ignored;
        fs::remove_all(m_scratch, ignored);
    }

    fs::path m_home = fs::current_path();
    fs::path m_scratch;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    if (const char* scratch = std::getenv(SCRATCH_VARIABLE)) {
        const fs::path own = make_directory_in(scratch, "death_test");
        if (own.empty())
            return EXIT_FAILURE;
        fs::current_path(own);
    }
    testing::UnitTest::GetInstance()->listeners().Append(new SCRATCH_DIRECTORY);
    return RUN_ALL_TESTS();
}
