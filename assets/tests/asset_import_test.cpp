#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/conversion/VQConversionHandOver.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/import/VQAssetImport.h"
#include "assets/import/VQAssetImportHooks.h"
#include "assets/media/VQCAssetImage.h"
#include "assets/media/VQCAssetMovieClip.h"
#include "assets/media/VQCAssetSound.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceImage.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/source/VQCAssetSourceSound.h"
#include "assets/tests/asset_import_support.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/VQUndoStack.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFDef.h"

using namespace asset_test;
namespace fs = std::filesystem;

namespace {

bool ProgressTexts(void* context, int32_t, const VQString* text) {
    if (text) static_cast<std::vector<VQString>*>(context)->push_back(*text);
    return true;
}

bool Contains(const std::vector<VQString>& texts, const char16_t* wanted) {
    for (const VQString& text : texts)
        if (text == VQString(wanted)) return true;
    return false;
}

}  // namespace

TEST(AssetImport, AMovieIsMergedIntoSourceDefinitionsAndAssetsAndUndoneWhole) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    auto theme = ThemeIn(folder.path);
    const Bytes before = Snapshot(*theme);
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    auto* source = SourceNamed<VQCAssetSourceSWF>(*theme, u"Library.swf");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(VQAssetIds::IsSourceId(source->GetSourceId()));
    VQUndoObject* registered = nullptr;
    EXPECT_TRUE(theme->GetIdMap()->Lookup(uint32_t(source->GetSourceId()), registered));
    EXPECT_EQ(registered, source);

    const struct {
        const char16_t* symbol;
        const VQRuntimeClass* kind;
        VQCAssetBase::FolderSlot folder;
    } expected[] = {
        {u"Shrinker", VQ_RUNTIME_CLASS(VQCAssetMovieClip), VQCAssetBase::kMovieClipsSlot},
        {u"HalfActor", VQ_RUNTIME_CLASS(VQCAssetMovieClip), VQCAssetBase::kMovieClipsSlot},
        {u"Changer", VQ_RUNTIME_CLASS(VQCAssetMovieClip), VQCAssetBase::kMovieClipsSlot},
    };
    for (const auto& e : expected) {
        VQCAsset* asset = AssetNamed(*theme, e.symbol);
        ASSERT_NE(asset, nullptr) << VQString(e.symbol).ToUtf8();
        EXPECT_EQ(asset->GetRuntimeClass(), e.kind);
        EXPECT_EQ(asset->GetParent(), theme->GetFolder(e.folder));
        EXPECT_EQ(asset->GetUseCount(), 1);
        EXPECT_EQ(asset->GetSourceId(), source->GetSourceId());
        VQRenderDefinition* definition = theme->GetDictionary()->FindByName(e.symbol);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetAssetKey(), source->GetSourceId());
        VQUndoObject* provided = nullptr;
        EXPECT_TRUE(source->GetContributedNames()->Lookup(VQString(e.symbol), provided));
        EXPECT_EQ(provided, asset);
    }
    // An actor with all three functions is a design element, one without
    // "VQRemoveActor" a movie clip.
    EXPECT_EQ(VQAssetImport::ClassifyDefinition(u"Panel", *theme, theme->GetDictionary()),
              VQAssetImport::kDesignElement);
    EXPECT_EQ(VQAssetImport::ClassifyDefinition(u"HalfActor", *theme, theme->GetDictionary()),
              VQAssetImport::kMovieClip);
    EXPECT_EQ(VQAssetImport::ClassifyDefinition(u"Nobody", *theme, theme->GetDictionary()), VQAssetImport::kNoAsset);

    const Bytes after = Snapshot(*theme);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_TRUE(SameBytes(after, Snapshot(*theme)));
    EXPECT_TRUE(host.messages.empty());
}

