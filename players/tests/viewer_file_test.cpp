// The viewer-file reader: hand-made files of every shape a damaged or foreign file can
// take, the players' document with its path rules, and the appended presentation.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "platform/resources/VQAppendedResources.h"
#include "player/core/VQMovieDictionary.h"
#include "players/viewer/VQViewerDocument.h"
#include "players/viewer/VQViewerFile.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPlaybackLimits.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/tests/document_fixture.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Status = VQViewerFile::Status;

// The four bytes all differ, so a reader that mixed up the channel order would fail the
// comparison.
constexpr uint32_t kViewerTestBackground = 0x336699FF;
// 24 frames a second in 8.8 fixed point, which is 6144.
constexpr int32_t kViewerTestRate = 24 * 256;

// A payload: dictionary, background colour, frame rate, then what writePresentation
// writes (at the position it is given).
Bytes ViewerPayloadWith(const std::function<void(VQArchive&)>& writePresentation, uint32_t growStep = 4096) {
    VQRenderDictionary* dictionary = VQNewMovieDictionary(kViewerTestRate);
    Bytes payload = pres_test::StoreWith(
        [&](VQArchive& ar) {
            // The dictionary is the archive's SWF context only while it serializes itself. The
            // context is cleared before the colour, the rate and the presentation are written.
            ar.SetSWFContext(static_cast<VQObject*>(dictionary));
            dictionary->Serialize(ar);
            ar.SetSWFContext(nullptr);
            ar.WriteU32(kViewerTestBackground);
            ar.WriteS32(kViewerTestRate);
            writePresentation(ar);
        },
        growStep);
    // Released only after StoreWith has returned, because the callback uses the dictionary through
    // a captured pointer.
    dictionary->Release();
    return payload;
}

// The payload of the shared show's playback form (its version word replaced when asked).
Bytes ViewerPayload(uint32_t presentationVersion = 1) {
    pres_test::Show show;
    int64_t presentationAt = 0;
    Bytes payload = ViewerPayloadWith([&](VQArchive& ar) {
        // The presentation follows a dictionary whose length is not known here, so the place of
        // its version word is noted as the archive reaches it.
        presentationAt = ar.GetPosition();
        show.p.SerializePlayback(ar, true, nullptr);
    });
    // Overwrites the four version bytes in place, low byte first: version 2 becomes 02 00 00 00.
    // Nothing else in the payload moves, so the version is the only thing a test changes.
    for (int i = 0; i < 4; ++i) payload[size_t(presentationAt) + i] = uint8_t(presentationVersion >> (8 * i));
    return payload;
}

// Appends the value low byte first, so 0x01020304 is stored as 04 03 02 01.
void ViewerTestPutU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

