// The presentation document file: a document built in code on the sample theme, saved,
// found again through the installed-theme index (or bound to the substitute theme),
// saved again byte for byte; the golden bytes of the version stream; the published
// image; the versions and the older theme stream; Save and Save As; saves that fail or
// are killed; every cut of a saved file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStorageFormat.h"
#include "foundation/storage/VQStreamFile.h"
#include "foundation/tests/fifo_wait_guard.h"
#include "foundation/tests/small_file_system.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/document/document/VQDocumentAccelerators.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/file/VQDocumentFile.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/tests/document_test_support.h"
#include "studio/document/text/VQTextStrings.h"

using namespace doc_test;
namespace DS = VQDocumentStreams;

namespace {

Bytes StreamBytes(const std::string& path, const char16_t* name) {
    VQStorage storage;
    EXPECT_TRUE(storage.Open(Path(path), VQStorage::kOpenRead));
    VQArchive archive(&storage, DS::kLoadMode);
    VQStreamFile* stream = archive.OpenStream(VQString(name), VQStorage::kStreamRead);
    if (!stream) return {};
    return archive.ReadBytes(uint32_t(stream->GetLength()));
}

void RewriteStream(const std::string& path, const char16_t* name, const Bytes& bytes) {
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path(path), VQStorage::kOpenUpdate));
    {
        VQArchive archive(&storage, DS::kStoreMode);
        ASSERT_NE(archive.OpenStream(VQString(name), VQStorage::kStreamWrite), nullptr);
        archive.Write(bytes.data(), uint32_t(bytes.size()));
        archive.CloseStream();
    }
    storage.Close();
}

void RemoveStream(const std::string& path, const char16_t* name) {
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path(path), VQStorage::kOpenUpdate));
    ASSERT_TRUE(storage.RemoveStream(VQString(name)));
    storage.Close();
}

// A themes folder with the sample theme installed (id 0x40, version 2.5), and a
// document of the show bound to it, saved as doc.vqcs.
struct SavedDocument : ::testing::Test {
    std::string folder, themes, themePath, docPath;
    void SetUp() override {
        folder = TestFolder("file");
        themes = folder + "Themes/";
        std::filesystem::create_directories(themes);
        themePath = themes + "sample.vqct";
        WriteSampleThemeFile(themePath);
        docPath = folder + "doc.vqcs";
        RecordingHost host;
        VQAppThemeDoc doc(host);
        BindShowToTheme(doc, themePath);
        const VQString target = Path(docPath);
        ASSERT_TRUE(doc.DoSave(&target, true));
    }
};

}  // namespace

TEST_F(SavedDocument, ReopensThroughTheIndexAndSavesAgainByteForByte) {
    FolderThemes installed(themes);
    RecordingHost host;
    host.locator = &installed;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath))) << doc.GetLastError().ToUtf8();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTheme()->GetVersionMajor(), 2u);
    EXPECT_EQ(doc.GetTheme()->GetDictionary()->GetDefinitionCount() > 0, true);
    EXPECT_EQ(doc.GetPresentation()->GetSections()->GetCount(), 4);
    ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "again.vqcs")));
    EXPECT_EQ(ReadAll(folder + "again.vqcs"), ReadAll(docPath));
}

TEST_F(SavedDocument, AMissingThemeOpensOnTheSubstituteAndKeepsTheReference) {
    RecordingHost host;  // no themes installed
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath))) << doc.GetLastError().ToUtf8();
    ASSERT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringThemeMissing});
    EXPECT_EQ(doc.GetTheme()->GetDesignerName(), VQString(u"Ada"));
    EXPECT_NE(doc.GetTheme()->GetStateWord() & VQCAssetTheme::kStateFromAssetData, 0u);
    ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "again.vqcs")));
    EXPECT_EQ(StreamBytes(folder + "again.vqcs", DS::kTheme).size() > 0, true);
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path(folder + "again.vqcs"), VQStorage::kOpenRead));
    VQArchive archive(&storage, DS::kLoadMode);
    const VQThemeReference again = VQDocumentFile::ReadThemeReference(archive);
    VQStorage original;
    ASSERT_TRUE(original.Open(Path(docPath), VQStorage::kOpenRead));
    VQArchive originalArchive(&original, DS::kLoadMode);
    const VQThemeReference first = VQDocumentFile::ReadThemeReference(originalArchive);
    EXPECT_EQ(again.themeId, first.themeId);
    EXPECT_EQ(again.major, 2u);
    EXPECT_EQ(again.minor, 5u);
}

