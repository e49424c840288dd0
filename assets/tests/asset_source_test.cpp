// Source assets: file status and outdated files, blob, image and SWF sources from real
// files, the stored record and its older versions, and undo of their setters.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceImage.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/tests/asset_test_support.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQStringUndoList.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "script/exec/VQActionEngine.h"
#include "swf/core/VQRenderDictionary.h"

using namespace asset_test;
namespace fs = std::filesystem;

namespace {

// A library whose base file lies in folder, with a source-files folder.
Held<VQCAssetBase> LibraryIn(const fs::path& folder) {
    // Adding the folder and calling FindFolders come first because AddSource later fetches that
    // folder through GetFolder(kSourceFilesSlot). Nothing here writes library.vqct: the base path
    // matters for its folder, against which source paths are made relative and resolved.
    Held<VQCAssetBase> library;
    library->AddFolder(VQAssetType::kSourceFilesFolder, VQAssetText::kSourceFiles);
    library->FindFolders();
    library->SetBasePath(Text(folder / "library.vqct"));
    return library;
}

// An id of -1 means take the next free one from the library; any other value is used as given,
// which is how a test gets a source in the resource range. The local Held lets go on return, so
// the raw pointer stays good only while the library's folder keeps the source. Callers must keep
// the library alive for as long as they use it.
template <typename T>
T* AddSource(VQCAssetBase& library, int32_t id = -1) {
    Held<T> source;
    source->SetSourceId(id == -1 ? int32_t(library.TakeNextSourceId()) : id);
    library.GetFolder(VQCAssetBase::kSourceFilesSlot)->AddChild(source.get(), false);
    return source.get();
}

// Sets access and modification time alike, in whole seconds. Call it after writing the file, since
// a write stamps the current time. A failed ASSERT here leaves this helper only; the calling test
// runs on.
void SetTimes(const fs::path& file, int64_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A picture made by ImageMagick; false when it could not be made.
// ImageMagick's own convert (Debian installs it in /usr/bin; a stand-in elsewhere on the
// path may shadow it).
std::string ConvertTool() {
    // The fixed paths are tried first; the bare name at the end is left for the shell to look up
    // on the PATH.
    for (const char* tool : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
        if (fs::exists(tool)) return tool;
    return "convert";
}

// The extension of the file name picks the picture format. The name goes to the shell in single
// quotes, so it must not hold a single quote itself. An existing file is overwritten, which the
// reimport test relies on.
bool MakePicture(const fs::path& file, int width, int height) {
    const std::string command = ConvertTool() + " -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " gradient:red-blue '" + file.string() + "' 2>/dev/null";
    // Both checks count: a file left from an earlier call would pass the exists test even if this
    // run of the tool failed.
    return std::system(command.c_str()) == 0 && fs::exists(file);
}

// Gives the path without looking for the file; the callers skip their test when the corpus is not
// there.
fs::path CorpusMovie(const char* folder) { return fs::path(VQ_CORPUS_DIR) / folder / "test.swf"; }

Held<VQRenderDictionary> NewDictionary() { return Held<VQRenderDictionary>(); }

}  // namespace

// ---- file status ----

TEST(AssetFileStatus, OnlySizeAndModificationTimeAreFilled) {
    TempFolder folder("asset-status");
    const fs::path file = folder.Write("a.bin", "12345");
    SetTimes(file, 1700000000);
    auto status = VQFileStatus::Query(file.string());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->GetFileSize(), 5);
    EXPECT_EQ(status->GetModificationTime(), 1700000000);
    VQFileStatus expected;
    expected.SetFileSize(5);
    expected.SetModificationTime(1700000000);
    // Every other field is 0, so reading the file (its access time) changes nothing.
    EXPECT_EQ(*status, expected);
    EXPECT_FALSE(VQFileStatus::Query((folder.path / "missing").string()));
}

TEST(AssetFileStatus, FilesOfTwoGibibytesAndMoreNeverWrapNegative) {
    TempFolder folder("asset-large");
    // The file is 3 GiB, 3221225472 bytes. Cut to a signed 32-bit value that would read
    // -1073741824, so the status has to stop at 2147483647 instead. The off_t cast comes before
    // the shift because 3 << 30 does not fit an int.
    const fs::path file = folder.path / "large.bin";
    {
        int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // A sparse file: no disk space is used.
        ASSERT_EQ(ftruncate(fd, off_t(3) << 30), 0);
        ::close(fd);
    }
    auto status = VQFileStatus::Query(file.string());
    ASSERT_TRUE(status);
    // Without the mend the size was cut to 32 bits and read back negative.
    EXPECT_EQ(status->GetFileSize(), INT32_MAX);
}

TEST(AssetSource, IsOutdatedWhenSizeOrTimeDiffer) {
    // Each row gives the bytes and time the file has after its status was taken as 6 bytes at
    // 1700000000. The rows change one property at a time, so size and time are each shown to be
    // enough alone. In the last row content and time go unused, and a file that is gone does not
    // count as outdated.
    const struct {
        const char* what;
        std::string content;
        int64_t time;
        bool remove;
        bool expected;
    } cases[] = {
        {"unchanged", "abcdef", 1700000000, false, false},
        {"larger", "abcdefg", 1700000000, false, true},
        // Without the mend a smaller or older file counted as current.
        {"smaller", "abc", 1700000000, false, true},
        {"older", "abcdef", 1600000000, false, true},
        {"newer", "abcdef", 1800000000, false, true},
        {"missing", "", 0, true, false},
    };
    for (const auto& c : cases) {
        // A new folder and library for each row, so no status or file carries over from the row
        // before.
        TempFolder folder("asset-outdated");
        const fs::path file = folder.Write("media/pic.bin", "abcdef");
        SetTimes(file, 1700000000);
        auto library = LibraryIn(folder.path);
        auto* source = AddSource<VQCAssetSource>(*library);
        source->SetFilePath(Text(file));
        // This records the state IsOutdated later compares with, so it has to run before the file
        // is changed below.
        source->RefreshFileStatus(nullptr);
        ASSERT_EQ(source->GetFileStatus().GetFileSize(), 6) << c.what;
        if (c.remove) {
            fs::remove(file);
        } else {
            folder.Write("media/pic.bin", c.content);
            // Rewriting the file stamps it with the current time. Without this line even the
            // unchanged row would differ in time.
            SetTimes(file, c.time);
        }
        EXPECT_EQ(source->IsOutdated(), c.expected) << c.what;
    }
}

TEST(AssetSource, NeverExaminedAndResourceSourcesAreNotOutdated) {
    TempFolder folder("asset-never");
    const fs::path file = folder.Write("a.bin", "abc");
    auto library = LibraryIn(folder.path);
    // The path is set but no status is taken, so there is nothing to compare the file with and the
    // answer is false.
    auto* neverExamined = AddSource<VQCAssetSource>(*library);
    neverExamined->SetFilePath(Text(file));
    EXPECT_FALSE(neverExamined->IsOutdated());
    // The explicit id makes this a resource source. RefreshFileStatus then leaves the status at
    // all zeros even though the path names a real file.
    auto* resource = AddSource<VQCAssetSource>(*library, 0x20001);
    resource->SetFilePath(Text(file));
    resource->RefreshFileStatus(nullptr);
    // Resource sources are never examined at all.
    EXPECT_EQ(resource->GetFileStatus(), VQFileStatus{});
    // The file grows from 3 to 6 bytes, a change that would make an examined source outdated.
    folder.Write("a.bin", "abcdef");
    EXPECT_FALSE(resource->IsOutdated());
}

TEST(AssetSource, ReadingAFileMakesNoChangeOrUndoStep) {
    // The history has to be in place before the first change, or there would be no undo steps to
    // count.
    ActiveHistory history;
    TempFolder folder("asset-reread");
    const fs::path file = folder.Write("splash.bin", "splash bytes");
    auto library = LibraryIn(folder.path);
    auto* blob = AddSource<VQCAssetSourceBlob>(*library);
    {
        VQUndoTransaction step(u"set file");
        blob->SetFile(Text(file));
    }
    // Counted after the first transaction has closed, so its step is already on the stack and is
    // part of the baseline.
    const int steps = history.history.GetUndoStack().GetCount();
    CodeRecorder recorder;
    // Added after SetFile, whose own status change would otherwise be counted below.
    blob->AddListener(&recorder);
    {
        // The calls inside find the same size and time as before. A transaction in which nothing
        // changed must leave no step behind, so the stack count stays equal to the baseline.
        VQUndoTransaction step(u"refresh");
        blob->RefreshFileStatus(nullptr);
        blob->Reload();
        blob->RefreshFileStatus(nullptr);
    }
    EXPECT_EQ(std::count(recorder.codes.begin(), recorder.codes.end(), VQAssetChange::kFileStatus), 0);
    EXPECT_EQ(history.history.GetUndoStack().GetCount(), steps);
    // The recorder is destroyed before the library, which still holds the blob, so the blob must
    // drop its pointer to it first.
    blob->RemoveListener(&recorder);
}

TEST(AssetSource, AStoredRelativePathResolvesAgainstTheLibraryFolder) {
    // The folder need not exist, since these checks compare path text and open no file.
    auto library = LibraryIn("/home/docs");
    auto* source = AddSource<VQCAssetSource>(*library);
    // SetStoredPath takes the relative form as it is kept in the record, while SetFilePath takes a
    // full path and shortens it. A file below the library folder becomes ".\" plus the rest with
    // backslashes; one outside, such as /srv/Logo.png, keeps its full path.
    source->SetStoredPath(VQString(u".\\media\\pic.png"));
    EXPECT_EQ(source->GetNativePath(), "/home/docs/media/pic.png");
    source->SetFilePath(VQString(u"/home/docs/media/Logo.png"));
    EXPECT_EQ(source->GetFilePath(), VQString(u".\\media\\Logo.png"));
    source->SetFilePath(VQString(u"/srv/Logo.png"));
    EXPECT_EQ(source->GetNativePath(), "/srv/Logo.png");
}

TEST(AssetSource, TheProbesTellSWFAndImageFiles) {
    // The SWF probe goes by the extension of the last path part, ignoring case. A folder called
    // b.swf does not count, nor does a bare "swf" without a dot. These files do not exist, so the
    // probe cannot depend on their content.
    EXPECT_TRUE(VQCAssetSource::IsSWFFile(VQString(u"/a/b/Movie.SWF")));
    EXPECT_FALSE(VQCAssetSource::IsSWFFile(VQString(u"/a/b.swf/movie")));
    EXPECT_FALSE(VQCAssetSource::IsSWFFile(VQString(u"swf")));
    TempFolder folder("asset-probe");
    // The image probe looks at the content: n.png has a picture's extension but holds text, and is
    // refused.
    if (!MakePicture(folder.path / "p.png", 4, 4)) GTEST_SKIP() << "ImageMagick's convert is missing";
    EXPECT_TRUE(VQCAssetSource::IsImageFile(Text(folder.path / "p.png")));
    EXPECT_FALSE(VQCAssetSource::IsImageFile(Text(folder.Write("n.png", "not a picture"))));
}

TEST(AssetSource, TheResourceImportStoresTypeAndIdAndTakesTheName) {
    // This source is in no library and gets no dictionary, and the import still succeeds.
    Held<VQCAssetSource> source;
    source->SetSourceId(0x20000);
    // The stored path is built as name, dot, type number, here ending in ".390". The last argument
    // becomes the source's name.
    EXPECT_TRUE(source->ImportFromResource(390, VQString(u"_______"), nullptr, VQString(u"VQSupportElements")));
    EXPECT_EQ(source->GetFilePath(), VQString(u"_______.390"));
    EXPECT_EQ(source->GetName(), VQString(u"VQSupportElements"));
}

// ---- blob ----

TEST(AssetBlob, ReadsItsFileToTheEndAndUndoBringsTheOldBytesBack) {
    ActiveHistory history;
    TempFolder folder("asset-blob");
    const fs::path first = folder.Write("one.bin", "first file");
    auto library = LibraryIn(folder.path);
    auto* blob = AddSource<VQCAssetSourceBlob>(*library);
    {
        VQUndoTransaction step(u"one");
        // SetFile also reads the bytes, so no Reload is needed before the data is checked.
        blob->SetFile(Text(first));
    }
    EXPECT_EQ(std::string(blob->GetData().begin(), blob->GetData().end()), "first file");
    {
        VQUndoTransaction step(u"clear");
        // Clear drops the data and the path in one step, which is why the single undo below has to
        // bring both back.
        blob->Clear();
    }
    EXPECT_EQ(blob->GetDataSize(), 0u);
    EXPECT_TRUE(blob->GetFilePath().IsEmpty());
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(std::string(blob->GetData().begin(), blob->GetData().end()), "first file");
    EXPECT_EQ(blob->GetFilePath(), VQString(u".\\one.bin"));
}

TEST(AssetBlob, AFileWhoseStatusUnderstatesItsSizeIsReadWhole) {
    // A kernel file says 0 bytes but holds text.
    if (!fs::exists("/proc/version")) GTEST_SKIP();
    auto library = LibraryIn("/proc");
    auto* blob = AddSource<VQCAssetSourceBlob>(*library);
    blob->SetFile(VQString(u"/proc/version"));
    // Without the mend the blob read as many bytes as the status gave: none.
    EXPECT_GT(blob->GetDataSize(), 0u);
}

TEST(AssetBlob, AnImportMakesAMovieDefinitionOfTheBytes) {
    TempFolder folder("asset-blob-import");
    const fs::path movie = CorpusMovie("avm1/delete");
    if (!fs::exists(movie)) GTEST_SKIP() << "no corpus";
    fs::copy_file(movie, folder.path / "splash.swf");
    auto library = LibraryIn(folder.path);
    auto* blob = AddSource<VQCAssetSourceBlob>(*library);
    auto dictionary = NewDictionary();
    // Without a dictionary there is nowhere to put the definition, so the import fails. The same
    // call with one then succeeds, so the failed try does not spoil the source.
    EXPECT_FALSE(blob->ImportFile(Text(folder.path / "splash.swf"), nullptr, 5));
    ASSERT_TRUE(blob->ImportFile(Text(folder.path / "splash.swf"), dictionary.get(), 5));
    EXPECT_EQ(blob->GetName(), VQString(u"splash.swf"));
    VQRenderDefinition* definition = dictionary->FindByName(VQString(u"splash.swf"));
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetId(), 5);
    // The asset key ties a definition to the source it came from; it equals the source id, not the
    // definition id 5.
    EXPECT_EQ(definition->GetAssetKey(), blob->GetSourceId());
    // ReImport is given neither file nor id, so the source has to find both from the earlier
    // import.
    EXPECT_TRUE(blob->ReImport(dictionary.get()));
}