Bytes ViewerTestDeflate(const Bytes& raw) {
    // compressBound gives the worst-case length to allocate. compress then replaces size with the
    // length really used, and the buffer is cut to that.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    // An EXPECT is used because GoogleTest's fatal assertions cannot stand in a function that
    // returns a value.
    EXPECT_EQ(compress(out.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

// A viewer file from its parts.
Bytes ViewerFileOf(const Bytes& stored, uint32_t rawSize, uint32_t storedSize, uint32_t version = 1,
                   const char* magic = "vqcv") {
    // The header takes 24 bytes: these four, the magic as four characters of two bytes each, and
    // three 32-bit words for version, raw size and stored size.
    Bytes out = {0xFF, 0xFE, 0xFF, 0x04};
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(magic[i]));
        out.push_back(0);
    }
    ViewerTestPutU32(out, version);
    // Both sizes are written just as the caller gives them and are not checked against the stored
    // bytes, so a test can build a header that lies.
    ViewerTestPutU32(out, rawSize);
    ViewerTestPutU32(out, storedSize);
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

// The honest form, with both sizes taken from the real data. Tests that need a correct envelope
// around good or bad content start from here.
Bytes CompressedViewerFile(const Bytes& payload) {
    const Bytes stored = ViewerTestDeflate(payload);
    return ViewerFileOf(stored, uint32_t(payload.size()), uint32_t(stored.size()));
}

// The payload of a presentation of that many empty scenes in one line.
Bytes EmptyScenesPayload(uint32_t scenes) {
    std::unique_ptr<VQPresentationPlaybackPoint> head(new VQPresentationPlaybackPoint);
    VQPresentationPlaybackPoint* last = head.get();
    // Counting starts at 1 because the head is already the first scene: for 3 scenes the loop adds
    // two. Each new point is linked behind the last one, so building the chain takes one step per
    // scene.
    for (uint32_t i = 1; i < scenes; ++i) {
        auto* next = new VQPresentationPlaybackPoint;
        last->SetNext(next);
        last = next;
    }
    pres_test::PresentationHolder presentation;
    // The chain is passed in as the head to write, while the presentation itself stays empty. The
    // buffer grows in steps of 4 MiB instead of 4096 bytes, which saves many small enlargements
    // when the chain is long.
    return ViewerPayloadWith([&](VQArchive& ar) { presentation->SerializePlayback(ar, false, head.get()); }, 1u << 22);
}

struct ViewerTestFile {
    std::string path;
    explicit ViewerTestFile(const std::string& name, const Bytes& bytes = {}) : path(::testing::TempDir() + name) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the constructor returns and a test can open the path at once.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~ViewerTestFile() { std::remove(path.c_str()); }
};

}  // namespace

TEST(ViewerFileReader, ReadsEveryAcceptableShapeAndRefusesEveryDamagedOne) {
    const Bytes payload = ViewerPayload();
    const Bytes stored = ViewerTestDeflate(payload);
    // R is the length of the payload once inflated and S the length of its compressed form. The
    // cases below shift one or both to make the header disagree with the data.
    const uint32_t R = uint32_t(payload.size());
    const uint32_t S = uint32_t(stored.size());
    // The same stream with one extra byte, which its case counts in the stored size. That is
    // refused, while a byte beyond the stored size is ignored.
    Bytes trailing = stored;
    trailing.push_back(0);
    // A zlib stream ends in a four-byte checksum, so cutting six bytes takes that and the last two
    // bytes of compressed data. The stored size is lowered to match, so the size check passes and
    // inflation has to notice.
    Bytes truncatedStream(stored.begin(), stored.end() - 6);
    struct Case {
        const char* what;
        Bytes file;
        // The expected status tells how far the read got: notViewerFile for the header, badSizes
        // for the two lengths, badImage for inflation, badContent for parsing the payload.
        Status expected;
    };
    // Equal sizes mark a payload stored without compression. Deflate cannot expand beyond about
    // 1032 to 1, so 10 stored bytes that claim 10 * 1032 + 65 = 10385 are refused on the sizes
    // alone. The raw payload cut by 8 bytes carries R - 8 in both fields, so its header agrees
    // with its data and only parsing finds the loss.
    const Case cases[] = {
        {"valid compressed", ViewerFileOf(stored, R, S), Status::ok},
        {"stored raw (S = R)", ViewerFileOf(payload, R, R), Status::ok},
        {"another version number", ViewerFileOf(stored, R, S, 2), Status::ok},
        {"bytes after the stored ones", [&] { Bytes f = ViewerFileOf(stored, R, S); f.push_back(7); return f; }(),
         Status::ok},
        {"magic in capitals", ViewerFileOf(stored, R, S, 1, "VQCV"), Status::notViewerFile},
        {"another magic", ViewerFileOf(stored, R, S, 1, "vqce"), Status::notViewerFile},
        {"truncated header", [&] { Bytes f = ViewerFileOf(stored, R, S); f.resize(20); return f; }(),
         Status::notViewerFile},
        {"empty", Bytes(), Status::notViewerFile},
        {"S beyond the end", ViewerFileOf(stored, R, S + 1), Status::badSizes},
        {"R huge", ViewerFileOf(stored, 0xFFFFFFFFu, S), Status::badSizes},
        {"R beyond zlib's ratio of S", ViewerFileOf(Bytes(10, 0), 10 * 1032 + 65, 10), Status::badSizes},
        {"inflation short", ViewerFileOf(stored, R + 10, S), Status::badImage},
        {"inflation long", ViewerFileOf(stored, R - 1, S), Status::badImage},
        {"stream cut", ViewerFileOf(truncatedStream, R, S - 6), Status::badImage},
        {"stream with a byte after its end", ViewerFileOf(trailing, R, S + 1), Status::badImage},
        {"raw payload cut short", ViewerFileOf(Bytes(payload.begin(), payload.end() - 8), R - 8, R - 8),
         Status::badContent},
        {"presentation version 2", CompressedViewerFile(ViewerPayload(2)), Status::badContent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new object: a failed read keeps earlier content, so after one good
        // case IsLoaded would stay true for the damaged ones.
        VQViewerFile file;
        const Status status = file.Read(c.file.data(), c.file.size(), "/shows/talk.vqcv");
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(file.IsLoaded(), c.expected == Status::ok);
        if (c.expected == Status::ok) {
            EXPECT_TRUE(file.GetError().empty());
            EXPECT_EQ(file.GetBackgroundColor(), kViewerTestBackground);
            EXPECT_EQ(file.GetFrameRate(), kViewerTestRate);
            // Fatal here and for the head point, since the lines after them dereference the
            // pointers.
            ASSERT_NE(file.GetDictionary(), nullptr);
            EXPECT_NE(file.GetDictionary()->GetRootSprite(), nullptr);
            ASSERT_NE(file.GetPresentation()->GetHeadPoint(), nullptr);
            // A freshly read presentation stands at its first scene.
            EXPECT_EQ(file.GetPresentation()->GetCurrentPlaybackPoint(), file.GetPresentation()->GetHeadPoint());
            EXPECT_EQ(file.GetPresentation()->GetName(), VQString(u"Show"));
        } else {
            // One message, naming the file.
            EXPECT_NE(file.GetError().find("\"/shows/talk.vqcv\""), std::string::npos) << file.GetError();
        }
    }
}

TEST(ViewerFileReader, AFailedReadKeepsWhatWasLoadedBefore) {
    const Bytes good = CompressedViewerFile(ViewerPayload());
    // Differs from the good file only in the presentation's version word, so header, sizes and
    // inflation pass and the read fails at its last stage.
    const Bytes bad = CompressedViewerFile(ViewerPayload(2));
    VQViewerFile file;
    ASSERT_EQ(file.Read(good.data(), good.size(), "good.vqcv"), Status::ok);
    // The addresses are compared after the failed read, so content that was dropped and loaded
    // again would not pass for content that was kept.
    VQPresentation* before = file.GetPresentation();
    VQRenderDictionary* dictionaryBefore = file.GetDictionary();
    EXPECT_EQ(file.Read(bad.data(), bad.size(), "bad.vqcv"), Status::badContent);
    EXPECT_EQ(file.GetPresentation(), before);
    EXPECT_EQ(file.GetDictionary(), dictionaryBefore);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the text.
    EXPECT_EQ(file.GetError().rfind("The file \"bad.vqcv\" is damaged or was made by a newer program", 0), 0u)
        << file.GetError();
    // It says where: the presentation's record with its unknown version (cause 8).
    EXPECT_NE(file.GetError().find("cause 8"), std::string::npos) << file.GetError();
}

// Without the bound, a small file of empty scenes took the player's memory (200,000 of
// them 856 MB once playing).
TEST(ViewerFileReader, AFileOfMoreScenesThanAPlayerPlaysIsRefusedNamingTheBound) {
    // The bound is taken from the limits in force and tried on both sides: exactly that many
    // scenes load, and one more is refused.
    const uint32_t most = VQPlaybackLimits::Current().maxPoints;
    VQViewerFile file;
    const Bytes within = CompressedViewerFile(EmptyScenesPayload(most));
    ASSERT_EQ(file.Read(within.data(), within.size(), "within.vqcv"), Status::ok) << file.GetError();
    size_t points = 0;
    file.GetPresentation()->GetHeadPoint()->ForEach([&points](VQPresentationPlaybackPoint*) { ++points; });
    EXPECT_EQ(points, most);
    const Bytes past = CompressedViewerFile(EmptyScenesPayload(most + 1));
    EXPECT_EQ(file.Read(past.data(), past.size(), "past.vqcv"), Status::tooLarge);
    // The message gives the limit, not the number of scenes in the file.
    EXPECT_EQ(file.GetError(), "The file \"past.vqcv\" holds a larger presentation than this player plays (more than " +
                                   std::to_string(most) + " scenes).");
}

TEST(ViewerFileReader, ReadsFromDiskOnlyWhatTheHeaderAllows) {
    const Bytes good = CompressedViewerFile(ViewerPayload());
    ViewerTestFile file("viewer_reader_disk.vqcv", good);
    VQViewerFile loaded;
    EXPECT_EQ(loaded.ReadFile(file.path), Status::ok);
    // A header that claims more stored bytes than the file has is refused before the
    // stored bytes are read.
    Bytes lying = ViewerFileOf({1, 2, 3}, 3, 0x7FFFFFFF);
    // The header claims 2,147,483,647 stored bytes and three follow it.
    ViewerTestFile liar("viewer_reader_liar.vqcv", lying);
    EXPECT_EQ(loaded.ReadFile(liar.path), Status::badSizes);
    // The first file is still loaded, because the refused read left it in place.
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_EQ(loaded.ReadFile(::testing::TempDir() + "viewer_reader_missing.vqcv"), Status::unreadable);
    EXPECT_NE(loaded.GetError().find("viewer_reader_missing.vqcv"), std::string::npos);
}

TEST(ViewerDocumentPaths, TheExtensionComesFromTheFileNameOnly) {
    struct Case {
        const char* path;
        const char* extension;
        const char* stem;
        // The kind expected when the projector program opens the path. The viewer program is
        // expected to answer viewerFile for each of these paths.
        VQOpenKind projector;
    };
    // The last dot after the last slash divides the name: My.Talk.vqcv gives vqcv and My.Talk, and
    // the dot in the folder u.exe does not count. A name of .exe is all extension with an empty
    // stem. The extension keeps its case, yet EXE and VqCe are still classified as takeAway, so
    // the classification ignores case.
    const Case cases[] = {
        {"/home/u/talk.vqcv", "vqcv", "talk", VQOpenKind::viewerFile},
        {"/home/u/My.Talk.vqcv", "vqcv", "My.Talk", VQOpenKind::viewerFile},
        {"/home/u/Show.EXE", "EXE", "Show", VQOpenKind::takeAway},
        {"/home/u/notes.VqCe", "VqCe", "notes", VQOpenKind::takeAway},
        {"/home/u.exe/show", "", "show", VQOpenKind::viewerFile},
        {"/tmp/take.vqce/talk", "", "talk", VQOpenKind::viewerFile},
        {"show", "", "show", VQOpenKind::viewerFile},
        {"/home/u/.exe", "exe", "", VQOpenKind::takeAway},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VQFileNameExtension(c.path), c.extension);
        EXPECT_EQ(VQFileNameStem(c.path), c.stem);
        EXPECT_EQ(VQClassifyOpenPath(c.path, VQPlayerProgram::projector), c.projector);
        EXPECT_EQ(VQClassifyOpenPath(c.path, VQPlayerProgram::viewer), VQOpenKind::viewerFile);
    }
}

TEST(ViewerDocument, AFileWithoutAnExtensionIsReadAsAViewerFileAndTheMagicDecides) {
    ViewerTestFile show("viewer_doc_show", CompressedViewerFile(ViewerPayload()));
    // Five bytes are fewer than the 24 of a header, so the content is refused although the name
    // looks no different from the good file's.
    ViewerTestFile text("viewer_doc_text", Bytes{'h', 'e', 'l', 'l', 'o'});
    VQViewerDocument document(VQPlayerProgram::viewer);
    ASSERT_TRUE(document.OpenDocument(show.path)) << document.GetError();
    EXPECT_TRUE(document.IsLoaded());
    EXPECT_FALSE(document.IsEmbedded());
    VQPresentation* shown = document.GetContent().GetPresentation();
    EXPECT_FALSE(document.OpenDocument(text.path));
    EXPECT_EQ(document.GetError(), "The file \"" + text.path + "\" is not a Corvantide Viewer file.");
    // The failed open leaves the earlier show in place. It goes only when DeleteContents is called
    // below.
    EXPECT_EQ(document.GetContent().GetPresentation(), shown);
    document.DeleteContents();
    EXPECT_FALSE(document.IsLoaded());
}

TEST(ViewerDocument, ReadsTheProgramsOwnAppendedPresentation) {
    // Eight bytes play the program. Update reads them from this path and writes the result to the
    // other, so the bare program stays available for the second Update.
    ViewerTestFile program("viewer_doc_program", Bytes{0x7F, 'E', 'L', 'F', 1, 2, 3, 4});
    const std::string executable = ::testing::TempDir() + "viewer_doc_dir.x/Show.exe";
    std::filesystem::create_directories(::testing::TempDir() + "viewer_doc_dir.x");
    const Bytes good = CompressedViewerFile(ViewerPayload());
    // The resource holds a whole viewer file, header included, so embedded and separate
    // presentations have the same form.
    ASSERT_TRUE(VQAppendedResources::Update(program.path, executable, {VQAppendedResources::Put("_", "__", good)}));

    VQViewerDocument projector(VQPlayerProgram::projector);
    ASSERT_TRUE(projector.LoadEmbedded(executable)) << projector.GetError();
    EXPECT_TRUE(projector.IsEmbedded());
    EXPECT_EQ(projector.GetTitle(), VQString(u"Show"));
    EXPECT_EQ(projector.GetContent().GetFrameRate(), kViewerTestRate);

    // The Viewer's resource has another name: nothing to read, and no message.
    VQViewerDocument viewer(VQPlayerProgram::viewer);
    // False with an empty message means that there was nothing to load. False with a message means
    // that something was found but could not be read.
    EXPECT_FALSE(viewer.LoadEmbedded(executable));
    EXPECT_TRUE(viewer.GetError().empty());
    // A program without appended resources has no presentation either (this test
    // program, read as the running executable, is one).
    EXPECT_FALSE(viewer.LoadEmbedded(program.path));
    EXPECT_TRUE(viewer.GetError().empty());
    // Without an argument the running executable is read. Finding nothing there does not unload
    // the presentation from before, so IsEmbedded stays true.
    EXPECT_FALSE(projector.LoadEmbedded());
    EXPECT_TRUE(projector.GetError().empty());
    EXPECT_TRUE(projector.IsEmbedded());

    // A damaged presentation is reported, naming the program.
    const Bytes bad = CompressedViewerFile(ViewerPayload(2));
    ASSERT_TRUE(VQAppendedResources::Update(program.path, executable, {VQAppendedResources::Put("_", "__", bad)}));
    // A new document is used because the projector above still holds its good presentation, which
    // would keep IsEmbedded true after the failure.
    VQViewerDocument damaged(VQPlayerProgram::projector);
    EXPECT_FALSE(damaged.LoadEmbedded(executable));
    EXPECT_NE(damaged.GetError().find(executable), std::string::npos);
    EXPECT_FALSE(damaged.IsEmbedded());
    // The executable was written by Update and has no ViewerTestFile to delete it, so it goes
    // together with its folder.
    std::filesystem::remove_all(::testing::TempDir() + "viewer_doc_dir.x");
}