// A document opened on the theme it carries and saved unchanged keeps what it carries:
// the theme stream and the published image come back byte for byte, as they do with
// the theme installed; saved once more, it is stable too.
TEST_F(SavedDocument, AnUnchangedDocumentOnTheCarriedThemeSavesItsStreamsByteForByte) {
    RecordingHost host;  // no themes installed
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath))) << doc.GetLastError().ToUtf8();
    ASSERT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringThemeMissing});
    ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "again.vqcs")));
    ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "twice.vqcs")));
    for (const char16_t* stream :
         {DS::kTheme, DS::kPreviewPresentation, DS::kPreviewSnapshot, DS::kPresentation, DS::kPresentationAsset}) {
        SCOPED_TRACE(VQString(stream).ToUtf8());
        const Bytes original = StreamBytes(docPath, stream);
        ASSERT_FALSE(original.empty());
        EXPECT_TRUE(StreamBytes(folder + "again.vqcs", stream) == original);
        EXPECT_TRUE(StreamBytes(folder + "twice.vqcs", stream) == original);
    }
    EXPECT_EQ(ReadAll(folder + "again.vqcs"), ReadAll(docPath));
}

TEST_F(SavedDocument, AnInstalledThemeThatCannotBeReadFallsBackToTheSubstitute) {
    FolderThemes installed(themes);
    ASSERT_EQ(installed.GetIndex().GetRecords().size(), 1u);
    // The file goes bad after the index was built: its theme stream is cut.
    Bytes theme = StreamBytes(themePath, DS::kThemeAsset);
    theme.resize(theme.size() / 2);
    RewriteStream(themePath, DS::kThemeAsset, theme);
    RecordingHost host;
    host.locator = &installed;
    VQAppThemeDoc doc(host);
    // Without the mend the open failed for want of a theme.
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath))) << doc.GetLastError().ToUtf8();
    EXPECT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringThemeMissing});
    ASSERT_EQ(host.shownTexts.size(), 1u);
    EXPECT_EQ(host.shownTexts[0].Left(87),
              VQString(u"The theme file associated with this presentation could not be found on your computer.  "));
    EXPECT_NE(doc.GetPresentation(), nullptr);
}

// 22002 is the clipboard's theme mismatch; the document's own table has no other text
// under that id (an unreadable theme is told with 22001, as a missing one).
TEST(DocumentStrings, TwentyTwoThousandTwoIsOnlyTheClipboardsThemeMismatch) {
    EXPECT_TRUE(VQDocumentString(22002).IsEmpty());
    EXPECT_EQ(VQTextString(VQTextText::kThemeMismatch),
              VQString(u"The theme file associated with this presentation does not match the Actor information on "
                       u"the clipboard.  To successfully paste a Actor from another presentation, this presentation "
                       u"must use the same underlying theme."));
    EXPECT_EQ(VQTextText::kThemeMismatch, 22002u);
}

TEST_F(SavedDocument, ANewerInstalledThemeServesAndTheHighestWins) {
    // 2.5 is asked for: 2.4 is too old, 3.0 and 3.2 are newer (minor below 5 counts
    // as newer once the major is higher), 3.2 wins.
    std::filesystem::remove(themePath);
    WriteSampleThemeFile(themes + "a.vqct", 0x40, 2, 4);
    WriteSampleThemeFile(themes + "b.vqct", 0x40, 3, 2);
    WriteSampleThemeFile(themes + "c.vqct", 0x40, 3, 0);
    FolderThemes installed(themes);
    RecordingHost host;
    host.locator = &installed;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath)));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(doc.GetTheme()->GetVersionMajor(), 3u);
    EXPECT_EQ(doc.GetTheme()->GetVersionMinor(), 2u);
}

TEST_F(SavedDocument, TheVersionStreamAndItsBlockHeaderHaveTheirGoldenBytes) {
    const Bytes version = StreamBytes(docPath, DS::kVersion);
    const Bytes golden = {0x02, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0x04, 'v', 0, 'q', 0, 'c', 0, 's', 0};
    EXPECT_EQ(version, golden);
    // The block that holds it: a 40-byte header, then the stream's bytes.
    const Bytes file = ReadAll(docPath);
    ASSERT_EQ(file.size() % 4096, 0u);
    const Bytes fileHeader(file.begin(), file.begin() + 16);
    EXPECT_EQ(fileHeader, (Bytes{'H', 'S', 'Q', 'V', 1, 0, 1, 0, 24, 0, 0, 0, 0, 0x10, 0, 0}));
    bool found = false;
    for (size_t at = 4096; at < file.size(); at += 4096) {
        if (!std::equal(golden.begin(), golden.end(), file.begin() + long(at) + 40)) continue;
        found = true;
        const VQStorageBlockHeader header = VQStorageBlockHeader::Decode(&file[at]);
        const Bytes head(file.begin() + long(at), file.begin() + long(at) + 28);
        const Bytes expected = {'T', 'S', 'Q', 'V', 1, 0, 1, 0, 40, 0, 0, 0, 16, 0, 0, 0,
                                uint8_t(header.streamId), 0, 0, 0, 0, 0x10, 0, 0, 0xD8, 0x0F, 0, 0};
        EXPECT_EQ(head, expected);
        EXPECT_EQ(header.previous, 0u);
        EXPECT_EQ(header.block, at / 4096);
        EXPECT_EQ(header.next, 0u);
    }
    EXPECT_TRUE(found);
}