// ---- image ----

TEST(AssetImage, EveryDecodedFormatBecomesABitmapOfItsSize) {
    const char* formats[] = {"png", "bmp", "jpg", "gif", "tif", "tga"};
    const int sizes[][2] = {{16, 8}, {300, 200}};
    // Collects the notices raised during the imports. Both sizes lie under the pixel cap, so the
    // list must still be empty at the end.
    RecordingHost host;
    for (const char* format : formats) {
        for (const auto& size : sizes) {
            TempFolder folder("asset-image");
            const fs::path file = folder.path / (std::string("Pic.") + format);
            // A skip here ends the whole test, so one format the tool cannot write also drops the
            // formats after it.
            if (!MakePicture(file, size[0], size[1])) GTEST_SKIP() << "ImageMagick's convert is missing";
            auto library = LibraryIn(folder.path);
            auto* source = AddSource<VQCAssetSourceImage>(*library);
            auto dictionary = NewDictionary();
            ASSERT_TRUE(source->ImportFile(Text(file), dictionary.get(), 7)) << format;
            auto* bitmap = static_cast<VQRenderBitmapDef*>(dictionary->GetDefinition(7));
            ASSERT_NE(bitmap, nullptr);
            EXPECT_TRUE(bitmap->IsKindOf(VQ_RUNTIME_CLASS(VQRenderBitmapDef)));
            // Bounds are in twips, 20 to a pixel: a picture 16 pixels wide has bounds 320 wide,
            // and 320 / 20 gives 16 again.
            const VQRect bounds = bitmap->GetBoundsField();
            EXPECT_EQ((bounds.right - bounds.left) / 20, size[0]) << format;
            EXPECT_EQ((bounds.bottom - bounds.top) / 20, size[1]) << format;
            EXPECT_EQ(dictionary->LookupName(source->GetName()), 7);
            EXPECT_EQ(bitmap->GetAssetKey(), source->GetSourceId());
            EXPECT_EQ(source->GetKindText(), VQString(u"Image"));
            // The import records the file status itself; no RefreshFileStatus call is made here.
            EXPECT_EQ(source->GetFileStatus().GetFileSize(), int32_t(fs::file_size(file)));
        }
    }
    EXPECT_TRUE(host.notices.empty());
}

