// The publishing writer: images written here and read back by the players' reader, with
// the theme movie's dictionary; the stored-form rule; viewer files and projector
// executables on disk.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/io/VQMemoryFile.h"
#include "platform/resources/VQAppendedResources.h"
#include "player/core/VQMovieDictionary.h"
#include "players/viewer/VQViewerDocument.h"
#include "players/viewer/VQViewerFile.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/tests/document_fixture.h"
#include "studio/document/publish/VQPublishImage.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that is missing or cannot be opened gives an empty vector and no error, so callers check
// the size before they index into the result.
Bytes PublishTestReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, destroyed at the end of the statement. The bytes are therefore
// flushed and the file closed before the function returns, and a test may read the path back at
// once.
void PublishTestWriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The sample theme movie in a dictionary of its own (one reference for the fixture).
struct ThemeDictionary {
    // Holds the reference VQNewMovieDictionary gives, which the destructor releases.
    // VQPublishSource gets the bare pointer, so it must not be used once this object is gone.
    VQRenderDictionary* dictionary = nullptr;
    int32_t frameRate = 0;
    ThemeDictionary() {
        const Bytes movie = PublishTestReadAll(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf");
        EXPECT_FALSE(movie.empty()) << "the theme movie is built by the theme_movies target";
        dictionary = VQNewMovieDictionary();
        VQRenderSWFFilter reader;
        // The movie is read straight into the new dictionary and that dictionary's own root
        // sprite, so what the movie defines is found there afterwards.
        EXPECT_TRUE(reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary,
                                      dictionary->GetRootSprite(), false));
        // Kept as the reader gives it, without conversion: the same number goes into
        // VQPublishSource and is compared with what the viewer file returns.
        frameRate = reader.GetFrameRate();
    }
    ~ThemeDictionary() { dictionary->Release(); }
};

// Whole-image bytes of a source, for comparing what was written with what was read.
Bytes PublishTestImageOf(const VQPublishSource& source) {
    VQMemoryFile file(0x80000);
    // This is the image before compression, the one whose length the viewer file's raw size field
    // must state.
    EXPECT_TRUE(VQPublisher::WritePublishImage(source, file));
    // Copied out because the memory file is destroyed on return.
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// A show without playback points has a null head, which counts as 0; ForEach is called on the head
// itself, so the null test has to come first.
int PublishTestChainLength(VQPresentation* p) {
    int count = 0;
    if (p->GetHeadPoint()) p->GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint*) { ++count; });
    return count;
}