TEST_F(SavedDocument, ThePublishedImageInflatesToThePublishingWritersBytes) {
    RecordingHost host;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath)));
    ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "again.vqcs")));
    // The image of the publish dictionary, as the viewer file has it.
    VQCompressedImage image;
    ASSERT_TRUE(VQPublisher::CompressPublishImage(doc.GetPublishContext(), image));
    Bytes expected(image.rawSize);
    uLongf expectedSize = image.rawSize;
    if (image.storedSize == image.rawSize) expected = image.stored;
    else ASSERT_EQ(uncompress(expected.data(), &expectedSize, image.stored.data(), image.storedSize), Z_OK);

    const Bytes stream = StreamBytes(folder + "again.vqcs", DS::kPreviewPresentation);
    ASSERT_GE(stream.size(), 12u);
    const uint32_t raw = VQStorageFormat::Get32(&stream[4]);
    const uint32_t stored = VQStorageFormat::Get32(&stream[8]);
    EXPECT_EQ(VQStorageFormat::Get32(&stream[0]), 1u);
    ASSERT_EQ(stream.size(), 12u + stored);
    ASSERT_EQ(raw, expected.size());
    Bytes inflated(raw);
    uLongf size = raw;
    if (stored == raw) {
        inflated.assign(stream.begin() + 12, stream.end());
    } else {
        ASSERT_EQ(uncompress(inflated.data(), &size, &stream[12], stored), Z_OK);
    }
    EXPECT_EQ(inflated, expected);
}

namespace {

// A document whose published image cannot be built.
class NoImageDoc : public VQAppThemeDoc {
public:
    using VQAppThemeDoc::VQAppThemeDoc;

protected:
    bool BuildPublishedImage(VQCompressedImage&) override { return false; }
};

}  // namespace

TEST_F(SavedDocument, WithoutAnImageTheLastStreamHoldsOneAndTwoZeros) {
    RecordingHost host;
    NoImageDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath)));
    ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "again.vqcs")));
    EXPECT_EQ(StreamBytes(folder + "again.vqcs", DS::kPreviewPresentation), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SavedDocument, VersionsAndTagsAreCheckedOnOpen) {
    struct Case {
        const char* what;
        Bytes version;
        bool opens;
    } cases[] = {
        {"version 1, no tag", {1, 0, 0, 0}, true},
        {"version 2, vqcs", {2, 0, 0, 0, 0xFF, 0xFE, 0xFF, 4, 'v', 0, 'q', 0, 'c', 0, 's', 0}, true},
        {"version 2, VQCS", {2, 0, 0, 0, 0xFF, 0xFE, 0xFF, 4, 'V', 0, 'Q', 0, 'C', 0, 'S', 0}, false},
        {"version 2, no tag", {2, 0, 0, 0}, false},
        {"version 0", {0, 0, 0, 0}, false},
        {"version 3", {3, 0, 0, 0, 0xFF, 0xFE, 0xFF, 4, 'v', 0, 'q', 0, 'c', 0, 's', 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::copy_file(docPath, folder + "v.vqcs", std::filesystem::copy_options::overwrite_existing);
        RewriteStream(folder + "v.vqcs", DS::kVersion, c.version);
        RecordingHost host;
        VQAppThemeDoc doc(host);
        EXPECT_EQ(doc.OnOpenDocument(Path(folder + "v.vqcs")), c.opens);
        if (!c.opens) {
            EXPECT_EQ(host.messages.back(), VQAppThemeDoc::kStringCorrupt);
            EXPECT_NE(doc.GetLastError().Find(u"\"v.vqcs\""), -1);
        }
    }
}

TEST_F(SavedDocument, AnOlderFileNamesItsThemeInTheThemeAssetStreamAndIsFoundByIdAlone) {
    const Bytes theme = StreamBytes(docPath, DS::kTheme);
    // The older stream starts with the theme's id record (the reference record's
    // version word left out), and a stream of anything after it.
    Bytes legacy(theme.begin() + 4, theme.begin() + 4 + 28);
    legacy.insert(legacy.end(), {9, 9, 9});
    RemoveStream(docPath, DS::kTheme);
    RewriteStream(docPath, DS::kLegacyThemeAsset, legacy);
    FolderThemes installed(themes);
    RecordingHost host;
    host.locator = &installed;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath))) << doc.GetLastError().ToUtf8();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(doc.GetTheme()->GetVersionMajor(), 2u);

    RemoveStream(docPath, DS::kLegacyThemeAsset);
    VQAppThemeDoc without(host);
    EXPECT_FALSE(without.OnOpenDocument(Path(docPath)));
    EXPECT_EQ(host.messages.back(), VQAppThemeDoc::kStringCorrupt);
}

