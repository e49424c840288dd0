// The Projector's take-away document without its window: opening take-away executables
// and record files, and writing the record back into the executable by a new file
// renamed over it, which leaves the old take-away whole when writing fails or the
// writer is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/resources/VQAppendedResources.h"
#include "players/launcher/VQPackedProgram.h"
#include "players/launcher/VQTakeAwayResources.h"
#include "players/takeaway/VQTakeAwayDocument.h"
#include "players/takeaway/VQTakeAwayExecutable.h"
#include "takeaway_test_support.h"

using namespace takeaway_test;
using Open = VQTakeAwayDocument::OpenResult;
using Save = VQTakeAwayDocument::SaveResult;

namespace {

// A take-away made of a small program image standing in for both the launcher and
// the packed Projector.
std::string MakeTakeAway(const ScratchFolder& scratch, const std::string& name, uint8_t seed = 1) {
    const std::string path = scratch / name;
    EXPECT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_ECHO_PROGRAM, ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM),
                                          MakeSmallRecord(seed), path));
    return path;
}

Bytes PackedProgramOf(const std::string& path) {
    VQAppendedResources file;
    file.OpenFile(path);
    Bytes bytes;
    file.Read(VQTakeAwayResources::kType, VQTakeAwayResources::kProgramName, bytes);
    return bytes;
}

