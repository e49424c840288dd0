// The actor's design as a blob: saved from the document, read back by another, and the
// blobs that cannot be read (told to the author, the document as the failure leaves it).
#include <gtest/gtest.h>

#include <cstring>

#include "assets/source/VQCAssetSource.h"
#include "designer/file/VQDesignFile.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"
#include "plugin/blob/VQActorImage.h"
#include "plugin/document/VQPluginThemeDoc.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/file/VQStorageStreams.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;

namespace {

void FillDesign(VQPluginThemeDoc& doc) {
    VQDocumentContents contents;
    contents.theme = NewSampleTheme(0x31, 3, 4);
    contents.library = VQNewHeld<VQCAssetPresentation>();
    contents.presentation = NewStudioShow();
    doc.TakeContents(contents);
    // As a loaded design is: its design elements analysed.
    doc.GetTheme()->Refresh(doc.GetTheme(), -1);
}

uint32_t U32At(const Bytes& bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The bytes of one stream of a blob's design.
Bytes StreamOf(const Bytes& blob, const char16_t* name) {
    Bytes bytes;
    VQActorImage::LoadFromMemory(blob.data(), blob.size(), [&](VQStorage& storage) {
        VQArchive archive(&storage, VQDocumentStreams::kLoadMode, false, VQDocumentStreams::kArchiveBuffer);
        if (VQStreamFile* stream = archive.OpenStream(VQString(name), VQStorage::kStreamRead)) {
            bytes = archive.ReadBytes(uint32_t(stream->GetLength()));
            archive.CloseStream();
        }
        archive.Close();
    });
    return bytes;
}

// A blob whose storage opens but whose version stream is not a design's.
Bytes BlobWithForeignVersion() {
    return VQActorImage::SaveToMemory([](VQStorage& storage) {
        VQArchive archive(&storage, VQDocumentStreams::kStoreMode, false, VQDocumentStreams::kArchiveBuffer);
        VQOpenWriteStream(archive, VQDesignStreams::kVersion);
        archive.WriteU32(7);
        archive.CloseStream();
        archive.Close();
    });
}

}  // namespace

// The blob of a design reads back into another document as the same design, and saving
// that again gives the same bytes.
TEST(PluginThemeDoc, BlobRoundTripsTheDesign) {
    RecordingHost host;
    VQPluginThemeDoc saved(host);
    FillDesign(saved);
    const Bytes blob = saved.SaveToMemory();
    ASSERT_GE(blob.size(), 48u);
    const uint8_t marker[] = {0x56, 0, 0x51, 0, 0x5A, 0, 0x53, 0, 0, 0};
    EXPECT_EQ(std::memcmp(blob.data(), marker, sizeof marker), 0);
    EXPECT_EQ(U32At(blob, 32), blob.size());
    EXPECT_EQ(U32At(blob, 32), U32At(blob, 36) + 48);

    VQPluginThemeDoc loaded(host);
    loaded.OnNewDocument();
    ASSERT_TRUE(loaded.LoadFromMemory(VQString(), blob, VQString(u"Actor")));
    EXPECT_TRUE(host.messages.empty());
    ASSERT_NE(loaded.GetTheme(), nullptr);
    EXPECT_EQ(loaded.GetTheme()->GetThemeId(), saved.GetTheme()->GetThemeId());
    EXPECT_EQ(loaded.GetTheme()->GetDesignerName(), VQString(u"Ada"));
    EXPECT_FALSE(loaded.IsModified());
    // What a load reads, the next save writes: a design that went round once goes round
    // again unchanged.
    const Bytes again = loaded.SaveToMemory();
    VQPluginThemeDoc reloaded(host);
    ASSERT_TRUE(reloaded.LoadFromMemory(VQString(), again, VQString(u"Actor")));
    for (const char16_t* name :
         {VQDesignStreams::kVersion, VQDesignStreams::kThemeAsset, VQDesignStreams::kPresentationAsset,
          VQDesignStreams::kPresentation, VQDesignStreams::kThemeInfo})
        EXPECT_EQ(StreamOf(reloaded.SaveToMemory(), name), StreamOf(again, name)) << VQString(name).ToUtf8();
}

// The blob keeps the design's own streams only: no preview and no splash pictures.
TEST(PluginThemeDoc, BlobHoldsTheFiveDesignStreams) {
    RecordingHost host;
    VQPluginThemeDoc doc(host);
    FillDesign(doc);
    const Bytes blob = doc.SaveToMemory();
    std::vector<std::u16string> present;
    ASSERT_EQ(
        VQActorImage::LoadFromMemory(blob.data(), blob.size(),
                                     [&present](VQStorage& storage) {
                                         for (const char16_t* name :
                                              {VQDesignStreams::kVersion, VQDesignStreams::kThemeAsset,
                                               VQDesignStreams::kPresentationAsset, VQDesignStreams::kPresentation,
                                               VQDesignStreams::kThemeInfo, VQDesignStreams::kPreviewSnapshot,
                                               VQDesignStreams::kPreviewPresentation, VQDesignStreams::kDesignerSplash})
                                             if (storage.StreamExists(VQString(name))) present.push_back(name);
                                     }),
        VQActorImage::LoadResult::kLoaded);
    EXPECT_EQ(present, (std::vector<std::u16string>{u"VQVersion", u"VQThemeAsset", u"VQPresentationAsset",
                                                    u"VQPresentation", u"VQThemeInfo"}));
}

// A document with nothing to write gives no blob, and says nothing: the caller keeps
// the blob it had.
TEST(PluginThemeDoc, EmptyDocumentGivesNoBlob) {
    RecordingHost host;
    VQPluginThemeDoc doc(host);
    EXPECT_TRUE(doc.SaveToMemory().empty());
    EXPECT_TRUE(host.messages.empty());
}

// Blobs that cannot be read: one refused before reading (cut inside its compressed data)
// leaves the document as it was with message 20007; one whose streams are not a design's
// says the data is damaged (20003) and leaves the document new.
TEST(PluginThemeDoc, UnreadableBlobsAreToldAndLeaveTheDocumentAsTheFailureSays) {
    RecordingHost host;
    VQPluginThemeDoc source(host);
    FillDesign(source);
    Bytes cut = source.SaveToMemory();
    cut.resize(cut.size() / 2);

    VQPluginThemeDoc doc(host);
    FillDesign(doc);
    VQCAssetTheme* before = doc.GetTheme();
    EXPECT_FALSE(doc.LoadFromMemory(VQString(), cut, VQString(u"Actor")));
    EXPECT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringOpenFailed});
    EXPECT_EQ(doc.GetTheme(), before);

    host.messages.clear();
    const Bytes foreign = BlobWithForeignVersion();
    ASSERT_FALSE(foreign.empty());
    EXPECT_FALSE(doc.LoadFromMemory(VQString(), foreign, VQString(u"Actor")));
    EXPECT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringCorrupt});
    ASSERT_NE(doc.GetTheme(), nullptr);
    EXPECT_NE(doc.GetTheme()->GetThemeId(), source.GetTheme()->GetThemeId());
}