TEST(AssetImage, APictureOverTheCapIsFittedWithTheNotice) {
    TempFolder folder("asset-image-large");
    const fs::path file = folder.path / "Wide.png";
    // The longer side is cut to 2400 pixels, a factor of 2400 / 3000 = 0.8, and the height follows
    // to keep the shape: 1000 x 0.8 = 800.
    if (!MakePicture(file, 3000, 1000)) GTEST_SKIP() << "ImageMagick's convert is missing";
    RecordingHost host;
    auto library = LibraryIn(folder.path);
    auto* source = AddSource<VQCAssetSourceImage>(*library);
    auto dictionary = NewDictionary();
    ASSERT_TRUE(source->ImportFile(Text(file), dictionary.get(), 3));
    const VQRect bounds = dictionary->GetDefinition(3)->GetBoundsField();
    EXPECT_EQ((bounds.right - bounds.left) / 20, 2400);
    EXPECT_EQ((bounds.bottom - bounds.top) / 20, 800);
    // Exactly one notice per import, checked with ASSERT because the lines below index the first
    // entry.
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].bit, 0x20000u);
    EXPECT_NE(host.notices[0].text.Find(u"\"Wide.png\""), -1);
    EXPECT_NE(host.notices[0].text.Find(u"2400 pixels"), -1);
    EXPECT_EQ(host.notices[0].caption, VQString(u"Warning"));
}

