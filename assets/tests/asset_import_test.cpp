/*
 * Runs movies, pictures and sounds through import, update and removal, and checks what reaches the
 * theme's source folder, name map, render dictionary and asset folders. A test usually opens an
 * undo history, a recording host and a temporary folder, builds a theme in that folder, acts on it
 * and then reads the host's messages next to the theme's state. Undo, redo and refusals are often
 * judged by comparing stored bytes from before and after, since a step that restored the visible
 * assets could still leave other state changed. Probes and source factories are shared settings,
 * so a test that swaps one keeps the old value and puts it back before the next test runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/conversion/VQConversionHandOver.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetScriptBudget.h"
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
#include "swf/movie/VQRenderSWFFilter.h"

using namespace asset_test;
namespace fs = std::filesystem;

namespace {

// Collects progress texts in the vector handed over as the context, so the caller must pass a
// vector of VQString that outlives the callback. A call without a text adds nothing.
bool ProgressTexts(void* context, int32_t, const VQString* text) {
    if (text) static_cast<std::vector<VQString>*>(context)->push_back(*text);
    return true;
}

// Compares whole texts, not parts of them: "Removing Obsolete Asset" alone would not match
// "Removing Obsolete Asset: HalfActor".
bool Contains(const std::vector<VQString>& texts, const char16_t* wanted) {
    for (const VQString& text : texts)
        if (text == VQString(wanted)) return true;
    return false;
}

}  // namespace

// Follows one import through each place that must agree on it: the source folder, the id map, the
// name map, the dictionary and the source's own list of contributed names. It then undoes and
// redoes the import as a single step.
TEST(AssetImport, AMovieIsMergedIntoSourceDefinitionsAndAssetsAndUndoneWhole) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    auto theme = ThemeIn(folder.path);
    // Taken before the import, as undo is compared with it further down. Snapshot blanks the next
    // source id, which the import uses up and undo does not return.
    const Bytes before = Snapshot(*theme);
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    auto* source = SourceNamed<VQCAssetSourceSWF>(*theme, u"Library.swf");
    ASSERT_NE(source, nullptr);
    // The source has to carry an id from the source range and be found under it in the theme's id
    // map, as the very same object. Assets and definitions refer to their source by this id alone.
    EXPECT_TRUE(VQAssetIds::IsSourceId(source->GetSourceId()));
    VQUndoObject* registered = nullptr;
    EXPECT_TRUE(theme->GetIdMap()->Lookup(uint32_t(source->GetSourceId()), registered));
    EXPECT_EQ(registered, source);

    // Each row gives a symbol exported by the movie, the exact class its asset must have and the
    // theme folder it must land in.
    const struct {
        const char16_t* symbol;
        const VQRuntimeClass* kind;
        VQCAssetBase::FolderSlot folder;
    } expected[] = {
        {u"Shrinker", VQ_RUNTIME_CLASS(VQCAssetMovieClip), VQCAssetBase::kMovieClipsSlot},
        {u"HalfActor", VQ_RUNTIME_CLASS(VQCAssetMovieClip), VQCAssetBase::kMovieClipsSlot},
        {u"Changer", VQ_RUNTIME_CLASS(VQCAssetMovieClip), VQCAssetBase::kMovieClipsSlot},
    };
    // The asset, the definition of the same name and the source are tied by one id: the
    // definition's asset key and the asset's source id both equal the source's id. A use count of
    // 1 stands for this single source.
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
        // The source lists what it contributed by symbol, and the entry must be the asset the
        // theme itself finds, not a second object of the same name.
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
    // A name that the dictionary does not define is answered with kNoAsset, not taken for some
    // default kind.
    EXPECT_EQ(VQAssetImport::ClassifyDefinition(u"Nobody", *theme, theme->GetDictionary()), VQAssetImport::kNoAsset);

    // The state after the import is kept before undoing, so that redo can be held to the same
    // bytes. Undo is compared with the first snapshot, redo with this one.
    const Bytes after = Snapshot(*theme);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_TRUE(SameBytes(after, Snapshot(*theme)));
    EXPECT_TRUE(host.messages.empty());
}

// A second import of the same path must fail with one message and leave the undo stack as long as
// it was.
TEST(AssetImport, TheSameFileTwiceIsRefusedWithItsPath) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-twice");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    // Counted after the first import and before the second, so a step left behind by the refusal
    // would show as a difference.
    const int undoEntries = VQUndoManager::Get().GetUndoStack()->GetCount();
    EXPECT_FALSE(Import(*theme, folder.path / "Library.swf"));
    ASSERT_EQ(host.messages.size(), 1u);
    // Find gives the offset of a match. Zero therefore means that the message starts with this
    // text, while the check below accepts the path at any offset.
    EXPECT_EQ(host.messages[0].text.Find(u"Failed to add asset file."), 0);
    EXPECT_GE(host.messages[0].text.Find(Text(folder.path / "Library.swf").c_str()), 0);
    EXPECT_EQ(VQUndoManager::Get().GetUndoStack()->GetCount(), undoEntries);
}

// The same movie under a second file name brings the same symbols again. Answering no to the
// question must take back all that the second import had done, its source included.
TEST(AssetImport, DuplicateNamesAreAskedAndDecliningLeavesNothing) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-duplicates");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Again.swf");
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    // The state to return to is the one with the first import in it, not the empty theme.
    const Bytes imported = Snapshot(*theme);
    host.answer = VQAssetHost::kAnswerNo;
    EXPECT_FALSE(Import(*theme, folder.path / "Again.swf"));
    // The list covers both imports, so a count of one also shows that the first import, which met
    // no duplicates, asked nothing.
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].Find(u"Duplicate asset names were encounted"), 0);
    EXPECT_GE(host.questions[0].Find(u"Again.swf"), 0);
    EXPECT_EQ(SourceNamed(*theme, u"Again.swf"), nullptr);
    // The declined import is rolled back but must not be offered for redo, or a redo would bring
    // in what the user has just turned down.
    EXPECT_EQ(RedoCount(), 0);
    EXPECT_TRUE(SameBytes(imported, Snapshot(*theme)));
    EXPECT_TRUE(host.messages.empty());
}

// With the question switched off, a second movie with the same symbols is accepted and shares the
// assets already there. The test then takes the two sources away again to show the order this
// sharing demands.
TEST(AssetImport, WithTheWarningOffDuplicatesBeepAndMapOntoTheThemesSymbols) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-beep");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Again.swf");
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    const int32_t definitions = theme->GetDictionary()->GetDefinitionCount();
    // Inverting the flag leaves all the other warnings on and clears just the one for duplicate
    // names.
    host.warningFlags = ~VQAssetImport::kWarnDuplicateNames;
    ASSERT_TRUE(Import(*theme, folder.path / "Again.swf"));
    EXPECT_TRUE(host.questions.empty());
    // The whole list is compared: one beep for the import, however many of its symbols were
    // duplicates.
    EXPECT_EQ(host.beeps, (std::vector<VQMessageIcon>{VQAssetHost::kIconInformation}));
    auto* first = SourceNamed(*theme, u"Library.swf");
    auto* second = SourceNamed(*theme, u"Again.swf");
    ASSERT_NE(second, nullptr);
    // Every symbol was a duplicate: nothing new came in and the existing assets count
    // one more user each.
    EXPECT_EQ(theme->GetDictionary()->GetDefinitionCount(), definitions);
    // The count goes from 1 to 2 because two sources now use the asset, but its source id stays
    // that of the first source, which still owns it.
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetUseCount(), 2);
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetSourceId(), first->GetSourceId());
    // The first source keeps its dependents keyed by the id of the using source, with the owning
    // source's id as the value. This entry is what ties the second source to the first.
    uint32_t owner = 0;
    EXPECT_TRUE(first->GetDependents()->Lookup(uint32_t(second->GetSourceId()), owner));
    EXPECT_EQ(owner, uint32_t(first->GetSourceId()));

    // The first source cannot go while the second uses its symbols; the message names it.
    EXPECT_FALSE(VQAssetSourceUpdate::RemoveSource(*theme, first));
    // The refusal gives one message with the stop icon. It opens with the source that was to be
    // removed and names the user that holds it further on.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].icon, VQAssetHost::kIconStop);
    EXPECT_EQ(host.messages[0].text.Find(u"The source asset \"Library.swf\""), 0);
    EXPECT_GE(host.messages[0].text.Find(u"Again.swf"), 0);
    // The refused removal must leave the source in its folder, as the pointer to it is used again
    // below.
    ASSERT_NE(SourceNamed(*theme, u"Library.swf"), nullptr);
    // Removing the second first, then the first, takes every asset with them.
    EXPECT_TRUE(VQAssetSourceUpdate::RemoveSource(*theme, second));
    // Removing the second source lowers the count from 2 to 1 and the asset stays. The removal
    // below takes the last user away, and the asset and its definition go with it.
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetUseCount(), 1);
    EXPECT_TRUE(VQAssetSourceUpdate::RemoveSource(*theme, first));
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker"), nullptr);
    EXPECT_EQ(SourceNamed(*theme, u"Library.swf"), nullptr);
    EXPECT_EQ(theme->GetDictionary()->FindByName(u"Shrinker"), nullptr);
}

namespace {

// A picture of the size ("24x16") in a folder made for it.
bool MakeSizedPicture(const fs::path& file, const std::string& size) {
    // Creates the missing folders above the file, so pictures of the same name can lie in "a" and
    // "b". A folder that exists already is no error.
    fs::create_directories(file.parent_path());
    // The command goes through a shell, so the path stands in single quotes. Paths given here must
    // not contain a single quote themselves.
    const std::string command =
        ConvertCommand() + " -size " + size + " gradient:red-blue '" + file.string() + "' 2>/dev/null";
    // Both the exit status and the file are checked. A caller can then stop at the picture instead
    // of failing later in an import with a less clear reason.
    return std::system(command.c_str()) == 0 && fs::exists(file);
}

// The movie's bytes, uncompressed ("FWS"), with the font id of its first text field set
// to the id of its first definition of the tag code (0: an id nothing defines).
std::string WithTextFieldFont(const fs::path& movie, int32_t targetTag) {
    // Opened as binary so that no byte of the movie is translated while it is read.
    std::ifstream in(movie, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as the
    // declaration of a function.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VQRenderSWFFilter::MovieData data;
    // Unpacking comes first because the tags of a compressed movie cannot be walked or patched in
    // place. Any result but kNone ends in an empty string, which callers must take as failure.
    if (VQRenderSWFFilter::Unpack(reinterpret_cast<const uint8_t*>(file.data()), file.size(), data) !=
        VQRenderSWFFilter::kNone)
        return std::string();
    // Copies the unpacked movie into a string of its own, so the patching below changes neither
    // the file's text nor the filter's data.
    std::string bytes(reinterpret_cast<const char*>(data.bytes), data.size);
    // The bytes are now uncompressed, so the signature must begin with 'F'. A 'C' left from a
    // compressed movie would make a reader try to inflate them again.
    bytes[0] = 'F';
    // Reads two bytes, low byte first. The casts to uint8_t matter where char is signed: a byte of
    // 0x80 or more would otherwise spread its sign into the upper bits.
    auto u16 = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
    // Size in bytes of a packed rectangle: five bits give the width of a field, four fields of
    // that width follow, and the sum is rounded up to whole bytes. With a field width of 15 that
    // is 5 + 60 = 65 bits, so (65 + 7) / 8 = 9 bytes.
    auto rectBytes = [&](size_t at) { return (5 + 4 * (uint8_t(bytes[at]) >> 3) + 7) / 8; };
    // The first tag follows the 8 bytes of signature, version and length, the frame rectangle, and
    // 4 bytes of frame rate and frame count. With a rectangle of 9 bytes the walk starts at 8 + 9
    // + 4 = 21.
    size_t at = 8 + rectBytes(8) + 4;
    // Zero means not found yet. It cannot be a real position, since the tags start behind the
    // header.
    size_t fontIdAt = 0;
    // Stays in place when no tag of the wanted code turns up, and also marks the target as not
    // found yet in the loop below.
    int32_t target = 0x7000;
    while (at + 2 <= bytes.size()) {
        // A tag header packs the code into the upper ten bits and the length into the lower six.
        // For example 0x0985 gives code 0x0985 >> 6 = 38 and length 5.
        const size_t header = u16(at);
        const int32_t code = int32_t(header >> 6);
        size_t length = header & 0x3F, body = at + 2;
        // A length field of 0x3F says that the real length follows as 32 bits, so the body starts
        // 6 bytes after the tag's start instead of 2.
        if (length == 0x3F) {
            length = u16(at + 2) | u16(at + 4) << 16;
            body = at + 6;
        }
        // Code 0 ends the movie. As the walk stops here before looking for the target, a targetTag
        // of 0 never matches and the id stays 0x7000.
        if (code == 0) break;
        // Once a position is found, later text fields are passed over, so just one field is
        // changed.
        if (code == 37 && !fontIdAt) {
            // The body starts with the field's own id of 2 bytes, then its bounds, then 2 bytes of
            // flags. The font id comes right after the flags, and only when the lowest bit of the
            // first flag byte is set.
            const size_t flags = body + 2 + rectBytes(body + 2);
            if (uint8_t(bytes[flags]) & 0x01) fontIdAt = flags + 2;  // HasFont
        }
        // A definition's id is the first two bytes of its body. The first match wins, and for code
        // 37 that makes the target the id of a text field.
        if (code == targetTag && target == 0x7000) target = int32_t(u16(body));
        at = body + length;
    }
    // No text field with a font means that there is nothing to redirect. The empty result lets the
    // caller's assertion stop the test.
    if (!fontIdAt) return std::string();
    // Overwrites the two id bytes in place, low byte first, so 0x7000 becomes 0x00 and 0x70. The
    // size does not change, and all the tag lengths stay valid.
    bytes[fontIdAt] = char(target & 0xFF);
    bytes[fontIdAt + 1] = char(target >> 8);
    return bytes;
}

}  // namespace

// Files refused outside a drop: before a transaction opens (nothing reads them) and
// after it opened without recording anything (no source class for the kind). Without
// the mend each refusal undid the author's previous import and emptied the redo stack.
TEST(AssetImport, ARefusedFileLeavesTheAuthorsUndoAndRedoSteps) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-refused");
    ASSERT_TRUE(MakeImportPicture(folder.path / "first.png"));
    ASSERT_TRUE(MakeImportPicture(folder.path / "second.png"));
    ASSERT_TRUE(MakeImportPicture(folder.path / "third.png"));
    folder.Write("notes.txt", "nothing any reader knows");
    folder.Write("empty.png", "");
    // Two imports and one undo leave a step on both stacks: the first picture to undo and the
    // second to redo. Without the redo step, a refusal that cleared that stack would go unnoticed.
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "first.png"));
    ASSERT_TRUE(Import(*theme, folder.path / "second.png"));
    ASSERT_TRUE(VQUndoLastTransaction());
    const Bytes before = Snapshot(*theme);
    const int undoEntries = VQUndoManager::Get().GetUndoStack()->GetCount();
    const int redoEntries = RedoCount();
    ASSERT_GT(redoEntries, 0);

    // One refusal, checked in full. The messages are cleared first because the host collects them
    // over the whole test. An ASSERT in here leaves just the lambda, so the next file is still
    // tried.
    auto refuse = [&](const fs::path& file) {
        SCOPED_TRACE(file.filename().string());
        host.messages.clear();
        EXPECT_FALSE(Import(*theme, file));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_GE(host.messages[0].text.Find(Text(file.filename()).c_str()), 0);
        EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
        EXPECT_EQ(VQUndoManager::Get().GetUndoStack()->GetCount(), undoEntries);
        // The first picture is the newest undoable import, so it is the one that a wrongly placed
        // undo would take away.
        EXPECT_NE(SourceNamed<VQCAssetSourceImage>(*theme, u"first.png"), nullptr);
    };
    refuse(folder.path / "notes.txt");
    refuse(folder.path / "empty.png");
    // An equal count alone would not show that the entry still works, so the redo below must
    // really bring the second picture back.
    EXPECT_EQ(RedoCount(), redoEntries);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_NE(SourceNamed<VQCAssetSourceImage>(*theme, u"second.png"), nullptr);

    // The kind is known but nothing makes its source: the import's transaction opened
    // and recorded nothing.
    const Bytes imported = Snapshot(*theme);
    // Counted anew, because the redo above moved a step from the redo stack to the undo stack.
    const int entries = VQUndoManager::Get().GetUndoStack()->GetCount();
    // A null factory leaves the picture kind without a source class. The call returns the old
    // factory, which has to be kept for putting it back.
    VQImportSourceFactory oldFactory = VQSetImportSourceFactory(VQImportSourceKind::kImage, nullptr);
    host.messages.clear();
    EXPECT_FALSE(Import(*theme, folder.path / "third.png"));
    // Put back right after the import and ahead of the checks, so later imports of pictures find
    // their factory again whatever the checks say.
    VQSetImportSourceFactory(VQImportSourceKind::kImage, oldFactory);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(SameBytes(imported, Snapshot(*theme)));
    EXPECT_EQ(VQUndoManager::Get().GetUndoStack()->GetCount(), entries);
    EXPECT_NE(SourceNamed<VQCAssetSourceImage>(*theme, u"second.png"), nullptr);
}

// A theme that goes while the history still holds its import (a test program that
// keeps one history for several themes). Without the mend the refused import of the
// next theme undid that import into the destroyed theme.
TEST(AssetImport, AStepOfAThemeThatIsGoneNeverReachesIt) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-gone");
    ASSERT_TRUE(MakeImportPicture(folder.path / "first.png"));
    folder.Write("notes.txt", "nothing any reader knows");
    {
        // The inner scope ends the theme's life here, while the history, declared before it, lives
        // on and still holds the import's step.
        auto gone = ThemeIn(folder.path);
        ASSERT_TRUE(Import(*gone, folder.path / "first.png"));
    }
    auto theme = ThemeIn(folder.path);
    // The refusal must not pop the one step on the stack, as that step belongs to the theme that
    // has gone. The undo below can succeed only if the step is still there.
    EXPECT_FALSE(Import(*theme, folder.path / "notes.txt"));
    // The gone theme's step replays into its own objects only.
    EXPECT_TRUE(VQUndoLastTransaction());
    // Replays the step in both directions, so that both the undo and the redo of the import are
    // run without their theme.
    EXPECT_TRUE(VQRedoLastTransaction());
    EXPECT_TRUE(VQUndoLastTransaction());
}

// Without the mend the second import bound the first one's export name: the first
// asset showed the second picture and the second file got no asset.
TEST(AssetImport, PicturesOfOneFileNameFromTwoFoldersStayTwo) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-same-name");
    // The two pictures share a file name but differ in size, so the bounds of a definition tell
    // which file it was made from.
    ASSERT_TRUE(MakeSizedPicture(folder.path / "a" / "logo.png", "24x16"));
    ASSERT_TRUE(MakeSizedPicture(folder.path / "b" / "logo.png", "10x30"));
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "a" / "logo.png"));
    ASSERT_TRUE(Import(*theme, folder.path / "b" / "logo.png"));
    EXPECT_EQ(theme->GetFolder(VQCAssetBase::kPicturesSlot)->GetChildren()->GetCount(), 2);
    // The first import keeps the plain name and the second gets "-000" appended. The asset, the
    // source and the definition must all agree on that name.
    const struct {
        const char16_t* name;
        const char* folder;
        int32_t width, height;
    } expected[] = {{u"logo.png", "a", 24, 16}, {u"logo.png-000", "b", 10, 30}};
    for (const auto& e : expected) {
        SCOPED_TRACE(VQString(e.name).ToUtf8());
        VQCAsset* asset = AssetNamed(*theme, e.name);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->GetName(), VQString(e.name));
        auto* source = SourceNamed<VQCAssetSourceImage>(*theme, e.name);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(asset->GetSourceId(), source->GetSourceId());
        // The numbered name belongs to the theme alone. The path must still lead to the real
        // "logo.png" in the picture's own folder, where an update would look for it.
        EXPECT_EQ(source->GetNativePath(), (folder.path / e.folder / "logo.png").string());
        VQRenderDefinition* picture = theme->GetDictionary()->FindByName(e.name);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetAssetKey(), source->GetSourceId());
        // Bounds are in twips, 20 to a pixel: the 24x16 picture measures 480 by 320 and the 10x30
        // one 200 by 600.
        const VQRect bounds = picture->GetBoundsField();
        EXPECT_EQ(bounds.right - bounds.left, e.width * 20);
        EXPECT_EQ(bounds.bottom - bounds.top, e.height * 20);
    }
    // Undoing the second leaves the first whole.
    ASSERT_TRUE(VQUndoLastTransaction());
    // The name, the definition and its width of 480 are checked apart, since the first name could
    // survive while being bound to the other picture.
    EXPECT_EQ(AssetNamed(*theme, u"logo.png-000"), nullptr);
    ASSERT_NE(theme->GetDictionary()->FindByName(u"logo.png"), nullptr);
    EXPECT_EQ(theme->GetDictionary()->FindByName(u"logo.png")->GetBoundsField().right -
                  theme->GetDictionary()->FindByName(u"logo.png")->GetBoundsField().left,
              24 * 20);
}

// A movie exporting a symbol named like its own file and one named like the built-in
// "Fonts" folder, imported, stored and reopened. Without the mend the reopened source
// bound its entries by asset name over the whole tree: it held itself (storing it
// never ended) and the Fonts folder (which its removal then took away).
TEST(AssetImport, NamesThatCollideWithTheLibrarysOwnSurviveAReopen) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-colliding");
    fs::copy_file(TestMovie("colliding_names.swf"), folder.path / "Names.swf");
    auto theme = ThemeIn(folder.path);
    ASSERT_TRUE(Import(*theme, folder.path / "Names.swf"));

    // Storing and loading makes the source rebuild its list of contributed names from what was
    // written, which is the step this test is about.
    const Bytes stored = StoreObject(theme.get());
    Held<VQCAssetTheme> reopened(LoadObject<VQCAssetTheme>(stored));
    ASSERT_NE(reopened.get(), nullptr);
    auto* source = SourceNamed<VQCAssetSourceSWF>(*reopened, u"Names.swf");
    ASSERT_NE(source, nullptr);
    VQString key;
    VQUndoObject* value = nullptr;
    // GetNextAssoc moves the position on by itself, so the loop has no step of its own. Each entry
    // must be the same object that the theme finds for that symbol.
    for (VQPosition pos = source->GetContributedNames()->GetStartPosition(); pos;) {
        source->GetContributedNames()->GetNextAssoc(pos, key, value);
        EXPECT_EQ(value, AssetNamed(*reopened, key.c_str())) << key.ToUtf8();
    }
    // Each of these names also belongs to something other than the clip, the first to the source
    // itself and the second to a built-in folder. The entry has to be a movie clip, which neither
    // of those is.
    for (const char16_t* symbol : {u"Names.swf", u"Fonts"}) {
        VQUndoObject* bound = nullptr;
        EXPECT_TRUE(source->GetContributedNames()->Lookup(VQString(symbol), bound));
        EXPECT_NE(VQDynamicCast<VQCAssetMovieClip>(static_cast<VQObject*>(bound)), nullptr) << VQString(symbol).ToUtf8();
    }
    // The pointer is kept for the checks after the removal, which must find this same folder and
    // not a new one made in its place.
    VQCAsset* fonts = reopened->GetFolder(VQCAssetBase::kFontsSlot);
    ASSERT_NE(fonts, nullptr);

    // The reopened theme stores what it read (every second load gives the bytes back:
    // the dictionary's buckets reverse on each load).
    const Bytes once = StoreObject(reopened.get());
    // The bytes go through two loads before they are compared with the first store. After a single
    // load the reversed buckets would show up as a difference.
    Held<VQCAssetTheme> twice(LoadObject<VQCAssetTheme>(once));
    ASSERT_NE(twice.get(), nullptr);
    EXPECT_TRUE(SameBytes(stored, StoreObject(twice.get())));

    // Removing the source takes the clip named "Fonts" with it. The folder of that name must stay
    // in its slot, keep its parent and still be found there by name.
    ASSERT_TRUE(VQAssetSourceUpdate::RemoveSource(*reopened, source));
    EXPECT_EQ(reopened->GetFolder(VQCAssetBase::kFontsSlot), fonts);
    EXPECT_NE(fonts->GetParent(), nullptr);
    EXPECT_EQ(fonts->GetParent()->FindChildByName(fonts->GetName()), fonts);
    EXPECT_EQ(AssetNamed(*reopened, u"Fonts"), nullptr);
}

// Three files whose names differ only in case (three files on Linux). Without the mend the later ones took the export name of the first (the
// library's dictionary ignores case), and the assets' names differed only in case,
// which the library's lookups cannot tell apart.
TEST(AssetImport, NamesThatDifferOnlyInCaseStayApart) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-cased");
    // Besides the case of their names the pictures differ in size, so the three files are not
    // copies of one picture.
    const struct {
        const char* file;
        const char* size;
    } pictures[] = {{"Clip.png", "24x16"}, {"clip.png", "10x30"}, {"CLIP.png", "8x8"}};
    auto theme = ThemeIn(folder.path);
    std::vector<VQRenderDefinition*> definitions;
    // Each file is made just before its import, and the order counts: the later names are the ones
    // that meet a name already taken.
    for (const auto& picture : pictures) {
        ASSERT_TRUE(MakeSizedPicture(folder.path / picture.file, picture.size));
        ASSERT_TRUE(Import(*theme, folder.path / picture.file)) << picture.file;
    }
    VQCAsset* folderOfPictures = theme->GetFolder(VQCAssetBase::kPicturesSlot);
    // An ASSERT, because the comparisons at the end index three definitions and need the loop
    // below to have added that many.
    ASSERT_EQ(folderOfPictures->GetChildren()->GetCount(), 3);
    for (VQUndoObject* element : *folderOfPictures->GetChildren()) {
        auto* asset = static_cast<VQCAsset*>(element);
        SCOPED_TRACE(asset->GetName().ToUtf8());
        // Looking an asset up by its own name must lead back to that asset. Had two names differed
        // only in case, one of the two lookups would give the other asset.
        EXPECT_EQ(folderOfPictures->FindChildByName(asset->GetName()), asset);
        VQRenderDefinition* definition = asset->FindThemeDefinition();
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetAssetKey(), asset->GetSourceId());
        definitions.push_back(definition);
    }
    // Compares all three pairs, since two assets could each have a definition and still share it.
    EXPECT_NE(definitions[0], definitions[1]);
    EXPECT_NE(definitions[0], definitions[2]);
    EXPECT_NE(definitions[1], definitions[2]);
}

// An actor that named itself "Panel" (its display name) already sits in the folder
// the imported symbol "Panel" goes to: the new asset shows a numbered name and keeps
// its symbol, where the sorted insertion would refuse it.
TEST(AssetImport, ASymbolNamedLikeASiblingOfAnotherCaseGetsANumberedName) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-sibling");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    auto theme = ThemeIn(folder.path);
    VQCAsset* miscellaneous = theme->GetFolder(VQCAssetBase::kMiscellaneousSlot);
    Held<VQCAsset> named;
    // The spelling differs from the symbol only in case, so an exact comparison of names would
    // miss the clash in the folder.
    named->SetName(u"PANEL");
    ASSERT_TRUE(miscellaneous->AddChild(named.get(), true));
    ASSERT_TRUE(Import(*theme, folder.path / "Library.swf"));
    // Looked up by symbol, which the clash leaves alone. Only the shown name gets the number, and
    // it is built on the imported spelling: "Panel-000", not "PANEL-000".
    VQCAsset* panel = AssetNamed(*theme, u"Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetParent(), miscellaneous);
    EXPECT_EQ(panel->GetName(), VQString(u"Panel-000"));
    EXPECT_EQ(panel->GetSymbolName(), VQString(u"Panel"));
}

// Without the mend any bytes named like a movie became one when dropped into a folder,
// and a damaged movie merged into the theme was refused without a word.
TEST(AssetImport, AFileThatIsNoWholeMovieIsRefusedNamingIt) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-not-a-movie");
    std::string movie;
    {
        // The block closes the stream once the bytes are read.
        std::ifstream in(TestMovie("media_library.swf"), std::ios::binary);
        movie.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Makes sure that half of the movie is still well longer than its header, so "cut.swf" fails
    // for its missing tags and not for a missing header.
    ASSERT_GT(movie.size(), 200u);
    // The cut movie keeps its header; its tags end past the data.
    const struct {
        // The twelve-byte entry is built with an explicit length because it contains zero bytes;
        // without it the string would end at the first zero, after five bytes. Its length field of
        // 0x0c matches its real size of 12, so that it is not refused merely for a wrong length.
        const char* file;
        std::string bytes;
    } files[] = {
        {"empty.swf", ""},
        {"twelve.swf", std::string("FWS\x08\x0c\x00\x00\x00\x00\x00\x00\x00", 12)},
        {"notes.swf", "nothing any reader knows"},
        {"cut.swf", movie.substr(0, movie.size() / 2)},
    };
    auto theme = ThemeIn(folder.path);
    VQCAsset* target = theme->GetFolder(VQCAssetBase::kMovieClipsSlot);
    const Bytes before = Snapshot(*theme);
    // Tries each file both ways, since a movie put into a folder and one merged into the theme
    // become different kinds of source. Four files give eight refusals, all held to the same first
    // snapshot.
    for (const auto& f : files) {
        folder.Write(f.file, f.bytes);
        for (VQCAsset* into : {target, static_cast<VQCAsset*>(nullptr)}) {
            SCOPED_TRACE(std::string(f.file) + (into ? " into a folder" : " merged"));
            host.messages.clear();
            EXPECT_FALSE(Import(*theme, folder.path / f.file, into));
            EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
            EXPECT_EQ(host.messages.size(), 1u);
            // Leaves this case when there is no message to read, so the checks below do not index
            // an empty list and the other cases still run.
            if (host.messages.empty()) continue;
            EXPECT_GE(host.messages[0].text.Find(Text(f.file).c_str()), 0);
            EXPECT_GE(host.messages[0].text.Find(u"not a movie, or the movie is damaged"), 0);
        }
    }
    // The target folder is looked at once more at the end and must have taken in nothing from any
    // of the attempts.
    EXPECT_EQ(target->GetChildren()->GetCount(), 0);
}

// Several files imported inside one open transaction, with a bad one in the middle. The failure
// may cost no more than its own file, and the whole drop must still be one step for undo.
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
        // The outer transaction is open for the length of this block, and the imports nest in it.
        // When the block ends, what they recorded becomes a single step.
        VQUndoTransaction drop(u"Drop");
        EXPECT_TRUE(Import(*theme, folder.path / "first.png"));
        EXPECT_FALSE(Import(*theme, folder.path / "notes.xyz"));
        // The failed import closed only its own level.
        EXPECT_EQ(VQUndoManager::Get().GetNestingLevel(), 1u);
        // An import after the failure shows that the outer transaction can still record.
        EXPECT_TRUE(Import(*theme, folder.path / "second.png"));
    }
    // Without the savepoint the failure undid the whole drop so far, the first picture too.
    EXPECT_NE(SourceNamed<VQCAssetSourceImage>(*theme, u"first.png"), nullptr);
    // Both pictures are looked up after the transaction has closed, so that neither the failure
    // nor the closing may have dropped one.
    EXPECT_NE(SourceNamed<VQCAssetSourceImage>(*theme, u"second.png"), nullptr);
    EXPECT_EQ(SourceNamed(*theme, u"notes.xyz"), nullptr);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_GE(host.messages[0].text.Find(u"notes.xyz"), 0);
    EXPECT_GE(host.messages[0].text.Find(u"not supported"), 0);
    // One undo has to take back both pictures. Had the imports become separate steps, the first
    // would still be in the theme.
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
}

// A movie with a script that does not end must be refused like any other bad file, with its name
// in the message and the theme unchanged.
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
    // The import had already begun when the script was stopped. What was rolled back must not stay
    // behind as a step to redo.
    EXPECT_EQ(RedoCount(), 0);
}

// Four exported clips whose onEnterFrame never returns. Without the mend each clip's
// classification and preview ran into its own stopped run (every run had its own
// budget) and the import was refused only after all of them: minutes.
TEST(AssetImport, AnImportStopsAtItsFirstRunawayScript) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-runaway-clips");
    fs::copy_file(TestMovie("runaway_clips.swf"), folder.path / "Spinners.swf");
    auto theme = ThemeIn(folder.path);
    const Bytes before = Snapshot(*theme);
    // The counter is read before and after and only the difference is used, so runs stopped
    // earlier in the same program do not count.
    const int64_t stopped = VQAssetScriptBudget::GetStoppedRuns();
    EXPECT_FALSE(Import(*theme, folder.path / "Spinners.swf"));
    // Four clips would run without end, but a difference of exactly 1 shows that the import gave
    // up at the first and did not start the others.
    EXPECT_EQ(VQAssetScriptBudget::GetStoppedRuns() - stopped, 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_GE(host.messages[0].text.Find(u"Spinners.swf"), 0);
    EXPECT_GE(host.messages[0].text.Find(u"ran too long"), 0);
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
    // The budget was the import's: the next one runs scripts again.
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Library.swf");
    // The theme, the host and the history are the same as in the refused import, so a budget left
    // used up would show here. The classification below needs scripts to run as well.
    EXPECT_TRUE(Import(*theme, folder.path / "Library.swf"));
    EXPECT_EQ(VQAssetImport::ClassifyDefinition(u"Panel", *theme, theme->GetDictionary()),
              VQAssetImport::kDesignElement);
}

// A mutated movie whose text field names as its font a shape, a clip, the field itself
// or nothing. Without the mend the import's analysis of the exported clip set the
// non-font as the field's font and called through it (UBSan: invalid vptr).
TEST(AssetImport, ATextFieldWhoseFontIdIsNoFontIsImportedWithoutIt) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-font-id");
    // Each row names the file to write and the tag code whose first definition lends its id as the
    // font. The last row uses 0, for which the helper writes 0x7000.
    const struct {
        const char* file;
        int32_t tag;
    } variants[] = {{"shape.swf", 32}, {"clip.swf", 39}, {"field.swf", 37}, {"missing.swf", 0}};
    auto theme = ThemeIn(folder.path);
    for (const auto& v : variants) {
        SCOPED_TRACE(v.file);
        const std::string movie = WithTextFieldFont(TestMovie("labelled.swf"), v.tag);
        // The helper gives an empty string when it cannot patch the movie. Stopping here keeps
        // that apart from an import that fails.
        ASSERT_FALSE(movie.empty());
        folder.Write(v.file, movie);
        ASSERT_TRUE(Import(*theme, folder.path / v.file));
        // The wrong font must not cost the clip: the symbol still has to arrive as an asset.
        EXPECT_NE(AssetNamed(*theme, u"Labelled"), nullptr);
        // Takes the variant out again, as the next movie exports the same symbol and would
        // otherwise count as a duplicate.
        ASSERT_TRUE(VQUndoLastTransaction());
    }
}

// Giving a target folder changes what a movie becomes: a single clip around the whole file,
// instead of a library whose symbols are merged into the theme.
TEST(AssetImport, AMovieDroppedIntoAFolderStaysWholeAsOneMovieClip) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-blob");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "Whole.SWF");
    auto theme = ThemeIn(folder.path);
    // The pictures folder is not where movie clips go by themselves, so finding the clip in it
    // shows that the given folder decides.
    VQCAsset* target = theme->GetFolder(VQCAssetBase::kPicturesSlot);
    ASSERT_TRUE(Import(*theme, folder.path / "Whole.SWF", target));
    EXPECT_NE(SourceNamed<VQCAssetSourceBlob>(*theme, u"Whole.SWF"), nullptr);
    ASSERT_EQ(target->GetChildren()->GetCount(), 1);
    auto* clip = VQDynamicCast<VQCAssetMovieClip>(static_cast<VQObject*>(target->GetChildren()->GetHead()));
    ASSERT_NE(clip, nullptr);
    // The clip's definition has to be a complete movie, and its description starts with the size
    // of the file.
    EXPECT_NE(VQDynamicCast<VQRenderSWFDef>(clip->FindThemeDefinition()), nullptr);
    EXPECT_EQ(clip->GetDescription().Find(u"File Size:"), 0);
    // The movie's own symbols stay inside it, so a name that a merged import would add is unknown
    // to the theme.
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker"), nullptr);
}

// Replaces both probes by functions that answer from the file name, then checks which kind of
// source, or which message, comes out for each path.
TEST(AssetImport, TheProbesDecideTheSourceOfAFile) {
    struct Probes {
        // The answer is a set of bits: 0x1 for opened, 0x2 for audio and 0x4 for video. So 0x7
        // makes a video source, 0x3 a sound source even though the video probe gave it, and 0x1
        // alone a refusal.
        static int32_t Video(const VQString& path) {
            if (path.Find(u".avi") > 0) return 0x7;  // opened, audio and video
            if (path.Find(u".wma") > 0) return 0x3;  // opened, audio only
            if (path.Find(u".broken") > 0) return 0x1;
            return 0;
        }
        // Has no bit for video: 0x3 makes a sound source, while 0x1 is a file that opens but holds
        // no sound to use.
        static int32_t Audio(const VQString& path) {
            if (path.Find(u".mp3") > 0) return 0x3;
            if (path.Find(u".mute") > 0) return 0x1;
            return 0;
        }
    };
    TempFolder folder("asset-import-probes");
    // The two copies differ only in the case of their extension, so the folder must lie on a file
    // system that tells case apart. On another one the second copy would fail because the file
    // exists.
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "movie.SWF");
    fs::copy_file(TestMovie("media_library.swf"), folder.path / "movie.swf");
    folder.Write("notes.swf", "nothing any reader knows");
    const VQString movies = Text(folder.path) + u"/";
    VQImportProbe oldVideo = VQSetImportProbe(VQImportProbeKind::kVideo, &Probes::Video);
    VQImportProbe oldAudio = VQSetImportProbe(VQImportProbeKind::kAudio, &Probes::Audio);
    // In rows that are not found the kind is just a filler and is not compared. Their message id
    // tells the reasons apart: one for each probe that opened a file but found nothing usable, one
    // for a file neither probe opened, and one for a folder drop that is no movie.
    const struct {
        const char16_t* path;
        bool toFolder;
        bool found;
        VQImportSourceKind kind;
        uint32_t message;
    } cases[] = {
        {u"movie.SWF", false, true, VQImportSourceKind::kMovie, 0},
        {u"movie.swf", true, true, VQImportSourceKind::kMovieBlob, 0},
        {u"notes.swf", true, false, VQImportSourceKind::kMovie, 20034},
        {u"/m/clip.avi", false, true, VQImportSourceKind::kVideo, 0},
        {u"/m/voice.wma", false, true, VQImportSourceKind::kSound, 0},
        {u"/m/song.mp3", false, true, VQImportSourceKind::kSound, 0},
        {u"/m/clip.broken", false, false, VQImportSourceKind::kMovie, 20030},
        {u"/m/song.mute", false, false, VQImportSourceKind::kMovie, 20031},
        {u"/m/notes.txt", false, false, VQImportSourceKind::kMovie, 20032},
    };
    for (const auto& c : cases) {
        // Paths that begin with a slash are used as they are. The others are put behind the
        // temporary folder, where the movie files and the text file really lie.
        const VQString path = VQString(c.path).Find(u"/") == 0 ? VQString(c.path) : movies + c.path;
        const VQImportChoice choice = VQChooseImportSource(path, c.toFolder);
        EXPECT_EQ(choice.found, c.found) << VQString(c.path).ToUtf8();
        if (c.found) {
            EXPECT_EQ(choice.kind, c.kind) << VQString(c.path).ToUtf8();
        }
        EXPECT_EQ(choice.messageId, c.message) << VQString(c.path).ToUtf8();
    }
    // The checks above are all EXPECTs, which do not leave the test, so a wrong answer still leads
    // to these two lines. The probes would otherwise stay in place for later tests.
    VQSetImportProbe(VQImportProbeKind::kVideo, oldVideo);
    VQSetImportProbe(VQImportProbeKind::kAudio, oldAudio);
}

// The probe claims a usable sound, but nothing can make a source for it. The import must then fail
// with one message that names the file.
TEST(AssetImport, ASoundWithoutASourceClassIsNotSupported) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-nosound");
    folder.Write("tone.mp3", "ID3");
    // Answers 0x3, opened with audio, for any path. The choice of a sound source thus does not
    // hang on the three bytes written above.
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

// Changes the file on disk under an imported source and updates it. One symbol has gone, one is
// new, one has changed its kind and one stays, and each case must end in the right asset.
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
    // Nothing has changed on disk yet, so nothing may be marked. This is the base for the two
    // calls after the copy.
    EXPECT_FALSE(VQAssetSourceUpdate::MarkOutdatedSources(*theme));
    fs::copy_file(TestMovie("media_library_v2.swf"), file, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(VQAssetSourceUpdate::MarkOutdatedSources(*theme));
    // The second call is false although the file still differs, as the result tells whether a
    // source was newly marked and not whether one is outdated.
    EXPECT_FALSE(VQAssetSourceUpdate::MarkOutdatedSources(*theme));

    const Bytes before = Snapshot(*theme);
    std::vector<VQString> progress;
    // The theme keeps a pointer to the local vector, so the callback has to be taken off before
    // the test ends.
    theme->SetProgressCallback(&ProgressTexts, &progress);
    CodeRecorder codes;
    theme->AddListener(&codes);
    ASSERT_TRUE(VQAssetSourceUpdate::UpdateAssetFromSource(false, source, *theme));
    // A symbol missing from the new movie must leave both the name map and the dictionary. The
    // progress texts tell a removal for this reason from one for a changed kind.
    EXPECT_EQ(AssetNamed(*theme, u"HalfActor"), nullptr);
    EXPECT_EQ(theme->GetDictionary()->FindByName(u"HalfActor"), nullptr);
    EXPECT_TRUE(Contains(progress, u"Removing Obsolete Asset: HalfActor"));
    EXPECT_TRUE(Contains(progress, u"Removing Changed Asset: Changer"));
    // Without the mend the second user kept the old movie clip alive in its old kind.
    VQCAsset* changer = AssetNamed(*theme, u"Changer");
    // Looked up anew, since a changed kind means a new object of another class, which also moves
    // to that class's own folder.
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(changer->GetRuntimeClass(), VQ_RUNTIME_CLASS(VQCAssetImage));
    EXPECT_EQ(changer->GetParent(), theme->GetFolder(VQCAssetBase::kPicturesSlot));
    ASSERT_NE(AssetNamed(*theme, u"Fresh"), nullptr);
    EXPECT_EQ(AssetNamed(*theme, u"Fresh")->GetSourceId(), source->GetSourceId());
    ASSERT_NE(AssetNamed(*theme, u"Shrinker"), nullptr);
    // The source was already the user of this asset. An update that counted it once more would
    // give 2, and removing the source later would then leave the asset behind.
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetUseCount(), 1);
    // Looks for the two codes anywhere in the record; their order is not checked here.
    EXPECT_NE(std::find(codes.codes.begin(), codes.codes.end(), VQAssetChange::kSourceUpdateBegin), codes.codes.end());
    EXPECT_NE(std::find(codes.codes.begin(), codes.codes.end(), VQAssetChange::kSourceUpdateEnd), codes.codes.end());

    // Undo gives back the assets (the byte-for-byte check of undo is the next test).
    ASSERT_TRUE(VQUndoLastTransaction());
    // Undo has to turn all three changes around: the old kind is back, the removed symbol is back
    // and the new one is gone.
    EXPECT_EQ(AssetNamed(*theme, u"Changer")->GetRuntimeClass(), VQ_RUNTIME_CLASS(VQCAssetMovieClip));
    EXPECT_NE(AssetNamed(*theme, u"HalfActor"), nullptr);
    EXPECT_EQ(AssetNamed(*theme, u"Fresh"), nullptr);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(AssetNamed(*theme, u"Changer")->GetRuntimeClass(), VQ_RUNTIME_CLASS(VQCAssetImage));
    // The recorder is a local declared after the theme and is destroyed before it, so it must
    // leave the theme's listeners first.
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
    // Taken after the marking, so that whatever the marking changes in the theme is part of the
    // state undo must return to.
    const Bytes before = Snapshot(*theme);
    ASSERT_TRUE(VQAssetSourceUpdate::UpdateAssetFromSource(false, source, *theme));
    // Kept before undoing, as redo is compared with the updated state and not with the first one.
    const Bytes after = Snapshot(*theme);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_TRUE(SameBytes(after, Snapshot(*theme)));
}

// Removes a source and walks the removal back and forth. Each direction must restore the exact
// bytes, and undo must announce itself to listeners as the removal did.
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
    // Picks the begin and end codes out of all that was recorded, in the order they came, and then
    // empties the record. Each call thus sees only what happened since the last one.
    auto brackets = [&] {
        std::vector<int> seen;
        for (int code : codes.codes)
            if (code == VQAssetChange::kSourceRemovalBegin || code == VQAssetChange::kSourceRemovalEnd)
                seen.push_back(code);
        codes.codes.clear();
        return seen;
    };
    // The literal numbers also pin the values of the two constants used above: begin is 7103 and
    // end is 7104.
    EXPECT_EQ(brackets(), (std::vector<int>{7103, 7104}));
    ASSERT_TRUE(VQUndoLastTransaction());
    // Undoing sends the same pair in the same order. Listeners see begin before end here too,
    // although the changes in between run backwards.
    EXPECT_EQ(brackets(), (std::vector<int>{7103, 7104}));
    EXPECT_TRUE(SameBytes(before, Snapshot(*theme)));
    ASSERT_NE(AssetNamed(*theme, u"Shrinker"), nullptr);
    // The asset must come back with its single user. A count of 0 or 2 would break the next
    // removal even if the asset looked right.
    EXPECT_EQ(AssetNamed(*theme, u"Shrinker")->GetUseCount(), 1);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_TRUE(SameBytes(after, Snapshot(*theme)));
    theme->RemoveListener(&codes);
}


// The import's own tables choose the sound source by the audio converter's probe; the
// sound converts on the worker and its asset names the file.
TEST(AssetImport, AWaveFileBecomesASoundSourceAndASoundAsset) {
    // Skips the test where the tool is missing, since the sound file is made with it and the
    // failure would say nothing about the import.
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-import-sound");
    const fs::path file = folder.path / "tone.wav";
    // Makes one second of a 440 Hz tone at 22050 samples a second, as 16-bit PCM. A real file is
    // needed because this test leaves the probes as they are.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=1:sample_rate=22050 "
                           "-c:a pcm_s16le '" + file.string() + "'").c_str()),
              0);
    auto theme = ThemeIn(folder.path);
    // Adds the host's first message to a failure, if there is one, as the bare result would not
    // tell why the import was refused.
    ASSERT_TRUE(Import(*theme, file)) << (host.messages.empty() ? "" : host.messages[0].text.ToUtf8());
    auto* source = SourceNamed<VQCAssetSourceSound>(*theme, u"tone.wav");
    ASSERT_NE(source, nullptr);
    // Limits the waiting to 60 seconds, so a conversion that never finishes fails the check below
    // instead of hanging the run. The steady clock does not jump when the system time is set.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (source->IsImporting() && std::chrono::steady_clock::now() < deadline) {
        // Waits at most 100 milliseconds for a task and then drains the hand-over on this thread.
        // The short wait lets the loop look at the source and the deadline again even when no task
        // comes.
        VQGetConversionHandOver().WaitForTask(std::chrono::milliseconds(100));
        VQGetConversionHandOver().Drain();
    }
    EXPECT_FALSE(source->IsImporting());
    EXPECT_NE(VQDynamicCast<VQCAssetSound>(AssetNamed(*theme, u"tone.wav")), nullptr);
}