// The editor has no auto-save: the design has no file, and the author is not told that
// auto-save waits for one.
TEST(PluginThemeDoc, NoAutoSaveAndNoNotice) {
    RecordingHost host;
    VQPluginThemeDoc doc(host);
    FillDesign(doc);
    EXPECT_FALSE(doc.AutoSave());
    doc.OnAutoSaveTimer();
    EXPECT_TRUE(host.notices.empty());
}

// "Test" exports beside the actor's test movie, the name cut at its first full stop.
TEST(PluginThemeDoc, TestMoviePathBesideTheActorsMovie) {
    const struct {
        const char16_t* testFile;
        const char16_t* movie;
    } cases[] = {
        {u"C:\\Work\\Actor.fla.swf", u"C:\\Work\\Actor-Flash Test.swf"},
        {u"/home/ada/work/Actor.swf", u"/home/ada/work/Actor-Flash Test.swf"},
        {u"C:Actor.swf", u"C:Actor-Flash Test.swf"},
        {u"Actor.swf", u"Actor-Flash Test.swf"},
        {u"/home/ada/Actor", u"/home/ada/Actor-Flash Test.swf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VQPluginThemeDoc::TestMoviePathOf(VQString(c.testFile)), VQString(c.movie))
            << VQString(c.testFile).ToUtf8();
}

// A design made on the actor's test movie keeps the actor through its blob, and its
// movie source names the movie where the host says it now is. The actor comes with the
// class its symbol registers (it used to come alone, a plain movie clip under its symbol's
// name): it is a design element, shown by its own name and found by its symbol's.
TEST(PluginThemeDoc, ActorOfTheTestMovieSurvivesTheBlob) {
    const std::string folder = TestFolder("actor");
    std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", folder + "Actor.swf");
    const VQString actor(u"PlainPanel");
    RecordingHost host;
    VQPluginThemeDoc made(host);
    ASSERT_TRUE(made.OnNewDocument());
    ASSERT_TRUE(made.ImportTestMovie(Path(folder + "Actor.swf"), actor, true));
    ASSERT_NE(made.GetTheme()->FindBySymbolName(actor), nullptr);
    EXPECT_NE(made.GetTheme()->GetDictionary()->FindByName(u"__Packages.PlainActor"), nullptr);
    EXPECT_NE(made.GetTheme()->FindByName(u"Plain Panel"), nullptr);
    const Bytes blob = made.SaveToMemory();

    std::filesystem::create_directories(folder + "moved");
    std::filesystem::rename(folder + "Actor.swf", folder + "moved/Actor.swf");
    VQPluginThemeDoc loaded(host);
    ASSERT_TRUE(loaded.LoadFromMemory(Path(folder + "moved/Actor.swf"), blob, actor));
    EXPECT_NE(loaded.GetTheme()->FindBySymbolName(actor), nullptr);
    EXPECT_TRUE(host.messages.empty()) << host.messages.size();
    EXPECT_FALSE(loaded.IsModified());
    VQCAssetList* sources = loaded.GetTheme()->GetFolder(VQCAssetBase::kSourceFilesSlot)->GetChildren();
    ASSERT_NE(sources, nullptr);
    VQPosition at = sources->GetHeadPosition();
    ASSERT_NE(at, nullptr);
    auto* source = static_cast<VQCAssetSource*>(sources->GetNext(at));
    EXPECT_EQ(source->GetNativePath(), folder + "moved/Actor.swf");
}
