// Sound and video sources: files made by ffmpeg convert on a worker and their results
// reach the library only through the hand-over drained on the test's thread; a source
// destroyed mid-conversion joins its worker; late failures and missing data are told
// to the author; only the known container formats open; the stored records.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "assets/conversion/VQConversionHandOver.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/source/VQCAssetSourceSound.h"
#include "assets/source/VQCAssetSourceVideo.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoManager.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

using namespace asset_test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Judges by the exit status of a shell command with its output discarded; the redirection is
// written for a POSIX shell.
bool HaveFFmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// Makes name in folder with ffmpeg; false when ffmpeg failed.
bool FFmpeg(const fs::path& file, const std::string& arguments) {
    // The option -y lets a file be made again over an older one, which the re-import test relies
    // on, and -nostdin keeps ffmpeg from waiting for input. The quotes hold a path with spaces
    // together.
    return std::system(("ffmpeg -nostdin -v error -y " + arguments + " '" + file.string() + "'").c_str()) == 0;
}

std::string ReadBytes(const fs::path& file) {
    // Binary mode keeps the bytes exact, which matters because the tests search them and change
    // them at fixed offsets. A file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An asset of the theme standing for the converted media: counts description updates.
struct MediaAsset : VQCAsset {
    int described = 0;
    void UpdateDescription() override { ++described; }
};

// Records what the hand-over shows in its message box.
struct Messages {
    std::vector<VQString> texts;
    // The installed callback holds this object's address, so a Messages must stay where it was
    // constructed and outlive the draining that may call it. The destructor uninstalls the
    // callback before the texts are destroyed.
    Messages() {
        VQGetConversionHandOver().SetMessageBox([this](const VQString& text, VQMessageIcon) { texts.push_back(text); });
    }
    ~Messages() { VQGetConversionHandOver().SetMessageBox(nullptr); }
};

// A theme whose base folder is the test's folder; sources go into its source folder.
struct ThemeWithSources {
    Held<VQCAssetTheme> theme;
    explicit ThemeWithSources(const fs::path& folder) {
        theme->Initialize();
        // Gives the theme a base folder; the file named here is not created.
        theme->SetBasePath(Text(folder / "theme.vqct"));
    }
    template <typename T>
    T* Add() {
        // The local holder lets go at the end of the function, so the returned pointer stays valid
        // through the folder's hold on the child and must not be used once the theme is gone.
        Held<T> source;
        source->SetSourceId(int32_t(theme->TakeNextSourceId()));
        theme->GetFolder(VQCAssetBase::kSourceFilesSlot)->AddChild(source.get(), false);
        return source.get();
    }
    MediaAsset* AddAssetFor(const VQString& symbolName) {
        Held<MediaAsset> asset;
        // The symbol name ties the asset to an import: a test passes the source's name, and the
        // finished conversion then updates this asset's description.
        asset->SetSymbolName(symbolName);
        theme->GetFolder(VQCAssetBase::kSoundsSlot)->AddChild(asset.get(), false);
        return asset.get();
    }
    VQRenderDictionary* Dictionary() const { return theme->GetDictionary(); }
};

// Drains the hand-over until the source has its result (or a minute has passed).
bool DrainUntilDone(const VQCAssetSource& source) {
    // The limit turns a conversion that hangs into a failed assertion instead of a test that never
    // ends.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (source.IsImporting() && std::chrono::steady_clock::now() < deadline) {
        // Waiting at most 100 ms at a time lets the loop look at the deadline again even when no
        // task arrives. Results are placed by Drain, on this thread.
        VQGetConversionHandOver().WaitForTask(100ms);
        VQGetConversionHandOver().Drain();
    }
    return !source.IsImporting();
}

class AVSource : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    }
    // Members are destroyed in reverse order, and locals of a test before them, so the folder
    // outlasts the history, themes and sources that use its files.
    TempFolder folder{"asset-av"};
    ActiveHistory history;
};

