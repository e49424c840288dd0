// Publishing that cannot finish: into a full file system, a read-only folder, or by a
// process killed while it writes. Each output either appears whole or not at all: the
// earlier file stays as it was, nothing half-written is left beside it, and the writer
// says why it failed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "document_test_support.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/tests/small_file_system.h"
#include "platform/resources/VQAppendedResources.h"
#include "players/launcher/VQStoredBytes.h"
#include "players/launcher/VQTakeAwayResources.h"
#include "players/takeaway/VQTakeAwayDocument.h"
#include "players/takeaway/VQTakeAwayRecord.h"
#include "players/takeawaywindow/VQTakeAwayChains.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "render/raster/VQRasterWorkers.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/publish/VQPublishTakeAway.h"
#include "swf/core/VQRenderDictionary.h"

using namespace doc_test;

namespace {

const Bytes kOldFile = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

// The outputs, each written by the document into a target path.
struct PublishOutput {
    const char* name;
    std::function<bool(VQAppThemeDoc&, const std::string&, VQPublishFailure&)> publish;
};

struct FailingPublish : ::testing::Test {
    std::string folder, themePath, launcher, projector;
    RecordingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::vector<PublishOutput> outputs;
    void SetUp() override {
        // Rendering on the calling thread only: a forked child has no other threads.
        InitRasterWorkers(1);
        folder = TestFolder("publish_failure");
        themePath = folder + "t.vqct";
        WriteSampleThemeFile(themePath);
        doc = std::make_unique<VQAppThemeDoc>(host);
        BindShowToTheme(*doc, themePath);
        // Stand-ins for the programs a projector and a take-away copy.
        launcher = folder + "launcher";
        projector = folder + "projector";
        WriteAll(launcher, Bytes(2000, 0x4C));
        WriteAll(projector, Bytes(3000, 0x50));
        outputs = {
            {"viewer file", [](VQAppThemeDoc& d, const std::string& p, VQPublishFailure& f) {
                 return d.WriteViewerFile(p, &f);
             }},
            {"projector", [this](VQAppThemeDoc& d, const std::string& p, VQPublishFailure& f) {
                 return d.WriteProjectorExecutable(p, &f, projector);
             }},
            {"take-away", [this](VQAppThemeDoc& d, const std::string& p, VQPublishFailure& f) {
                 return d.PublishWayfoldExecutable(p, &f, nullptr, launcher, projector);
             }},
            {"SWF movie", [](VQAppThemeDoc& d, const std::string& p, VQPublishFailure& f) {
                 return d.WriteFlashMovie(p, &f);
             }},
        };
    }
    void TearDown() override {
        doc.reset();
        std::filesystem::remove_all(folder);
    }
};

size_t FilesIn(const std::string& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.is_regular_file();
    return count;
}

// The outcome of a publish that must fail, as a child's exit status.
enum Outcome { kFailedCleanly = 0, kSucceeded = 1, kNoReason = 2, kOldFileChanged = 3, kLeftovers = 4, kNoSetup = 5 };

int PublishExpectingFailure(VQAppThemeDoc& doc, const PublishOutput& output, const std::string& target,
                            const std::string& folder) {
    VQPublishFailure failure;
    if (output.publish(doc, target, failure)) return kSucceeded;
    if (failure.reason.IsEmpty()) return kNoReason;
    if (ReadAll(target) != kOldFile) return kOldFileChanged;
    if (FilesIn(folder) != 1) return kLeftovers;
    return kFailedCleanly;
}

using small_fs::RunInChild;

// A file system of one page on the folder, full once the old file is in it; read-only as
// well when asked.
bool MountSmallFolder(const std::string& folder, bool readOnly) {
    return small_fs::MountSmallFolder(folder, "4k", readOnly, [&] { WriteAll(folder + "/Talk.out", kOldFile); });
}

}  // namespace

TEST_F(FailingPublish, AFullFileSystemLeavesTheOldFileWholeAndSaysWhy) {
    const std::string small = folder + "small";
    std::filesystem::create_directories(small);
    for (const PublishOutput& output : outputs) {
        SCOPED_TRACE(output.name);
        int outcome = RunInChild([&] {
            if (!MountSmallFolder(small, false)) return int(kNoSetup);
            return PublishExpectingFailure(*doc, output, small + "/Talk.out", small);
        });
        if (outcome == kNoSetup) {
            // No file system of our own: a file-size limit gives the same short write.
            outcome = RunInChild([&] {
                WriteAll(small + "/Talk.out", kOldFile);
                small_fs::LimitFileSize(1024);
                return PublishExpectingFailure(*doc, output, small + "/Talk.out", small);
            });
            std::filesystem::remove_all(small);
            std::filesystem::create_directories(small);
        }
        EXPECT_EQ(outcome, kFailedCleanly);
    }
}

