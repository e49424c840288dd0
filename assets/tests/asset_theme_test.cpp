// The theme library and the presentation media library: the new theme, aspects, the
// undoable properties, the stored forms ("THIN" in both versions, the theme, the
// presentation library), saves that leave the theme as it was, routing of imports and
// the theme asset data of a document.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "assets/core/VQAssetStrings.h"
#include "assets/import/VQAssetImport.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceImage.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "presentation/section/VQPresentationAspect.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

using namespace asset_test;
namespace fs = std::filesystem;

namespace {

// Construction and Initialize are separate steps: themes made elsewhere as a bare Held have had no
// Initialize. The handle leaves by move, which nulls the source pointer, so the single reference
// passes to the caller.
Held<VQCAssetTheme> NewTheme() {
    Held<VQCAssetTheme> theme;
    theme->Initialize();
    theme->SetName(u"Plain");
    return theme;
}

// "name (type, flags)" of every descendant, indented by depth.
void DumpTree(const VQCAsset& asset, int depth, std::ostringstream& out) {
    // The child list is typed as VQUndoObject and the cast is unchecked, so the dump holds only
    // for trees made purely of VQCAsset nodes.
    for (VQUndoObject* element : *asset.GetChildren()) {
        auto* child = static_cast<VQCAsset*>(element);
        // Type and flags print in decimal: the folder flags 0x1 | 0x8 appear as 9, and 0x1 | 0x4
        // as 5.
        out << std::string(size_t(depth) * 2, ' ') << child->GetName().ToUtf8() << " (" << child->GetType() << ", "
            << child->GetFlags() << ")\n";
        DumpTree(*child, depth + 1, out);
    }
}

// The asset passed in is not printed itself; its direct children form the unindented level.
std::string Tree(const VQCAsset& asset) {
    std::ostringstream out;
    DumpTree(asset, 0, out);
    return out.str();
}

// Returns a borrowed pointer. The local handle drops its reference on return, so the source lives
// on only through the reference the folder took in AddChild. Callers must not release it or use it
// after the folder is gone.
template <typename T>
T* AddSourceTo(VQCAsset* folder, int32_t id, const char16_t* name, const char16_t* path) {
    Held<T> source;
    source->SetSourceId(id);
    // The name is set before the source joins the folder, since children are kept in name order.
    source->SetName(name);
    source->SetStoredPath(VQString(path));
    source->AddFlags(VQAssetFlag::kLibraryOrSource);
    folder->AddChild(source.get());
    return source.get();
}

// A theme holding sources of every kind of this library, designer details and a second
// aspect.
Held<VQCAssetTheme> FilledTheme() {
    auto theme = NewTheme();
    VQCAsset* sources = theme->GetOwnSourceFolder();
    // Each id is taken from the theme's own counter, so the four sources get different ids and the
    // counter has moved on by the time the theme is stored.
    AddSourceTo<VQCAssetSource>(sources, int32_t(theme->TakeNextSourceId()), u"raw.bin", u".\\raw.bin");
    AddSourceTo<VQCAssetSourceBlob>(sources, int32_t(theme->TakeNextSourceId()), u"splash.swf", u".\\splash.swf");
    AddSourceTo<VQCAssetSourceImage>(sources, int32_t(theme->TakeNextSourceId()), u"pic.png", u"..\\pic.png");
    AddSourceTo<VQCAssetSourceSWF>(sources, int32_t(theme->TakeNextSourceId()), u"movie.swf", u"Z:\\srv\\movie.swf");
    theme->SetDesignerName(VQString(u"Ada"));
    theme->SetDesignerCompany(VQString(u"Works"));
    theme->SetDesignerContact(VQString(u"ada@example.org"));
    theme->SetDesignerNotes(VQString(u"Notes\r\nmore"));
    // Build 4 is the starting point of the save tests below, and minor 3 is what the load test
    // looks for.
    theme->SetVersion(2, 3, 4);
    // Differs from the 0x1E00 of a new theme, so a rate lost on the way through the archive cannot
    // pass for the default.
    theme->SetFrameRate(0x1800);
    theme->ApplyImportedBackgroundColor(0x102030FF);
    theme->SetOperatingMode(3);
    theme->SetAssetWindowSize(640, 480);
    theme->GetDesignerSplash()->SetStoredPath(VQString(u".\\designer.swf"));
    // With two aspects in the list, the stored index of the default has a real choice to make; the
    // load test checks that it still leads to "4:3 TV Standard".
    Held<VQPresentationAspect> wide;
    wide->SetName(u"16:9");
    wide->SetSizeTwips(16000, 9000);
    theme->GetAspects()->AddSorted(wide.get());
    return theme;
}

// The bytes serve as a snapshot of the stored state: the setter, undo and save tests compare two
// of them instead of reading every property.
Bytes StoreTheme(VQCAssetTheme& theme) { return StoreObject(&theme); }

// Calls the block's serializer directly, without WriteObject, so the bytes start with the block's
// own version number.
Bytes ThemeInfo(VQCAssetTheme& theme) {
    return StoreWith([&](VQArchive& ar) { theme.SerializeThemeInfo(ar); });
}

}  // namespace

