// The asset library: unique names, base folder and rebasing, source lookups, id
// counters, folders, bracket codes and the stored form.

#include <gtest/gtest.h>

#include <algorithm>

#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQAssetPaths.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/library/VQCAssetCommonMedia.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/tests/asset_test_support.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

using namespace asset_test;

namespace {

// A library with a source-files folder.
Held<VQCAssetBase> LibraryWithSourceFolder() {
    // FindFolders has to run after the folder is added, since it fills the slots that GetFolder
    // reads. AddSource follows the source-files slot without a null check, so a library built
    // without this step can't be passed to it.
    Held<VQCAssetBase> library;
    library->AddFolder(VQAssetType::kSourceFilesFolder, VQAssetText::kSourceFiles);
    library->FindFolders();
    return library;
}

// The returned pointer is borrowed. The local holder ends with the function, so callers rely on
// the folder's child list to keep the source alive and must not use the pointer once the library
// is gone.
VQCAssetSource* AddSource(VQCAssetBase& library, int32_t id, const char16_t* storedPath) {
    Held<VQCAssetSource> source;
    source->SetSourceId(id);
    // The id goes into the name in hex, so 0x10000000 becomes "source-10000000" and sources with
    // different ids don't collide by name inside the folder.
    source->SetName(VQString::Formatted(u"source-%x", unsigned(id)).c_str());
    source->SetStoredPath(VQString(storedPath));
    library.GetFolder(VQCAssetBase::kSourceFilesSlot)->AddChild(source.get());
    return source.get();
}

}  // namespace

// A free base name comes back unchanged. A taken one gets a three-digit suffix counted up from 000
// until a gap is found: with "Arial" and "Arial-000" taken the answer is "Arial-001". An empty
// base turns into "Font" and gets its suffix at once, so even an empty map yields "Font-000" and
// not plain "Font".
TEST(AssetLibrary, MakeUniqueNameFollowsThePattern) {
    const struct {
        std::vector<std::u16string> taken;
        std::u16string base;
        std::u16string expected;
    } cases[] = {
        {{}, u"Arial", u"Arial"},
        {{u"Arial"}, u"Arial", u"Arial-000"},
        {{u"Arial", u"Arial-000"}, u"Arial", u"Arial-001"},
        {{}, u"", u"Font-000"},
        {{u"Font-000", u"Font-001"}, u"", u"Font-002"},
        // Name-map keys compare exactly.
        {{u"arial"}, u"Arial", u"Arial"},
    };
    for (const auto& c : cases) {
        Held<VQCAssetBase> library;
        Held<VQCAsset> holder;
        // Just the keys matter here, so one placeholder asset stands under every taken name.
        for (const auto& name : c.taken) library->GetNameMap()->SetAt(VQString(name), holder.get());
        EXPECT_EQ(library->MakeUniqueName(VQString(c.base)), VQString(c.expected)) << VQString(c.base).ToUtf8();
    }
}

TEST(AssetLibrary, MakeUniqueNameGivesNothingWhenAllThousandAreTaken) {
    Held<VQCAssetBase> library;
    Held<VQCAsset> holder;
    library->GetNameMap()->SetAt(VQString(u"Arial"), holder.get());
    // The format pads to three digits, giving "Arial-000" to "Arial-999". With the plain name that
    // makes 1001 taken keys, which uses up every suffix. MakeUniqueName then reports failure as an
    // empty string, a result callers have to check before they use the name.
    for (int i = 0; i < 1000; ++i)
        library->GetNameMap()->SetAt(VQString::Formatted(u"Arial-%.3d", i), holder.get());
    EXPECT_TRUE(library->MakeUniqueName(VQString(u"Arial")).IsEmpty());
    EXPECT_EQ(library->AddFont(VQString(u"Arial"), nullptr), nullptr);
}