// Object type identifiers of ASF headers, as stored.
const std::string kAsfFileProperties("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
// The length is given because both identifiers contain zero bytes; a string made from the bare
// literal would end at the first one and match too much.
const std::string kAsfAudioMedia("\x40\x9E\x69\xF8\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B", 16);

// Two seconds of stereo at 44100 Hz, twice the rate the converted sound is expected to have.
const char* kTone = "-f lavfi -i sine=frequency=440:duration=2:sample_rate=44100 -ac 2";
// Fifteen pictures a second for two seconds make 30 frames, numbered 0 to 29, and the tests count
// on those numbers.
const char* kPattern = "-f lavfi -i testsrc=size=160x120:rate=15:duration=2 -f lavfi -i "
                       "sine=frequency=500:duration=2:sample_rate=22050";

}  // namespace

TEST_F(AVSource, SoundsConvertOnTheWorkerAndReplaceTheEmptySoundOnTheUIThread) {
    const struct {
        const char* file;
        std::string arguments;
    } cases[] = {
        {"tone.mp3", std::string(kTone) + " -c:a libmp3lame -b:a 128k"},
        {"tone.wav", std::string(kTone) + " -c:a pcm_s16le"},
    };
    // Each file gets a theme of its own, so the ids are the same in both rounds: the first free
    // one after 10 is 11.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(FFmpeg(folder.path / c.file, c.arguments));
        ThemeWithSources library(folder.path);
        auto* source = library.Add<VQCAssetSourceSound>();
        Messages messages;
        ASSERT_TRUE(source->ImportFile(Text(folder.path / c.file), library.Dictionary(), 10));
        EXPECT_TRUE(source->IsImporting());
        EXPECT_EQ(source->GetName(), VQString::FromUtf8(c.file));
        // A second import or a re-import while the worker runs is refused.
        EXPECT_FALSE(source->ImportFile(Text(folder.path / c.file), library.Dictionary(), 10));
        EXPECT_FALSE(source->ReImport(library.Dictionary()));
        // Until the hand-over is drained the library holds an empty sound under the name.
        auto* empty = VQDynamicCast<VQRenderSoundDef>(library.Dictionary()->FindByName(source->GetName()));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->GetId(), 11);
        EXPECT_EQ(empty->GetSampleCount(), 0u);
        EXPECT_EQ(empty->GetAssetKey(), source->GetSourceId());
        // The asset is added after the import, which gives the source its name, and before the
        // draining, so that it is there when the result arrives.
        MediaAsset* asset = library.AddAssetFor(source->GetName());

        ASSERT_TRUE(DrainUntilDone(*source));
        // The finished sound is looked up by the id of the empty one, then by name, to show that
        // both ways lead to the new definition.
        auto* sound = VQDynamicCast<VQRenderSoundDef>(library.Dictionary()->GetDefinition(11));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(library.Dictionary()->FindByName(source->GetName()), sound);
        // Two seconds at 22050 Hz, the default quality.
        EXPECT_NEAR(double(sound->GetSampleCount()), 44100.0, 2 * 1152.0);
        EXPECT_TRUE(sound->IsMP3());
        EXPECT_EQ(sound->GetAssetKey(), source->GetSourceId());
        EXPECT_EQ(sound->GetLinkageName(), source->GetName());
        EXPECT_EQ(sound->GetDictionary(), library.Dictionary());
        // The description is updated once, when the result is placed, and not for the empty sound.
        EXPECT_EQ(asset->described, 1);
        EXPECT_EQ(source->GetProgress(), 100);
        EXPECT_TRUE(messages.texts.empty());
    }
}