// ---- a new theme ----

TEST(AssetTheme, ANewThemeHasTheFolderTreeDefaultsAndFlags) {
    auto theme = NewTheme();
    EXPECT_EQ(theme->GetVersionMajor(), 1u);
    EXPECT_EQ(theme->GetVersionMinor(), 0u);
    EXPECT_EQ(theme->GetVersionBuild(), 1u);
    EXPECT_EQ(theme->GetBackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(theme->GetFrameRate(), 0x1E00u);
    EXPECT_EQ(theme->GetType(), VQAssetType::kLibrary);
    EXPECT_EQ(theme->GetFlags(), 0x1u | 0x8u);
    EXPECT_EQ(theme->GetKindText(), VQString(u"Corvantide Theme"));
    // A window size that was never set reads as -1.
    EXPECT_EQ(theme->GetAssetWindowWidth(), -1);
    ASSERT_EQ(theme->GetAspects()->GetCount(), 1);
    ASSERT_NE(theme->GetDefaultAspect(), nullptr);
    EXPECT_EQ(theme->GetDefaultAspect()->GetName(), VQString(u"4:3 TV Standard"));
    EXPECT_EQ(theme->GetDefaultAspect()->GetWidth(), 16000);
    EXPECT_NE(theme->GetActorRenderer(), nullptr);
    EXPECT_NE(theme->GetAnalysisRenderer(), nullptr);
    EXPECT_NE(theme->GetPreviewRenderer(), nullptr);
    // Children are kept in name order.
    EXPECT_EQ(Tree(*theme),
              "Actors (16, 5)\n"
              "  Miscellaneous (16, 1)\n"
              "Actors - Internal (17, 4)\n"
              "Asset Source Files (15, 0)\n"
              "Displayed Media Assets (13, 4)\n"
              "  Movie Clips (13, 9)\n"
              "  Pictures (13, 9)\n"
              "  Sounds (13, 9)\n"
              "  Videos (13, 9)\n"
              "Imported Media Assets (14, 4)\n"
              "  Fonts (22, 0)\n"
              "  Movie Clips (21, 0)\n"
              "  Pictures (18, 0)\n"
              "  Sounds (19, 0)\n"
              "  Videos (20, 0)\n");
    // Slots reach nested folders as well as top ones: Miscellaneous sits one level down, inside
    // Actors.
    EXPECT_EQ(theme->GetFolder(VQCAssetBase::kMiscellaneousSlot)->GetParent(),
              theme->GetFolder(VQCAssetBase::kActorsSlot));
    // Two folders of the tree are called Pictures, one with type 13 and one with type 18, so the
    // slot is checked by type and not by name.
    EXPECT_EQ(theme->GetFolder(VQCAssetBase::kPicturesSlot)->GetType(), VQAssetType::kPicturesFolder);
    EXPECT_EQ(theme->GetFolder(VQCAssetBase::kSourceFilesSlot), theme->GetOwnSourceFolder());
}

TEST(AssetPresentationLibrary, ANewLibraryHasExactlyItsFiveFolders) {
    // There is no Initialize call here: the constructor alone builds the folders of a presentation
    // library.
    Held<VQCAssetPresentation> library;
    EXPECT_EQ(library->GetFlags(), 1u);
    EXPECT_EQ(library->GetType(), -1);
    EXPECT_EQ(Tree(*library),
              "Asset Source Files (15, 1)\n"
              "Displayed Media Assets (13, 5)\n"
              "  Pictures (18, 9)\n"
              "  Sounds (19, 9)\n"
              "  Videos (20, 9)\n");
    EXPECT_EQ(library->GetSourceFolder()->GetType(), VQAssetType::kSourceFilesFolder);
    EXPECT_FALSE(library->IsImporting());
}

// ---- aspects ----

TEST(AssetTheme, DeletingTheDefaultAspectNeedsASecondOne) {
    auto theme = NewTheme();
    // The only aspect is refused: the call returns null and the list keeps its one entry.
    EXPECT_EQ(theme->DeleteDefaultAspect(), nullptr);
    EXPECT_EQ(theme->GetAspects()->GetCount(), 1);
    Held<VQPresentationAspect> other;
    other->SetName(u"16:9");
    theme->GetAspects()->AddSorted(other.get());
    CodeRecorder recorder;
    theme->AddListener(&recorder);
    // On success the return value is the aspect that takes over as default, not the one removed.
    EXPECT_EQ(theme->DeleteDefaultAspect(), other.get());
    EXPECT_EQ(theme->GetDefaultAspect(), other.get());
    EXPECT_EQ(theme->GetAspects()->GetCount(), 1);
    // Code 7154 may come anywhere in the sequence, but 7153 has to be the last code sent.
    EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), 7154), recorder.codes.end());
    EXPECT_EQ(recorder.codes.back(), 7153);
    // The recorder is declared after the theme and so is destroyed before it; it must be taken off
    // the listener list while it still exists.
    theme->RemoveListener(&recorder);
}