// The folder keeps its trailing separator, so a relative path can be appended directly. A drive
// colon also ends the folder part, which is why "C:talk.vqcs" gives "C:". A bare file name or an
// empty path gives an empty folder.
TEST(AssetLibrary, TheBaseFolderSplitsAtEitherSeparator) {
    const struct {
        std::u16string path;
        std::u16string folder;
    } cases[] = {
        {u"/home/u/talk.vqcs", u"/home/u/"},
        {u"C:\\Docs\\talk.vqcs", u"C:\\Docs\\"},
        {u"C:talk.vqcs", u"C:"},
        {u"talk.vqcs", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        Held<VQCAssetBase> library;
        library->SetBasePath(VQString(c.path));
        EXPECT_EQ(library->GetBaseFolder(), VQString(c.folder)) << VQString(c.path).ToUtf8();
    }
    EXPECT_EQ(VQAssetPathName(VQString(u"/home/u/Logo.png")), VQString(u"Logo.png"));
    EXPECT_EQ(VQAssetPathName(VQString(u"C:\\a\\Logo.png")), VQString(u"Logo.png"));
}

// SetBasePath rewrites the stored relative paths so that each still reaches the same file. For
// example ".\pic.png" under C:\Docs is C:\Docs\pic.png; seen from C:\Work that is one step up and
// into Docs, hence "..\Docs\pic.png". Stored paths use backslashes even where the base path uses
// slashes.
TEST(AssetLibrary, RebasingKeepsEverySourceOnItsFile) {
    const struct {
        std::u16string oldBase;
        std::u16string newBase;
        std::u16string stored;
        std::u16string expected;
    } cases[] = {
        // Another file of the same folder: nothing changes.
        {u"/home/u/talk.vqcs", u"/home/u/copy.vqcs", u".\\media\\pic.png", u".\\media\\pic.png"},
        // A folder below: one step up.
        {u"/home/u/talk.vqcs", u"/home/u/old/talk.vqcs", u".\\media\\pic.png", u"..\\media\\pic.png"},
        // A folder above: the step disappears.
        {u"/home/u/sub/talk.vqcs", u"/home/u/talk.vqcs", u"..\\media\\pic.png", u".\\media\\pic.png"},
        // Windows paths of the same drive.
        {u"C:\\Docs\\a.vqcs", u"C:\\Work\\a.vqcs", u".\\pic.png", u"..\\Docs\\pic.png"},
        // Another drive: the absolute path is kept.
        {u"C:\\Docs\\a.vqcs", u"D:\\a.vqcs", u".\\pic.png", u"C:\\Docs\\pic.png"},
    };
    for (const auto& c : cases) {
        auto library = LibraryWithSourceFolder();
        // The old base must be in place before the full path is read, because the stored path is
        // resolved against it.
        library->SetBasePath(VQString(c.oldBase));
        VQCAssetSource* source = AddSource(*library, 0x10000000, c.stored.c_str());
        // Taken before the second SetBasePath, as the reference for the real invariant: the stored
        // text may change, the file it resolves to may not. This also holds for the row that moves
        // to another drive.
        const VQString before = source->GetFullPath();
        library->SetBasePath(VQString(c.newBase));
        EXPECT_EQ(source->GetFilePath(), VQString(c.expected)) << VQString(c.newBase).ToUtf8();
        EXPECT_EQ(source->GetFullPath(), before);
    }
}

// The lookup works on resolved paths: base folder /home/u/ and stored ".\media\Logo.png" match
// /home/u/media/Logo.png. The two separators count as equal, but letter case does not, and a
// matching file name in another folder is no match.
TEST(AssetLibrary, ContainsSourceFileComparesNamesExactly) {
    auto library = LibraryWithSourceFolder();
    library->SetBasePath(VQString(u"/home/u/talk.vqcs"));
    AddSource(*library, 0x10000000, u".\\media\\Logo.png");
    const struct {
        std::u16string path;
        bool expected;
    } cases[] = {
        {u"/home/u/media/Logo.png", true},
        {u"\\home\\u\\media\\Logo.png", true},
        // Two files on Linux.
        {u"/home/u/media/logo.png", false},
        {u"/home/u/Logo.png", false},
        {u"/srv/media/Logo.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(library->ContainsSourceFile(VQString(c.path)), c.expected) << VQString(c.path).ToUtf8();
    // A library whose source-files slot was never filled has to answer false and not follow the
    // missing folder.
    Held<VQCAssetBase> withoutFolder;
    EXPECT_FALSE(withoutFolder->ContainsSourceFile(VQString(u"/home/u/media/Logo.png")));
}

// The call returns the current counter and then advances it by one, so the first id itself is used
// and no id is handed out twice.
TEST(AssetLibrary, AFreshLibraryHandsOutTheFirstSourceId) {
    Held<VQCAssetBase> library;
    EXPECT_EQ(library->TakeNextSourceId(), 0x10000000u);
    EXPECT_EQ(library->TakeNextSourceId(), 0x10000001u);
}

// After a load the next id is the largest of three values: the stored counter, the highest source
// id plus one, and 0x10000001. In the second row the counter 0x10000002 loses to source
// 0x10000005, giving 0x10000006; in the third row 0x10000009 is already above both sources and
// stays.
TEST(AssetLibrary, TheNextSourceIdAfterALoadIsPastTheCounterAndEverySource) {
    const struct {
        uint32_t storedCounter;
        std::vector<int32_t> sources;
        uint32_t expected;
    } cases[] = {
        {0x10000000, {}, 0x10000001},
        {0x10000002, {0x10000000, 0x10000005}, 0x10000006},
        // Without the mend a counter above every source was forgotten and its ids came back.
        {0x10000009, {0x10000000, 0x10000001}, 0x10000009},
        // A counter below the first id is raised to it.
        {5, {}, 0x10000001},
    };
    for (const auto& c : cases) {
        auto library = LibraryWithSourceFolder();
        // The sources get their ids directly, and the counter is then moved up by taking ids until
        // it reaches the row's value. Taking ids can't lower it, so the row with counter 5 is made
        // by patching the stored bytes below.
        for (int32_t id : c.sources) AddSource(*library, id, u".\\a.png");
        while (library->GetNextSourceId() < c.storedCounter) library->TakeNextSourceId();
        Bytes stored = StoreWith([&](VQArchive& ar) { library->Serialize(ar); });
        if (c.storedCounter < 0x10000000) {
            // The counter sits 12 bytes from the end, before the asset id and the reserved word.
            const size_t at = stored.size() - 12;
            // The bytes go in lowest first, so 5 is written as 05 00 00 00. The offset holds only
            // while the counter, the asset id and the reserved word are the last three values that
            // Serialize writes; a new field at the end would move it.
            for (int i = 0; i < 4; ++i) stored[at + i] = uint8_t(c.storedCounter >> (8 * i));
        }
        Held<VQCAssetBase> loaded;
        LoadWith(stored, [&](VQArchive& ar) { loaded->Serialize(ar); });
        EXPECT_EQ(loaded->GetNextSourceId(), c.expected);
        // Loading also has to rebuild the map from id to source, with one entry for each stored
        // source and none for an empty folder.
        EXPECT_EQ(loaded->GetIdMap()->GetCount(), int(c.sources.size()));
    }
}

// Without the mend a fresh library stored its first id as the counter, read it back one
// higher and so stored other bytes the second time.
TEST(AssetLibrary, AFreshLibraryStoredLoadedAndStoredAgainKeepsItsBytes) {
    auto library = LibraryWithSourceFolder();
    const Bytes first = StoreWith([&](VQArchive& ar) { library->Serialize(ar); });
    Held<VQCAssetBase> loaded;
    LoadWith(first, [&](VQArchive& ar) { loaded->Serialize(ar); });
    // In memory the two counters differ: the fresh library stands at 0x10000000, the loaded one at
    // 0x10000001. Equal bytes therefore require both states to be stored alike, without the store
    // advancing the fresh library's own counter.
    EXPECT_EQ(StoreWith([&](VQArchive& ar) { loaded->Serialize(ar); }), first);
    // The fresh library still hands out the first id itself.
    EXPECT_EQ(library->TakeNextSourceId(), 0x10000000u);
}

// FindFolders accepts an imported-media folder just when it has a fonts child. Until then the
// folders beneath it are not taken either, so the pictures slot stays null although that folder
// exists.
TEST(AssetLibrary, AnImportedMediaFolderWithoutFontsIsNotTaken) {
    Held<VQCAssetBase> library;
    VQCAsset* imported = library->AddFolder(VQAssetType::kImportedMediaFolder, VQAssetText::kImportedMedia);
    imported->AddFolder(VQAssetType::kPicturesFolder, VQAssetText::kPictures);
    library->FindFolders();
    EXPECT_EQ(library->GetFolder(VQCAssetBase::kImportedMediaSlot), nullptr);
    EXPECT_EQ(library->GetFolder(VQCAssetBase::kPicturesSlot), nullptr);
    VQCAsset* fonts = imported->AddFolder(VQAssetType::kFontsFolder, VQAssetText::kFonts);
    // Adding the fonts folder calls for another search, and this one must fill the slots that the
    // first left null. The sounds slot remains null because no such folder was added, so callers
    // can't assume that every slot is set.
    library->FindFolders();
    EXPECT_EQ(library->GetFolder(VQCAssetBase::kImportedMediaSlot), imported);
    EXPECT_EQ(library->GetFolder(VQCAssetBase::kFontsSlot), fonts);
    EXPECT_NE(library->GetFolder(VQCAssetBase::kPicturesSlot), nullptr);
    EXPECT_EQ(library->GetFolder(VQCAssetBase::kSoundsSlot), nullptr);
}

TEST(AssetLibrary, UndoingABracketedRemovalSendsTheSameBracket) {
    ActiveHistory history;
    Held<VQCAssetBase> library;
    CodeRecorder recorder;
    library->AddListener(&recorder);
    {
        // The inner scope ends the transaction before the undo is requested. Each bracket code is
        // both recorded, so that undo can send it again, and notified, so that listeners hear it
        // now.
        VQUndoTransaction step(u"remove source");
        library->RecordBoolChange(0, VQAssetChange::kSourceRemovalBegin);
        library->NotifyChange(VQAssetChange::kSourceRemovalBegin);
        library->RecordBoolChange(0, VQAssetChange::kSourceRemovalEnd);
        library->NotifyChange(VQAssetChange::kSourceRemovalEnd);
    }
    // The forward notifications have already reached the recorder; they are dropped so that the
    // check sees the undo's codes alone.
    recorder.codes.clear();
    ASSERT_TRUE(VQUndoLastTransaction());
    // The filter relies on the bracket codes being numbered in one run from kSourceUpdateBegin to
    // kSourceRemovalEnd; other codes that the undo sends are ignored. Undo has to open the bracket
    // before closing it, just as the forward run did.
    std::vector<int> brackets;
    for (int code : recorder.codes)
        if (code >= VQAssetChange::kSourceUpdateBegin && code <= VQAssetChange::kSourceRemovalEnd)
            brackets.push_back(code);
    EXPECT_EQ(brackets, (std::vector<int>{VQAssetChange::kSourceRemovalBegin, VQAssetChange::kSourceRemovalEnd}));
    // The recorder is declared after the library and so is destroyed first. It must be taken off
    // the listener list while it still exists.
    library->RemoveListener(&recorder);
}

TEST(AssetLibrary, ACommonMediaLibraryStoresLoadsAndStoresAgainTheSameBytes) {
    Held<VQCAssetCommonMedia> library;
    library->AddFolder(VQAssetType::kSourceFilesFolder, VQAssetText::kSourceFiles);
    library->FindFolders();
    // Three different values, so that two fields swapped between storing and loading would show up
    // in the checks.
    library->SetWord(0xABCD);
    library->SetOptionWord(2);
    library->SetReservedWord(7);
    AddSource(*library, int32_t(library->TakeNextSourceId()), u".\\clip.swf");
    const Bytes stored = StoreObject(library.get());
    Held<VQCAssetCommonMedia> loaded(LoadObject<VQCAssetCommonMedia>(stored));
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(loaded->GetWord(), 0xABCDu);
    // The unique id has to come from the archive. An id made anew on loading would also change the
    // bytes of the second store.
    EXPECT_EQ(loaded->GetUniqueID(), library->GetUniqueID());
    EXPECT_EQ(loaded->GetOptionWord(), 2u);
    EXPECT_EQ(loaded->GetReservedWord(), 7u);
    EXPECT_EQ(StoreObject(loaded.get()), stored);
}

TEST(AssetLibrary, EveryCutOfAStoredLibraryIsAnArchiveError) {
    Held<VQCAssetCommonMedia> library;
    library->AddFolder(VQAssetType::kSourceFilesFolder, VQAssetText::kSourceFiles);
    library->FindFolders();
    AddSource(*library, int32_t(library->TakeNextSourceId()), u".\\clip.swf");
    const Bytes stored = StoreObject(library.get());
    // Cuts run from no bytes at all up to one byte short of the whole. The full length is left out
    // because it loads without error. A new field at the end of the stored form is covered without
    // a change here, as long as reading it past the end throws.
    for (size_t cut = 0; cut < stored.size(); ++cut) {
        Bytes part(stored.begin(), stored.begin() + long(cut));
        // The reader that made the object destroys it; the sanitizer sees any leak.
        EXPECT_THROW(LoadObject<VQCAssetCommonMedia>(part), VQException) << "cut at " << cut;
    }
}

namespace {

// Registers a font in the dictionary under the given id. In the style bits 0x80 is bold and 0x40
// italic, so 0xC0 is bold italic and 0 regular. No export name is set; a test that needs one sets
// it itself.
VQRenderFontDef* LibraryFont(VQRenderDictionary& dictionary, int32_t id, const char16_t* family, uint32_t style) {
    auto* font = new VQRenderFontDef(id, &dictionary);
    font->SetRefCounted();
    font->SetFontName(VQString(family));
    font->SetFontFlags(0x1 | style);
    dictionary.SetDefinition(id, font);
    return font;
}

// A library with the imported-media folder and its "Fonts" child.
Held<VQCAssetBase> LibraryWithFontsFolder() {
    Held<VQCAssetBase> library;
    VQCAsset* imported = library->AddFolder(VQAssetType::kImportedMediaFolder, VQAssetText::kImportedMedia);
    // The fonts child must be there before FindFolders runs, or the imported-media folder is
    // passed over and the fonts slot stays null.
    imported->AddFolder(VQAssetType::kFontsFolder, VQAssetText::kFonts);
    library->FindFolders();
    return library;
}

}  // namespace

TEST(AssetLibraryFonts, AddFontClonesUnderAUniqueNameIntoTheFontsFolder) {
    ActiveHistory history;
    Held<VQCAssetBase> library = LibraryWithFontsFolder();
    // The original lives in a dictionary of its own, so whatever turns up in the library's
    // dictionary was put there by AddFont.
    Held<VQRenderDictionary> other;
    VQRenderFontDef* original = LibraryFont(*other, 3, u"Arial", 0);
    CodeRecorder recorder;
    library->AddListener(&recorder);
    VQRenderDefinition* first = library->AddFont(VQString(u"Arial"), original);
    VQRenderDefinition* second = library->AddFont(VQString(u"Arial"), original);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, original);
    // The clone gets a fresh id between 0x8001 and 0xBFFF instead of keeping the original's 3.
    EXPECT_GE(first->GetId(), 0x8001);
    EXPECT_LE(first->GetId(), 0xBFFF);
    // The unique name is also the export name in the dictionary, so each clone can be found by it.
    // Adding the same font twice gives "Arial" and "Arial-000", not one shared entry.
    EXPECT_EQ(library->GetDictionary()->LookupName(VQString(u"Arial")), first->GetId());
    EXPECT_EQ(library->GetDictionary()->LookupName(VQString(u"Arial-000")), second->GetId());
    EXPECT_EQ(library->GetNextAssetId(), 0x20002u);
    VQCAsset* fonts = library->GetFolder(VQCAssetBase::kFontsSlot);
    // An assertion that stops the test, because the next line reads the head of the list.
    ASSERT_EQ(fonts->GetChildren()->GetCount(), 2);
    auto* asset = static_cast<VQCAsset*>(fonts->GetChildren()->GetHead());
    EXPECT_EQ(asset->GetType(), VQAssetType::kFont);
    EXPECT_EQ(asset->GetSourceId(), 1);
    EXPECT_EQ(std::count(recorder.codes.begin(), recorder.codes.end(), VQAssetChange::kBelowTheme), 2);
    // One undo step each, titled with the font.
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(fonts->GetChildren()->GetCount(), 1);
    library->RemoveListener(&recorder);
}

// The dictionary's names ignore case. Without the mend "arial" was free in the name
// map, took the export name of "Arial" (whose asset then showed the second font) and
// its asset was refused beside "Arial" in the fonts folder.
TEST(AssetLibraryFonts, AFontNameThatDiffersOnlyInCaseIsMadeUnique) {
    ActiveHistory history;
    Held<VQCAssetBase> library = LibraryWithFontsFolder();
    Held<VQRenderDictionary> other;
    VQRenderDefinition* first = library->AddFont(VQString(u"Arial"), LibraryFont(*other, 3, u"Arial", 0));
    // The suffix is added to the spelling that was asked for, giving "arial-000", and "Arial"
    // still leads to the first font. Checking the name map alone, which compares exactly, is not
    // enough for a font name.
    VQRenderDefinition* second = library->AddFont(VQString(u"arial"), LibraryFont(*other, 4, u"arial", 0x80));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(library->GetDictionary()->LookupName(VQString(u"Arial")), first->GetId());
    EXPECT_EQ(library->GetDictionary()->LookupName(VQString(u"arial-000")), second->GetId());
    VQCAsset* fonts = library->GetFolder(VQCAssetBase::kFontsSlot);
    EXPECT_EQ(fonts->GetChildren()->GetCount(), 2);
    EXPECT_NE(fonts->FindChildByName(u"arial-000"), nullptr);
}

TEST(AssetLibraryFonts, TheFontTableHasAFamilyPerNameWithItsStyles) {
    Held<VQCAssetBase> library;
    VQRenderDictionary& dictionary = *library->GetDictionary();
    LibraryFont(dictionary, 1, u"Sans", 0);
    LibraryFont(dictionary, 2, u"Sans", 0x80);
    LibraryFont(dictionary, 3, u"Sans", 0xC0);
    LibraryFont(dictionary, 4, u"Serif", 0x40);
    // The export names F1 to F4 are set before the rebuild and differ from the font names. The
    // table groups by font name, so four definitions make two families.
    for (int id = 1; id <= 4; ++id) dictionary.SetExportName(VQString::Formatted(u"F%d", id), id);
    library->RebuildFontTable();
    const VQFontFamilyList& table = library->GetFontTable();
    ASSERT_EQ(table.GetCount(), 2);
    VQFontFamily* sans = table.GetFamilyAt(table.FindByName(u"Sans"));
    ASSERT_NE(sans, nullptr);
    EXPECT_NE(sans->GetRegular(), nullptr);
    EXPECT_NE(sans->GetBold(), nullptr);
    EXPECT_NE(sans->GetBoldItalic(), nullptr);
    // A style without a font of its own stays null: bold italic does not fill the italic place, so
    // callers must check the pointer.
    EXPECT_EQ(sans->GetItalic(), nullptr);
    VQFontFamily* serif = table.GetFamilyAt(table.FindByName(u"Serif"));
    ASSERT_NE(serif, nullptr);
    EXPECT_NE(serif->GetItalic(), nullptr);
    // A rebuild starts again rather than adding.
    library->RebuildFontTable();
    EXPECT_EQ(library->GetFontTable().GetCount(), 2);
    // Bold without italic picks definition 2, the one with style 0x80, and not the bold italic
    // definition 3.
    EXPECT_EQ(library->FindFontDefinition(VQString(u"Sans"), true, false), dictionary.GetDefinition(2));
}

TEST(AssetLibrarySources, ContributedNamesPointAtTheTreesAssetsAfterALoad) {
    auto library = LibraryWithSourceFolder();
    Held<VQCAsset> picture;
    picture->SetName(u"Holiday");
    picture->SetType(VQAssetType::kImage);
    picture->SetSymbolName(VQString(u"Holiday"));
    // The same picture object is put in the tree here and in the source's contributed names below.
    // After a load the two must again be one object.
    library->AddFolder(VQAssetType::kPicturesFolder, VQAssetText::kPictures)->AddChild(picture.get());
    VQCAssetSource* source = AddSource(*library, 0x10000000, u".\\a.swf");
    VQCAssetSource* dependent = AddSource(*library, 0x10000001, u".\\b.swf");
    source->GetContributedNames()->SetAt(VQString(u"Holiday"), picture.get());
    source->GetDependents()->SetAt(0x10000001, 0x10000000);
    // No source has the id 0x10000077, so this entry tests that a load copes with a dependent that
    // can't be resolved.
    source->GetDependents()->SetAt(0x10000077, 0x10000000);  // gone: skipped
    (void)dependent;
    Held<VQCAssetBase> loaded;
    LoadWith(StoreWith([&](VQArchive& ar) { library->Serialize(ar); }), [&](VQArchive& ar) { loaded->Serialize(ar); });
    VQCAsset* sources = loaded->GetFolder(VQCAssetBase::kSourceFilesSlot);
    // The head is the source added first, the one with the contributed name. The cast is valid
    // because this folder was given nothing but sources.
    auto* loadedSource = static_cast<VQCAssetSource*>(sources->GetChildren()->GetHead());
    VQUndoObject* bound = nullptr;
    ASSERT_TRUE(loadedSource->GetContributedNames()->Lookup(VQString(u"Holiday"), bound));
    // Compares identity, not content: a separate copy of the picture would have the right name but
    // would miss later changes to the asset in the tree.
    EXPECT_EQ(bound, static_cast<VQUndoObject*>(loaded->FindByName(VQString(u"Holiday"))));
}