TEST(AssetImage, AReimportRegeneratesItsCopiesAtTheirSizes) {
    TempFolder folder("asset-image-reimport");
    const fs::path file = folder.path / "Pic.png";
    if (!MakePicture(file, 40, 20)) GTEST_SKIP() << "ImageMagick's convert is missing";
    auto library = LibraryIn(folder.path);
    auto* source = AddSource<VQCAssetSourceImage>(*library);
    auto dictionary = NewDictionary();
    ASSERT_TRUE(source->ImportFile(Text(file), dictionary.get(), 1));
    // A generated copy at 10 x 10 and another name that must stay.
    VQMemoryDIB small;
    ASSERT_TRUE(small.Create(10, 10, 32));
    // Both definitions get the same bitmap, so their export names are what sets them apart for the
    // reimport.
    for (int id : {2, 3}) {
        auto* copy = new VQRenderBitmapDef(id, dictionary.get(), small, true, false);
        copy->SetRefCounted();
        dictionary->SetDefinition(id, copy);
    }
    // A generated copy is known by its name: the source's name between double underscores, then a
    // suffix. "Other" lacks that prefix and so must be left alone.
    dictionary->SetExportName(VQString(u"__Pic.png__thumb"), 2);
    dictionary->SetExportName(VQString(u"Other"), 3);
    // Kept so that the last check can compare pointers: definition 3 must be the same object
    // afterwards, not an equal one made anew.
    VQRenderDefinition* other = dictionary->GetDefinition(3);
    // Overwrites the picture under the same path, doubling its width from 40 to 80, so the
    // reimport has a visible change to pick up.
    ASSERT_TRUE(MakePicture(file, 80, 20));
    ASSERT_TRUE(source->ReImport(dictionary.get()));
    const VQRect bounds = dictionary->GetDefinition(1)->GetBoundsField();
    EXPECT_EQ((bounds.right - bounds.left) / 20, 80);
    // Fetched again by id because the reimport may have put a new object in this place. The copy
    // now carries the source's key and keeps its name and its width of 10, although the picture
    // itself has grown.
    VQRenderDefinition* copy = dictionary->GetDefinition(2);
    EXPECT_EQ(copy->GetAssetKey(), source->GetSourceId());
    EXPECT_EQ((copy->GetBoundsField().right - copy->GetBoundsField().left) / 20, 10);
    EXPECT_EQ(copy->GetLinkageName(), VQString(u"__Pic.png__thumb"));
    EXPECT_EQ(dictionary->GetDefinition(3), other);
}

