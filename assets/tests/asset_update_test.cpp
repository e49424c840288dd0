// Source updates of a theme: the symbols an update takes from or leaves to other
// sources, undo of chains of imports, updates and removals, updates that fail, sources
// kept whole, and the sources of both folders of a theme with a presentation library.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/import/VQAssetImport.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceImage.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/tests/asset_import_support.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "foundation/collections/VQLitePtrList.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

using namespace asset_test;
namespace fs = std::filesystem;

namespace {

void Replace(const fs::path& file, const fs::path& with) {
    fs::copy_file(with, file, fs::copy_options::overwrite_existing);
}

bool Update(VQCAssetTheme& theme, VQCAsset* source) {
    return VQAssetSourceUpdate::UpdateAssetFromSource(true, source, theme);
}

// How many definitions the symbol reaches (itself included), 0 without the symbol.
int ReachedDefinitions(VQCAssetTheme& theme, const char16_t* symbol) {
    VQRenderDictionary* dictionary = theme.GetDictionary();
    VQRenderDefinition* definition = dictionary->FindByName(VQString(symbol));
    if (!definition) return 0;
    dictionary->ClearMarks(true);
    VQLitePtrList walk;
    definition->CollectDependencies(walk, nullptr);
    dictionary->ClearMarks(true);
    return walk.GetCount();
}

bool DependsOn(VQCAssetSource* provider, VQCAssetSource* user) {
    uint32_t owner = 0;
    return provider->GetDependents()->Lookup(uint32_t(user->GetSourceId()), owner);
}

// A theme in a folder of its own that imports "Library.swf" (media_library) and, with
// a movie given, "Other.swf" after it; the duplicate names of a merge beep.
class AssetUpdateDependencies : public ::testing::Test {
protected:
    AssetUpdateDependencies() : folder("asset-update-dependencies"), theme(ThemeIn(folder.path)) {
        host.warningFlags = 0;
    }
    void ImportLibraries(const char* otherMovie = nullptr) {
        fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
        ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
        library = SourceNamed(*theme, u"Library.swf");
        ASSERT_NE(library, nullptr);
        if (!otherMovie) return;
        fs::copy_file(TestMovie(otherMovie), folder.path / "Other.swf");
        ASSERT_TRUE(Import(*theme, folder.path / "Other.swf"));
        other = SourceNamed(*theme, u"Other.swf");
        ASSERT_NE(other, nullptr);
    }
    bool UpdateFrom(VQCAssetSource* source, const char* movie) {
        Replace(folder.path / source->GetName().ToUtf8(), TestMovie(movie));
        return Update(*theme, source);
    }

    RecordingHost host;
    TempFolder folder;
    Held<VQCAssetTheme> theme;
    ActiveHistory history;
    VQCAssetSource* library = nullptr;
    VQCAssetSource* other = nullptr;
};

}  // namespace

// Without the mend the actor renderer's private copy of the new movie's root, named for
// the renderer, was merged as a symbol and became a movie clip of the theme.
TEST_F(AssetUpdateDependencies, AnUpdateBringsTheMoviesSymbolsAndNothingOfTheRenderers) {
    ImportLibraries();
    ASSERT_TRUE(UpdateFrom(library, "media_library_v2.swf"));
    std::vector<std::string> symbols;
    VQString name;
    VQUndoObject* value = nullptr;
    for (VQPosition position = theme->GetNameMap()->GetStartPosition(); position;) {
        theme->GetNameMap()->GetNextAssoc(position, name, value);
        if (static_cast<VQCAsset*>(value)->GetSourceId() == library->GetSourceId()) symbols.push_back(name.ToUtf8());
    }
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(symbols, (std::vector<std::string>{"Changer", "Fresh", "Panel", "Shrinker"}));
}

// Without the mend the update mapped "HalfActor" onto the other source's symbol but
// recorded no dependency: that source could be removed and took the symbol along.
TEST_F(AssetUpdateDependencies, AnUpdateThatTakesAnotherSourcesSymbolDependsOnIt) {
    ImportLibraries("other_library.swf");
    EXPECT_FALSE(DependsOn(library, other));
    ASSERT_TRUE(UpdateFrom(other, "other_library_v2.swf"));
    VQCAsset* half = AssetNamed(*theme, u"HalfActor");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetSourceId(), library->GetSourceId());
    EXPECT_EQ(half->GetUseCount(), 2);
    EXPECT_TRUE(DependsOn(library, other));

    host.messages.clear();
    EXPECT_FALSE(VQAssetSourceUpdate::RemoveSource(*theme, library));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_GE(host.messages[0].text.Find(u"Other.swf"), 0);
    EXPECT_EQ(AssetNamed(*theme, u"HalfActor"), half);

    // The user goes first, then the provider.
    ASSERT_TRUE(VQAssetSourceUpdate::RemoveSource(*theme, other));
    EXPECT_EQ(half->GetUseCount(), 1);
    EXPECT_GT(ReachedDefinitions(*theme, u"HalfActor"), 1);
    ASSERT_TRUE(VQAssetSourceUpdate::RemoveSource(*theme, library));
    EXPECT_EQ(AssetNamed(*theme, u"HalfActor"), nullptr);
}

