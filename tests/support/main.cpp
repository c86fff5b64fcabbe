// The main function of every test executable. Each case runs in an empty directory of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A death test starts the executable anew where its parent started, and tells no listener. This leads it into a
// directory of its own in that of its case, since the parent may hold a project there open, and so locked.
constexpr const char* SCRATCH_VARIABLE = "VORMLIN_TEST_SCRATCH";

class SCRATCH_DIRECTORY : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        std::string name = fs::temp_directory_path() / "vormlin_test_XXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr) << "cannot create " << name;
        m_scratch = name;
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
        std::string name = fs::path(scratch) / "death_test_XXXXXX";
        if (!mkdtemp(name.data()))
            return EXIT_FAILURE;
        fs::current_path(name);
    }
    testing::UnitTest::GetInstance()->listeners().Append(new SCRATCH_DIRECTORY);
    return RUN_ALL_TESTS();
}
