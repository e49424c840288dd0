// Take-away mode end to end on the data side: a take-away executable made by the writer
// (the real launcher, a packed program standing in for the Projector, and a record made
// from the layout template), started through the launcher, opened into the take-away
// window, given snapshots and notes, closed (the record written back through a new file
// renamed over the executable), and opened again with its snapshots and notes. No file
// may appear in the temporary folder or beside the take-away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/resources/VQAppendedResources.h"
#include "player/text/VQRenderActionTextField.h"
#include "players/launcher/VQTakeAwayResources.h"
#include "players/takeaway/VQTakeAwayExecutable.h"
#include "players/takeawaywindow/VQTakeAwaySession.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "render/raster/VQRasterWorkers.h"
#include "takeaway_test_support.h"
#include "takeaway_window_support.h"

using namespace takeaway_test;
using namespace takeaway_window_test;
using Close = VQTakeAwaySession::CloseResult;

namespace {

class TakeAwaySession : public ::testing::Test {
protected:
    void SetUp() override {
        InitRasterWorkers(1);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(temporary.c_str(), 0755), 0);
        ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM),
                                              MakeTakeAwayRecord(4, 0, {u"first", u"second", u"third"}), takeAway));
    }

    // Runs the take-away as its audience does and answers the document the started
    // program was given ("execute:stub" being its own argument after it).
    std::string StartThroughTheLauncher() {
        RunResult run = RunWithTemporaryFolder({takeAway}, temporary);
        EXPECT_EQ(run.exitCode, 7) << run.output;
        const std::string document = "arg1=" + takeAway + "\narg2=execute:stub\n";
        EXPECT_NE(run.output.find(document), std::string::npos) << run.output;
        return takeAway;
    }

    Bytes PackedProgram() {
        VQAppendedResources file;
        file.OpenFile(takeAway);
        Bytes bytes;
        file.Read(VQTakeAwayResources::kType, VQTakeAwayResources::kProgramName, bytes);
        return bytes;
    }

    ScratchFolder scratch;
    const std::string folder = scratch / "talks";
    const std::string temporary = scratch / "tmp";
    const std::string takeAway = folder + "/My Talk - Take Away.exe";
    TestHost host;
};

TEST_F(TakeAwaySession, SnapshotsAndNotesSurviveClosingAndReopening) {
    const Bytes program = PackedProgram();
    std::vector<VQUniqueID> chain;
    {
        VQTakeAwayWindowModel window{host};
        VQTakeAwaySession session{window};
        ASSERT_TRUE(session.Open(StartThroughTheLauncher()));
        EXPECT_EQ(session.GetDocument().GetTitle(), VQString(u"My Talk - Take Away"));
        chain = LineIds(window.GetChain());
        ASSERT_EQ(chain.size(), 4u);
        // The presenter visits scenes 2 and 4; the audience member types notes at 4.
        window.AddSnapshotPoint(chain[1]);
        window.AddSnapshotPoint(chain[3]);
        window.ExecuteCommand(VQTakeAwayWindowModel::kCommandEnd);
        window.GetNotesField()->SetText(VQString(u"ask about the budget"));
        // As the live audience leaves them while following a presenter.
        window.SetFlags(VQTakeAwayWindowModel::kFlagLive | VQTakeAwayWindowModel::kFlagFollowing |
                        VQTakeAwayWindowModel::kFlagHistory);
        EXPECT_EQ(session.Close(), Close::saved);
    }
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"My Talk - Take Away.exe"});
    EXPECT_TRUE(FolderEntries(temporary).empty());
    struct stat st {};
    ASSERT_EQ(::stat(takeAway.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "the take-away is no longer a program";
    EXPECT_EQ(PackedProgram(), program);

    // Run again: the same take-away, with its history.
    VQTakeAwayWindowModel window{host};
    VQTakeAwaySession session{window};
    ASSERT_TRUE(session.Open(StartThroughTheLauncher()));
    // It starts with its history, not live and not following.
    EXPECT_EQ(window.GetFlags(), uint32_t(VQTakeAwayWindowModel::kFlagHistory));
    const std::vector<VQUniqueID> line = LineIds(window.GetBasePoint());
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0], chain[0]);
    EXPECT_EQ(line[1], chain[1]);
    EXPECT_EQ(line[2], chain[3]);
    EXPECT_EQ(NotesText(window.GetBasePoint()->GetNext()), VQString(u"second"));
    window.ExecuteCommand(VQTakeAwayWindowModel::kCommandEnd);
    EXPECT_EQ(window.GetNotesField()->GetText(), VQString(u"ask about the budget"));
    EXPECT_TRUE(FolderEntries(temporary).empty());
}