// Without the mend the update of the provider removed the definition of "HalfActor"
// (with the shape it places) while the other source's asset still used it.
TEST_F(AssetUpdateDependencies, AnUpdateKeepsTheDefinitionsAnotherSourceStillUses) {
    ImportLibraries("other_library_v2.swf");
    VQCAsset* half = AssetNamed(*theme, u"HalfActor");
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(half->GetUseCount(), 2);
    const int reached = ReachedDefinitions(*theme, u"HalfActor");
    ASSERT_GT(reached, 1);

    const Bytes before = Snapshot(*theme);
    ASSERT_TRUE(UpdateFrom(library, "media_library_v2.swf"));
    EXPECT_EQ(AssetNamed(*theme, u"HalfActor"), half);
    EXPECT_EQ(half->GetUseCount(), 1);
    EXPECT_NE(half->GetParent(), nullptr);
    EXPECT_EQ(ReachedDefinitions(*theme, u"HalfActor"), reached);
    // What the new file brought is there as well.
    EXPECT_NE(AssetNamed(*theme, u"Fresh"), nullptr);
    const Bytes after = Snapshot(*theme);

    // A reopened theme finds it too.
    Held<VQCAssetTheme> reopened(LoadObject<VQCAssetTheme>(StoreObject(theme.get())));
    ASSERT_NE(reopened.get(), nullptr);
    EXPECT_GT(ReachedDefinitions(*reopened, u"HalfActor"), 1);
    ASSERT_NE(AssetNamed(*reopened, u"HalfActor"), nullptr);

    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_TRUE(SameBytes(after, Snapshot(*theme)));

    // The provider no longer counts among its users: a second update leaves it alone.
    ASSERT_TRUE(Update(*theme, library));
    EXPECT_EQ(AssetNamed(*theme, u"HalfActor"), half);
    EXPECT_EQ(half->GetUseCount(), 1);
    EXPECT_EQ(ReachedDefinitions(*theme, u"HalfActor"), reached);

    // Once its last user is gone, the next update of the provider lets it go.
    ASSERT_TRUE(VQAssetSourceUpdate::RemoveSource(*theme, other));
    EXPECT_EQ(AssetNamed(*theme, u"HalfActor"), nullptr);
    ASSERT_TRUE(Update(*theme, library));
    EXPECT_EQ(theme->GetDictionary()->FindByName(u"HalfActor"), nullptr);
    bool stamped = false;
    theme->GetDictionary()->ForEachDefinition([&](int32_t id, VQRenderDefinition* definition) {
        stamped |= id > 0 && definition && definition->GetLinkageName() == VQString(u"HalfActor");
    });
    EXPECT_FALSE(stamped);
}

// Without the mends the sources' names kept the clip that the picture replaced (the
// theme stored it), and a reopened theme counted no users: the other source's removal
// took the picture and its name along although the first source still provides it.
TEST_F(AssetUpdateDependencies, AKindChangeReplacesTheAssetForEverySourceThatUsedIt) {
    ImportLibraries("other_library_v2.swf");
    ASSERT_EQ(AssetNamed(*theme, u"Changer")->GetUseCount(), 2);
    ASSERT_TRUE(UpdateFrom(library, "media_library_v2.swf"));
    VQCAsset* changer = AssetNamed(*theme, u"Changer");
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(changer->GetType(), VQAssetType::kImage);
    EXPECT_EQ(changer->GetUseCount(), 2);
    for (VQCAssetSource* source : {library, other}) {
        VQUndoObject* entered = nullptr;
        EXPECT_TRUE(source->GetContributedNames()->Lookup(VQString(u"Changer"), entered));
        EXPECT_EQ(entered, static_cast<VQUndoObject*>(changer)) << source->GetName().ToUtf8();
    }

    const Bytes stored = StoreObject(theme.get());
    Held<VQCAssetTheme> reopened(LoadObject<VQCAssetTheme>(stored));
    ASSERT_NE(reopened.get(), nullptr);
    EXPECT_TRUE(SameBytes(stored, StoreObject(reopened.get())));
    // Use counts are not stored: the reopened theme counts the users again.
    ASSERT_NE(AssetNamed(*reopened, u"Changer"), nullptr);
    EXPECT_EQ(AssetNamed(*reopened, u"Changer")->GetUseCount(), 2);
    ASSERT_TRUE(VQAssetSourceUpdate::RemoveSource(*reopened, SourceNamed(*reopened, u"Other.swf")));
    ASSERT_NE(AssetNamed(*reopened, u"Changer"), nullptr);
    EXPECT_EQ(AssetNamed(*reopened, u"Changer")->GetUseCount(), 1);
    EXPECT_NE(reopened->GetDictionary()->FindByName(u"Changer"), nullptr);
}