TEST(AssetImport, TheSameFileTwiceIsRefusedWithItsPath) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-twice");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    const int undoEntries = VQUndoManager::Get().GetUndoStack()->GetCount();
    EXPECT_FALSE(Import(*theme, folder.path / "Library.swf"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.Find(u"Failed to add asset file."), 0);
    EXPECT_GE(host.messages[0].text.Find(Text(folder.path / "Library.swf").c_str()), 0);
    EXPECT_EQ(VQUndoManager::Get().GetUndoStack()->GetCount(), undoEntries);
}

TEST(AssetImport, DuplicateNamesAreAskedAndDecliningLeavesNothing) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-duplicates");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Again.swf");
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    const Bytes imported = Snapshot(*theme);
    host.answer = VQAssetHost::kAnswerNo;
    EXPECT_FALSE(Import(*theme, folder.path / "Again.swf"));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].Find(u"Duplicate asset names were encounted"), 0);
    EXPECT_GE(host.questions[0].Find(u"Again.swf"), 0);
    EXPECT_EQ(SourceNamed(*theme, u"Again.swf"), nullptr);
    EXPECT_EQ(RedoCount(), 0);
    EXPECT_TRUE(SameBytes(imported, Snapshot(*theme)));
    EXPECT_TRUE(host.messages.empty());
}

TEST(AssetImport, WithTheWarningOffDuplicatesBeepAndMapOntoTheThemesSymbols) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-beep");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Again.swf");
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    const int32_t definitions = theme->GetDictionary()->GetDefinitionCount();
    host.warningFlags = ~VQAssetImport::kWarnDuplicateNames;
    ASSERT_TRUE(Import(*theme, folder.path / "Again.swf"));
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(host.beeps, (std::vector<int32_t>{VQAssetHost::kIconInformation}));
    auto* first = SourceNamed(*theme, u"Library.swf");
    auto* second = SourceNamed(*theme, u"Again.swf");
    ASSERT_NE(second, nullptr);
    // Every symbol was a duplicate: nothing new came in and the existing assets count
    // one more user each.
    EXPECT_EQ(theme->GetDictionary()->GetDefinitionCount(), definitions);
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetUseCount(), 2);
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetSourceId(), first->GetSourceId());
    uint32_t owner = 0;
    EXPECT_TRUE(first->GetDependents()->Lookup(uint32_t(second->GetSourceId()), owner));
    EXPECT_EQ(owner, uint32_t(first->GetSourceId()));

    // The first source cannot go while the second uses its symbols; the message names it.
    EXPECT_FALSE(VQAssetSourceUpdate::RemoveSource(*theme, first));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].icon, VQAssetHost::kIconStop);
    EXPECT_EQ(host.messages[0].text.Find(u"The source asset \"Library.swf\""), 0);
    EXPECT_GE(host.messages[0].text.Find(u"Again.swf"), 0);
    ASSERT_NE(SourceNamed(*theme, u"Library.swf"), nullptr);
    // Removing the second first, then the first, takes every asset with them.
    EXPECT_TRUE(VQAssetSourceUpdate::RemoveSource(*theme, second));
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetUseCount(), 1);
    EXPECT_TRUE(VQAssetSourceUpdate::RemoveSource(*theme, first));
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker"), nullptr);
    EXPECT_EQ(SourceNamed(*theme, u"Library.swf"), nullptr);
    EXPECT_EQ(theme->GetDictionary()->FindByName(u"Shrinker"), nullptr);
}

TEST(AssetImport, ADropKeepsItsGoodFilesReportsTheBadOneAndUndoesAsOne) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-drop");
    ASSERT_TRUE(MakeImportPicture(folder.path / "first.png"));
    ASSERT_TRUE(MakeImportPicture(folder.path / "second.png"));
    folder.Write("notes.xyz", "nothing any reader knows");
    auto theme = ThemeIn(folder.path);
    const Bytes before = Snapshot(*theme);
    {
        VQUndoTransaction drop(u"Drop");
        EXPECT_TRUE(Import(*theme, folder.path / "first.png"));
        EXPECT_FALSE(Import(*theme, folder.path / "notes.xyz"));
        // The failed import closed only its own level.
        EXPECT_EQ(VQUndoManager::Get().GetNestingLevel(), 1u);
        EXPECT_TRUE(Import(*theme, folder.path / "second.png"));
    }
    // Without the savepoint the failure undid the whole drop so far, the first picture too.
    EXPECT_NE(SourceNamed<VQCAssetSourceImage>(*theme, u"first.png"), nullptr);
    EXPECT_NE(SourceNamed<VQCAssetSourceImage>(*theme, u"second.png"), nullptr);
    EXPECT_EQ(SourceNamed(*theme, u"notes.xyz"), nullptr);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_GE(host.messages[0].text.Find(u"notes.xyz"), 0);
    EXPECT_GE(host.messages[0].text.Find(u"not supported"), 0);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
}