// ---- SWF ----

TEST(AssetSWF, AMovieThatExportsSymbolsBecomesDefinitionsUnderTheSourceKey) {
    const fs::path movie = CorpusMovie("avm1/delete");
    if (!fs::exists(movie)) GTEST_SKIP() << "no corpus";
    TempFolder folder("asset-swf");
    fs::copy_file(movie, folder.path / "Movie.swf");
    auto library = LibraryIn(folder.path);
    auto* source = AddSource<VQCAssetSourceSWF>(*library);
    auto dictionary = NewDictionary();
    // No definite id is asked for, so the test finds the symbol by its export name "child".
    ASSERT_TRUE(source->ImportFile(Text(folder.path / "Movie.swf"), dictionary.get(), -1));
    EXPECT_EQ(source->GetName(), VQString(u"Movie.swf"));
    EXPECT_GE(dictionary->LookupName(VQString(u"child")), 1);
    int stamped = 0;
    // The callback can be handed a null definition, hence the test. The count makes sure the key
    // check really ran on more than one definition; with an empty dictionary it would pass
    // unnoticed.
    dictionary->ForEachDefinition([&](int32_t, VQRenderDefinition* d) {
        if (d) {
            EXPECT_EQ(d->GetAssetKey(), source->GetSourceId());
            ++stamped;
        }
    });
    EXPECT_GT(stamped, 1);
    EXPECT_GT(source->GetMovieWidth(), 0);
    EXPECT_GT(source->GetMovieHeight(), 0);
    EXPECT_FALSE(source->IsOutdated());
}