// Eleven operations, each undone and redone at once and all of them at the end. Without
// the mends the bytes differed from the first update on (the movie's header values and
// the picture's media rectangle stayed as the update left them).
TEST(AssetUpdateUndo, EveryStepOfAChainOfImportsUpdatesAndRemovalsUndoesExactly) {
    RecordingHost host;
    host.warningFlags = 0;
    TempFolder folder("asset-update-chain");
    const fs::path picture = folder.path / "Picture.png", second = folder.path / "Second.png";
    if (!MakeImportPicture(picture, 24, 16) || !MakeImportPicture(second, 10, 30, "green-yellow"))
        GTEST_SKIP() << "ImageMagick's convert is missing";
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    fs::copy_file(TestMovie("other_library_v2.swf"), folder.path / "Other.swf");
    fs::copy_file(TestMovie("other_library.swf"), folder.path / "Whole.swf");
    auto theme = ThemeIn(folder.path);
    ActiveHistory history;
    VQCAsset* clips = theme->GetFolder(VQCAssetBase::kMovieClipsSlot);
    auto source = [&](const char16_t* name) { return SourceNamed(*theme, name); };

    const std::vector<std::pair<const char*, std::function<bool()>>> steps = {
        {"import picture", [&] { return Import(*theme, picture); }},
        {"import library", [&] { return Import(*theme, folder.path / "Library.swf"); }},
        {"merge other", [&] { return Import(*theme, folder.path / "Other.swf"); }},
        {"import second picture", [&] { return Import(*theme, second); }},
        {"update picture",
         [&] {
             MakeImportPicture(picture, 40, 12, "black-white");
             return Update(*theme, source(u"Picture.png"));
         }},
        {"update library",
         [&] {
             Replace(folder.path / "Library.swf", TestMovie("media_library_v2.swf"));
             return Update(*theme, source(u"Library.swf"));
         }},
        {"update other",
         [&] {
             Replace(folder.path / "Other.swf", TestMovie("other_library.swf"));
             return Update(*theme, source(u"Other.swf"));
         }},
        {"keep a movie whole", [&] { return Import(*theme, folder.path / "Whole.swf", clips); }},
        {"update the whole movie",
         [&] {
             Replace(folder.path / "Whole.swf", TestMovie("other_library_v2.swf"));
             return Update(*theme, source(u"Whole.swf"));
         }},
        {"remove other", [&] { return VQAssetSourceUpdate::RemoveSource(*theme, source(u"Other.swf")); }},
        {"remove second picture",
         [&] { return VQAssetSourceUpdate::RemoveSource(*theme, source(u"Second.png")); }},
    };
    const Bytes start = Snapshot(*theme);
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        const Bytes before = Snapshot(*theme);
        const VQRect rect = AssetNamed(*theme, u"Picture.png") ? AssetNamed(*theme, u"Picture.png")->GetMediaRect()
                                                               : VQRect();
        ASSERT_TRUE(step());
        const Bytes after = Snapshot(*theme);
        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
        if (VQCAsset* asset = AssetNamed(*theme, u"Picture.png")) {
            EXPECT_EQ(asset->GetMediaRect(), rect);
        }
        ASSERT_TRUE(VQRedoLastTransaction());
        EXPECT_TRUE(SameBytes(after, Snapshot(*theme)));
    }
    const Bytes end = Snapshot(*theme);
    for (size_t i = 0; i < steps.size(); ++i) ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(SameBytes(start, Snapshot(*theme)));
    for (size_t i = 0; i < steps.size(); ++i) ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_TRUE(SameBytes(end, Snapshot(*theme)));
    // A reopened theme stores the same bytes.
    const Bytes stored = StoreObject(theme.get());
    Held<VQCAssetTheme> reopened(LoadObject<VQCAssetTheme>(stored));
    ASSERT_NE(reopened.get(), nullptr);
    EXPECT_TRUE(SameBytes(stored, StoreObject(reopened.get())));
}

