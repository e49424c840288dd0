// Auto-save and recovery: the interval edit's rules, the timer's period, the notice of
// an unsaved document, the auto-save file beside the document, recovery offered with all
// three streams only, and a failure reported once.
#include <gtest/gtest.h>

#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;
namespace DS = VQDocumentStreams;

TEST(AutoSaveInterval, TheEditTakesWholeMinutesFromOneToTen) {
    struct Case {
        const char16_t* text;
        int32_t minutes;
    } cases[] = {
        {u"5", 5},  {u"1,000", 10}, {u"1,0", 10}, {u"0", 0},   {u"abc", 0}, {u"", 0},
        {u"11", 10}, {u"1", 1},     {u"-3", 0},   {u"7 min", 7}, {u"99999999999", 10},
    };
    RecordingHost host;
    VQAppThemeDoc doc(host);
    for (const Case& c : cases) {
        SCOPED_TRACE(VQString(c.text).ToUtf8());
        doc.OnAutoSaveInterval(VQString(c.text));
        EXPECT_EQ(host.settings[VQAppThemeDoc::kAutoSaveIntervalSetting], c.minutes * 60000);
        EXPECT_EQ(doc.GetAutoSaveIntervalText(), VQString::Formatted(u"%d", c.minutes));
    }
}

namespace {

struct AutoSaving : ::testing::Test {
    std::string folder, themePath, docPath;
    std::unique_ptr<FolderThemes> installed;
    RecordingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;
    void SetUp() override {
        folder = TestFolder("autosave");
        themePath = folder + "t.vqct";
        WriteSampleThemeFile(themePath);
        installed = std::make_unique<FolderThemes>(folder);
        host.locator = installed.get();
        docPath = folder + "doc.vqcs";
        doc = std::make_unique<VQAppThemeDoc>(host);
        BindShowToTheme(*doc, themePath);
        const VQString path = Path(docPath);
        ASSERT_TRUE(doc->DoSave(&path, true));
        host.settings[VQAppThemeDoc::kAutoSaveIntervalSetting] = 60000;
    }
    std::string AutoSavePath() const { return docPath + ".autosave"; }
    // Changes the show after the save, so that the auto-saved state differs.
    void ChangeShow() {
        VQUndoTransaction step(u"Background");
        doc->GetPresentation()->SetBackgroundColor(0x11223344);
    }
};

}  // namespace

TEST_F(AutoSaving, TheTimerWritesTheStreamsBesideTheDocumentAndNeverIntoIt) {
    const Bytes saved = ReadAll(docPath);
    ChangeShow();
    EXPECT_EQ(doc->OnAutoSaveTimer(), 60000);
    EXPECT_TRUE(doc->HasState(VQAppThemeDoc::kAutoSaveDataPresent));
    // Without the mend the streams were written into the saved document in place.
    EXPECT_EQ(ReadAll(docPath), saved);
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path(AutoSavePath()), VQStorage::kOpenRead));
    for (const char16_t* name : {DS::kAutoSaveVersion, DS::kAutoSavePresentation, DS::kAutoSavePresentationAsset})
        EXPECT_TRUE(storage.StreamExists(VQString(name)));
    EXPECT_FALSE(storage.StreamExists(VQString(DS::kVersion)));
    storage.Close();
    // Closing removes them.
    doc->OnCloseDocument();
    EXPECT_FALSE(std::filesystem::exists(AutoSavePath()));
}

TEST_F(AutoSaving, IntervalZeroWritesNothingAndTicksEveryMinute) {
    host.settings[VQAppThemeDoc::kAutoSaveIntervalSetting] = 0;
    EXPECT_EQ(doc->OnAutoSaveTimer(), 60000);
    EXPECT_FALSE(std::filesystem::exists(AutoSavePath()));
    EXPECT_EQ(doc->GetAutoSaveIntervalText(), VQString(u"0"));
}

TEST_F(AutoSaving, RecoveryIsOfferedWithAllThreeStreamsAndRestoresTheAutoSavedState) {
    ChangeShow();
    ASSERT_TRUE(doc->AutoSave());
    doc.reset();  // the program ends without closing the document

    RecordingHost again;
    again.locator = installed.get();
    again.recoveryAnswer = VQDocumentHost::Answer::kYes;
    VQAppThemeDoc recovered(again);
    ASSERT_TRUE(recovered.OnOpenDocument(Path(docPath))) << recovered.GetLastError().ToUtf8();
    EXPECT_EQ(again.messages, (std::vector<uint32_t>{22072, 22073}));
    EXPECT_EQ(recovered.GetPresentation()->GetBackgroundColor(), 0x11223344u);
    EXPECT_TRUE(recovered.IsModified());
    EXPECT_EQ(again.timerStops, 1);

    RecordingHost declined;
    declined.locator = installed.get();
    VQAppThemeDoc saved(declined);
    ASSERT_TRUE(saved.OnOpenDocument(Path(docPath)));
    EXPECT_EQ(declined.messages, std::vector<uint32_t>{22072});
    EXPECT_NE(saved.GetPresentation()->GetBackgroundColor(), 0x11223344u);
    EXPECT_FALSE(saved.IsModified());
}