TEST(AssetSWF, ANonMovieFailsTheImport) {
    TempFolder folder("asset-swf-bad");
    // The extension is right, so the import has to fail on the content.
    const fs::path file = folder.Write("bad.swf", "plain text, not a movie");
    auto library = LibraryIn(folder.path);
    auto* source = AddSource<VQCAssetSourceSWF>(*library);
    auto dictionary = NewDictionary();
    EXPECT_FALSE(source->ImportFile(Text(file), dictionary.get(), -1));
}

TEST(AssetRenderers, ALibraryRendererLoadsNothingAScriptAsksFor) {
    const fs::path movie = CorpusMovie("avm1/movieclip_lockroot");
    if (!fs::exists(movie)) GTEST_SKIP() << "no corpus";
    TempFolder folder("asset-swf-load");
    fs::copy_file(movie, folder.path / "Loader.swf");
    auto library = LibraryIn(folder.path);
    auto* source = AddSource<VQCAssetSourceSWF>(*library);
    auto dictionary = NewDictionary();
    ASSERT_TRUE(source->ImportFile(Text(folder.path / "Loader.swf"), dictionary.get(), -1));
    auto renderer = VQCreateAssetRenderer(dictionary.get(), VQRect(0, 0, 20, 20), VQRect(0, 0, 1, 1));
    // Ticks at 0, 33, 66 and so on up to 198 ms, seven in all, to give the movie's script time to
    // ask for its load.
    for (int64_t t = 0; t < 200; t += 33) renderer->Tick(t, false);
    // A lower bound, since the script may ask more than once. The renderer counts each request it
    // turns down.
    EXPECT_GE(renderer->GetRefusedLoads(), 1);
}

