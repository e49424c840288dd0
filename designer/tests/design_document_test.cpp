// The theme design: its file, auto-save and recovery, the operating mode with undo, the
// output receiver and publishing for the Studio.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/document/VQDesignerDoc.h"
#include "designer/file/VQDesignFile.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/assetwindow/VQThemeAssetPreview.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/tests/document_test_support.h"
#include "studio/document/theme/VQThemeFile.h"
#include "swf/core/VQRenderDictionary.h"

using namespace doc_test;

namespace {

// A design of the sample theme with a show as its sample presentation.
void FillDesign(VQDesignerDoc& doc) {
    VQDocumentContents contents;
    contents.theme = NewSampleTheme(0x21, 1, 0);
    contents.library = VQNewHeld<VQCAssetPresentation>();
    contents.presentation = NewStudioShow();
    doc.TakeContents(contents);
    // As an opened design is: its design elements analysed.
    doc.GetTheme()->Refresh(doc.GetTheme(), -1);
}

Bytes StreamBytes(const std::string& path, const char16_t* name) {
    VQStorage storage;
    EXPECT_TRUE(storage.Open(Path(path), VQStorage::kOpenRead));
    VQArchive archive(&storage, VQDocumentStreams::kLoadMode, false, VQDocumentStreams::kArchiveBuffer);
    VQStreamFile* stream = archive.OpenStream(VQString(name), VQStorage::kStreamRead);
    if (!stream) return {};
    Bytes bytes = archive.ReadBytes(uint32_t(stream->GetLength()));
    archive.CloseStream();
    return bytes;
}

bool HasStream(const std::string& path, const char16_t* name) {
    VQStorage storage;
    return storage.Open(Path(path), VQStorage::kOpenRead) && storage.StreamExists(VQString(name));
}

}  // namespace

namespace {

// Opens the design at path and saves it there again.
void ReopenAndSave(RecordingHost& host, const std::string& path) {
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
    EXPECT_EQ(doc.GetPathName(), Path(path));
    EXPECT_FALSE(doc.IsModified());
    const VQString same = doc.GetPathName();
    ASSERT_TRUE(doc.DoSave(&same, false));
}

}  // namespace

// A design is written, reopened and written again byte for byte: every stream whose
// content the design writes itself.
TEST(DesignFile, WrittenReopenedAndWrittenAgainByteIdentical) {
    const std::string folder = TestFolder("design");
    const std::string path = folder + "a.vqcd";
    RecordingHost host;
    {
        VQDesignerDoc doc(host);
        FillDesign(doc);
        const VQString target = Path(path);
        ASSERT_TRUE(doc.DoSave(&target, true));
    }
    std::filesystem::copy_file(path, folder + "first.vqcd");
    ReopenAndSave(host, path);
    for (const char16_t* name : {u"VQVersion", u"VQPresentationAsset", u"VQPresentation", u"VQThemeInfo",
                                 u"VQPreviewSnapshot", u"VQDesignerSplash", u"VQPresentationSplash"})
        EXPECT_EQ(StreamBytes(folder + "first.vqcd", name), StreamBytes(path, name)) << VQString(name).ToUtf8();
    EXPECT_TRUE(host.messages.empty());
}

// The whole file, the theme's own record included, from a new design.
// Without the mend the theme's next source id read back one higher than a new theme's.
TEST(DesignFile, WholeFileByteIdenticalAfterReopen) {
    const std::string folder = TestFolder("design");
    const std::string path = folder + "a.vqcd";
    RecordingHost host;
    {
        VQDesignerDoc doc(host);
        ASSERT_TRUE(doc.OnNewDocument());
        const VQString target = Path(path);
        ASSERT_TRUE(doc.DoSave(&target, true));
    }
    const Bytes first = ReadAll(path);
    ReopenAndSave(host, path);
    EXPECT_EQ(ReadAll(path), first);
}