TEST(AssetImport, AMovieWhoseScriptNeverEndsIsRefusedNamingTheFile) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-runaway");
    fs::copy_file(TestMovie("runaway.swf"), folder.path / "Runaway.swf");
    auto theme = ThemeIn(folder.path);
    const Bytes before = Snapshot(*theme);
    EXPECT_FALSE(Import(*theme, folder.path / "Runaway.swf"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_GE(host.messages[0].text.Find(u"Runaway.swf"), 0);
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
    EXPECT_EQ(RedoCount(), 0);
}

TEST(AssetImport, AMovieDroppedIntoAFolderStaysWholeAsOneMovieClip) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-blob");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Whole.SWF");
    auto theme = ThemeIn(folder.path);
    VQCAsset* target = theme->GetFolder(VQCAssetBase::kPicturesSlot);
    ASSERT_TRUE(Import(*theme, folder.path / "Whole.SWF", target));
    EXPECT_NE(SourceNamed<VQCAssetSourceBlob>(*theme, u"Whole.SWF"), nullptr);
    ASSERT_EQ(target->GetChildren()->GetCount(), 1);
    auto* clip = VQDynamicCast<VQCAssetMovieClip>(static_cast<VQObject*>(target->GetChildren()->GetHead()));
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(VQDynamicCast<VQRenderSWFDef>(clip->FindThemeDefinition()), nullptr);
    EXPECT_EQ(clip->GetDescription().Find(u"File Size:"), 0);
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker"), nullptr);
}

TEST(AssetImport, TheProbesDecideTheSourceOfAFile) {
    struct Probes {
        static int32_t Video(const VQString& path) {
            if (path.Find(u".avi") > 0) return 0x7;  // opened, audio and video
            if (path.Find(u".wma") > 0) return 0x3;  // opened, audio only
            if (path.Find(u".broken") > 0) return 0x1;
            return 0;
        }
        static int32_t Audio(const VQString& path) {
            if (path.Find(u".mp3") > 0) return 0x3;
            if (path.Find(u".mute") > 0) return 0x1;
            return 0;
        }
    };
    VQImportProbe oldVideo = VQSetImportProbe(VQImportProbeKind::kVideo, &Probes::Video);
    VQImportProbe oldAudio = VQSetImportProbe(VQImportProbeKind::kAudio, &Probes::Audio);
    const struct {
        const char16_t* path;
        bool toFolder;
        bool found;
        VQImportSourceKind kind;
        uint32_t message;
    } cases[] = {
        {u"/m/movie.SWF", false, true, VQImportSourceKind::kMovie, 0},
        {u"/m/movie.swf", true, true, VQImportSourceKind::kMovieBlob, 0},
        {u"/m/clip.avi", false, true, VQImportSourceKind::kVideo, 0},
        {u"/m/voice.wma", false, true, VQImportSourceKind::kSound, 0},
        {u"/m/song.mp3", false, true, VQImportSourceKind::kSound, 0},
        {u"/m/clip.broken", false, false, VQImportSourceKind::kMovie, 20030},
        {u"/m/song.mute", false, false, VQImportSourceKind::kMovie, 20031},
        {u"/m/notes.txt", false, false, VQImportSourceKind::kMovie, 20032},
    };
    for (const auto& c : cases) {
        const VQImportChoice choice = VQChooseImportSource(c.path, c.toFolder);
        EXPECT_EQ(choice.found, c.found) << VQString(c.path).ToUtf8();
        if (c.found) {
            EXPECT_EQ(choice.kind, c.kind) << VQString(c.path).ToUtf8();
        }
        EXPECT_EQ(choice.messageId, c.message) << VQString(c.path).ToUtf8();
    }
    VQSetImportProbe(VQImportProbeKind::kVideo, oldVideo);
    VQSetImportProbe(VQImportProbeKind::kAudio, oldAudio);
}