// ---- stored record ----

TEST(AssetSourceRecord, Version3MatchesTheHandWrittenBytes) {
    Held<VQCAssetSource> source;
    source->SetSourceId(0x10000000);
    source->SetStoredPath(VQString(u".\\a"));
    VQFileStatus status;
    // The values are chosen so that their bytes differ and show the order. The time needs five
    // bytes, so a field cut to 32 bits would fail the comparison.
    status.SetFileSize(0x1234);
    status.SetModificationTime(0x0102030405LL);
    source->SetFileStatus(status, nullptr);
    // The asset part comes from a plain asset with the same type and id, so this test pins down
    // the fields the source adds and not the layout of its base class.
    const Bytes asset = StoreWith([&](VQArchive& ar) {
        // The asset part alone, as the source writes it after its version.
        Held<VQCAsset> plain;
        plain->SetType(VQAssetType::kSource);
        plain->SetSourceId(0x10000000);
        plain->Serialize(ar);
    });
    // The version leads the record as a 32-bit number, low byte first.
    Bytes expected = {3, 0, 0, 0};
    expected.insert(expected.end(), asset.begin(), asset.end());
    // A string is stored as the marker FF FE FF, a length of 3 characters, then each character as
    // two bytes, low byte first, with no terminator.
    const Bytes path = {0xFF, 0xFE, 0xFF, 3, '.', 0, '\\', 0, 'a', 0};
    expected.insert(expected.end(), path.begin(), path.end());
    // The status takes 48 bytes, zero except for two fields: the size 0x1234 at offset 20 as 34
    // 12, and the time from offset 32 as 05 04 03 02 01. The order is path, status, then the two
    // maps.
    Bytes record(48, 0);
    record[20] = 0x34;
    record[21] = 0x12;
    record[32] = 0x05;
    record[33] = 0x04;
    record[34] = 0x03;
    record[35] = 0x02;
    record[36] = 0x01;
    expected.insert(expected.end(), record.begin(), record.end());
    // Two empty maps: u32 1 and a count of 0 each.
    const Bytes maps = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), maps.begin(), maps.end());
    EXPECT_EQ(StoreWith([&](VQArchive& ar) { source->Serialize(ar); }), expected);
}

TEST(AssetSourceRecord, Versions1And2ReadWithAnEmptyDependentsMap) {
    Held<VQCAssetSource> source;
    source->SetSourceId(0x10000000);
    source->SetStoredPath(VQString(u".\\a"));
    // The symbol name is not part of the record, so a loaded source must come back with an empty
    // one.
    source->SetSymbolName(VQString(u"dropped on load"));
    const Bytes v3 = StoreWith([&](VQArchive& ar) { source->Serialize(ar); });
    // Version 2: version 3 without the dependents map (its 6 bytes at the end).
    Bytes v2(v3.begin(), v3.end() - 6);
    // The version is stored low byte first, so changing the first byte is enough to relabel the
    // record.
    v2[0] = 2;
    // Version 1: a names list (u32 1, count 1, one string) before the contributed names.
    const Bytes names = StoreWith([](VQArchive& ar) {
        VQStringUndoList list;
        list.AddTail(VQString(u"old"));
        list.Serialize(ar);
    });
    // Takes off the one map version 2 still ends with, puts the names list in, and adds the map
    // again. The order must be exact, as the reader has no other way to find where a field starts.
    Bytes v1(v2.begin(), v2.end() - 6);
    v1.insert(v1.end(), names.begin(), names.end());
    v1.insert(v1.end(), v2.end() - 6, v2.end());
    v1[0] = 1;
    for (const Bytes& stored : {v1, v2}) {
        Held<VQCAssetSource> loaded;
        // Seeded before loading to show that reading an old record does not touch this map: the
        // one entry is still there afterwards.
        loaded->GetDependents()->SetAt(5, 6);
        LoadWith(stored, [&](VQArchive& ar) { loaded->Serialize(ar); });
        EXPECT_EQ(loaded->GetFilePath(), VQString(u".\\a"));
        EXPECT_EQ(loaded->GetDependents()->GetCount(), 1);  // left as it was: not stored
        EXPECT_TRUE(loaded->GetSymbolName().IsEmpty());
        EXPECT_EQ(loaded->GetProgress(), 100);
    }
    Bytes v4 = v3;
    // A version above 3 must be refused with an archive exception, even though the bytes after it
    // are a valid version 3 record.
    v4[0] = 4;
    Held<VQCAssetSource> loaded;
    EXPECT_THROW(LoadWith(v4, [&](VQArchive& ar) { loaded->Serialize(ar); }), VQArchiveException);
}