TEST_F(SavedDocument, SaveAsMakesAPresentationOfItsOwnAndSaveKeepsTheId) {
    RecordingHost host;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath)));
    const VQUniqueID id = doc.GetPresentation()->GetUniqueID();
    ASSERT_TRUE(doc.DoSave(&doc.GetPathName(), true));
    EXPECT_EQ(doc.GetPresentation()->GetUniqueID(), id);

    struct SaveAsHost : RecordingHost {
        std::string target;
        bool ChooseSavePath(VQString& path, bool) override {
            path = Path(target);
            return true;
        }
    } asHost;
    asHost.target = folder + "copy.vqcs";
    VQAppThemeDoc copy(asHost);
    ASSERT_TRUE(copy.OnOpenDocument(Path(docPath)));
    ASSERT_TRUE(copy.DoSave(nullptr, true));
    EXPECT_NE(copy.GetPresentation()->GetUniqueID(), id);
    EXPECT_EQ(copy.GetPathName(), Path(folder + "copy.vqcs"));
}

namespace {

// ---- work in a child process ----
// A save that runs as a user without the folder's write permission, and a save that is
// killed part way, run in a child process. The child is this test program started
// afresh: between fork and exec it calls nothing else, since a process with threads
// (earlier tests may have started some) may call only async-signal-safe functions
// after fork, and anything more can wait for a lock that another thread held. The
// fresh program does the work in a global environment's set-up, before any test runs
// and before any thread starts, and ends with the work's result as its exit status.

constexpr const char* kDocChildRoleName = "VQ_DOCUMENT_TEST_CHILD";
constexpr const char* kDocChildArgumentName = "VQ_DOCUMENT_TEST_ARGUMENT";

std::string DocChildArgument(int index) {
    const char* value = std::getenv((kDocChildArgumentName + std::to_string(index)).c_str());
    return value ? value : "";
}

// Starts this program as a child that does the work of role with the arguments; the
// running test names the filter, so the child's test framework has a test to set up
// for. The child's standard output is dropped (the framework's banner); its errors
// still show.
pid_t StartDocChild(const std::string& role, const std::vector<std::string>& arguments) {
    // Everything the child needs is made before the fork.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::vector<std::string> environment;
    // The framework's own settings (sharding, output files) are the parent's only.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "GTEST_", 6) != 0) environment.emplace_back(*entry);
    environment.push_back(std::string(kDocChildRoleName) + "=" + role);
    for (size_t i = 0; i < arguments.size(); ++i)
        environment.push_back(kDocChildArgumentName + std::to_string(i) + "=" + arguments[i]);
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// Opens the document and saves it over itself as a user that is not root (the folder's
// permission binds only such a user): the save must fail with the read-only report.
int DocChildSaveReadOnly() {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return 10;
    const VQString path = Path(DocChildArgument(0));
    RecordingHost host;
    VQAppThemeDoc doc(host);
    if (!doc.OnOpenDocument(path)) return 11;
    if (doc.OnSaveDocument(path)) return 12;
    if (host.messages.empty() || host.messages.back() != 61732) return 13;
    return 0;
}

// Opens the document and saves it into a folder where the system refuses the writes as
// a full disk: a small file system of the child's own (size given), or a file-size limit
// where none can be mounted. The save must fail with the full disk's report.
int DocChildSaveToFullDisk() {
    const std::string small = DocChildArgument(1);
    const std::string size = DocChildArgument(2);
    RecordingHost host;
    VQAppThemeDoc doc(host);
    if (!doc.OnOpenDocument(Path(DocChildArgument(0)))) return 11;
    if (!small_fs::MountSmallFolder(small, size.c_str()))
        small_fs::LimitFileSize(rlim_t(std::atoi(size.c_str())) * 1024);
    if (doc.OnSaveDocument(Path(small + "doc.vqcs"))) return 12;
    if (host.messages.empty()) return 13;
    if (host.messages.back() != 61730 || doc.GetLastError() != VQString(u"doc.vqcs\nDestination disk drive is full.")) {
        std::fprintf(stderr, "reported %u: %s\n", host.messages.back(), doc.GetLastError().ToUtf8().c_str());
        return 14;
    }
    return 0;
}

// Makes the document a large show (so that a save takes a while), says so on the pipe,
// and saves it over and over until it is killed.
int DocChildSaveUntilKilled() {
    const VQString docPath = Path(DocChildArgument(0));
    const VQString themePath = Path(DocChildArgument(1));
    const int ready = std::atoi(DocChildArgument(2).c_str());
    RecordingHost host;
    VQAppThemeDoc doc(host);
    if (!doc.OnOpenDocument(docPath)) return 11;
    pres_test::FlatAct big(3000);
    VQDocumentContents contents;
    VQThemeFile::Read(themePath, false, contents);
    contents.library = VQNewHeld<VQCAssetPresentation>();
    contents.presentation = NewStudioPresentationOf(big.p);
    doc.TakeContents(contents);
    if (write(ready, "r", 1) != 1) return 12;
    for (;;) doc.OnSaveDocument(docPath);
}

class DocChildWork : public ::testing::Environment {
public:
    void SetUp() override {
        const char* role = std::getenv(kDocChildRoleName);
        if (!role) return;
        // The child ends here whatever happens: it never goes on to run tests.
        int status = 2;
        try {
            if (std::strcmp(role, "save-read-only") == 0) status = DocChildSaveReadOnly();
            if (std::strcmp(role, "save-until-killed") == 0) status = DocChildSaveUntilKilled();
            if (std::strcmp(role, "save-full-disk") == 0) status = DocChildSaveToFullDisk();
        } catch (...) {
            status = 3;
        }
        std::fflush(nullptr);
        _exit(status);
    }
};

[[maybe_unused]] ::testing::Environment* const kDocChildWork =
    ::testing::AddGlobalTestEnvironment(new DocChildWork);

int DocChildWait(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

}  // namespace

TEST_F(SavedDocument, ASaveToAReadOnlyFolderReportsAndChangesNothing) {
    const std::string locked = folder + "locked/";
    std::filesystem::create_directories(locked);
    std::filesystem::copy_file(docPath, locked + "doc.vqcs");
    const Bytes before = ReadAll(locked + "doc.vqcs");
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    const pid_t child = StartDocChild("save-read-only", {locked + "doc.vqcs"});
    ASSERT_GT(child, 0);
    const int status = DocChildWait(child);
    chmod(locked.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(locked + "doc.vqcs"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), std::filesystem::directory_iterator()), 1);
}

// A save that the system refuses for want of room says the disk is full, whether the
// new file's first blocks or its streams found no room. Without the mend the storage
// turned the refused write into a generic failure, told as "the file may not exist or
// is write protected" (20007).
TEST_F(SavedDocument, ASaveToAFullDiskSaysTheDiskIsFull) {
    const std::string small = folder + "small/";
    std::filesystem::create_directories(small);
    for (const char* size : {"4k", "16k", "32k"}) {
        SCOPED_TRACE(size);
        const pid_t child = StartDocChild("save-full-disk", {docPath, small, size});
        ASSERT_GT(child, 0);
        const int status = DocChildWait(child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // A refused save leaves nothing (a small file system was the child's own anyway).
        EXPECT_TRUE(std::filesystem::is_empty(small));
    }
}

// Programs share a file they read, and one that another is writing or reading is in use:
// its report says it is opened by someone else, never that it may be damaged. Without
// the mend the documents' read flags locked out a second reader, and the report of a file
// in use was the damaged-file text (20008) for a theme, 20007 for a document.
TEST_F(SavedDocument, AFileAnotherProgramHoldsIsInUseAndReadersShare) {
    {
        // The Designer (or a second Studio) reads the theme and the document meanwhile.
        VQStorage theme, document;
        ASSERT_TRUE(theme.Open(Path(themePath), VQStorage::kOpenRead));
        ASSERT_TRUE(document.Open(Path(docPath), VQStorage::kOpenRead));
        RecordingHost host;
        VQAppThemeDoc doc(host);
        EXPECT_TRUE(doc.OnOpenDocument(Path(docPath))) << doc.GetLastError().ToUtf8();
        EXPECT_TRUE(doc.LoadThemeFile(Path(themePath), false, true)) << doc.GetLastError().ToUtf8();
        // Saving over the document another program reads.
        host.messages.clear();
        EXPECT_FALSE(doc.OnSaveDocument(Path(docPath)));
        EXPECT_EQ(host.messages, std::vector<uint32_t>{61732});
        EXPECT_EQ(doc.GetLastError(),
                  VQString(u"Unable to write to doc.vqcs, it is read-only or opened by someone else."));
    }
    // Another program writes them.
    VQStorage theme, document;
    ASSERT_TRUE(theme.Open(Path(themePath), VQStorage::kOpenUpdate));
    ASSERT_TRUE(document.Open(Path(docPath), VQStorage::kOpenUpdate));
    RecordingHost host;
    VQAppThemeDoc doc(host);
    EXPECT_FALSE(doc.OnOpenDocument(Path(docPath)));
    EXPECT_FALSE(doc.LoadThemeFile(Path(themePath), false, true));
    EXPECT_EQ(host.messages, (std::vector<uint32_t>{61731, 61731}));
    EXPECT_EQ(host.shownTexts.at(1), VQString(u"Unable to read from sample.vqct, it is opened by someone else."));
}

TEST_F(SavedDocument, KillingTheProcessDuringASaveLeavesTheOldFileReadable) {
    const Bytes before = ReadAll(docPath);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = StartDocChild("save-until-killed", {docPath, themePath, std::to_string(ready[1])});
    close(ready[1]);
    ASSERT_GT(child, 0);
    char signal = 0;
    const ssize_t got = read(ready[0], &signal, 1);
    close(ready[0]);
    if (got != 1) {
        const int status = DocChildWait(child);
        FAIL() << "the child ended before its save began: " << status;
    }
    // Stop it once its working file beside the target exists.
    for (int i = 0; i < 20000; ++i) {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
        if (files > 1) break;
        usleep(500);
    }
    kill(child, SIGKILL);
    const int status = DocChildWait(child);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;

    RecordingHost host;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath))) << doc.GetLastError().ToUtf8();
    // The old file (4 acts) or a completed new one (1 act), never a damaged one.
    const int acts = doc.GetPresentation()->GetSections()->GetCount();
    EXPECT_TRUE(acts == 4 || acts == 1) << acts;
    if (acts == 4) {
        EXPECT_EQ(ReadAll(docPath), before);
    }
}

