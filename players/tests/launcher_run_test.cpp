// The launcher end to end: a take-away made of the real launcher program with a small
// test program packed in; run, the packed program must run from memory with the
// take-away's path and "execute:stub" as arguments of their own, and no file may appear
// in the temporary folder or beside the take-away.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/resources/VQAppendedResources.h"
#include "players/launcher/VQLauncher.h"
#include "players/launcher/VQPackedProgram.h"
#include "players/launcher/VQTakeAwayResources.h"
#include "players/takeaway/VQTakeAwayExecutable.h"
#include "takeaway_test_support.h"

using namespace takeaway_test;

namespace {

int ExitCodeOf(VQLauncher::Status status) { return 10 + int(status); }

}  // namespace

TEST(LauncherRun, ThePackedProgramRunsFromMemoryWithItsOwnArguments) {
    ScratchFolder scratch;
    const std::string folder = scratch / "talks with spaces";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string temporary = scratch / "tmp";
    ASSERT_EQ(::mkdir(temporary.c_str(), 0755), 0);
    const std::string takeAway = folder + "/My Talk - Take Away.exe";
    ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM), MakeSmallRecord(),
                                          takeAway));
    const Bytes before = ReadFileBytes(takeAway);

    RunResult run = RunWithTemporaryFolder({takeAway}, temporary);
    EXPECT_EQ(run.exitCode, 7) << run.output;
    EXPECT_EQ(run.output, "exe=/memfd:corvantide-projector (deleted)\n"
                          "argc=3\n"
                          "arg0=corvantide-projector\n"
                          "arg1=" + takeAway + "\n"
                          "arg2=execute:stub\n");
    EXPECT_TRUE(FolderEntries(temporary).empty());
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"My Talk - Take Away.exe"});
    EXPECT_EQ(ReadFileBytes(takeAway), before);
}

TEST(LauncherRun, ALauncherStartsNothingWithoutAGoodPackedProgram) {
    ScratchFolder scratch;
    const std::string temporary = scratch / "tmp";
    ASSERT_EQ(::mkdir(temporary.c_str(), 0755), 0);
    const std::string good = scratch / "good.exe";
    ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM), MakeSmallRecord(),
                                          good));
    Bytes packed = VQPackedProgram::Pack(ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM));
    Bytes wrongVersion = packed;
    wrongVersion[0] = 2;
    Bytes damaged = packed;
    damaged[packed.size() / 2] ^= 0xFF;

    struct Case {
        const char* what;
        std::vector<VQAppendedResources::Change> changes;
        VQLauncher::Status expected;
    } cases[] = {
        {"no packed program",
         {VQAppendedResources::Remove(VQTakeAwayResources::kType, VQTakeAwayResources::kProgramName)},
         VQLauncher::Status::noProgram},
        {"version 2", {VQAppendedResources::Put(VQTakeAwayResources::kType, VQTakeAwayResources::kProgramName, wrongVersion)},
         VQLauncher::Status::damagedProgram},
        {"damaged stream", {VQAppendedResources::Put(VQTakeAwayResources::kType, VQTakeAwayResources::kProgramName, damaged)},
         VQLauncher::Status::damagedProgram},
        {"cut", {VQAppendedResources::Put(VQTakeAwayResources::kType, VQTakeAwayResources::kProgramName, Bytes(packed.begin(), packed.begin() + 20))},
         VQLauncher::Status::damagedProgram},
    };
    for (const Case& c : cases) {
        const std::string path = scratch / "bad.exe";
        ASSERT_TRUE(VQAppendedResources::Update(good, path, c.changes)) << c.what;
        RunResult run = RunWithTemporaryFolder({path}, temporary);
        EXPECT_EQ(run.exitCode, ExitCodeOf(c.expected)) << c.what;
        EXPECT_EQ(run.output, "") << c.what;
        EXPECT_TRUE(FolderEntries(temporary).empty()) << c.what;
    }
    // The launcher alone, without any appended resources.
    RunResult bare = RunWithTemporaryFolder({VQ_LAUNCHER_PATH}, temporary);
    EXPECT_EQ(bare.exitCode, ExitCodeOf(VQLauncher::Status::noProgram));
}

TEST(LauncherRun, ArgumentsAreRefusedAndTheFileTheyNameIsKept) {
    // The launcher is never run a second time to delete a copy: given a path, it
    // deletes nothing and starts nothing.
    ScratchFolder scratch;
    const std::string takeAway = scratch / "take.exe";
    ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM), MakeSmallRecord(),
                                          takeAway));
    const std::string victim = scratch / "notes.txt";
    WriteFileBytes(victim, {'k', 'e', 'e', 'p'});
    RunResult run = RunWithTemporaryFolder({takeAway, victim}, scratch.path);
    EXPECT_EQ(run.exitCode, ExitCodeOf(VQLauncher::Status::unexpectedArguments));
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadFileBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
}

// Without the mend a take-away that could not start said why only on standard error,
// which nobody sees when it is started from a file manager.
TEST(LauncherRun, ALauncherThatCannotStartSaysWhyInADialogOnTheDisplay) {
    ScratchFolder scratch;
    // A dialog tool of the test's own, the only program on the PATH: it writes down
    // its arguments.
    const std::string tools = scratch / "bin";
    ASSERT_EQ(::mkdir(tools.c_str(), 0755), 0);
    const std::string shown = scratch / "shown";
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + shown + "'\n";
    WriteFileBytes(tools + "/zenity", Bytes(script.begin(), script.end()), 0755);
    const std::string path = "PATH=" + tools;

    RunResult run = RunWithTemporaryFolder({VQ_LAUNCHER_PATH}, scratch.path, {"DISPLAY=:99", path});
    EXPECT_EQ(run.exitCode, ExitCodeOf(VQLauncher::Status::noProgram));
    const Bytes said = ReadFileBytes(shown);
    EXPECT_EQ(std::string(said.begin(), said.end()),
              "--error\n--no-markup\n--title=Corvantide Take-Away\n"
              "--text=The take-away cannot start: the take-away carries no player.\n");

    // Without a display no dialog is tried; with no dialog tool the launcher still ends.
    ASSERT_EQ(::unlink(shown.c_str()), 0);
    run = RunWithTemporaryFolder({VQ_LAUNCHER_PATH}, scratch.path, {path});
    EXPECT_EQ(run.exitCode, ExitCodeOf(VQLauncher::Status::noProgram));
    EXPECT_NE(::access(shown.c_str(), F_OK), 0);
    run = RunWithTemporaryFolder({VQ_LAUNCHER_PATH}, scratch.path, {"DISPLAY=:99", "PATH=" + (scratch / "none")});
    EXPECT_EQ(run.exitCode, ExitCodeOf(VQLauncher::Status::noProgram));
}

TEST(LauncherRun, TheMemoryFileHoldsTheProgramAndIsSealed) {
    const Bytes bytes = {1, 2, 3, 4, 5, 6, 7};
    int fd = VQLauncher::MakeMemoryFile(bytes);
    ASSERT_GE(fd, 0);
    Bytes back(16);
    ASSERT_EQ(::pread(fd, back.data(), back.size(), 0), ssize_t(bytes.size()));
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    EXPECT_LT(::pwrite(fd, "x", 1, 0), 0);  // sealed against writing
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
}