TEST(AssetTheme, FitToDefaultAspectKeepsTheAspectsProportions) {
    auto theme = NewTheme();
    // A 4:3 aspect fitted into 800 by 800 keeps the width and cuts the height: 800 * 3 / 4 = 600.
    int32_t width = 800, height = 800;
    theme->FitToDefaultAspect(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // A theme that was never initialized leaves the height at 800 instead of failing.
    Held<VQCAssetTheme> bare;
    width = height = 800;
    bare->FitToDefaultAspect(width, height);
    EXPECT_EQ(height, 800);
}

// ---- undoable properties ----

TEST(AssetTheme, EverySetterIsUndoneAndRedoneWithItsChangeCode) {
    // Declared before the theme, so the history outlives the theme's handle and is still active
    // when that handle lets go.
    ActiveHistory history;
    auto theme = NewTheme();
    const uint8_t otherId[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // Every edit must give a value that differs from the theme's current one, or the before and
    // after bytes would match and the row would fail. A new setter needs a row with its own change
    // code.
    const struct {
        int code;
        std::function<void()> edit;
    } setters[] = {
        {7150, [&] { theme->ApplyImportedBackgroundColor(0x11223344); }},
        {7151, [&] { theme->SetFrameRate(0x0C00); }},
        {7156, [&] { theme->SetOperatingMode(2); }},
        {7157, [&] { theme->SetThemeId(otherId, 24); }},
        {7158, [&] { theme->SetVersion(3, 1, 9); }},
        {7159, [&] { theme->SetDesignerName(VQString(u"N")); }},
        {7160, [&] { theme->SetDesignerCompany(VQString(u"C")); }},
        {7161, [&] { theme->SetDesignerContact(VQString(u"K")); }},
        {7162, [&] { theme->SetDesignerNotes(VQString(u"T")); }},
        {7166, [&] { theme->SetFlag(true); }},
    };
    for (const auto& setter : setters) {
        // Taken anew for each row, because the redo at the end of a row leaves its edit in place:
        // the theme gathers up the changes of all earlier rows.
        const Bytes before = StoreTheme(*theme);
        CodeRecorder recorder;
        theme->AddListener(&recorder);
        {
            // The inner block ends the transaction before anything is checked, so the undo below
            // finds a finished step to take back.
            VQUndoTransaction step(u"edit");
            setter.edit();
        }
        const Bytes after = StoreTheme(*theme);
        EXPECT_NE(after, before) << setter.code;
        EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), setter.code), recorder.codes.end());
        // Emptied so that the next search can only find a code sent by the undo, not the one left
        // over from the edit.
        recorder.codes.clear();
        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_EQ(StoreTheme(*theme), before) << setter.code;
        EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), setter.code), recorder.codes.end());
        ASSERT_TRUE(VQRedoLastTransaction());
        // Redo is checked by the bytes alone; its change codes are not looked at.
        EXPECT_EQ(StoreTheme(*theme), after) << setter.code;
        theme->RemoveListener(&recorder);
    }
}