namespace {

// Cut lengths of a file or stream of size bytes: every length below every, about spread
// more over the rest, and size - 1; for a storage file (blocks) also each end of every
// 4096-byte block with its neighbours and the first byte after its 40-byte header.
std::vector<size_t> CutLengths(size_t size, size_t every, size_t spread, bool blocks) {
    std::set<size_t> cuts;
    for (size_t cut = 0; cut < std::min(size, every); ++cut) cuts.insert(cut);
    for (size_t cut = 0; cut < size; cut += size / spread + 1) cuts.insert(cut);
    for (size_t block = 4096; blocks && block < size + 1; block += 4096)
        for (size_t cut : {block - 1, block, block + 1, block + 40, block + 41})
            if (cut < size) cuts.insert(cut);
    if (size > 0) cuts.insert(size - 1);
    return std::vector<size_t>(cuts.begin(), cuts.end());
}

// The reports of a failed open other than the notice of a missing theme.
std::vector<uint32_t> FailureReports(const std::vector<uint32_t>& messages) {
    std::vector<uint32_t> reports;
    for (uint32_t id : messages)
        if (id != VQAppThemeDoc::kStringThemeMissing) reports.push_back(id);
    return reports;
}

}  // namespace

TEST_F(SavedDocument, EveryCutOfASavedFileGivesAClearError) {
    const Bytes whole = ReadAll(docPath);
    for (size_t cut : CutLengths(whole.size(), 48, 61, true)) {
        SCOPED_TRACE(cut);
        WriteAll(folder + "cut.vqcs", Bytes(whole.begin(), whole.begin() + long(cut)));
        RecordingHost host;
        VQAppThemeDoc doc(host);
        EXPECT_FALSE(doc.OnOpenDocument(Path(folder + "cut.vqcs")));
        EXPECT_EQ(host.messages.size(), 1u);
        // Without the mend a file that is no storage any more said "The specified file
        // failed to open" without naming it.
        EXPECT_NE(doc.GetLastError().Find(u"cut.vqcs"), -1) << doc.GetLastError().ToUtf8();
        EXPECT_EQ(doc.GetPresentation(), nullptr);
    }
}