TEST_F(AVSource, VideosConvertOnTheWorkerAndReplaceTheEmptyVideoOnTheUIThread) {
    const struct {
        const char* file;
        std::string codecs;
    } cases[] = {
        {"pattern.avi", "-c:v mpeg4 -c:a pcm_s16le"},
        {"pattern.wmv", "-c:v wmv2 -c:a wmav2"},
        {"pattern.asf", "-c:v wmv1 -c:a wmav1 -f asf"},
        {"pattern.mp4", "-c:v mpeg4 -c:a aac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(FFmpeg(folder.path / c.file, std::string(kPattern) + " " + c.codecs));
        ThemeWithSources library(folder.path);
        auto* source = library.Add<VQCAssetSourceVideo>();
        Messages messages;
        ASSERT_TRUE(source->ImportFile(Text(folder.path / c.file), library.Dictionary(), 20));
        EXPECT_TRUE(source->IsImporting());
        auto* empty = VQDynamicCast<VQRenderSpriteDef>(library.Dictionary()->FindByName(source->GetName()));
        ASSERT_NE(empty, nullptr);
        ASSERT_NE(empty->GetSingleVideo(), nullptr);
        // The first free ids after 20 are 21 for the stream and 22 for the sprite, and the results
        // must later appear under the same two.
        EXPECT_EQ(empty->GetSingleVideo()->GetId(), 21);
        EXPECT_EQ(empty->GetId(), 22);
        // The empty stream declares its length but holds no picture, so a null first frame is how
        // these tests tell it from a converted one.
        EXPECT_EQ(empty->GetSingleVideo()->GetFrame(0), nullptr);
        // Frame rates are stored in 1/256 of a frame per second, so 15 becomes 3840.
        EXPECT_EQ(empty->GetFrameRate(), 15 * 256);
        // The media rectangle is the video's size in twips.
        EXPECT_EQ(source->GetMediaRect().right - source->GetMediaRect().left, 160 * 20);
        MediaAsset* asset = library.AddAssetFor(source->GetName());

        ASSERT_TRUE(DrainUntilDone(*source));
        auto* sprite = VQDynamicCast<VQRenderSpriteDef>(library.Dictionary()->GetDefinition(22));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(library.Dictionary()->FindByName(source->GetName()), sprite);
        VQRenderVideoStreamDef* video = sprite->GetSingleVideo();
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(library.Dictionary()->GetDefinition(21), video);
        EXPECT_EQ(video->GetFrameCount(), 30);
        // The last of the 30 pictures is at index 29; finding it shows that the conversion reached
        // the end and did not merely set the frame count.
        EXPECT_NE(video->GetFrame(29), nullptr);
        EXPECT_EQ(video->GetAssetKey(), source->GetSourceId());
        EXPECT_EQ(sprite->GetAssetKey(), source->GetSourceId());
        EXPECT_EQ(sprite->GetLinkageName(), source->GetName());
        EXPECT_EQ(asset->described, 1);
        EXPECT_TRUE(messages.texts.empty()) << messages.texts[0].ToUtf8();
    }
}

TEST_F(AVSource, DestroyingASourceMidConversionStopsAndJoinsItsWorker) {
    // Long enough that the conversion is still running when the source goes.
    const fs::path file = folder.path / "long.avi";
    ASSERT_TRUE(FFmpeg(file, "-f lavfi -i testsrc=size=320x240:rate=25:duration=30 -c:v mpeg4 -q:v 2"));
    ThemeWithSources library(folder.path);
    // This source is not added to the theme, which leaves the holder with the reference whose
    // release ends the source.
    Held<VQCAssetSourceVideo> source;
    source->SetSourceId(int32_t(library.theme->TakeNextSourceId()));
    ASSERT_TRUE(source->ImportFile(Text(file), library.Dictionary(), 1));
    ASSERT_TRUE(source->IsImporting());
    // The id is noted now because the name is needed for the lookup and the source will be gone
    // when the dictionary is examined.
    const int32_t spriteId = library.Dictionary()->LookupName(source->GetName());
    const auto start = std::chrono::steady_clock::now();
    VQCAssetSourceVideo* raw = source.get();
    // Emptying the holder first keeps it from releasing the source a second time at the end of the
    // test. The explicit Release then falls inside the measured time, so the wait for the worker
    // is measured too.
    source.p = nullptr;
    raw->Release();
    // The converter stops at its next report: well before the 750 frames are done.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // Nothing of the stopped conversion is left to run, and the library keeps the
    // empty video the import made.
    EXPECT_EQ(VQGetConversionHandOver().Drain(), 0u);
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(library.Dictionary()->GetDefinition(spriteId));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetSingleVideo()->GetFrame(0), nullptr);
}