// The sample theme's design elements survive the round trip.
TEST(DesignFile, DesignElementsSurviveTheRoundTrip) {
    const std::string folder = TestFolder("design");
    const std::string path = folder + "plain.vqcd";
    RecordingHost host;
    int elements = 0;
    {
        VQDesignerDoc doc(host);
        FillDesign(doc);
        elements = doc.GetTheme()->GetDictionary()->GetDefinitionCount();
        const VQString target = Path(path);
        ASSERT_TRUE(doc.DoSave(&target, true));
    }
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
    EXPECT_EQ(doc.GetTheme()->GetDictionary()->GetDefinitionCount(), elements);
    EXPECT_NE(doc.GetPresentation(), nullptr);
}

TEST(DesignFile, GoldenVersionStreamAndStreamSet) {
    const std::string folder = TestFolder("design");
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "new.vqcd")));
    const Bytes golden = {0x02, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0x04, 'v', 0, 'q', 0, 'c', 0, 'd', 0};
    EXPECT_EQ(StreamBytes(folder + "new.vqcd", u"VQVersion"), golden);
    for (const char16_t* name :
         {u"VQThemeAsset", u"VQPresentationAsset", u"VQPresentation", u"VQThemeInfo", u"VQPreviewSnapshot",
          u"VQPreviewPresentation", u"VQDesignerSplash", u"VQPresentationSplash"})
        EXPECT_TRUE(HasStream(folder + "new.vqcd", name)) << VQString(name).ToUtf8();
    EXPECT_FALSE(HasStream(folder + "new.vqcd", u"VQASVersion"));
    // No splash chosen: the splash streams are empty.
    EXPECT_TRUE(StreamBytes(folder + "new.vqcd", u"VQDesignerSplash").empty());
}

// A presentation document, a version tag in capitals, a missing stream: refused with the
// plain access failure, and the design is left empty.
TEST(DesignFile, ForeignOrDamagedFilesAreRefused) {
    const std::string folder = TestFolder("design");
    RecordingHost host;
    {
        VQDesignerDoc doc(host);
        FillDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "good.vqcd")));
        // The Studio's document of the same model.
        VQAppThemeDoc studio(host);
        VQDocumentContents contents;
        contents.theme = NewSampleTheme(0x21, 1, 0);
        contents.library = VQNewHeld<VQCAssetPresentation>();
        contents.presentation = NewStudioShow();
        studio.TakeContents(contents);
        ASSERT_TRUE(studio.OnSaveDocument(Path(folder + "show.vqcs")));
    }
    // The same design with its tag in capitals, and without its presentation.
    auto rewrite = [&](const std::string& out, const std::function<void(VQStorage&)>& change) {
        std::filesystem::copy_file(folder + "good.vqcd", out);
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path(out), VQStorage::kOpenUpdate));
        change(storage);
        storage.Close();
    };
    rewrite(folder + "caps.vqcd", [](VQStorage& storage) {
        VQArchive archive(&storage, VQDocumentStreams::kStoreMode, false, VQDocumentStreams::kArchiveBuffer);
        archive.OpenStream(VQString(u"VQVersion"), VQStorage::kStreamWrite);
        archive.WriteU32(2);
        archive.WriteString(VQString(u"VQCD"));
        archive.Close();
    });
    rewrite(folder + "nopres.vqcd", [](VQStorage& storage) { storage.RemoveStream(VQString(u"VQPresentation")); });

    for (const char* name : {"show.vqcs", "caps.vqcd", "nopres.vqcd"}) {
        host.messages.clear();
        VQDesignerDoc doc(host);
        FillDesign(doc);
        EXPECT_FALSE(doc.OnOpenDocument(Path(folder + name))) << name;
        EXPECT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringAccessFailed}) << name;
        EXPECT_EQ(doc.GetTheme(), nullptr) << name;
        EXPECT_NE(doc.GetLastError().Find(VQString::FromUtf8(name).c_str()), -1) << name;
    }
    host.messages.clear();
    VQDesignerDoc doc(host);
    EXPECT_FALSE(doc.OnOpenDocument(Path(folder + "absent.vqcd")));
    ASSERT_EQ(host.messages.size(), 1u);
}