TEST(AssetTheme, SplashChangesAreReportedByTheTheme) {
    auto theme = NewTheme();
    CodeRecorder recorder;
    theme->AddListener(&recorder);
    // The listener is on the theme while the edits go to its two splash objects. Each edit must
    // reach the theme as exactly one code: 7164 for the designer's splash, then 7165 for the
    // presentation's.
    theme->GetDesignerSplash()->SetStoredPath(VQString(u".\\a.swf"));
    theme->GetPresentationSplash()->SetData(reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_EQ(recorder.codes, (std::vector<int>{7164, 7165}));
    theme->RemoveListener(&recorder);
}

// ---- saving ----

TEST(AssetTheme, StoringNeverChangesTheTheme) {
    ActiveHistory history;
    auto theme = FilledTheme();
    // Both option bits are set, the one combination in which PrepareForSave raises the build, so a
    // build still at 4 shows that plain storing does not take that path.
    theme->SetThemeOptionWord(VQCAssetTheme::kOptionIncrementBuild | VQCAssetTheme::kOptionIncrementBuildStored);
    // Counted after the theme is filled, so any entry added by the two stores would show as a
    // difference.
    const int steps = history.history.GetUndoStack().GetCount();
    const Bytes first = StoreTheme(*theme);
    // Without the mend every store raised the build number: two stores differed.
    EXPECT_EQ(StoreTheme(*theme), first);
    EXPECT_EQ(theme->GetVersionBuild(), 4u);
    EXPECT_EQ(history.history.GetUndoStack().GetCount(), steps);
}

TEST(AssetTheme, TheSaveRaisesTheBuildOnlyWhenBothOptionBitsAreSet) {
    ActiveHistory history;
    const struct {
        uint32_t options;
        uint32_t build;
    } cases[] = {{0, 4}, {1, 4}, {2, 4}, {3, 5}};
    for (const auto& c : cases) {
        // Each case starts from a fresh theme at build 4, so a raise in one case cannot carry over
        // into the next.
        auto theme = FilledTheme();
        theme->SetThemeOptionWord(c.options);
        {
            // PrepareForSave runs inside a transaction, which makes the raised build an undoable
            // step: 4 becomes 5, and undo brings back 4.
            VQUndoTransaction save(u"save");
            theme->PrepareForSave();
        }
        EXPECT_EQ(theme->GetVersionBuild(), c.build) << c.options;
        if (c.build == 5) {
            ASSERT_TRUE(VQUndoLastTransaction());
            EXPECT_EQ(theme->GetVersionBuild(), 4u);
        }
    }
}

// Without the mend the definitions that share a bucket of the dictionary's map (the
// renderers' ids -1 and -2 do) came back in the other order after a load.
TEST(AssetTheme, AThemeStoresLoadsAndStoresAgainTheSameBytes) {
    auto theme = FilledTheme();
    const Bytes stored = StoreTheme(*theme);
    // LoadObject hands over an object without a reference of its own; Held marks it reference
    // counted and adds the first one. Held also accepts null, so the null check can follow.
    Held<VQCAssetTheme> loaded(LoadObject<VQCAssetTheme>(stored));
    ASSERT_NE(loaded.get(), nullptr);
    // Equal bytes also cover the order inside containers, which the single checks below would not
    // notice.
    EXPECT_EQ(StoreTheme(*loaded), stored);
    EXPECT_EQ(loaded->GetDesignerNotes(), VQString(u"Notes\r\nmore"));
    EXPECT_EQ(loaded->GetVersionMinor(), 3u);
    EXPECT_EQ(loaded->GetAspects()->GetCount(), 2);
    ASSERT_NE(loaded->GetDefaultAspect(), nullptr);
    EXPECT_EQ(loaded->GetDefaultAspect()->GetName(), VQString(u"4:3 TV Standard"));
    // The id map finds the four sources of FilledTheme again after the load.
    EXPECT_EQ(loaded->GetIdMap()->GetCount(), 4);
    EXPECT_EQ(loaded->GetNextSourceId(), theme->GetNextSourceId());
    // The parent must be the loaded theme itself, since splash changes are reported through the
    // theme.
    EXPECT_EQ(loaded->GetDesignerSplash()->GetParent(), loaded.get());
    EXPECT_EQ(loaded->GetDesignerSplash()->GetFilePath(), VQString(u".\\designer.swf"));
    // The slot table and the direct accessor must lead to the same folder object, or sources added
    // through one would be missing from the other.
    EXPECT_EQ(loaded->GetFolder(VQCAssetBase::kSourceFilesSlot), loaded->GetOwnSourceFolder());
    EXPECT_EQ(Tree(*loaded), Tree(*theme));
}

TEST(AssetTheme, ADefaultAspectIndexOfMinusOneLoadsWithoutADefault) {
    auto theme = NewTheme();
    Held<VQPresentationAspect> loose;
    loose->SetName(u"loose");
    // The default is not in the list: its index is stored as -1.
    theme->SetDefaultAspect(loose.get());
    Held<VQCAssetTheme> loaded(LoadObject<VQCAssetTheme>(StoreTheme(*theme)));
    ASSERT_NE(loaded.get(), nullptr);
    // An index of -1 gives no default at all; the load does not fall back to the one aspect that
    // is in the list.
    EXPECT_EQ(loaded->GetDefaultAspect(), nullptr);
    EXPECT_EQ(loaded->GetAspects()->GetCount(), 1);
}

TEST(AssetTheme, EveryCutOfASavedThemeIsAnArchiveError) {
    auto theme = FilledTheme();
    const Bytes stored = StoreTheme(*theme);
    // Every cut point up to a few hundred bytes, then every 7th (the theme is long).
    for (size_t cut = 0; cut < stored.size(); cut += cut < 400 ? 1 : 7) {
        // Holds the first cut bytes, from none at all up to less than the full length: cuts 0 to
        // 400 one by one, then 407, 414 and so on. The complete data is never among them, so every
        // round has to throw.
        Bytes part(stored.begin(), stored.begin() + long(cut));
        EXPECT_THROW(LoadObject<VQCAssetTheme>(part), VQArchiveException) << "cut at " << cut;
    }
}

// ---- theme information ----

TEST(AssetThemeInfo, Version2IsWrittenInItsOrder) {
    auto theme = FilledTheme();
    // Serialize handles both directions and is not const, while the getter returns a const
    // reference, hence the cast. The id bytes come from the theme itself, so the test needs no
    // fixed id.
    const Bytes themeId = StoreWith([&](VQArchive& ar) { const_cast<VQUniqueID&>(theme->GetThemeId()).Serialize(ar); });
    const Bytes designerId =
        StoreWith([&](VQArchive& ar) { const_cast<VQUniqueID&>(theme->GetDesignerId()).Serialize(ar); });
    const Bytes texts = StoreWith([&](VQArchive& ar) {
        ar << VQString(u"Plain") << VQString(u"Ada") << VQString(u"Works") << VQString(u"ada@example.org")
           << VQString(u"Notes\r\nmore");
    });
    // The expected order is block version, theme id, theme version, designer id, then the five
    // texts. Numbers are 32 bits with the low byte first, so version 2 is 2, 0, 0, 0.
    Bytes expected = {2, 0, 0, 0};
    expected.insert(expected.end(), themeId.begin(), themeId.end());
    // The 2.3.4 of FilledTheme as three 32-bit numbers.
    const Bytes version = {2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    expected.insert(expected.end(), version.begin(), version.end());
    expected.insert(expected.end(), designerId.begin(), designerId.end());
    expected.insert(expected.end(), texts.begin(), texts.end());
    EXPECT_EQ(ThemeInfo(*theme), expected);
}

TEST(AssetThemeInfo, Version1ReadsWithTheVersionLastAndVersion3Fails) {
    auto theme = FilledTheme();
    const Bytes themeId = StoreWith([&](VQArchive& ar) { const_cast<VQUniqueID&>(theme->GetThemeId()).Serialize(ar); });
    const Bytes designerId =
        StoreWith([&](VQArchive& ar) { const_cast<VQUniqueID&>(theme->GetDesignerId()).Serialize(ar); });
    const Bytes texts = StoreWith([&](VQArchive& ar) {
        ar << VQString(u"Old") << VQString(u"B") << VQString(u"C") << VQString(u"D") << VQString(u"E");
    });
    // Version 1 has the same parts, but the theme version follows the texts instead of the theme
    // id.
    Bytes v1 = {1, 0, 0, 0};
    for (const Bytes* part : {&themeId, &designerId, &texts}) v1.insert(v1.end(), part->begin(), part->end());
    const Bytes version = {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0};
    v1.insert(v1.end(), version.begin(), version.end());
    auto reader = NewTheme();
    LoadWith(v1, [&](VQArchive& ar) { reader->SerializeThemeInfo(ar); });
    EXPECT_EQ(reader->GetName(), VQString(u"Old"));
    EXPECT_EQ(reader->GetDesignerNotes(), VQString(u"E"));
    EXPECT_EQ(reader->GetVersionMajor(), 7u);
    EXPECT_EQ(reader->GetVersionBuild(), 9u);
    // The reader was made as a theme of its own, so an equal id shows that it was taken from the
    // data.
    EXPECT_EQ(reader->GetThemeId(), theme->GetThemeId());
    // Version 2 reads back what it wrote.
    auto again = NewTheme();
    LoadWith(ThemeInfo(*theme), [&](VQArchive& ar) { again->SerializeThemeInfo(ar); });
    EXPECT_EQ(ThemeInfo(*again), ThemeInfo(*theme));
    Bytes v3 = v1;
    // Byte 0 is the low byte of the block version, so this turns 1 into 3 and leaves the rest
    // alone.
    v3[0] = 3;
    // A try block instead of EXPECT_THROW, because the cause inside the exception is checked too;
    // FAIL is reached only if nothing was thrown.
    try {
        LoadWith(v3, [&](VQArchive& ar) { reader->SerializeThemeInfo(ar); });
        FAIL();
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
    // The failed read left the theme as it was.
    EXPECT_EQ(reader->GetName(), VQString(u"Old"));
}

// ---- the presentation library with the theme ----

TEST(AssetPresentationLibrary, ImportsOfTheAuthorLandInTheAttachedLibrary) {
    auto theme = NewTheme();
    Held<VQCAssetPresentation> library;
    theme->SetPresentationLibrary(library.get());
    EXPECT_EQ(library->GetParent(), theme.get());
    // The range goes in and out: an import that comes in with 0 leaves with 1 when it is sent to
    // the attached library.
    int32_t range = 0;
    EXPECT_EQ(theme->RouteImport(range), library->GetSourceFolder());
    EXPECT_EQ(range, 1);
    range = 2;
    // Range 2 (0xC001 to 0xFFFE) belongs to the theme: its sources stay in the theme.
    EXPECT_EQ(theme->RouteImport(range), theme->GetOwnSourceFolder());
    theme->SetPresentationLibrary(nullptr);
    EXPECT_EQ(library->GetParent(), nullptr);
    // Reset because the same variable last carried 2. Without a library, range 0 also ends up in
    // the theme's own folder.
    range = 0;
    EXPECT_EQ(theme->RouteImport(range), theme->GetOwnSourceFolder());
}

TEST(AssetPresentationLibrary, TheThemeFindsTheLibrarysAssetsAndSources) {
    auto theme = NewTheme();
    Held<VQCAssetPresentation> library;
    Held<VQCAsset> picture;
    picture->SetName(u"Holiday");
    picture->SetSymbolName(VQString(u"HolidaySymbol"));
    picture->SetType(VQAssetType::kImage);
    // The picture and its source join the library before the library is attached, so attaching has
    // to make existing content known to the theme, not just later additions.
    library->GetDisplayedFolder()->AddChild(picture.get());
    // The id comes from the theme's counter although the source lives in the library, which keeps
    // ids distinct across both.
    auto* source = AddSourceTo<VQCAssetSource>(library->GetSourceFolder(), int32_t(theme->TakeNextSourceId()),
                                               u"Holiday.png", u".\\Holiday.png");
    // The picture refers to its source by id, not by pointer; GetSource below has to resolve that
    // id to the same object.
    picture->SetSourceId(source->GetSourceId());
    theme->SetPresentationLibrary(library.get());
    // The lookup by name ignores case: "holiday" finds "Holiday".
    EXPECT_EQ(theme->FindByName(VQString(u"holiday")), picture.get());
    EXPECT_EQ(theme->FindBySymbolName(VQString(u"HolidaySymbol")), picture.get());
    VQUndoObject* named = nullptr;
    EXPECT_TRUE(theme->GetNameMap()->Lookup(VQString(u"HolidaySymbol"), named));
    EXPECT_EQ(picture->GetSource(), source);
    EXPECT_TRUE(picture->IsSourceCurrent());
    theme->SetPresentationLibrary(nullptr);
}

TEST(AssetPresentationLibrary, ALibraryStoresLoadsAndStoresAgainTheSameBytes) {
    Held<VQCAssetPresentation> library;
    // The ids are written out because no theme is attached whose counter could supply them.
    AddSourceTo<VQCAssetSourceImage>(library->GetSourceFolder(), 0x10000000, u"a.png", u".\\a.png");
    AddSourceTo<VQCAssetSourceSWF>(library->GetSourceFolder(), 0x10000001, u"b.swf", u".\\b.swf");
    const Bytes stored = StoreObject(library.get());
    Held<VQCAssetPresentation> loaded(LoadObject<VQCAssetPresentation>(stored));
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(StoreObject(loaded.get()), stored);
    EXPECT_EQ(loaded->GetUniqueID(), library->GetUniqueID());
    EXPECT_EQ(loaded->GetSourceFolder()->GetChildren()->GetCount(), 2);
    // The parent link is checked on its own, as it has to point at the loaded library and not at
    // the stored one.
    EXPECT_EQ(loaded->GetSourceFolder()->GetParent(), loaded.get());
}

TEST(AssetPresentationLibrary, AStoredLibraryWithoutASourceFolderLoadsWithoutOne) {
    Held<VQCAssetPresentation> library;
    // Removes the folder the constructor made, so the stored data has none; loading must accept
    // that and not make up a replacement.
    library->RemoveChild(library->GetSourceFolder());
    Held<VQCAssetPresentation> loaded(LoadObject<VQCAssetPresentation>(StoreObject(library.get())));
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(loaded->GetSourceFolder(), nullptr);
    EXPECT_FALSE(loaded->IsImporting());
}

TEST(AssetPresentationLibrary, UndoingTheIdChangeRestoresItsBytes) {
    ActiveHistory history;
    Held<VQCAssetPresentation> library;
    const VQUniqueID before = library->GetUniqueID();
    VQUniqueID other;
    uint8_t bytes[24];
    // SetUniqueId takes raw bytes, so those of a second id are copied out first; that id then
    // serves as the expected value.
    other.GetBytes(bytes, 24);
    CodeRecorder recorder;
    library->AddListener(&recorder);
    {
        VQUndoTransaction step(u"id");
        library->SetUniqueId(bytes, 24);
    }
    EXPECT_EQ(library->GetUniqueID(), other);
    // Only codes sent by the undo may count for the search for 8300.
    recorder.codes.clear();
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(library->GetUniqueID(), before);
    EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), 8300), recorder.codes.end());
    library->RemoveListener(&recorder);
}