// Runs the save in a child process whose files may not grow past limit bytes; returns
// the child's wait status (its exit code is the save result).
int SaveWithFileSizeLimit(const std::string& path, rlim_t limit, bool killedByTheLimit) {
    pid_t pid = ::fork();
    if (pid == 0) {
        struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (!killedByTheLimit) ::signal(SIGXFSZ, SIG_IGN);
        VQTakeAwayDocument document;
        if (document.Open(path) != Open::opened) ::_exit(100);
        VQTakeAwayRecord* record = document.GetRecord();
        record->snapshotChain = {1107, Bytes(200000, 0)};
        for (size_t i = 0; i < record->snapshotChain.body.size(); ++i) record->snapshotChain.body[i] = uint8_t(i * 7919 >> 3);
        struct rlimit small {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(int(document.WriteBack(record)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST(TakeAwayDocument, OpeningATakeAwayExecutableReadsItsRecord) {
    ScratchFolder scratch;
    const std::string path = MakeTakeAway(scratch, "My Talk - Take Away.exe", 9);
    VQTakeAwayDocument document;
    ASSERT_EQ(document.Open(path), Open::opened);
    EXPECT_TRUE(document.IsEmbedded());
    EXPECT_TRUE(document.IsTakeAway());
    EXPECT_EQ(document.GetTitle(), u"My Talk - Take Away");
    ASSERT_NE(document.GetRecord(), nullptr);
    VQTakeAwayRecord expected = MakeSmallRecord(9);
    EXPECT_EQ(document.GetRecord()->presentationId, expected.presentationId);
    EXPECT_EQ(document.GetRecord()->playbackChain, expected.playbackChain);
}

TEST(TakeAwayDocument, WhatEachKindOfFileOpensAs) {
    ScratchFolder scratch;
    const std::string good = MakeTakeAway(scratch, "good.exe");
    // A program without a record: an empty document, no take-away.
    const std::string plain = scratch / "plain.exe";
    WriteFileBytes(plain, ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM), 0755);
    // A record that cannot be read.
    const std::string damaged = scratch / "damaged.exe";
    ASSERT_TRUE(VQAppendedResources::Update(
        good, damaged, {VQAppendedResources::Put(VQTakeAwayResources::kType, VQTakeAwayResources::kRecordName, Bytes(8, 0))}));
    // An appended part whose footer does not fit the file.
    Bytes brokenFooter = ReadFileBytes(good);
    brokenFooter[brokenFooter.size() - 10] ^= 0x40;
    const std::string broken = scratch / "broken.exe";
    WriteFileBytes(broken, brokenFooter);
    // Record files, by the extension of the file name only.
    VQTakeAwayDocument source;
    ASSERT_EQ(source.Open(good), Open::opened);
    const std::string recordFile = scratch / "notes.VQCE";
    ASSERT_TRUE(VQTakeAwayDocument::SaveRecordFile(recordFile, *source.GetRecord()));
    ASSERT_EQ(::mkdir((scratch / "folder.vqce").c_str(), 0755), 0);
    const std::string inDottedFolder = scratch / "folder.vqce/take";
    WriteFileBytes(inDottedFolder, ReadFileBytes(good));

    struct Case {
        std::string path;
        Open expected;
        bool embedded;
        bool takeAway;
        bool record;
        const char16_t* title;
    } cases[] = {
        {good, Open::opened, true, true, true, u"good"},
        {plain, Open::noRecord, false, false, false, u"plain"},
        {damaged, Open::damaged, true, true, false, u"damaged"},
        {broken, Open::unreadable, false, false, false, u"broken"},
        {scratch / "missing.exe", Open::unreadable, false, false, false, u"missing"},
        {recordFile, Open::opened, false, true, true, u"notes"},
        {inDottedFolder, Open::opened, true, true, true, u"take"},
    };
    for (const Case& c : cases) {
        VQTakeAwayDocument document;
        EXPECT_EQ(document.Open(c.path), c.expected) << c.path;
        EXPECT_EQ(document.IsEmbedded(), c.embedded) << c.path;
        EXPECT_EQ(document.IsTakeAway(), c.takeAway) << c.path;
        EXPECT_EQ(document.GetRecord() != nullptr, c.record) << c.path;
        EXPECT_EQ(document.GetTitle(), c.title) << c.path;
    }
    // A take-away read from a record file is written back into that file, through a new
    // file renamed over it. Without the mend it was never written back, and what was
    // added to it was lost.
    VQTakeAwayDocument fromRecordFile;
    ASSERT_EQ(fromRecordFile.Open(recordFile), Open::opened);
    EXPECT_TRUE(fromRecordFile.WritesBack());
    const std::vector<std::string> entries = FolderEntries(scratch.path);
    VQTakeAwayRecord changed = MakeSmallRecord(7);
    EXPECT_EQ(fromRecordFile.WriteBack(&changed), Save::saved);
    EXPECT_EQ(FolderEntries(scratch.path), entries);
    VQTakeAwayDocument reread;
    ASSERT_EQ(reread.Open(recordFile), Open::opened);
    EXPECT_EQ(reread.GetRecord()->playbackChain, changed.playbackChain);
    // A file that holds no take-away is never written.
    VQTakeAwayDocument withoutRecord;
    withoutRecord.Open(plain);
    const Bytes before = ReadFileBytes(plain);
    EXPECT_EQ(withoutRecord.WriteBack(&changed), Save::notNeeded);
    EXPECT_EQ(ReadFileBytes(plain), before);
}

TEST(TakeAwayDocument, WritingBackReplacesTheRecordThroughARenamedNewFile) {
    ScratchFolder scratch;
    const std::string path = MakeTakeAway(scratch, "take.exe");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const Bytes packed = PackedProgramOf(path);

    VQTakeAwayDocument document;
    ASSERT_EQ(document.Open(path), Open::opened);
    VQTakeAwayRecord* record = document.GetRecord();
    record->snapshotChain = {1107, {1, 2, 3, 4}};
    record->flags |= VQTakeAwayRecord::kFlagHistory | VQTakeAwayRecord::kFlagFollowing;
    ASSERT_EQ(document.WriteBack(record), Save::saved);

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the old one's name
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(FolderEntries(scratch.path), std::vector<std::string>{"take.exe"});
    EXPECT_EQ(PackedProgramOf(path), packed);

    VQTakeAwayDocument reopened;
    ASSERT_EQ(reopened.Open(path), Open::opened);
    EXPECT_EQ(reopened.GetRecord()->snapshotChain, (VQTakeAwayObjectRecord{1107, {1, 2, 3, 4}}));
    EXPECT_EQ(reopened.GetRecord()->flags, VQTakeAwayRecord::kFlagHistory);  // following cleared on reading
}

TEST(TakeAwayDocument, NothingToWriteFailsAndLeavesTheExecutableAlone) {
    // Writing back without a take-away used to put an empty record into the
    // executable, losing the one it had.
    ScratchFolder scratch;
    const std::string path = MakeTakeAway(scratch, "take.exe");
    const Bytes before = ReadFileBytes(path);
    VQTakeAwayDocument document;
    ASSERT_EQ(document.Open(path), Open::opened);
    EXPECT_EQ(document.WriteBack(nullptr), Save::noRecord);
    VQTakeAwayRecord incomplete;
    EXPECT_EQ(document.WriteBack(&incomplete), Save::noRecord);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_FALSE(VQTakeAwayDocument::SaveRecordFile(scratch / "x.vqce", incomplete));
    EXPECT_EQ(FolderEntries(scratch.path), std::vector<std::string>{"take.exe"});
}

TEST(TakeAwayDocument, AFailedWriteLeavesTheOldTakeAwayWholeAndTheRecordCanBeSavedApart) {
    ScratchFolder scratch;
    const std::string path = MakeTakeAway(scratch, "take.exe");
    const Bytes before = ReadFileBytes(path);
    int status = SaveWithFileSizeLimit(path, before.size() / 2, false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), int(Save::failed));
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(FolderEntries(scratch.path), std::vector<std::string>{"take.exe"});

    // The caller, told of the failure, keeps the record in a record file instead.
    VQTakeAwayDocument document;
    ASSERT_EQ(document.Open(path), Open::opened);
    document.GetRecord()->snapshotChain = {1107, {5, 6}};
    ASSERT_TRUE(VQTakeAwayDocument::SaveRecordFile(scratch / "take.vqce", *document.GetRecord()));
    VQTakeAwayDocument saved;
    ASSERT_EQ(saved.Open(scratch / "take.vqce"), Open::opened);
    EXPECT_EQ(saved.GetRecord()->snapshotChain, (VQTakeAwayObjectRecord{1107, {5, 6}}));
}

TEST(TakeAwayDocument, AWriterKilledMidWriteLeavesTheOldTakeAwayWhole) {
    ScratchFolder scratch;
    const std::string path = MakeTakeAway(scratch, "take.exe");
    const Bytes before = ReadFileBytes(path);
    int status = SaveWithFileSizeLimit(path, before.size() / 2, true);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadFileBytes(path), before);

    // The next writer finishes the job and clears what the killed one left.
    VQTakeAwayDocument document;
    ASSERT_EQ(document.Open(path), Open::opened);
    EXPECT_EQ(document.WriteBack(document.GetRecord()), Save::saved);
    EXPECT_EQ(FolderEntries(scratch.path), std::vector<std::string>{"take.exe"});
}