TEST(AssetImport, ASoundWithoutASourceClassIsNotSupported) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-nosound");
    folder.Write("tone.mp3", "ID3");
    VQImportProbe oldAudio =
        VQSetImportProbe(VQImportProbeKind::kAudio, [](const VQString&) -> int32_t { return 0x3; });
    VQImportSourceFactory oldFactory = VQSetImportSourceFactory(VQImportSourceKind::kSound, nullptr);
    auto theme = ThemeIn(folder.path);
    EXPECT_FALSE(Import(*theme, folder.path / "tone.mp3"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_GE(host.messages[0].text.Find(u"tone.mp3"), 0);
    VQSetImportSourceFactory(VQImportSourceKind::kSound, oldFactory);
    VQSetImportProbe(VQImportProbeKind::kAudio, oldAudio);
}

TEST(AssetSourceUpdate, AChangedMovieIsReconciledAndAKindChangeIsApplied) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-update");
    const fs::path file = folder.path / "Library.swf";
    fs::copy_file(TestMovie("media_library.swf"), file);
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, file));
    auto* source = SourceNamed<VQCAssetSourceSWF>(*theme, u"Library.swf");
    ASSERT_NE(source, nullptr);
    // Another user of "Changer": its kind change must apply all the same.
    AssetNamed(*theme, u"Changer")->IncrementUseCount();
    EXPECT_FALSE(VQAssetSourceUpdate::MarkOutdatedSources(*theme));
    fs::copy_file(TestMovie("media_library_v2.swf"), file, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(VQAssetSourceUpdate::MarkOutdatedSources(*theme));
    EXPECT_FALSE(VQAssetSourceUpdate::MarkOutdatedSources(*theme));

    const Bytes before = Snapshot(*theme);
    std::vector<VQString> progress;
    theme->SetProgressCallback(&ProgressTexts, &progress);
    CodeRecorder codes;
    theme->AddListener(&codes);
    ASSERT_TRUE(VQAssetSourceUpdate::UpdateAssetFromSource(false, source, *theme));
    EXPECT_EQ(AssetNamed(*theme, u"HalfActor"), nullptr);
    EXPECT_EQ(theme->GetDictionary()->FindByName(u"HalfActor"), nullptr);
    EXPECT_TRUE(Contains(progress, u"Removing Obsolete Asset: HalfActor"));
    EXPECT_TRUE(Contains(progress, u"Removing Changed Asset: Changer"));
    // Without the mend the second user kept the old movie clip alive in its old kind.
    VQCAsset* changer = AssetNamed(*theme, u"Changer");
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(changer->GetRuntimeClass(), VQ_RUNTIME_CLASS(VQCAssetImage));
    EXPECT_EQ(changer->GetParent(), theme->GetFolder(VQCAssetBase::kPicturesSlot));
    ASSERT_NE(AssetNamed(*theme, u"Fresh"), nullptr);
    EXPECT_EQ(AssetNamed(*theme, u"Fresh")->GetSourceId(), source->GetSourceId());
    ASSERT_NE(AssetNamed(*theme, u"Shrinker"), nullptr);
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetUseCount(), 1);
    EXPECT_NE(std::find(codes.codes.begin(), codes.codes.end(), VQAssetChange::kSourceUpdateBegin), codes.codes.end());
    EXPECT_NE(std::find(codes.codes.begin(), codes.codes.end(), VQAssetChange::kSourceUpdateEnd), codes.codes.end());

    // Undo gives back the assets (the byte-for-byte check of undo is the next test).
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(AssetNamed(*theme, u"Changer")->GetRuntimeClass(), VQ_RUNTIME_CLASS(VQCAssetMovieClip));
    EXPECT_NE(AssetNamed(*theme, u"HalfActor"), nullptr);
    EXPECT_EQ(AssetNamed(*theme, u"Fresh"), nullptr);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(AssetNamed(*theme, u"Changer")->GetRuntimeClass(), VQ_RUNTIME_CLASS(VQCAssetImage));
    theme->RemoveListener(&codes);
    theme->SetProgressCallback(nullptr, nullptr);
}