TEST_F(SavedDocument, EveryCutOfAStreamTheReaderNeedsGivesAClearError) {
    // No theme installed: the substitute theme reads the whole theme stream too.
    for (const char16_t* name : {DS::kVersion, DS::kPresentation, DS::kPresentationAsset, DS::kTheme}) {
        const Bytes whole = StreamBytes(docPath, name);
        ASSERT_FALSE(whole.empty());
        for (size_t cut : CutLengths(whole.size(), 12, 29, false)) {
            SCOPED_TRACE(testing::Message() << VQString(name).ToUtf8() << " cut to " << cut << " of " << whole.size());
            std::filesystem::copy_file(docPath, folder + "cut.vqcs", std::filesystem::copy_options::overwrite_existing);
            RewriteStream(folder + "cut.vqcs", name, Bytes(whole.begin(), whole.begin() + long(cut)));
            RecordingHost host;
            VQAppThemeDoc doc(host);
            EXPECT_FALSE(doc.OnOpenDocument(Path(folder + "cut.vqcs")));
            const std::vector<uint32_t> reports = FailureReports(host.messages);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_TRUE(reports[0] == VQAppThemeDoc::kStringCorrupt || reports[0] == VQAppThemeDoc::kStringAccessFailed)
                << reports[0];
            EXPECT_NE(doc.GetLastError().Find(u"cut.vqcs"), -1) << doc.GetLastError().ToUtf8();
            EXPECT_EQ(doc.GetPresentation(), nullptr);
        }
    }
}