// The version stream decides: version 1 (no tag) and version 2 with the tag exactly
// "vqcd" open; another version, or a design whose tag says it is a presentation
// document, is refused with the access failure and leaves the design empty.
TEST(DesignFile, VersionStreamDecidesWhatOpens) {
    const std::string folder = TestFolder("design");
    RecordingHost host;
    {
        VQDesignerDoc doc(host);
        FillDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "good.vqcd")));
    }
    const struct {
        const char* name;
        uint32_t version;
        const char16_t* tag;  // null: none written
        bool opens;
    } table[] = {
        {"v1.vqcd", 1, nullptr, true},    {"v2.vqcd", 2, u"vqcd", true},      {"v0.vqcd", 0, nullptr, false},
        {"v3.vqcd", 3, u"vqcd", false},   {"vqcs.vqcd", 2, u"vqcs", false},   {"Vqcd.vqcd", 2, u"Vqcd", false},
        {"short.vqcd", 2, u"vqc", false}, {"v2none.vqcd", 2, nullptr, false},
    };
    for (const auto& row : table) {
        const std::string path = folder + row.name;
        std::filesystem::copy_file(folder + "good.vqcd", path);
        {
            VQStorage storage;
            ASSERT_TRUE(storage.Open(Path(path), VQStorage::kOpenUpdate));
            storage.RemoveStream(VQString(u"VQVersion"));
            VQArchive archive(&storage, VQDocumentStreams::kStoreMode, false, VQDocumentStreams::kArchiveBuffer);
            archive.OpenStream(VQString(u"VQVersion"), VQStorage::kStreamWrite);
            archive.WriteU32(row.version);
            if (row.tag) archive.WriteString(VQString(row.tag));
            archive.Close();
            storage.Close();
        }
        host.messages.clear();
        VQDesignerDoc doc(host);
        EXPECT_EQ(doc.OnOpenDocument(Path(path)), row.opens) << row.name;
        if (row.opens) {
            EXPECT_TRUE(host.messages.empty()) << row.name;
            ASSERT_NE(doc.GetTheme(), nullptr) << row.name;
            EXPECT_EQ(doc.GetTheme()->GetDesignerName(), VQString(u"Ada")) << row.name;
        } else {
            EXPECT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringAccessFailed}) << row.name;
            EXPECT_EQ(doc.GetTheme(), nullptr) << row.name;
        }
    }
}

// The splash images travel as their streams' bytes: a stream with bytes sets the image, an
// empty one clears it, and without the stream the image is what the theme asset brought.
TEST(DesignFile, SplashStreamsSetClearOrLeaveTheImages) {
    const std::string folder = TestFolder("design");
    const std::string path = folder + "splash.vqcd";
    RecordingHost host;
    const std::vector<uint8_t> carried{'P', 'N', 'G', 1, 2, 3};
    {
        VQDesignerDoc doc(host);
        FillDesign(doc);
        doc.GetTheme()->GetDesignerSplash()->SetData(carried.data(), uint32_t(carried.size()));
        doc.GetTheme()->GetPresentationSplash()->SetData(carried.data(), uint32_t(carried.size()));
        ASSERT_TRUE(doc.OnSaveDocument(Path(path)));
    }
    EXPECT_EQ(StreamBytes(path, u"VQDesignerSplash"), Bytes(carried.begin(), carried.end()));
    const Bytes other{'J', 'P', 'G'};
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path(path), VQStorage::kOpenUpdate));
        storage.RemoveStream(VQString(u"VQDesignerSplash"));
        VQArchive archive(&storage, VQDocumentStreams::kStoreMode, false, VQDocumentStreams::kArchiveBuffer);
        archive.OpenStream(VQString(u"VQDesignerSplash"), VQStorage::kStreamWrite);
        archive.Write(other.data(), uint32_t(other.size()));
        archive.Close();
        storage.Close();
    }
    {
        VQDesignerDoc doc(host);
        ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
        EXPECT_EQ(doc.GetTheme()->GetDesignerSplash()->GetData(), std::vector<uint8_t>(other.begin(), other.end()));
        EXPECT_EQ(doc.GetTheme()->GetPresentationSplash()->GetData(), carried);
    }
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path(path), VQStorage::kOpenUpdate));
        storage.RemoveStream(VQString(u"VQDesignerSplash"));
        storage.RemoveStream(VQString(u"VQPresentationSplash"));
        VQArchive archive(&storage, VQDocumentStreams::kStoreMode, false, VQDocumentStreams::kArchiveBuffer);
        archive.OpenStream(VQString(u"VQDesignerSplash"), VQStorage::kStreamWrite);
        archive.Close();
        storage.Close();
    }
    // The theme asset's own record of a splash keeps no bytes: without its stream the
    // image is empty too, and the design still opens.
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
    EXPECT_TRUE(doc.GetTheme()->GetDesignerSplash()->GetData().empty());
    EXPECT_TRUE(doc.GetTheme()->GetPresentationSplash()->GetData().empty());
}