// The update draws the design element "Panel" again (its preview and what its analysis
// found) after its undo step closes; undo and redo must draw it again from the restored
// definitions, or the stored bytes keep the other version's picture.
TEST(AssetSourceUpdate, UndoOfAnUpdateGivesBackTheStoredBytes) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-update-bytes");
    const fs::path file = folder.path / "Library.swf";
    fs::copy_file(TestMovie("media_library.swf"), file);
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, file));
    auto* source = SourceNamed<VQCAssetSourceSWF>(*theme, u"Library.swf");
    ASSERT_NE(source, nullptr);
    fs::copy_file(TestMovie("media_library_v2.swf"), file, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(VQAssetSourceUpdate::MarkOutdatedSources(*theme));
    const Bytes before = Snapshot(*theme);
    ASSERT_TRUE(VQAssetSourceUpdate::UpdateAssetFromSource(false, source, *theme));
    const Bytes after = Snapshot(*theme);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_TRUE(SameBytes(after, Snapshot(*theme)));
}

TEST(AssetSourceUpdate, UndoingARemovalBracketsItAndBringsTheBytesBack) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-remove");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    auto* source = SourceNamed(*theme, u"Library.swf");
    ASSERT_NE(source, nullptr);
    const Bytes before = Snapshot(*theme);
    CodeRecorder codes;
    theme->AddListener(&codes);
    ASSERT_TRUE(VQAssetSourceUpdate::RemoveSource(*theme, source));
    EXPECT_EQ(SourceNamed(*theme, u"Library.swf"), nullptr);
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker"), nullptr);
    EXPECT_EQ(theme->GetDictionary()->FindByName(u"Shrinker"), nullptr);
    const Bytes after = Snapshot(*theme);
    auto brackets = [&] {
        std::vector<int> seen;
        for (int code : codes.codes)
            if (code == VQAssetChange::kSourceRemovalBegin || code == VQAssetChange::kSourceRemovalEnd)
                seen.push_back(code);
        codes.codes.clear();
        return seen;
    };
    EXPECT_EQ(brackets(), (std::vector<int>{7103, 7104}));
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(brackets(), (std::vector<int>{7103, 7104}));
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
    ASSERT_NE(AssetNamed(*theme, u"Shrinker"), nullptr);
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetUseCount(), 1);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_TRUE(SameBytes(after, Snapshot(*theme)));
    theme->RemoveListener(&codes);
}


// The import's own tables choose the sound source by the audio converter's probe; the
// sound converts on the worker and its asset names the file.
TEST(AssetImport, AWaveFileBecomesASoundSourceAndASoundAsset) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-sound");
    const fs::path file = folder.path / "tone.wav";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=1:sample_rate=22050 "
                           "-c:a pcm_s16le '" + file.string() + "'").c_str()),
              0);
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, file)) << (host.messages.empty() ? "" : host.messages[0].text.ToUtf8());
    auto* source = SourceNamed<VQCAssetSourceSound>(*theme, u"tone.wav");
    ASSERT_NE(source, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (source->IsImporting() && std::chrono::steady_clock::now() < deadline) {
        VQGetConversionHandOver().WaitForTask(std::chrono::milliseconds(100));
        VQGetConversionHandOver().Drain();
    }
    EXPECT_FALSE(source->IsImporting());
    EXPECT_NE(VQDynamicCast<VQCAssetSound>(AssetNamed(*theme, u"tone.wav")), nullptr);
}