// A FIFO named like a document (from the command line, File > Open or a drop) blocked
// the Studio for good.
TEST_F(SavedDocument, AFifoNamedLikeADocumentFailsAtOnceNamingIt) {
    const std::string fifo = folder + "pipe.vqcs";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RecordingHost host;
    VQAppThemeDoc doc(host);
    bool opened = true;
    EXPECT_TRUE(ReturnsWithoutWaitingOn(fifo, [&] { opened = doc.OnOpenDocument(Path(fifo)); }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_NE(doc.GetLastError().Find(u"pipe.vqcs"), -1) << doc.GetLastError().ToUtf8();
    // And a theme file: a new presentation on it.
    const std::string themeFifo = folder + "pipe.vqct";
    ASSERT_EQ(::mkfifo(themeFifo.c_str(), 0600), 0);
    EXPECT_TRUE(ReturnsWithoutWaitingOn(themeFifo, [&] { opened = doc.LoadThemeFile(Path(themeFifo), true, true); }));
    EXPECT_FALSE(opened);
    EXPECT_NE(doc.GetLastError().Find(u"pipe.vqct"), -1) << doc.GetLastError().ToUtf8();
}

namespace {

// The document's theme stream with its information record turned into version 1: the
// ids, the strings, then the three numbers.
Bytes ThemeStreamInVersion1(const Bytes& version2) {
    Bytes copy(version2);
    VQMemoryFile in(copy.data(), uint32_t(copy.size()), false, 0);
    VQArchive reader(&in, VQArchive::load);
    EXPECT_EQ(reader.ReadU32(), 2u);
    VQUniqueID theme, designer;
    theme.Serialize(reader);
    const uint32_t major = reader.ReadU32(), minor = reader.ReadU32(), build = reader.ReadU32();
    designer.Serialize(reader);
    VQString texts[5];
    for (VQString& text : texts) text = reader.ReadString();
    const Bytes rest = reader.ReadBytes(uint32_t(copy.size() - reader.GetPosition()));
    return pres_test::StoreWith([&](VQArchive& writer) {
        writer.WriteU32(1);
        theme.Serialize(writer);
        designer.Serialize(writer);
        for (const VQString& text : texts) writer.WriteString(text);
        writer.WriteU32(major);
        writer.WriteU32(minor);
        writer.WriteU32(build);
        writer.Write(rest.data(), uint32_t(rest.size()));
    });
}

}  // namespace

TEST_F(SavedDocument, AVersion1ThemeRecordIsReadInItsOwnOrder) {
    RewriteStream(docPath, DS::kTheme, ThemeStreamInVersion1(StreamBytes(docPath, DS::kTheme)));
    // Installed: the reference of version 1 names the theme by id alone.
    FolderThemes installed(themes);
    RecordingHost host;
    host.locator = &installed;
    VQAppThemeDoc found(host);
    ASSERT_TRUE(found.OnOpenDocument(Path(docPath))) << found.GetLastError().ToUtf8();
    EXPECT_TRUE(host.messages.empty());
    // Not installed: the substitute reads the whole record in the version-1 order.
    RecordingHost alone;
    VQAppThemeDoc substitute(alone);
    ASSERT_TRUE(substitute.OnOpenDocument(Path(docPath))) << substitute.GetLastError().ToUtf8();
    EXPECT_EQ(alone.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringThemeMissing});
    EXPECT_EQ(substitute.GetTheme()->GetDesignerName(), VQString(u"Ada"));
    EXPECT_EQ(substitute.GetTheme()->GetVersionMajor(), 2u);
    EXPECT_EQ(substitute.GetTheme()->GetVersionMinor(), 5u);
    EXPECT_EQ(substitute.GetTheme()->GetVersionBuild(), 7u);
}

TEST_F(SavedDocument, TheStudioSettingsTravelWithThePresentation) {
    RecordingHost host;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath)));
    EXPECT_EQ(doc.GetDefaultAccelerator(), VQDocumentAccelerators::kLimitedTable);
    VQCPresentation* p = doc.GetPresentation();
    {
        VQUndoTransaction step(u"settings");
        ASSERT_TRUE(p->SetOperatingMode(VQCPresentation::kModePresentation));
        ASSERT_TRUE(p->SetPrintLayout(3));
    }
    p->SetPrintTitle(VQString(u"Quarterly"));
    p->SetTitleColor(0x11223344);
    EXPECT_EQ(doc.GetDefaultAccelerator(), VQDocumentAccelerators::kEditingTable);
    ASSERT_TRUE(doc.OnSaveDocument(Path(folder + "settings.vqcs")));

    // The presentation stream holds the Studio's class, and the settings come back.
    const Bytes stream = StreamBytes(folder + "settings.vqcs", DS::kPresentation);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(VQStorageFormat::Get32(&stream[0]), uint32_t(VQCPresentation::kClassId));
    VQAppThemeDoc again(host);
    ASSERT_TRUE(again.OnOpenDocument(Path(folder + "settings.vqcs")));
    VQCPresentation* back = again.GetPresentation();
    EXPECT_EQ(back->GetOperatingMode(), VQCPresentation::kModePresentation);
    EXPECT_EQ(back->GetPrintLayout(), 3);
    EXPECT_EQ(back->GetPrintTitle(), VQString(u"Quarterly"));
    EXPECT_EQ(back->GetTitleColor(), 0x11223344u);
    EXPECT_EQ(again.GetDefaultAccelerator(), VQDocumentAccelerators::kEditingTable);
}