TEST(DesignFile, AutoSaveGoesIntoTheFileAndRecoveryIsOffered) {
    const std::string folder = TestFolder("design");
    const std::string path = folder + "auto.vqcd";
    RecordingHost host;
    {
        VQDesignerDoc doc(host);
        FillDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(Path(path)));
        doc.SetPathName(Path(path));
        {
            VQUndoTransaction step(u"Designer");
            doc.GetTheme()->SetDesignerName(VQString(u"Grace"));
        }
        const Bytes saved = StreamBytes(path, u"VQThemeAsset");
        ASSERT_TRUE(doc.AutoSave());
        EXPECT_TRUE(doc.HasState(VQAppThemeDoc::kAutoSaveDataPresent));
        // The saved streams are left as they were.
        EXPECT_EQ(StreamBytes(path, u"VQThemeAsset"), saved);
        for (const char16_t* name : {u"VQASVersion", u"VQASThemeAsset", u"VQASPresentationAsset", u"VQASPresentation"})
            EXPECT_TRUE(HasStream(path, name));
    }
    // Declined: the last saved version.
    {
        host.recoveryAnswer = VQDocumentHost::Answer::kNo;
        VQDesignerDoc doc(host);
        ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
        EXPECT_EQ(doc.GetTheme()->GetDesignerName(), VQString(u"Ada"));
        EXPECT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringRecoverNewer});
    }
    // Accepted: the auto-saved state, modified until saved; then closing without saving
    // removes the streams.
    {
        host.messages.clear();
        host.recoveryAnswer = VQDocumentHost::Answer::kYes;
        VQDesignerDoc doc(host);
        ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
        EXPECT_EQ(doc.GetTheme()->GetDesignerName(), VQString(u"Grace"));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(host.messages,
                  (std::vector<uint32_t>{VQAppThemeDoc::kStringRecoverNewer, VQAppThemeDoc::kStringRecovered}));
        ASSERT_TRUE(doc.AutoSave());
        doc.OnCloseDocument();
    }
    EXPECT_FALSE(HasStream(path, u"VQASVersion"));
    EXPECT_FALSE(HasStream(path, u"VQASPresentation"));
    EXPECT_TRUE(HasStream(path, u"VQThemeAsset"));
}

// Streams of an interrupted auto-save (one of the four missing) offer no recovery.
TEST(DesignFile, IncompleteAutoSaveOffersNothing) {
    const std::string folder = TestFolder("design");
    const std::string path = folder + "cut.vqcd";
    RecordingHost host;
    {
        VQDesignerDoc doc(host);
        FillDesign(doc);
        ASSERT_TRUE(doc.OnSaveDocument(Path(path)));
        doc.SetPathName(Path(path));
        ASSERT_TRUE(doc.AutoSave());
    }
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path(path), VQStorage::kOpenUpdate));
        storage.RemoveStream(VQString(u"VQASPresentationAsset"));
        storage.Close();
    }
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
    EXPECT_TRUE(host.messages.empty());
}

TEST(DesignerDocument, NewDesignWithoutPathAsksForAFirstSaveOnce) {
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetThemeMode(), VQDesignerDoc::kModeAssetManagement);
    EXPECT_FALSE(doc.AutoSave());
    EXPECT_FALSE(doc.AutoSave());
    EXPECT_EQ(host.notices, std::vector<uint32_t>{22071});
}

