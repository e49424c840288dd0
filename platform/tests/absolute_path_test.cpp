/*
 * Checks that the different spellings of a path, relative ones included, come out of
 * VQAbsoluteFilePath as one absolute path, by working from inside a fresh "docs" folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files/VQAbsolutePath.h"
#include "platform/tests/platform_test_folder.h"

namespace {

// Runs the test from a folder of its own, and goes back to where it was.
class AbsolutePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_before = std::filesystem::current_path();
        std::filesystem::create_directories(m_folder.File("docs"));
        std::filesystem::current_path(m_folder.File("docs"));
        // Asked of the system again, not taken from m_folder: the tests compare whole strings, and
        // the working folder is reported with symbolic links resolved.
        m_here = std::filesystem::current_path().string();
    }
    // gtest runs this before the members are destroyed, so the process has left the folder while
    // m_folder still exists.
    void TearDown() override { std::filesystem::current_path(m_before); }

    PlatformTestFolder m_folder;
    std::filesystem::path m_before;
    std::string m_here;
};

}  // namespace

TEST_F(AbsolutePathTest, EverySpellingOfOneFileGivesOnePath) {
    const std::string talk = m_here + "/Talk.vqcs";
    // Neither "sub" nor "x" is ever created, so their ".." steps must be resolved from the text
    // alone.
    for (const std::string& spelling :
         {std::string("Talk.vqcs"), std::string("./Talk.vqcs"), std::string("../docs/Talk.vqcs"),
          std::string("sub/../Talk.vqcs"), std::string(".//Talk.vqcs"), talk, m_here + "/./Talk.vqcs",
          m_here + "//Talk.vqcs", m_here + "/x/../Talk.vqcs"})
        EXPECT_EQ(VQAbsoluteFilePath(spelling), talk) << spelling;
}

TEST_F(AbsolutePathTest, FoldersLoseATrailingSlashAndTheRootStays) {
    EXPECT_EQ(VQAbsoluteFilePath("."), m_here);
    EXPECT_EQ(VQAbsoluteFilePath("./"), m_here);
    EXPECT_EQ(VQAbsoluteFilePath("/"), "/");
    EXPECT_EQ(VQAbsoluteFilePath("/.."), "/");
    EXPECT_EQ(VQAbsoluteFilePath(""), "");
}