TEST_F(FailingPublish, AReadOnlyFolderLeavesTheOldFileWholeAndSaysWhy) {
    const std::string locked = folder + "locked";
    std::filesystem::create_directories(locked);
    for (const PublishOutput& output : outputs) {
        SCOPED_TRACE(output.name);
        const int outcome = RunInChild([&] {
            if (::geteuid() == 0) {
                // The superuser writes into any folder: a read-only file system stops it.
                if (!MountSmallFolder(locked, true)) return int(kNoSetup);
            } else {
                WriteAll(locked + "/Talk.out", kOldFile);
                std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
            }
            return PublishExpectingFailure(*doc, output, locked + "/Talk.out", locked);
        });
        if (outcome == kNoSetup) GTEST_SKIP() << "no read-only folder can be made here";
        EXPECT_EQ(outcome, kFailedCleanly);
    }
}

TEST_F(FailingPublish, AWriterKilledWhileWritingLeavesTheOldFileWhole) {
    const std::string target = folder + "out/Talk.out";
    std::filesystem::create_directories(folder + "out");
    for (const PublishOutput& output : outputs) {
        SCOPED_TRACE(output.name);
        WriteAll(target, kOldFile);
        // The system kills the writer when its file passes the limit.
        const int outcome = RunInChild([&] {
            const rlimit limit{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            VQPublishFailure failure;
            output.publish(*doc, target, failure);
            return 0;
        });
        EXPECT_EQ(outcome, 100 + SIGXFSZ);
        EXPECT_EQ(ReadAll(target), kOldFile);
        // The next publish replaces it and leaves nothing else behind.
        VQPublishFailure failure;
        ASSERT_TRUE(output.publish(*doc, target, failure)) << failure.reason.ToUtf8();
        EXPECT_NE(ReadAll(target), kOldFile);
        const size_t expected = std::string(output.name) == "SWF movie" ? 2 : 1;  // the movie and its page
        EXPECT_EQ(FilesIn(folder + "out"), expected);
        std::filesystem::remove_all(folder + "out");
        std::filesystem::create_directories(folder + "out");
    }
}

// A projector or take-away published over a file that is not executable is a program
// all the same: it takes its program's permission bits less the umask, as a new file
// does, never the bits of the file it replaces. Without the mend it kept the old file's
// bits and could not be run.
TEST_F(FailingPublish, AProgramPublishedOverAPlainFileIsExecutable) {
    ASSERT_EQ(::chmod(projector.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::string target = folder + "Talk";
    for (size_t i : {size_t(1), size_t(2)}) {  // the projector and the take-away
        const PublishOutput& output = outputs[i];
        SCOPED_TRACE(output.name);
        for (const bool exists : {false, true}) {
            std::filesystem::remove(target);
            if (exists) {
                WriteAll(target, kOldFile);
                ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
            }
            VQPublishFailure failure;
            ASSERT_TRUE(output.publish(*doc, target, failure)) << failure.reason.ToUtf8();
            struct stat info {};
            ASSERT_EQ(::stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0755u & ~mask) << exists;
        }
    }
}

// A program the publish copies that is missing is told by its own name and path, and
// nothing is written. Without the mend the report named the missing Projector program
// as a file that "was not written: its folder does not exist".
TEST_F(FailingPublish, AMissingProgramIsToldAsItself) {
    const std::string target = folder + "Talk";
    const std::string missing = folder + "no-such-program";
    const struct Case {
        const char* what;
        std::function<bool(VQPublishFailure&)> publish;
        std::string reason;
    } cases[] = {
        {"projector", [&](VQPublishFailure& f) { return doc->WriteProjectorExecutable(target, &f, missing); },
         "The Projector program " + missing + " does not exist."},
        {"take-away, launcher",
         [&](VQPublishFailure& f) { return doc->PublishWayfoldExecutable(target, &f, nullptr, missing, projector); },
         "The take-away launcher program " + missing + " does not exist."},
        {"take-away, projector",
         [&](VQPublishFailure& f) { return doc->PublishWayfoldExecutable(target, &f, nullptr, launcher, missing); },
         "The Projector program " + missing + " does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VQPublishFailure failure;
        EXPECT_FALSE(c.publish(failure));
        EXPECT_EQ(failure.reason.ToUtf8(), c.reason);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

TEST_F(FailingPublish, TheDefaultTakeAwayHoldsTheShowsScenesAndABasePoint) {
    const std::string target = folder + "Talk - Take Away";
    VQPublishFailure failure;
    ASSERT_TRUE(doc->PublishWayfoldExecutable(target, &failure, nullptr, launcher, projector))
        << failure.reason.ToUtf8();
    const Bytes written = ReadAll(target);
    ASSERT_GT(written.size(), 2000u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 2000), Bytes(2000, 0x4C));
    VQTakeAwayDocument opened;
    ASSERT_EQ(opened.Open(target), VQTakeAwayDocument::OpenResult::opened);
    VQTakeAwayRecord* record = opened.GetRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->presentationId, doc->GetPresentation()->GetUniqueID());
    EXPECT_EQ(record->flags, 0);
    // The layout template: the default layout's 4:3 stage.
    EXPECT_EQ(record->movieBounds.right - record->movieBounds.left, 24000);
    std::unique_ptr<VQPresentationPlaybackPoint> chain(VQDecodeTakeAwayChain(record->playbackChain));
    std::unique_ptr<VQPresentationPlaybackPoint> base(VQDecodeTakeAwayChain(record->snapshotChain));
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetPointID(), doc->GetPresentation()->GetHeadPoint()->GetPointID());
    // A small and a large picture of every scene handed out.
    for (VQPresentationPlaybackPoint* p = chain.get(); p; p = p->GetNext()) {
        VQString id;
        p->GetPointID().Format(&id);
        EXPECT_NE(record->GetDictionary()->FindByName(VQString(u"__VQPP-") + id), nullptr) << id.ToUtf8();
        EXPECT_NE(record->GetDictionary()->FindByName(VQString(u"__VQPPV-") + id), nullptr) << id.ToUtf8();
    }

    // After the base point the Studio ends the record with its trailer, an empty id list
    // (u32 1, u16 0), which readers leave unread.
    VQAppendedResources resources;
    ASSERT_EQ(resources.OpenFile(target), VQAppendedResources::Status::ok);
    std::vector<uint8_t> image;
    ASSERT_TRUE(resources.Read(VQTakeAwayResources::kType, VQTakeAwayResources::kRecordName, image));
    VQMemoryFile outerFile(image.data(), uint32_t(image.size()), false, 0);
    VQArchive outer(&outerFile, VQArchive::load);
    EXPECT_EQ(outer.ReadString(), VQString(u"vqce"));
    EXPECT_EQ(outer.ReadU32(), 1u);
    const uint32_t rawSize = outer.ReadU32(), storedSize = outer.ReadU32();
    const size_t at = size_t(outer.GetPosition());
    ASSERT_EQ(at + storedSize, image.size());
    std::vector<uint8_t> inner;
    ASSERT_TRUE(VQStoredBytes::Load(image.data() + at, storedSize, rawSize, VQTakeAwayImage::kMaxRawSize, inner));
    ASSERT_GT(inner.size(), 6u);
    EXPECT_EQ(Bytes(inner.end() - 6, inner.end()), (Bytes{1, 0, 0, 0, 0, 0}));
    VQMemoryFile innerFile(inner.data(), uint32_t(inner.size()), false, 0);
    VQArchive items(&innerFile, VQArchive::load);
    VQTakeAwayRecord readBack;
    ASSERT_TRUE(VQTakeAwayImage::ReadInner(items, readBack));
    EXPECT_EQ(items.GetPosition(), int64_t(inner.size()) - 6);
}

TEST(TakeAwayPictures, TheLargePictureFitsTheLayoutsSizeTruncatedTowardZero) {
    struct Case {
        int32_t layout, stageWidth, stageHeight, width, height;
    };
    const Case cases[] = {
        {3, 16000, 12000, 1098, 824}, {3, 16000, 9000, 1158, 651}, {0, 16000, 12000, 1098, 824},
        {1, 16000, 12000, 818, 614},  {7, 16000, 12000, 0, 0},
    };
    for (const Case& c : cases) {
        VQUndoRecordingSuspender quiet;
        pres_test::PresentationHolder holder;
        VQPresentationAspect aspect = holder.p->GetAspect();
        aspect.SetSizeTwips(c.stageWidth, c.stageHeight);
        holder.p->SetAspect(aspect);
        VQPublishContext context;
        context.presentation = holder.p;
        context.takeAwayLayout = c.layout;
        int32_t width = -1, height = -1;
        VQPublishTakeAway::LargePictureSize(context, width, height);
        EXPECT_EQ(width, c.width) << c.layout << " " << c.stageHeight;
        EXPECT_EQ(height, c.height) << c.layout << " " << c.stageHeight;
    }
}

// Every output draws its scene pictures with the stage's renderer, and every publish hands
// the renderer back to the stage (kStageRendererReturned), whether the file was written or
// not; so does a save, whose image holds the pictures too. Without it the stage showed
// black, or the last scene pictured, until another scene was chosen.
TEST_F(FailingPublish, EveryPublishAndSaveHandsTheStageRendererBack) {
    const auto returned = [this] { return host.Count(VQDocumentReaction::kStageRendererReturned); };
    for (const PublishOutput& output : outputs) {
        for (const bool written : {true, false}) {
            SCOPED_TRACE(std::string(output.name) + (written ? " written" : " into a missing folder"));
            const std::string target = folder + (written ? "Talk.out" : "missing/Talk.out");
            const int before = returned();
            VQPublishFailure failure;
            EXPECT_EQ(output.publish(*doc, target, failure), written) << failure.reason.ToUtf8();
            EXPECT_EQ(returned(), before + 1);
        }
    }
    const int before = returned();
    ASSERT_TRUE(doc->OnSaveDocument(Path(folder + "Talk.vqcs")));
    EXPECT_EQ(returned(), before + 1);
}