// Choosing "Sample Presentation" twice is one step; undo returns to asset management,
// and the step is listed as the Presentation category lists its steps.
TEST(DesignerDocument, OperatingModeWithUndo) {
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.IsModeCommandChecked(VQDesignerDoc::kCommandAssetManagement));
    doc.OnModeCommand(VQDesignerDoc::kCommandSamplePresentation);
    doc.OnModeCommand(VQDesignerDoc::kCommandSamplePresentation);
    EXPECT_EQ(doc.GetThemeMode(), VQDesignerDoc::kModeSamplePresentation);
    EXPECT_EQ(doc.GetUndoNames(), std::vector<VQString>{VQString(u"Operating Mode")});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_GE(host.Count(VQDocumentReaction::kApplyFrameWorkspace), 1);
    doc.OnUndo(-1);
    EXPECT_EQ(doc.GetThemeMode(), VQDesignerDoc::kModeAssetManagement);
    EXPECT_EQ(doc.GetRedoNames(), std::vector<VQString>{VQString(u"Operating Mode")});
    EXPECT_FALSE(doc.IsModified());
    doc.OnRedo(-1);
    EXPECT_EQ(doc.GetThemeMode(), VQDesignerDoc::kModeSamplePresentation);
}

// Save, Save As and Close wait while the sample presentation plays (on the stage or as a
// show) and are offered again when it stops.
TEST(DesignerDocument, SaveAndCloseWaitWhileTheSamplePlays) {
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    VQCPresentation* presentation = doc.GetPresentation();
    ASSERT_NE(presentation, nullptr);
    const uint32_t idle = presentation->GetRunFlags();
    EXPECT_TRUE(doc.CanSaveOrClose());
    for (const uint32_t flag : {VQPresentation::kRunPlaying, VQPresentation::kRunShowRunning}) {
        presentation->SetRunFlags(idle | flag);
        EXPECT_FALSE(doc.CanSaveOrClose()) << flag;
        presentation->SetRunFlags(idle);
        EXPECT_TRUE(doc.CanSaveOrClose()) << flag;
    }
}

// The stage edits in the theme's sample presentation mode, whatever mode the sample
// presentation itself was made in (a published theme's sample carries 10). Without the
// mend the stage asked the presentation and never edited in the program.
TEST(DesignerDocument, TheStageEditsInTheThemesSampleMode) {
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.GetPresentation()->SetOperatingMode(VQCPresentation::kModeSelectTheme));
    EXPECT_FALSE(doc.IsStageEditing());
    doc.OnModeCommand(VQDesignerDoc::kCommandSamplePresentation);
    EXPECT_TRUE(doc.IsStageEditing());
    doc.OnModeCommand(VQDesignerDoc::kCommandAssetManagement);
    EXPECT_FALSE(doc.IsStageEditing());
}

TEST(DesignerDocument, ModeCommandStates) {
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    const struct {
        int32_t mode;
        uint32_t command;
        bool enabled, checked;
    } table[] = {
        {0, 33420, true, true},    {0, 33421, true, false}, {0, 33430, false, false}, {0, 33431, true, false},
        {0, 33432, true, false},   {0, 33433, true, false}, {10, 33430, true, true},  {10, 33431, false, false},
        {10, 33432, false, false}, {11, 33431, true, true}, {12, 33432, true, true},  {13, 33433, true, true},
    };
    for (const auto& row : table) {
        {
            VQUndoRecordingSuspender quiet;
            doc.GetTheme()->SetOperatingMode(row.mode);
        }
        EXPECT_EQ(doc.IsModeCommandEnabled(row.command), row.enabled) << row.mode << " " << row.command;
        EXPECT_EQ(doc.IsModeCommandChecked(row.command), row.checked) << row.mode << " " << row.command;
    }
}