// ---- theme asset data ----

TEST(AssetTheme, ReadAssetFileBuildsAThemeFromTheSampleThemesDictionary) {
    const fs::path movie = fs::path(VQ_THEME_MOVIES) / "plain.swf";
    // The movie is a product of the build, so the test is skipped when it is absent instead of
    // failing.
    if (!fs::exists(movie)) GTEST_SKIP() << "the sample theme was not built";
    Held<VQRenderDictionary> dictionary;
    auto* root = new VQRenderSpriteDef(-1, 0, dictionary.get());
    // Marked as reference counted but given no reference by the test, which keeps none of its own
    // and works on the root only while the dictionary lives.
    root->SetRefCounted();
    dictionary->SetDefinition(-1, root);
    VQRenderSWFFilter filter;
    ASSERT_TRUE(filter.LoadFile(Text(movie), 1, nullptr, dictionary.get(), root, false));
    // Builds the layout that ReadAssetFile expects: the dictionary, then the background color,
    // then the frame rate, each of the last two as 32 bits.
    const Bytes data = StoreWith([&](VQArchive& ar) {
        // Marks the whole int32 range, negative ids such as the root's -1 included, before the
        // dictionary is written; the definition counts are compared below.
        dictionary->MarkIdRange(INT32_MIN, INT32_MAX);
        dictionary->Serialize(ar);
        ar.WriteU32(0xEEDDCCFF);
        ar.WriteU32(0x1800);
    });
    // Initialize is left out on purpose of the check: ReadAssetFile alone must provide the Actors
    // folder and default aspect tested at the end.
    Held<VQCAssetTheme> theme;
    LoadWith(data, [&](VQArchive& ar) { theme->ReadAssetFile(ar); });
    EXPECT_TRUE(theme->GetStateWord() & VQCAssetTheme::kStateFromAssetData);
    EXPECT_EQ(theme->GetBackgroundColor(), 0xEEDDCCFFu);
    EXPECT_EQ(theme->GetFrameRate(), 0x1800u);
    EXPECT_EQ(theme->GetDictionary()->GetDefinitionCount(), dictionary->GetDefinitionCount());
    ASSERT_NE(theme->GetDictionary()->FindByName(VQString(u"PlainPanel")), nullptr);
    const int32_t key = theme->GetDictionary()->FindByName(VQString(u"PlainPanel"))->GetAssetKey();
    EXPECT_EQ(key, 0x10000000);
    // The read uses up a single key: definitions share 0x10000000, and the next free id is one
    // higher.
    EXPECT_EQ(theme->GetNextSourceId(), 0x10000001u);
    // Every named definition of the data that makes an asset has one, from the data's key.
    int made = 0;
    theme->GetDictionary()->ForEachName([&](const VQString& name, int32_t id) {
        VQRenderDefinition* definition = theme->GetDictionary()->GetDefinition(id);
        VQUndoObject* asset = nullptr;
        theme->GetNameMap()->Lookup(name, asset);
        const int32_t kind = VQAssetImport::ClassifyDefinition(name, *theme, theme->GetDictionary());
        // Names that make no asset, design elements and names without a definition are passed over
        // before the asset is required to exist.
        if (kind == VQAssetImport::kNoAsset || kind == VQAssetImport::kDesignElement || !definition) return;
        // Inside the lambda a failed ASSERT leaves only this call; the walk goes on with the next
        // name.
        ASSERT_NE(asset, nullptr) << name.ToUtf8();
        // Fonts are the exception to the shared key: they carry kSharedFontKey.
        EXPECT_EQ(static_cast<VQCAsset*>(asset)->GetSourceId(),
                  kind == VQAssetImport::kFont ? VQAssetIds::kSharedFontKey : key);
        ++made;
    });
    // Guards against a walk that skipped every name and so checked nothing.
    EXPECT_GT(made, 0);
    EXPECT_NE(theme->GetFolder(VQCAssetBase::kActorsSlot), nullptr);
    EXPECT_NE(theme->GetDefaultAspect(), nullptr);
}


TEST(AssetTheme, AnAspectThatOutlivesItsThemeNoLongerCallsIt) {
    ActiveHistory history;
    Held<VQPresentationAspect> survivor;
    {
        auto theme = NewTheme();
        Held<VQPresentationAspect> other;
        other->SetName(u"16:9");
        theme->GetAspects()->AddSorted(other.get());
        // Held has no assignment, so the swap is done by hand: release the aspect made by the
        // constructor, take the theme's default, and add the reference that Held's destructor will
        // give back.
        survivor.p->Release();
        survivor.p = theme->GetDefaultAspect();
        survivor.p->AddRef();
        // Declared last in the block, so the transaction closes first, while the handles of the
        // theme and the other aspect still exist.
        VQUndoTransaction step(u"delete aspect");
        theme->DeleteDefaultAspect();
    }
    // The entries held the theme: with them gone it is destroyed, the aspect lives on.
    history.history.Clear();
    // Without the mend the removed aspect still named the destroyed theme as listener.
    survivor->SetSizeTwips(100, 100);
    EXPECT_EQ(survivor->GetWidth(), 100);
}