// The source holds bare pointers into theme and show. Both are members declared before it, so they
// outlive it in each test.
struct PublishFixture : ::testing::Test {
    ThemeDictionary theme;
    pres_test::Show show;
    VQPublishSource source;
    std::string folder;
    void SetUp() override {
        // Set before the source is filled, since the source is given the colour's value at that
        // moment. The four bytes 20, 40, 60 and FF all differ, so a swapped byte order would show
        // in the colour read back.
        show.p.SetBackgroundColor(0x204060FF);
        source = {theme.dictionary, show.p.GetBackgroundColor(), theme.frameRate, &show.p};
        // One folder per test and process: ctest runs the tests of this file side by side.
        folder = ::testing::TempDir() + "publish_viewer_file_test_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                 std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

}  // namespace

// Checks the file in two ways: first its raw bytes, field by field, then through the players'
// reader against the dictionary and show that went in.
TEST_F(PublishFixture, AViewerFileOfTheThemeReadsBackToTheSameImage) {
    // With an empty dictionary or a frame rate of 0 the comparisons further down could pass
    // without proving anything.
    ASSERT_GT(theme.dictionary->GetDefinitionCount(), 1);
    ASSERT_NE(theme.frameRate, 0);
    const std::string path = folder + "Talk.vqcv";
    ASSERT_TRUE(VQPublisher::WriteViewerFile(source, path));

    const Bytes file = PublishTestReadAll(path);
    // The fixed part is 24 bytes: a 16-byte header and two 4-byte sizes. The test stops here on a
    // shorter file, because the bytes up to index 23 are read next.
    ASSERT_GE(file.size(), 24u);
    const Bytes header(file.begin(), file.begin() + 16);
    EXPECT_EQ(header, (Bytes{0xFF, 0xFE, 0xFF, 0x04, 'v', 0, 'q', 0, 'c', 0, 'v', 0, 1, 0, 0, 0}));
    const Bytes image = PublishTestImageOf(source);
    // Both sizes are stored low byte first. Bytes 10 27 00 00, for example, give 0x2710, which is
    // 10,000.
    const uint32_t raw = uint32_t(file[16] | file[17] << 8 | file[18] << 16 | file[19] << 24);
    const uint32_t stored = uint32_t(file[20] | file[21] << 8 | file[22] << 16 | file[23] << 24);
    EXPECT_EQ(raw, image.size());
    EXPECT_LT(stored, raw);
    // The stored data runs to the end of the file; nothing follows it.
    EXPECT_EQ(file.size(), 24u + stored);

    VQViewerFile loaded;
    ASSERT_EQ(loaded.ReadFile(path), VQViewerFile::Status::ok) << loaded.GetError();
    EXPECT_EQ(loaded.GetBackgroundColor(), 0x204060FFu);
    EXPECT_EQ(loaded.GetFrameRate(), theme.frameRate);
    EXPECT_EQ(loaded.GetDictionary()->GetDefinitionCount(), theme.dictionary->GetDefinitionCount());
    // Checks one direction only: each id of the theme must be in the loaded dictionary. The equal
    // counts tested just above cover the other direction.
    theme.dictionary->ForEachDefinition([&](int32_t id, VQRenderDefinition*) {
        EXPECT_NE(loaded.GetDictionary()->GetDefinition(id), nullptr) << id;
    });
    EXPECT_EQ(PublishTestChainLength(loaded.GetPresentation()), PublishTestChainLength(&show.p));
    EXPECT_EQ(loaded.GetPresentation()->GetUniqueID(), show.p.GetUniqueID());
    // The presentation read writes the very playback form that was published.
    EXPECT_EQ(pres_test::SavePlayback(*loaded.GetPresentation()), pres_test::SavePlayback(show.p));
    // Publishing leaves the dictionary as it was.
    EXPECT_EQ(theme.dictionary->GetFlags() & VQRenderDictionary::kFlagPublishing, 0u);
}

// The smallest input: a dictionary with nothing loaded into it and a show without scenes. The
// frame rate is given both to the dictionary and to the source.
TEST_F(PublishFixture, ADictionaryMadeInCodeAndAnEmptyShowStillGiveAllFourItems) {
    VQRenderDictionary* small = VQNewMovieDictionary(30 * 256);
    pres_test::PresentationHolder empty;
    const VQPublishSource bare{small, 0xFFFFFFFF, 30 * 256, empty.p};
    VQCompressedImage image;
    ASSERT_TRUE(VQPublisher::CompressPublishImage(bare, image));
    // The file's bytes are built and read in memory; the name passed to Read below names no file
    // on disk.
    const Bytes bytes = VQPublisher::ViewerFileBytes(image);
    VQViewerFile loaded;
    ASSERT_EQ(loaded.Read(bytes.data(), bytes.size(), "bare.vqcv"), VQViewerFile::Status::ok) << loaded.GetError();
    EXPECT_EQ(loaded.GetFrameRate(), 30 * 256);
    EXPECT_NE(loaded.GetDictionary()->GetRootSprite(), nullptr);
    EXPECT_EQ(loaded.GetPresentation()->GetHeadPoint(), nullptr);
    // Released by hand, as no ThemeDictionary owns this one, and last, because the source still
    // points at it.
    small->Release();
}

TEST(PublishCompression, AStreamThatDoesNotShrinkIsStoredRawSoThatSizesTellTheFormsApart) {
    // A fixed seed gives the same noise on each run, so whether a case shrinks does not change
    // from run to run.
    std::mt19937 random(7);
    Bytes noise(4000);
    for (uint8_t& b : noise) b = uint8_t(random());
    const Bytes text(4000, 'a');
    // A stream longer than the publisher's output window: 20,000 bytes of noise said
    // five times (each repeat within zlib's reach).
    Bytes said(20000);
    for (uint8_t& b : said) b = uint8_t(random());
    Bytes repeated;
    // 100,000 bytes in all. The first copy cannot be shrunk, so the compressed stream stays around
    // 20,000 bytes, while the four repeats shrink to almost nothing.
    for (int i = 0; i < 5; ++i) repeated.insert(repeated.end(), said.begin(), said.end());
    struct Case {
        const char* what;
        // The "one byte" case binds a temporary here. Aggregate initialisation keeps that
        // temporary alive as long as the array; a constructor added to Case would end its life
        // early.
        const Bytes& raw;
        bool compressed;
    };
    const Case cases[] = {{"noise", noise, false},
                          {"repetitive", text, true},
                          {"one byte", Bytes(1, 'x'), false},
                          {"noise said five times", repeated, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VQCompressedImage image;
        ASSERT_TRUE(VQPublisher::Compress(c.raw.data(), c.raw.size(), image));
        EXPECT_EQ(image.rawSize, c.raw.size());
        EXPECT_EQ(image.storedSize, image.stored.size());
        // Equal sizes mean the data is stored raw, and a smaller stored size means it is
        // compressed. For the single byte, zlib's two-byte header and four-byte checksum alone
        // outgrow the input, so it stays raw.
        EXPECT_EQ(image.storedSize < image.rawSize, c.compressed);
        EXPECT_TRUE(image.storedSize <= image.rawSize);
        if (c.compressed) {
            // The stream compress() makes at the default level.
            Bytes expected(compressBound(uLong(c.raw.size())));
            // Goes in as the room in the buffer and comes back as the length written, hence the
            // resize before the comparison.
            uLongf size = uLongf(expected.size());
            ASSERT_EQ(compress(expected.data(), &size, c.raw.data(), uLong(c.raw.size())), Z_OK);
            expected.resize(size);
            // Compares byte for byte, so a publisher that used another compression level would
            // fail here even if its output unpacked correctly.
            EXPECT_EQ(image.stored, expected);
        }
        Bytes back;
        ASSERT_EQ(VQViewerFile::Unpack(VQPublisher::ViewerFileBytes(image).data(),
                                       VQPublisher::ViewerFileBytes(image).size(), back),
                  VQViewerFile::Status::ok);
        // Both stored forms must unpack to the input, the reader having nothing but the two sizes
        // to choose by.
        EXPECT_EQ(back, c.raw);
    }
}

TEST_F(PublishFixture, AViewerFileReplacesTheOldOneWholeOrNotAtAll) {
    const std::string path = folder + "Talk.vqcv";
    // Three bytes that are no viewer file, so an untouched target can be told from a rewritten
    // one.
    PublishTestWriteAll(path, Bytes{'o', 'l', 'd'});
    // Nothing to publish: the old file stays.
    const VQPublishSource missing{theme.dictionary, 0, theme.frameRate, nullptr};
    // The source has no presentation, so the write fails; the target must keep its old bytes.
    EXPECT_FALSE(VQPublisher::WriteViewerFile(missing, path));
    EXPECT_EQ(PublishTestReadAll(path), (Bytes{'o', 'l', 'd'}));
    ASSERT_TRUE(VQPublisher::WriteViewerFile(source, path));
    VQViewerFile loaded;
    EXPECT_EQ(loaded.ReadFile(path), VQViewerFile::Status::ok);
    // No file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    VQFileException error;
    // The parent folder does not exist, and the cause of the failure comes back through the
    // optional last argument, which the calls above leave out.
    EXPECT_FALSE(VQPublisher::WriteViewerFile(source, folder + "no/such/folder/Talk.vqcv", &error));
    EXPECT_NE(error.m_cause, VQFileException::none);
}

TEST_F(PublishFixture, AProjectorIsTheProgramUnchangedWithThePresentationAppended) {
    const std::string program = folder + "projector-program";
    Bytes programBytes = {0x7F, 'E', 'L', 'F'};
    // Because 31 is odd, the low byte runs through all 256 values before it repeats: i = 9 gives
    // 279, stored as 23. The program is 4 + 5000 = 5004 bytes long.
    for (int i = 0; i < 5000; ++i) programBytes.push_back(uint8_t(i * 31));
    PublishTestWriteAll(program, programBytes);
    // A file written through a stream gets no execute permission, and the projector's mode is
    // compared with this one below.
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string target = folder + "My Show.exe";
    ASSERT_TRUE(VQPublisher::WriteProjectorExecutable(source, program, target));

    const Bytes written = PublishTestReadAll(target);
    // Also keeps the comparison below from reading past the end of the written bytes.
    ASSERT_GT(written.size(), programBytes.size());
    EXPECT_TRUE(std::equal(programBytes.begin(), programBytes.end(), written.begin()));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    VQAppendedResources resources;
    ASSERT_EQ(resources.OpenFile(target), VQAppendedResources::Status::ok);
    // The program's own length, 5004, without what was appended.
    EXPECT_EQ(resources.GetImageSize(), programBytes.size());
    ASSERT_EQ(resources.GetResources().size(), 1u);
    Bytes appended;
    ASSERT_TRUE(resources.Read("_", "__", appended));
    VQCompressedImage image;
    ASSERT_TRUE(VQPublisher::CompressPublishImage(source, image));
    // Compressing the same source a second time has to give identical bytes, so the image may hold
    // nothing that changes from one publish to the next.
    EXPECT_EQ(appended, VQPublisher::ViewerFileBytes(image));

    VQViewerDocument projector(VQPlayerProgram::projector);
    ASSERT_TRUE(projector.LoadEmbedded(target)) << projector.GetError();
    // The title is the target's file name without its folder and extension.
    EXPECT_EQ(projector.GetTitle(), VQString(u"My Show"));
    EXPECT_EQ(projector.GetContent().GetFrameRate(), theme.frameRate);

    // Publishing again over a projector replaces its presentation, never adds a second.
    ASSERT_TRUE(VQPublisher::WriteProjectorExecutable(source, target, target));
    VQAppendedResources again;
    ASSERT_EQ(again.OpenFile(target), VQAppendedResources::Status::ok);
    EXPECT_EQ(again.GetResources().size(), 1u);
    // The target served as its own program here. Its image is still 5004 bytes, so the
    // presentation it already carried was not taken as part of the program.
    EXPECT_EQ(again.GetImageSize(), programBytes.size());
    // A missing program writes nothing.
    EXPECT_FALSE(VQPublisher::WriteProjectorExecutable(source, folder + "missing", folder + "Other.exe"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Other.exe"));
}

// A dot in first place is no cut: ".hidden" keeps its name and gains the extension, while
// "My.Talk.vqcs" loses only ".vqcs". A colon, slash or backslash ends the name, so "x/y.vqcs"
// becomes "x.exe".
TEST(PublishFileName, TheTitleIsCutAtItsLastDotAndBeforeAnyPathCharacter) {
    struct Case {
        const char16_t* title;
        const char16_t* extension;
        const char16_t* proposed;
    };
    const Case cases[] = {
        {u"My.Talk.vqcs", u".vqcv", u"My.Talk.vqcv"}, {u".hidden", u".vqcv", u".hidden.vqcv"},
        {u"a:b", u".vqcv", u"a.vqcv"},               {u"Show", u".exe", u"Show.exe"},
        {u"x/y.vqcs", u".exe", u"x.exe"},             {u"c\\d", u".vqcv", u"c.vqcv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQPublisher::ProposedFileName(VQString(c.title), VQString(c.extension)), VQString(c.proposed))
            << VQString(c.title).ToUtf8();
    }
}
