/*
 * Checks that a file's contents are replaced as a whole or not at all. New contents go to a second
 * file in the target's folder, which takes the target's place on commit and disappears if the
 * commit never comes. The tests watch the target's text and the folder's list of names, so
 * leftovers show as well as wrong contents.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/tests/platform_test_folder.h"
#include "platform/files/VQReplacementFile.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, which fails the comparisons with real text.
std::string ReplacementText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReplacementFileTest, CommitReplacesTheContentsAndKeepsTheMode) {
    PlatformTestFolder folder;
    const std::string path = folder.File("target");
    std::ofstream(path) << "old contents";
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The mode 0640 is chosen to differ from the 0644 that a file created as 0666 gets under a
    // umask of 022, so it has to be carried over from the old file.
    ASSERT_TRUE(VQReplaceFileContents(path, "new", 3));
    EXPECT_EQ(ReplacementText(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"target"});

    // A new target takes the mode asked for.
    const mode_t old = ::umask(022);
    // The umask is fixed for this call so the result does not depend on the caller's; 0600 loses
    // no bits to 022.
    ASSERT_TRUE(VQReplaceFileContents(folder.File("fresh"), "x", 1, 0600));
    ::umask(old);
    ASSERT_EQ(::stat(folder.File("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ReplacementFileTest, AnUncommittedReplacementLeavesTheTargetAndNoNewFile) {
    PlatformTestFolder folder;
    const std::string path = folder.File("target");
    std::ofstream(path) << "old contents";
    {
        // The inner block ends the object's life without a Commit, so its destructor has to remove
        // the new file.
        VQReplacementFile file;
        ASSERT_TRUE(file.Begin(path));
        ASSERT_TRUE(file.Write("half", 4));
        EXPECT_EQ(folder.Names().size(), 2u);
    }
    EXPECT_EQ(ReplacementText(path), "old contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"target"});
}

TEST(ReplacementFileTest, ALinkedTargetIsReplacedBehindTheLink) {
    PlatformTestFolder folder;
    std::ofstream(folder.File("real")) << "old";
    fs::create_symlink(folder.File("real"), folder.File("link"));
    ASSERT_TRUE(VQReplaceFileContents(folder.File("link"), "new", 3));
    EXPECT_TRUE(fs::is_symlink(folder.File("link")));
    EXPECT_EQ(ReplacementText(folder.File("real")), "new");
}

// A link to a file not made yet was replaced by a file of its own.
TEST(ReplacementFileTest, ALinkToAFileNotMadeYetMakesThatFile) {
    PlatformTestFolder folder;
    fs::create_directory(folder.File("sub"));
    fs::create_symlink("../made", folder.File("sub/link"));  // relative to the link's folder
    // "../made" counts from sub and leads to the test folder; taken from the working directory it
    // would land elsewhere.
    ASSERT_TRUE(VQReplaceFileContents(folder.File("sub/link"), "new", 3));
    EXPECT_TRUE(fs::is_symlink(folder.File("sub/link")));
    EXPECT_EQ(ReplacementText(folder.File("made")), "new");
}

TEST(ReplacementFileTest, FoldersAndOtherNonFilesAreRefused) {
    PlatformTestFolder folder;
    fs::create_directory(folder.File("dir"));
    VQFileException error;
    EXPECT_FALSE(VQReplaceFileContents(folder.File("dir"), "x", 1, 0666, &error));
    EXPECT_NE(error.m_cause, VQFileException::none);
    // A missing parent folder is an error here and is not created.
    EXPECT_FALSE(VQReplaceFileContents(folder.File("missing/file"), "x", 1));
    EXPECT_TRUE(fs::is_directory(folder.File("dir")));
}

// A writer killed mid-save leaves the old file whole; its new file is removed by the
// next writer, and a live writer's new file is left alone.
TEST(ReplacementFileTest, AKilledWriterLeavesTheOldFileAndTheNextWriterClearsItsLeftovers) {
    PlatformTestFolder folder;
    const std::string path = folder.File("target");
    std::ofstream(path) << "old contents";
    pid_t pid = fork();
    if (pid == 0) {
        VQReplacementFile file;
        // Exit code 1 tells the parent that the setup failed, as opposed to the behaviour under
        // test.
        if (!file.Begin(path) || !file.Write("half of the new", 15)) _exit(1);
        _exit(0);  // killed before the commit: no destructor runs
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReplacementText(path), "old contents");
    ASSERT_EQ(folder.Names().size(), 2u);

    VQReplacementFile live;
    ASSERT_TRUE(live.Begin(path));  // clears the dead writer's file
    // Still two names: the dead writer's file went and the live one's came.
    EXPECT_EQ(folder.Names().size(), 2u);
    ASSERT_TRUE(VQReplaceFileContents(path, "other", 5));  // must not take the live one's file
    ASSERT_TRUE(live.Write("live", 4));
    // The live writer commits after "other" was put in place, so the last commit wins.
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(ReplacementText(path), "live");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"target"});
}

}  // namespace