// Without the mend a movie that could not be read still left its header values in the
// source, a runaway replacement emptied the source, and nothing was said.
TEST(AssetUpdateFailure, AFailedUpdateLeavesTheThemeAsItWasAndSaysWhy) {
    RecordingHost host;
    TempFolder folder("asset-update-fails");
    const fs::path movie = folder.path / "Library.swf", picture = folder.path / "Picture.png";
    if (!MakeImportPicture(picture)) GTEST_SKIP() << "ImageMagick's convert is missing";
    fs::copy_file(TestMovie("media_library.swf"), movie);
    const fs::path goodPicture = folder.Write("kept.png", "");
    fs::copy_file(picture, goodPicture, fs::copy_options::overwrite_existing);
    auto theme = ThemeIn(folder.path);
    ActiveHistory history;
    ASSERT_TRUE(Import(*theme, movie));
    ASSERT_TRUE(Import(*theme, picture));

    const struct {
        const char* damage;
        bool onMovie;
        const char16_t* reason;  // a word of the message
    } cases[] = {
        {"deleted", true, u"found"},   {"emptied", true, u"read"},  {"garbage", true, u"read"},
        {"runaway", true, u"too long"}, {"deleted", false, u"found"}, {"emptied", false, u"read"},
        {"garbage", false, u"read"},
    };
    for (const auto& c : cases) {
        const fs::path file = c.onMovie ? movie : picture;
        SCOPED_TRACE(file.filename().string() + " " + c.damage);
        Replace(movie, TestMovie("media_library.swf"));
        Replace(picture, goodPicture);
        const Bytes before = StoreObject(theme.get());
        const std::string kind = c.damage;
        if (kind == "deleted") fs::remove(file);
        if (kind == "emptied") folder.Write(file.filename().string(), "");
        if (kind == "garbage") folder.Write(file.filename().string(), std::string(size_t(fs::file_size(file)), 'x'));
        if (kind == "runaway") Replace(file, TestMovie("runaway.swf"));
        const int entries = VQUndoManager::Get().GetUndoStack()->GetCount();
        host.messages.clear();
        EXPECT_FALSE(Update(*theme, SourceNamed(*theme, Text(file.filename()).c_str())));
        EXPECT_TRUE(SameBytes(before, StoreObject(theme.get())));
        EXPECT_EQ(VQUndoManager::Get().GetUndoStack()->GetCount(), entries);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_GE(host.messages[0].text.Find(Text(file.filename()).c_str()), 0) << host.messages[0].text.ToUtf8();
        EXPECT_GE(host.messages[0].text.Find(c.reason), 0) << host.messages[0].text.ToUtf8();
    }
}

// Without the mend the blob source kept the file status of its import, so it stayed
// outdated and every later update read the file again.
TEST(AssetUpdateStatus, AMovieKeptWholeIsCurrentAfterItsUpdate) {
    RecordingHost host;
    TempFolder folder("asset-update-whole");
    const fs::path movie = folder.path / "Whole.swf";
    fs::copy_file(TestMovie("other_library.swf"), movie);
    auto theme = ThemeIn(folder.path);
    ActiveHistory history;
    ASSERT_TRUE(Import(*theme, movie, theme->GetFolder(VQCAssetBase::kMovieClipsSlot)));
    auto* source = SourceNamed<VQCAssetSourceBlob>(*theme, u"Whole.swf");
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->IsOutdated());
    Replace(movie, TestMovie("other_library_v2.swf"));
    EXPECT_TRUE(source->IsOutdated());
    const Bytes before = Snapshot(*theme);
    ASSERT_TRUE(VQAssetSourceUpdate::UpdateAssetFromSource(false, source, *theme));
    EXPECT_FALSE(source->IsOutdated());
    EXPECT_EQ(source->GetFileStatus().GetFileSize(), int32_t(fs::file_size(movie)));
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(source->IsOutdated());
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
}