TEST_F(AVSource, ALateFailureIsToldAndLeavesOnlyTheEmptyImportThatUndoRemoves) {
    // Motion JPEG whose twentieth picture is damaged: the first pictures convert, then
    // the decoder fails.
    const fs::path good = folder.path / "good.avi";
    ASSERT_TRUE(FFmpeg(good, "-f lavfi -i testsrc=size=96x64:rate=10:duration=4 -c:v mjpeg -q:v 3"));
    // The damage is done to a file already written, so its headers stay intact and the import can
    // begin normally.
    std::string bytes = ReadBytes(good);
    size_t offset = 0;
    // Each search starts one byte past the last match, so after twenty rounds offset is at the
    // twentieth JPEG start. The loop must stop at npos: adding 1 to it gives 0 and the search
    // would begin again at the front.
    for (int picture = 0; picture < 20 && offset != std::string::npos; ++picture)
        offset = bytes.find("\xFF\xD8\xFF", offset + 1);
    ASSERT_NE(offset, std::string::npos);
    // The two bytes of the start marker stay and the 198 after them are overwritten. The
    // replacement has the same length, so the positions recorded in the AVI remain right.
    bytes.replace(offset + 2, 198, std::string(198, '\x01'));
    const fs::path damaged = folder.path / "damaged.avi";
    std::ofstream(damaged, std::ios::binary) << bytes;

    ThemeWithSources library(folder.path);
    auto* source = library.Add<VQCAssetSourceVideo>();
    Messages messages;
    {
        // The transaction closes before the hand-over is drained, so the import is a finished undo
        // step by the time the failure is reported.
        VQUndoTransaction import(u"Import");
        ASSERT_TRUE(source->ImportFile(Text(damaged), library.Dictionary(), 1));
    }
    MediaAsset* asset = library.AddAssetFor(source->GetName());
    ASSERT_TRUE(DrainUntilDone(*source));
    // Exactly one message is expected, and it must name the file.
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].Find(u"damaged.avi"), -1) << messages.texts[0].ToUtf8();
    // No half-converted video: the name still shows the empty one, no description.
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(library.Dictionary()->FindByName(source->GetName()));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetSingleVideo()->GetFrame(0), nullptr);
    // The asset was waiting under the source's name, so a count of zero shows that a failed
    // conversion does not trigger an update.
    EXPECT_EQ(asset->described, 0);
    EXPECT_FALSE(source->IsImporting());
    // The import is on the undo stack: undoing it takes the empty video away.
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(library.Dictionary()->FindByName(VQString(u"damaged.avi")), nullptr);
}

TEST_F(AVSource, AVideoWithMissingDataIsKeptAndToldWithMessage22050) {
    // A WMV whose sound is in a format no decoder knows: the pictures import, the sound
    // is missing.
    const fs::path whole = folder.path / "whole.wmv";
    ASSERT_TRUE(FFmpeg(whole, std::string(kPattern) + " -c:v wmv2 -c:a wmav2"));
    std::string bytes = ReadBytes(whole);
    // This finds the stream type inside its object, and the offsets below are counted from there:
    // a match at 1000 puts the start of the object at 976 and the format tag at 1054. Two bytes
    // replace two, so the sizes in the header still agree.
    const size_t audioType = bytes.find(kAsfAudioMedia);
    ASSERT_NE(audioType, std::string::npos);
    // The stream properties object starts 24 bytes before its type; the sound's format
    // tag opens its type-specific data at 78.
    bytes.replace(audioType - 24 + 78, 2, "\x5A\x5A");
    const fs::path strange = folder.path / "strange.wmv";
    std::ofstream(strange, std::ios::binary) << bytes;

    ThemeWithSources library(folder.path);
    auto* source = library.Add<VQCAssetSourceVideo>();
    Messages messages;
    ASSERT_TRUE(source->ImportFile(Text(strange), library.Dictionary(), 1));
    // Nothing is told while the import runs; the message comes with the placed result, after
    // draining.
    EXPECT_TRUE(messages.texts.empty());
    ASSERT_TRUE(DrainUntilDone(*source));
    ASSERT_EQ(messages.texts.size(), 1u);
    VQString expected;
    expected.Format(VQAssetString(VQAssetText::kVideoDataMissing).c_str(), u"strange.wmv");
    EXPECT_EQ(messages.texts[0], expected);
    // The pictures are imported.
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(library.Dictionary()->FindByName(source->GetName()));
    // Losing the sound must not cost any picture at the end, so the last frame, 29, is tested
    // rather than the first.
    ASSERT_NE(sprite, nullptr);
    EXPECT_NE(sprite->GetSingleVideo()->GetFrame(29), nullptr);
}