// The receiver follows the active design: each design keeps its own history, and with no
// design active reports are dropped.
TEST(DesignerDocument, OutputFollowsTheActiveDesign) {
    RecordingHost host;
    VQDesignerDoc first(host);
    ASSERT_TRUE(first.OnNewDocument());
    std::vector<std::pair<int, bool>> told;
    first.SetOutputListener([&](int level, bool raise) { told.emplace_back(level, raise); });
    WriteOutputMessage(0, VQOutput::kColourTeal, VQOutputText::kLoadingMovie, u"intro.swf");
    WriteOutputMessage(2, VQOutput::kColourWarning, VQOutputText::kUnsupportedTag, 69u, 4u, u"tagFileAttributes");
    WriteOutputMessage(2, VQOutput::kColourError, VQOutputText::kInvalidActor, u"");
    WriteOutputMessage(1, VQOutput::kColourError, u"never");
    EXPECT_EQ(first.GetOutput(0).GetText(0).ToUtf8(), "Loading Movie: intro.swf");
    EXPECT_EQ(first.GetOutput(2).GetCount(), 3);
    EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{0, false}, {2, false}, {2, true}}));

    VQDesignerDoc second(host);
    ASSERT_TRUE(second.OnNewDocument());
    WriteOutputMessage(0, VQOutput::kColourTeal, VQOutputText::kLoadingMovie, u"other.swf");
    EXPECT_EQ(second.GetOutput(0).GetText(0).ToUtf8(), "Loading Movie: other.swf");
    EXPECT_EQ(first.GetOutput(0).GetCount(), 2);

    second.Deactivate(true);
    EXPECT_EQ(VQOutput::GetReceiver(), nullptr);
    EXPECT_EQ(WriteOutputMessage(0, VQOutput::kColourTeal, VQOutputText::kLoadingMovie, u"lost.swf"), 0);
    first.Activate(true);
    WriteOutputMessage(0, VQOutput::kColourTeal, VQOutputText::kLoadingMovie, u"back.swf");
    EXPECT_EQ(first.GetOutput(0).GetText(1).ToUtf8(), "Loading Movie: back.swf");
}