TEST_F(TakeAwaySession, AFailedWriteBackKeepsTheRecordForARecordFile) {
    VQTakeAwayWindowModel window{host};
    VQTakeAwaySession session{window};
    ASSERT_TRUE(session.Open(takeAway));
    const std::vector<VQUniqueID> chain = LineIds(window.GetChain());
    window.AddSnapshotPoint(chain[2]);
    // The executable went away while the take-away was open: it cannot be rewritten.
    ASSERT_EQ(::rename(takeAway.c_str(), (scratch / "moved.exe").c_str()), 0);
    EXPECT_EQ(session.Close(), Close::failed);
    EXPECT_TRUE(FolderEntries(folder).empty());
    EXPECT_EQ(session.ProposedRecordPath(), folder + "/My Talk - Take Away.vqce");
    ASSERT_TRUE(session.SaveRecordFile(session.ProposedRecordPath()));

    VQTakeAwayWindowModel kept{host};
    VQTakeAwaySession reopened{kept};
    ASSERT_TRUE(reopened.Open(session.ProposedRecordPath()));
    ASSERT_NE(kept.GetBasePoint(), nullptr);
    ASSERT_NE(kept.GetBasePoint()->GetNext(), nullptr);
    EXPECT_EQ(kept.GetBasePoint()->GetNext()->GetPointID(), chain[2]);
    // The record file is a take-away of its own: the notes typed into it go back into it
    // when it closes. Without the mend they were lost.
    kept.GetNotesField()->SetText(VQString(u"typed into the kept file"));
    EXPECT_EQ(reopened.Close(), Close::saved);
    VQTakeAwayWindowModel again{host};
    VQTakeAwaySession third{again};
    ASSERT_TRUE(third.Open(session.ProposedRecordPath()));
    EXPECT_EQ(NotesText(again.GetBasePoint()), VQString(u"typed into the kept file"));
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"My Talk - Take Away.vqce"});
    // Should the record file fail in turn, another file is proposed beside it.
    EXPECT_EQ(third.ProposedRecordPath(), folder + "/My Talk - Take Away (kept).vqce");
}

TEST_F(TakeAwaySession, AWindowWithoutATakeAwayWritesNothingBack) {
    // Writing back without a take-away used to put an empty record into the executable,
    // losing the audience's snapshots and notes.
    const Bytes before = ReadFileBytes(takeAway);
    VQTakeAwayWindowModel window{host};
    VQTakeAwaySession session{window};
    ASSERT_TRUE(session.Open(takeAway));
    window.Reset();
    EXPECT_EQ(session.Close(), Close::noTakeAway);
    EXPECT_EQ(ReadFileBytes(takeAway), before);
    EXPECT_FALSE(session.SaveRecordFile(folder + "/x.vqce"));
}

TEST_F(TakeAwaySession, ADamagedRecordOpensAnEmptyTakeAwayThatStillListens) {
    VQAppendedResources::Update(takeAway, takeAway,
                                {VQAppendedResources::Put(VQTakeAwayResources::kType, VQTakeAwayResources::kRecordName,
                                                          Bytes(8, 0))});
    VQTakeAwayWindowModel window{host};
    VQTakeAwaySession session{window};
    EXPECT_TRUE(session.Open(takeAway));  // the audience starts all the same
    EXPECT_EQ(session.GetOpenResult(), VQTakeAwayDocument::OpenResult::damaged);
    EXPECT_FALSE(window.HasTakeAway());
    EXPECT_EQ(session.Close(), Close::noTakeAway);
}

// Without the mend a take-away that could not be shown said so only on standard error.
TEST_F(TakeAwaySession, ATakeAwayThatCannotBeShownWholeHasAMessageNamingIt) {
    VQTakeAwayRecord undecodable = MakeTakeAwayRecord(2, 1);
    undecodable.snapshotChain.body = {0x07, 0x00, 0xFF, 0xFF, 0xFF};
    const std::string scenesDamaged = folder + "/Scenes.exe";
    ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM), undecodable,
                                          scenesDamaged));
    const std::string recordDamaged = folder + "/Record.exe";
    ASSERT_TRUE(VQAppendedResources::Update(
        takeAway, recordDamaged,
        {VQAppendedResources::Put(VQTakeAwayResources::kType, VQTakeAwayResources::kRecordName, Bytes(8, 0))}));
    const std::string noRecord = folder + "/Plain.exe";
    WriteFileBytes(noRecord, ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM), 0755);
    struct Case {
        std::string path;
        const char* message;  // empty: none
    } cases[] = {
        {takeAway, ""},
        {scenesDamaged, "The take-away \"Scenes\" is damaged: its scenes cannot be read."},
        {recordDamaged, "The take-away \"Record\" is damaged ("},
        {noRecord, "holds no take-away."},
        {folder + "/Missing.exe", "cannot be read as a take-away."},
    };
    for (const Case& c : cases) {
        VQTakeAwayWindowModel window{host};
        VQTakeAwaySession session{window};
        session.Open(c.path);
        const std::string message = session.OpenProblem();
        if (*c.message == 0)
            EXPECT_EQ(message, "") << c.path;
        else
            EXPECT_NE(message.find(c.message), std::string::npos) << c.path << ": " << message;
    }
}

TEST_F(TakeAwaySession, ATakeAwayWhoseSnapshotsCannotBeReadIsLeftAsItWas) {
    // The presentation's chain reads but the snapshot chain is damaged: the window stays
    // empty, and closing it must not write a record without the snapshots over the file.
    VQTakeAwayRecord record = MakeTakeAwayRecord(4, 2, {u"first", u"second"});
    ASSERT_FALSE(record.snapshotChain.IsNull());
    record.snapshotChain.body = {0x07, 0x00, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, ReadFileBytes(VQ_LAUNCHER_ECHO_PROGRAM), record, takeAway));
    const Bytes before = ReadFileBytes(takeAway);
    VQTakeAwayWindowModel window{host};
    VQTakeAwaySession session{window};
    EXPECT_TRUE(session.Open(takeAway));
    EXPECT_EQ(session.GetOpenResult(), VQTakeAwayDocument::OpenResult::opened);
    EXPECT_FALSE(window.HasTakeAway());
    EXPECT_EQ(session.Close(), Close::noTakeAway);
    EXPECT_EQ(ReadFileBytes(takeAway), before);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"My Talk - Take Away.exe"});
}

}  // namespace