TEST_F(AVSource, ATruncatedWMVImportsWhatItHoldsAndIsToldWithMessage22050) {
    const fs::path whole = folder.path / "whole.wmv";
    ASSERT_TRUE(FFmpeg(whole, std::string(kPattern) + " -c:v wmv2 -c:a wmav2"));
    const std::string bytes = ReadBytes(whole);
    // Cut as "head -c" cuts, inside a packet, the header still declaring the whole length.
    const fs::path cut = folder.path / "cut.wmv";
    // Multiplying before dividing keeps the fraction exact to the byte: 1000 bytes leave 600. The
    // unchanged header is what reveals the loss to the converter.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 6 / 10);

    ThemeWithSources library(folder.path);
    Messages messages;
    auto* source = library.Add<VQCAssetSourceVideo>();
    ASSERT_TRUE(source->ImportFile(Text(cut), library.Dictionary(), 1));
    ASSERT_TRUE(DrainUntilDone(*source));
    ASSERT_EQ(messages.texts.size(), 1u);
    VQString expected;
    expected.Format(VQAssetString(VQAssetText::kVideoDataMissing).c_str(), u"cut.wmv");
    EXPECT_EQ(messages.texts[0], expected) << messages.texts[0].ToUtf8();
    // The pictures the file holds are imported.
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(library.Dictionary()->FindByName(source->GetName()));
    ASSERT_NE(sprite, nullptr);
    // How many pictures survive depends on where the packets fall, so only the first one is
    // required.
    EXPECT_NE(sprite->GetSingleVideo()->GetFrame(0), nullptr);
}

TEST_F(AVSource, ABroadcastWMVCutInsideAPacketFailsLateAndIsToldNeverImportedShort) {
    const fs::path whole = folder.path / "whole.wmv";
    ASSERT_TRUE(FFmpeg(whole, std::string(kPattern) + " -c:v wmv2 -c:a wmav2"));
    // A broadcast file (length open) declares nothing that tells it was cut: the cut
    // packet fails the conversion after the import went on.
    std::string broadcast = ReadBytes(whole);
    // The object begins with its identifier, so the position found here is also the base for
    // offsets within it.
    const size_t properties = broadcast.find(kAsfFileProperties);
    ASSERT_NE(properties, std::string::npos);
    // The flags of an ASF file properties object start at byte 88, and bit 0 marks a broadcast
    // file. Setting it with OR leaves the other flags as they were.
    broadcast[properties + 88] = char(broadcast[properties + 88] | 1);
    const fs::path open = folder.path / "open.wmv";
    std::ofstream(open, std::ios::binary) << broadcast.substr(0, broadcast.size() * 9 / 10);

    ThemeWithSources library(folder.path);
    Messages messages;
    auto* source = library.Add<VQCAssetSourceVideo>();
    ASSERT_TRUE(source->ImportFile(Text(open), library.Dictionary(), 1));
    ASSERT_TRUE(DrainUntilDone(*source));
    // The same kind of cut gives a different outcome here from the file with a declared length:
    // the message reports a failure and the empty sprite stays.
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].Find(u"open.wmv"), -1) << messages.texts[0].ToUtf8();
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(library.Dictionary()->FindByName(source->GetName()));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetSingleVideo()->GetFrame(0), nullptr);
}

TEST_F(AVSource, AFileThatFailsAtOnceReturnsFalseAndLeavesTheDictionaryAlone) {
    ThemeWithSources library(folder.path);
    // The count is taken before the first attempt, so a definition left by any of the four failed
    // imports would show at the end.
    const int before = library.Dictionary()->GetDefinitionCount();
    // The name ends in .wav but the content is plain text, so the refusal has to come from reading
    // the file.
    const fs::path text = folder.Write("notes.wav", std::string(4096, 'x'));
    auto* sound = library.Add<VQCAssetSourceSound>();
    EXPECT_FALSE(sound->ImportFile(Text(text), library.Dictionary(), 1));
    EXPECT_FALSE(sound->IsImporting());
    auto* video = library.Add<VQCAssetSourceVideo>();
    EXPECT_FALSE(video->ImportFile(Text(text), library.Dictionary(), 1));
    EXPECT_FALSE(video->ImportFile(Text(folder.path / "missing.avi"), library.Dictionary(), 1));
    // A null dictionary is refused as well, with an ordinary false result.
    EXPECT_FALSE(video->ImportFile(Text(text), nullptr, 1));
    EXPECT_EQ(library.Dictionary()->GetDefinitionCount(), before);
    // A start that failed at once must not leave a task behind that would run in a later test.
    EXPECT_EQ(VQGetConversionHandOver().Drain(), 0u);
}