// The output is named after the design opened, then after each file imported into it;
// each import registers its design for the reports, whichever design was active before.
TEST(DesignerDocument, OutputIsNamedAfterTheFileOpenedOrImported) {
    const std::string folder = TestFolder("output_name");
    RecordingHost host;
    {
        VQDesignerDoc made(host);
        FillDesign(made);
        const VQString target = Path(folder + "Harbour.vqcd");
        ASSERT_TRUE(made.DoSave(&target, true));
    }
    VQDesignerDoc design(host);
    std::vector<std::string> told;
    design.SetOutputBaseNameListener([&](const std::string& name) { told.push_back(name); });
    ASSERT_TRUE(design.OnOpenDocument(Path(folder + "Harbour.vqcd")));
    EXPECT_EQ(design.GetOutputBaseName(), folder + "Harbour.vqcd");

    VQDesignerDoc other(host);
    ASSERT_TRUE(other.OnNewDocument());
    ASSERT_EQ(VQOutput::GetReceiverContext(), &other);
    const std::string media = folder + "media/intro.swf";
    std::filesystem::create_directories(folder + "media");
    WriteAll(media, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
    design.ImportAssetFile(media, VQAppThemeDoc::kImportMedia, nullptr);
    EXPECT_EQ(VQOutput::GetReceiverContext(), &design);
    EXPECT_EQ(design.GetOutputBaseName(), media);
    EXPECT_EQ(told, (std::vector<std::string>{folder + "Harbour.vqcd", media}));
    EXPECT_EQ(other.GetOutputBaseName(), "");

    // A new design in the same document starts without a name.
    ASSERT_TRUE(design.OnNewDocument());
    EXPECT_EQ(design.GetOutputBaseName(), "");
}

TEST(DesignerPublish, PublishedPathAndTheStudioReadsIt) {
    EXPECT_EQ(VQDesignerDoc::PublishedPathOf(VQString(u"/t/a.b/x.vqcd")).ToUtf8(), "/t/a.b/x.vqct");
    EXPECT_EQ(VQDesignerDoc::PublishedPathOf(VQString(u"/t/a.b/x")).ToUtf8(), "/t/a.b/x.vqct");

    const std::string folder = TestFolder("publish");
    RecordingHost host;
    VQDesignerDoc doc(host);
    FillDesign(doc);
    VQString error;
    std::filesystem::create_directories(folder + "Themes");
    ASSERT_TRUE(doc.PublishTheme(Path(folder + "Themes/plain.vqct"), error)) << error.ToUtf8();
    // The Studio's index lists it, and a presentation document starts on it.
    FolderThemes themes(folder + "Themes");
    ASSERT_EQ(themes.GetIndex().GetRecords().size(), 1u);
    VQAppThemeDoc studio(host);
    ASSERT_TRUE(studio.LoadThemeFile(Path(folder + "Themes/plain.vqct"), true, true));
    EXPECT_EQ(studio.GetTheme()->GetDesignerName(), VQString(u"Ada"));
    ASSERT_NE(studio.GetPresentation(), nullptr);

    EXPECT_FALSE(doc.PublishTheme(Path(folder + "missing/plain.vqct"), error));
    EXPECT_NE(error.Find(u"missing/plain.vqct"), -1);
}

// Publishing over a theme file that the Studio is reading fails with the file in use,
// told as such, and leaves the file the Studio reads; once the Studio is done it goes
// through. Without the mend the report was a bare error number.
TEST(DesignerPublish, AThemeTheStudioIsReadingIsInUse) {
    const std::string folder = TestFolder("publish");
    RecordingHost host;
    VQDesignerDoc doc(host);
    FillDesign(doc);
    const std::string path = folder + "plain.vqct";
    VQString error;
    ASSERT_TRUE(doc.PublishTheme(Path(path), error)) << error.ToUtf8();
    const Bytes before = ReadAll(path);
    VQStorage studio;
    ASSERT_TRUE(studio.Open(Path(path), VQStorage::kOpenRead));
    EXPECT_FALSE(doc.PublishTheme(Path(path), error));
    EXPECT_EQ(error.ToUtf8(), "The theme could not be written to \"" + path +
                                  "\": Unable to write to plain.vqct, it is read-only or opened by someone else.");
    EXPECT_EQ(ReadAll(path), before);
    studio.Close();
    EXPECT_TRUE(doc.PublishTheme(Path(path), error)) << error.ToUtf8();
}

// "Publish for Studio" installs the theme in the Studio's Themes folder under the
// design's name, making the folder when missing.
TEST(DesignerPublish, ForStudioInstallsInTheThemesFolder) {
    const std::string folder = TestFolder("publish");
    RecordingHost host;
    VQDesignerDoc doc(host);
    FillDesign(doc);
    const VQString target = Path(folder + "designs/Corporate Blue.vqcd");
    std::filesystem::create_directories(folder + "designs");
    ASSERT_TRUE(doc.DoSave(&target, true));
    VQString published, error;
    ASSERT_TRUE(doc.PublishForStudio(folder + "program/Themes", published, error)) << error.ToUtf8();
    EXPECT_EQ(published.ToUtf8(), folder + "program/Themes/Corporate Blue.vqct");
    FolderThemes themes(folder + "program/Themes");
    ASSERT_EQ(themes.GetIndex().GetRecords().size(), 1u);

    // A design not yet saved goes by its title.
    VQDesignerDoc fresh(host);
    fresh.SetTitle(VQString(u"a/b"));
    ASSERT_TRUE(fresh.OnNewDocument());
    ASSERT_TRUE(fresh.PublishForStudio(folder + "program/Themes", published, error)) << error.ToUtf8();
    EXPECT_EQ(published.ToUtf8(), folder + "program/Themes/a_b.vqct");

    // A Themes folder that cannot be made is reported.
    WriteAll(folder + "blocked", Bytes{1});
    EXPECT_FALSE(doc.PublishForStudio(folder + "blocked/Themes", published, error));
    EXPECT_FALSE(error.IsEmpty());
}

// The build number rises at each save only when the theme's option asks for it; the
// preview's mute state is the theme's state word, not an option.
TEST(DesignFile, AutoIncrementedBuildIsTheThemesOption) {
    const std::string folder = TestFolder("design");
    const std::string path = folder + "build.vqcd";
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    VQCAssetTheme* theme = doc.GetTheme();
    {
        VQUndoRecordingSuspender quiet;
        theme->SetStateWord(theme->GetStateWord() | VQCAssetTheme::kStateMuted);
    }
    EXPECT_EQ(theme->GetThemeOptionWord(), 0u);
    const VQString target = Path(path);
    const uint32_t build = theme->GetVersionBuild();
    ASSERT_TRUE(doc.DoSave(&target, true));
    EXPECT_EQ(doc.GetTheme()->GetVersionBuild(), build);
    {
        VQUndoRecordingSuspender quiet;
        theme->SetThemeOptionWord(VQCAssetTheme::kOptionIncrementBuild | VQCAssetTheme::kOptionIncrementBuildStored);
    }
    ASSERT_TRUE(doc.DoSave(&target, true));
    ASSERT_TRUE(doc.DoSave(&target, true));
    EXPECT_EQ(doc.GetTheme()->GetVersionBuild(), build + 2);
    VQDesignerDoc again(host);
    ASSERT_TRUE(again.OnOpenDocument(target));
    EXPECT_EQ(again.GetTheme()->GetVersionBuild(), build + 2);
    EXPECT_EQ(again.GetTheme()->GetThemeOptionWord(),
              VQCAssetTheme::kOptionIncrementBuild | VQCAssetTheme::kOptionIncrementBuildStored);
}

namespace {

struct QuietPreviewHost : VQThemeAssetPreviewHost {
    int64_t Now() const override { return 1000; }
};

}  // namespace

// The preview's sound switch and the theme's auto-increment option are two things: the
// option never mutes a preview, and muting one changes nothing the design keeps (no
// option bit, no undo step, the same file when saved).
TEST(DesignFile, PreviewMuteIsNeverTheAutoIncrementOption) {
    const std::string folder = TestFolder("design");
    const std::string path = folder + "mute.vqcd";
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    VQCAssetTheme* theme = doc.GetTheme();
    {
        VQUndoTransaction step(u"Auto-increment");
        theme->SetFlag(true);
    }
    ASSERT_EQ(theme->GetThemeOptionWord() & VQCAssetTheme::kOptionIncrementBuild, VQCAssetTheme::kOptionIncrementBuild);
    const VQString target = Path(path);
    ASSERT_TRUE(doc.DoSave(&target, true));
    const Bytes saved = ReadAll(path);
    const uint32_t options = theme->GetThemeOptionWord(), libraryOptions = theme->GetOptionWord();
    const size_t steps = doc.GetUndoNames().size();

    QuietPreviewHost previewHost;
    VQThemeAssetPreview preview(previewHost);
    preview.SetTheme(theme);
    EXPECT_FALSE(preview.IsMuted());
    preview.ToggleSound();
    EXPECT_TRUE(preview.IsMuted());
    EXPECT_EQ(theme->GetThemeOptionWord(), options);
    EXPECT_EQ(theme->GetOptionWord(), libraryOptions);
    EXPECT_EQ(doc.GetUndoNames().size(), steps);
    EXPECT_FALSE(doc.IsModified());
    preview.SetTheme(nullptr);

    // Saved again: the same file. Reopened: the option comes back, and a new preview is
    // not muted.
    ASSERT_TRUE(doc.DoSave(&target, true));
    EXPECT_EQ(ReadAll(path), saved);
    VQDesignerDoc again(host);
    ASSERT_TRUE(again.OnOpenDocument(target));
    EXPECT_EQ(again.GetTheme()->GetThemeOptionWord(), options);
    EXPECT_EQ(again.GetTheme()->GetVersionBuild(), theme->GetVersionBuild());
    VQThemeAssetPreview reopened(previewHost);
    reopened.SetTheme(again.GetTheme());
    EXPECT_FALSE(reopened.IsMuted());
    reopened.SetTheme(nullptr);
}