// Without the mend only the sources of the folder of the last import were rebased,
// checked and looked through: the theme's own or the presentation library's.
TEST(AssetUpdateFolders, SaveAsRebasesChecksAndFindsTheSourcesOfBothLibraries) {
    for (const int32_t lastRange : {0, 2}) {
        SCOPED_TRACE(lastRange);
        RecordingHost host;
        TempFolder folder("asset-update-both");
        const fs::path own = folder.path / "media" / "Own.png", author = folder.path / "media" / "Author.png";
        fs::create_directories(own.parent_path());
        if (!MakeImportPicture(own) || !MakeImportPicture(author, 16, 16))
            GTEST_SKIP() << "ImageMagick's convert is missing";
        auto theme = ThemeIn(folder.path);
        ActiveHistory history;
        Held<VQCAssetPresentation> presentation;
        theme->SetPresentationLibrary(presentation.get());
        if (lastRange == 0) {
            ASSERT_TRUE(Import(*theme, own, nullptr, 2));
            ASSERT_TRUE(Import(*theme, author, nullptr, 0));
        } else {
            ASSERT_TRUE(Import(*theme, author, nullptr, 0));
            ASSERT_TRUE(Import(*theme, own, nullptr, 2));
        }
        auto* ownSource = VQDynamicCast<VQCAssetSource>(theme->GetOwnSourceFolder()->FindChildByName(u"Own.png"));
        auto* authorSource =
            VQDynamicCast<VQCAssetSource>(presentation->GetSourceFolder()->FindChildByName(u"Author.png"));
        ASSERT_NE(ownSource, nullptr);
        ASSERT_NE(authorSource, nullptr);

        // Save As into a folder beside the first.
        const VQString ownPath = ownSource->GetFullPath(), authorPath = authorSource->GetFullPath();
        theme->SetBasePath(Text(folder.path / "copy" / "theme.vqct"));
        EXPECT_EQ(ownSource->GetFullPath(), ownPath);
        EXPECT_EQ(authorSource->GetFullPath(), authorPath);
        EXPECT_EQ(ownSource->GetFilePath(), VQString(u"..\\media\\Own.png"));
        EXPECT_EQ(authorSource->GetFilePath(), VQString(u"..\\media\\Author.png"));
        for (const fs::path& file : {own, author}) {
            EXPECT_TRUE(theme->ContainsSourceFile(Text(file))) << file;
            host.messages.clear();
            EXPECT_FALSE(Import(*theme, file, nullptr, file == own ? 2 : 0));
            EXPECT_EQ(host.messages.size(), 1u);
        }
        EXPECT_FALSE(VQAssetSourceUpdate::MarkOutdatedSources(*theme));
        MakeImportPicture(own, 30, 30);
        MakeImportPicture(author, 31, 31);
        EXPECT_TRUE(VQAssetSourceUpdate::MarkOutdatedSources(*theme));
        EXPECT_EQ(ownSource->GetSecondWord() & 1, 1u);
        EXPECT_EQ(authorSource->GetSecondWord() & 1, 1u);
        theme->SetPresentationLibrary(nullptr);
    }
}

// Without the mends a source removed before a Save As into another folder came back by
// undo naming a file of the new folder, and so did an import redone after it; and a
// resource source's name of its program resource was taken for a file and rebased.
TEST(AssetUpdateFolders, UndoAndRedoAfterASaveAsFindTheSameFiles) {
    RecordingHost host;
    TempFolder folder("asset-update-save-as");
    fs::create_directories(folder.path / "media");
    const fs::path removed = folder.path / "media" / "Removed.png", redone = folder.path / "media" / "Redone.png";
    if (!MakeImportPicture(removed) || !MakeImportPicture(redone, 16, 16))
        GTEST_SKIP() << "ImageMagick's convert is missing";
    auto theme = ThemeIn(folder.path);
    ActiveHistory history;
    Held<VQCAssetSourceSWF> resource;
    resource->SetSourceId(0x20001);
    resource->SetName(u"VQSupportElements");
    resource->SetStoredPath(VQString(u"_______.390"));
    theme->GetOwnSourceFolder()->AddChild(resource.get());

    ASSERT_TRUE(Import(*theme, removed));
    auto* removedSource = SourceNamed(*theme, u"Removed.png");
    ASSERT_NE(removedSource, nullptr);
    ASSERT_TRUE(VQAssetSourceUpdate::RemoveSource(*theme, removedSource));
    ASSERT_TRUE(Import(*theme, redone));
    auto* redoneSource = SourceNamed(*theme, u"Redone.png");
    ASSERT_NE(redoneSource, nullptr);
    ASSERT_TRUE(VQUndoLastTransaction());

    theme->SetBasePath(Text(folder.path / "copy" / "theme.vqct"));
    EXPECT_EQ(resource->GetFilePath(), VQString(u"_______.390"));
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(redoneSource->GetNativePath(), redone.string());
    ASSERT_TRUE(VQUndoLastTransaction());
    ASSERT_TRUE(VQUndoLastTransaction());
    ASSERT_EQ(SourceNamed(*theme, u"Removed.png"), removedSource);
    EXPECT_EQ(removedSource->GetNativePath(), removed.string());
    EXPECT_EQ(removedSource->GetFilePath(), VQString(u"..\\media\\Removed.png"));
}