TEST_F(SavedDocument, ApplyingAThemeStartsFromItsSampleOrFromTheSampleReset) {
    RecordingHost host;
    VQAppThemeDoc kept(host);
    ASSERT_TRUE(kept.LoadThemeFile(Path(themePath), true, true));
    EXPECT_EQ(kept.GetPresentation()->GetSections()->GetCount(), 4);
    VQAppThemeDoc reset(host);
    ASSERT_TRUE(reset.LoadThemeFile(Path(themePath), false, true));
    // Without the Studio class there was nothing to reset: the whole sample came along.
    ASSERT_EQ(reset.GetPresentation()->GetSections()->GetCount(), 1);
    EXPECT_EQ(static_cast<VQPresentationSection*>(reset.GetPresentation()->GetSections()->GetHead())->GetName(),
              VQString(u"Default Act"));
    EXPECT_TRUE(reset.IsModified());
}

// A refused open changes nothing of the open document: a file of bell characters, a
// damaged copy and a missing file each leave it as it was, not modified. The open used to
// mark the document modified before it read anything, so closing it asked to save.
TEST_F(SavedDocument, ARefusedOpenLeavesTheOpenDocumentUnchangedAndNotModified) {
    WriteAll(folder + "bells.vqcs", Bytes(5000, 0x07));
    const Bytes whole = ReadAll(docPath);
    WriteAll(folder + "half.vqcs", Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)));
    FolderThemes installed(themes);
    RecordingHost host;
    host.locator = &installed;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(docPath))) << doc.GetLastError().ToUtf8();
    const VQCPresentation* presentation = doc.GetPresentation();
    for (const char* refused : {"bells.vqcs", "half.vqcs", "missing.vqcs"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(doc.OnOpenDocument(Path(folder + refused)));
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.GetPresentation(), presentation);
        EXPECT_EQ(doc.GetPathName(), Path(docPath));
        EXPECT_EQ(doc.GetTitle(), VQString(u"doc.vqcs"));
    }
    // So closing it asks nothing.
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(host.saveQuestions, 0);
}