TEST(AssetSourceRecord, ALoadedBlobHoldsNoData) {
    TempFolder folder("asset-blob-load");
    const fs::path file = folder.Write("a.bin", "bytes");
    auto library = LibraryIn(folder.path);
    auto* blob = AddSource<VQCAssetSourceBlob>(*library);
    blob->SetFile(Text(file));
    const Bytes stored = StoreObject(blob);
    Held<VQCAssetSourceBlob> loaded(LoadObject<VQCAssetSourceBlob>(stored));
    ASSERT_NE(loaded.get(), nullptr);
    // The file's bytes are not in the record, only the path to them. Storing the loaded blob again
    // must give the same bytes, so the missing data does not alter the record.
    EXPECT_EQ(loaded->GetDataSize(), 0u);
    EXPECT_EQ(loaded->GetFilePath(), VQString(u".\\a.bin"));
    EXPECT_EQ(StoreObject(loaded.get()), stored);
}

TEST(AssetSourceRecord, UndoRestoresPathAndStatus) {
    ActiveHistory history;
    TempFolder folder("asset-source-undo");
    const fs::path file = folder.Write("a.bin", "bytes");
    auto library = LibraryIn(folder.path);
    auto* source = AddSource<VQCAssetSource>(*library);
    CodeRecorder recorder;
    source->AddListener(&recorder);
    {
        // One transaction covers the path and the status, so one undo takes both back: the path to
        // empty and the status to all zeros. One redo then restores the size of 5.
        VQUndoTransaction step(u"point");
        source->SetFilePath(Text(file));
        source->RefreshFileStatus(nullptr);
    }
    EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), VQAssetChange::kStoredPath),
              recorder.codes.end());
    EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), VQAssetChange::kFileStatus),
              recorder.codes.end());
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(source->GetFilePath().IsEmpty());
    EXPECT_EQ(source->GetFileStatus(), VQFileStatus{});
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(source->GetFileStatus().GetFileSize(), 5);
    // The recorder goes out of scope before the library that holds the source, so it has to be
    // removed here.
    source->RemoveListener(&recorder);
}

TEST(AssetRenderers, ARunawayFirstFrameIsStoppedAndTheImportGoesOn) {
    const fs::path movie = fs::path(VQ_ASSET_TEST_MOVIES) / "runaway.swf";
    // This movie belongs to the tests' own files and not to the optional corpus, so its absence is
    // a failure and not a skip.
    ASSERT_TRUE(fs::exists(movie));
    TempFolder folder("asset-runaway");
    fs::copy_file(movie, folder.path / "Runaway.swf");
    auto library = LibraryIn(folder.path);
    auto* source = AddSource<VQCAssetSourceSWF>(*library);
    auto dictionary = NewDictionary();
    // Without the budget the import waited out the engine's 15-second limit on each run.
    EXPECT_TRUE(source->ImportFile(Text(folder.path / "Runaway.swf"), dictionary.get(), -1));
    // The engine is shared by the whole process. Limits tightened for the import must be back at
    // 15 seconds and no action limit afterwards, or later scripts would be stopped too early.
    EXPECT_EQ(VQActionEngine::Get().GetTimeLimit(), std::chrono::milliseconds(15000));
    EXPECT_EQ(VQActionEngine::Get().GetActionLimitPerRun(), INT64_MAX);
}