TEST_F(AVSource, OnlyTheKnownContainerFormatsOpen) {
    const struct {
        const char* file;
        const char* arguments;
    } refused[] = {
        {"clip.mkv", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v mpeg4"},
        {"clip.webm", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v libvpx"},
        {"tone.ogg", "-f lavfi -i sine=duration=1 -c:a libvorbis"},
        {"clip.flv", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v flv"},
    };
    // One theme serves all refused files, and each attempt adds a new source to it, so no earlier
    // attempt can affect the next.
    ThemeWithSources library(folder.path);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        const fs::path file = folder.path / c.file;
        // A codec can be absent from an ffmpeg build; such a case is passed over and does not fail
        // the test.
        if (!FFmpeg(file, c.arguments)) continue;  // an encoder this ffmpeg lacks
        EXPECT_EQ(VQCAssetSourceVideo::ProbeFile(Text(file)), 0);
        EXPECT_EQ(VQCAssetSourceSound::ProbeFile(Text(file)), 0);
        EXPECT_FALSE(library.Add<VQCAssetSourceVideo>()->ImportFile(Text(file), library.Dictionary(), 1));
    }
    // The named ones do.
    ASSERT_TRUE(FFmpeg(folder.path / "tone.mp3", std::string(kTone) + " -c:a libmp3lame"));
    EXPECT_EQ(VQCAssetSourceSound::ProbeFile(Text(folder.path / "tone.mp3")), 0x3);
    ASSERT_TRUE(FFmpeg(folder.path / "clip.avi", std::string(kPattern) + " -c:v mpeg4"));
    EXPECT_EQ(VQCAssetSourceVideo::ProbeFile(Text(folder.path / "clip.avi")), 0x7);
}

TEST(AVSourceRecord, QualitiesAreStoredAfterTheSourcePartAndOtherVersionsAreRefused) {
    Held<VQCAssetSourceSound> sound;
    // The three qualities used in this test differ from one another, so a value stored in the
    // wrong field or order would be noticed.
    sound->SetQuality(3);
    Held<VQCAssetSourceVideo> video;
    video->SetSoundQuality(1);
    video->SetVideoQuality(4);
    const Bytes soundBytes = StoreObject(sound.get());
    const Bytes videoBytes = StoreObject(video.get());
    // The subclass's version, then the source part, then the qualities as i32.
    const auto tail = [](const Bytes& bytes, size_t count) { return Bytes(bytes.end() - long(count), bytes.end()); };
    // Only the last four bytes are compared, which leaves the common source part free to change
    // length. The number is stored with its low byte first.
    EXPECT_EQ(tail(soundBytes, 4), (Bytes{3, 0, 0, 0}));
    // The sound quality 1 comes before the video quality 4, four bytes each.
    EXPECT_EQ(tail(videoBytes, 8), (Bytes{1, 0, 0, 0, 4, 0, 0, 0}));
    std::unique_ptr<VQCAssetSourceSound> soundBack(LoadObject<VQCAssetSourceSound>(soundBytes));
    ASSERT_NE(soundBack, nullptr);
    EXPECT_EQ(soundBack->GetQuality(), 3u);
    EXPECT_EQ(soundBack->GetKindText(), VQString(u"Sound"));
    std::unique_ptr<VQCAssetSourceVideo> videoBack(LoadObject<VQCAssetSourceVideo>(videoBytes));
    ASSERT_NE(videoBack, nullptr);
    EXPECT_EQ(videoBack->GetSoundQuality(), 1u);
    EXPECT_EQ(videoBack->GetVideoQuality(), 4u);
    // A loaded source has no worker, so it must count as finished and not appear to be importing.
    EXPECT_FALSE(videoBack->IsImporting());
    EXPECT_EQ(videoBack->GetProgress(), 100);
}

TEST(AVSourceRecord, AStoredSourceOfAnotherVersionFailsWithArchiveError8) {
    // The current version is 1, so 0 and 2 try the neighbours on both sides: older and newer
    // records are refused alike.
    for (const uint32_t version : {0u, 2u}) {
        SCOPED_TRACE(version);
        Held<VQCAssetSourceSound> sound;
        Held<VQCAssetSourceVideo> video;
        const std::vector<VQCAssetSource*> sources{sound.get(), video.get()};
        for (VQCAssetSource* source : sources) {
            Bytes stored = StoreWith([&](VQArchive& ar) { source->Serialize(ar); });
            // Serialize is called directly here, so the record starts with the version. Its low
            // byte comes first, and changing that one byte turns 1 into 0 or 2.
            stored[0] = uint8_t(version);
            try {
                LoadWith(stored, [&](VQArchive& ar) { source->Serialize(ar); });
                // Reached only when loading did not throw; without it a version accepted by
                // mistake would pass unnoticed.
                ADD_FAILURE() << "loaded";
            } catch (const VQArchiveException& e) {
                EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
            }
        }
    }
}

TEST_F(AVSource, AReimportKeepsTheOldMediaUntilTheNewIsConvertedUnderTheSameIds) {
    const fs::path file = folder.path / "tone.mp3";
    ASSERT_TRUE(FFmpeg(file, std::string(kTone) + " -c:a libmp3lame"));
    const fs::path clip = folder.path / "clip.avi";
    ASSERT_TRUE(FFmpeg(clip, std::string(kPattern) + " -c:v mpeg4"));
    ThemeWithSources library(folder.path);
    auto* sound = library.Add<VQCAssetSourceSound>();
    auto* video = library.Add<VQCAssetSourceVideo>();
    ASSERT_TRUE(sound->ImportFile(Text(file), library.Dictionary(), 1));
    ASSERT_TRUE(video->ImportFile(Text(clip), library.Dictionary(), 5));
    // Draining for the sound can place the video's result too, in which case the next line finds
    // it done and returns at once.
    ASSERT_TRUE(DrainUntilDone(*sound));
    ASSERT_TRUE(DrainUntilDone(*video));
    const int32_t soundId = library.Dictionary()->LookupName(sound->GetName());
    const int32_t spriteId = library.Dictionary()->LookupName(video->GetName());
    // This pointer is kept for comparing addresses and is not followed, because the old sound may
    // be destroyed when the new one replaces it.
    VQRenderDefinition* oldSound = library.Dictionary()->GetDefinition(soundId);

    // Longer files.
    ASSERT_TRUE(FFmpeg(file, "-f lavfi -i sine=duration=3:sample_rate=44100 -c:a libmp3lame"));
    ASSERT_TRUE(FFmpeg(clip, "-f lavfi -i testsrc=size=160x120:rate=15:duration=3 -c:v mpeg4"));
    ASSERT_TRUE(sound->ReImport(library.Dictionary()));
    ASSERT_TRUE(video->ReImport(library.Dictionary()));
    // This holds however fast the worker is, since a finished sound waits for Drain and none has
    // been called since the re-import began.
    EXPECT_EQ(library.Dictionary()->GetDefinition(soundId), oldSound);
    ASSERT_TRUE(DrainUntilDone(*sound));
    ASSERT_TRUE(DrainUntilDone(*video));
    auto* newSound = VQDynamicCast<VQRenderSoundDef>(library.Dictionary()->GetDefinition(soundId));
    ASSERT_NE(newSound, nullptr);
    // The new sound is built while the old one is still in the library, so a reused address cannot
    // make the two look equal.
    EXPECT_NE(newSound, oldSound);
    // Three seconds at 22050 Hz are 66150 samples. The tolerance of 2304 is two MP3 frames of 1152
    // samples, because an encoded sound is made of whole frames.
    EXPECT_NEAR(double(newSound->GetSampleCount()), 3 * 22050.0, 2 * 1152.0);
    EXPECT_EQ(library.Dictionary()->FindByName(sound->GetName()), newSound);
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(library.Dictionary()->GetDefinition(spriteId));
    ASSERT_NE(sprite, nullptr);
    // Fifteen pictures a second for three seconds make 45, against 30 before, so the count shows
    // that the new file was converted.
    EXPECT_EQ(sprite->GetSingleVideo()->GetFrameCount(), 45);
    EXPECT_EQ(library.Dictionary()->FindByName(video->GetName()), sprite);
}