// An auto-save left by a crash between a save's rename and the auto-save's removal was
// offered like a newer one, and accepting it silently gave back the older state.
TEST_F(AutoSaving, AnAutoSaveOlderThanTheSavedFileIsCalledOlder) {
    ChangeShow();
    ASSERT_TRUE(doc->AutoSave());
    // The save that follows dies before it removes the auto-save: put it back.
    std::filesystem::rename(AutoSavePath(), AutoSavePath() + ".kept");
    {
        VQUndoTransaction step(u"Background");
        doc->GetPresentation()->SetBackgroundColor(0x55667788);
    }
    const VQString path = Path(docPath);
    ASSERT_TRUE(doc->DoSave(&path, true));
    std::filesystem::rename(AutoSavePath() + ".kept", AutoSavePath());
    doc.reset();

    RecordingHost declined;
    declined.locator = installed.get();
    VQAppThemeDoc saved(declined);
    ASSERT_TRUE(saved.OnOpenDocument(Path(docPath)));
    EXPECT_EQ(declined.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringRecoverOlder});
    EXPECT_EQ(saved.GetPresentation()->GetBackgroundColor(), 0x55667788u);
    // Taken all the same, it is what the author asked for.
    RecordingHost accepted;
    accepted.locator = installed.get();
    accepted.recoveryAnswer = VQDocumentHost::Answer::kYes;
    VQAppThemeDoc older(accepted);
    ASSERT_TRUE(older.OnOpenDocument(Path(docPath)));
    EXPECT_EQ(accepted.messages, (std::vector<uint32_t>{VQAppThemeDoc::kStringRecoverOlder, 22073}));
    EXPECT_EQ(older.GetPresentation()->GetBackgroundColor(), 0x11223344u);
}

// Accepting a damaged auto-save failed the whole open: the saved document was out of reach.
TEST_F(AutoSaving, ADamagedAutoSaveStillOpensTheSavedDocument) {
    ChangeShow();
    ASSERT_TRUE(doc->AutoSave());
    doc.reset();
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path(AutoSavePath()), VQStorage::kOpenUpdate));
        VQArchive archive(&storage, DS::kStoreMode);
        ASSERT_NE(archive.OpenStream(VQString(DS::kAutoSavePresentation), VQStorage::kStreamWrite), nullptr);
        archive.WriteU32(0xDEADBEEF);
        archive.CloseStream();
        archive.Close();
        storage.Close();
    }
    RecordingHost again;
    again.locator = installed.get();
    again.recoveryAnswer = VQDocumentHost::Answer::kYes;
    VQAppThemeDoc opened(again);
    ASSERT_TRUE(opened.OnOpenDocument(Path(docPath))) << opened.GetLastError().ToUtf8();
    EXPECT_EQ(again.messages,
              (std::vector<uint32_t>{VQAppThemeDoc::kStringRecoverNewer, VQAppThemeDoc::kStringAutoSaveUnreadable}));
    EXPECT_NE(opened.GetPresentation()->GetBackgroundColor(), 0x11223344u);
    EXPECT_FALSE(opened.IsModified());
    EXPECT_EQ(again.timerStops, 0);
}

TEST_F(AutoSaving, APartialSetOfStreamsOffersNoRecovery) {
    ChangeShow();
    ASSERT_TRUE(doc->AutoSave());
    doc.reset();
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path(AutoSavePath()), VQStorage::kOpenUpdate));
    ASSERT_TRUE(storage.RemoveStream(VQString(DS::kAutoSavePresentationAsset)));
    storage.Close();
    RecordingHost again;
    again.locator = installed.get();
    again.recoveryAnswer = VQDocumentHost::Answer::kYes;
    VQAppThemeDoc opened(again);
    ASSERT_TRUE(opened.OnOpenDocument(Path(docPath)));
    EXPECT_TRUE(again.messages.empty());
}

TEST_F(AutoSaving, AFailingAutoSaveIsReportedOnceUntilASaveSucceeds) {
    // A folder where the auto-save file would go: every auto-save fails.
    std::filesystem::create_directories(AutoSavePath() + "/in-the-way");
    host.messages.clear();
    EXPECT_FALSE(doc->AutoSave());
    EXPECT_FALSE(doc->AutoSave());
    EXPECT_FALSE(doc->AutoSave());
    // Without the mend every tick showed the message again.
    EXPECT_EQ(host.messages.size(), 1u);
    const VQString path = Path(docPath);
    ASSERT_TRUE(doc->DoSave(&path, true));
    EXPECT_FALSE(doc->AutoSave());
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST(AutoSaveNewDocument, ANeverSavedDocumentGetsItsNoticeOnce) {
    RecordingHost host;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.AutoSave());
    EXPECT_FALSE(doc.AutoSave());
    EXPECT_EQ(host.notices, std::vector<uint32_t>{22071});
    EXPECT_TRUE(doc.HasState(VQAppThemeDoc::kUnsavedNoticeShown));
}
