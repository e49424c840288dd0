/*
 * Checks the media assets of a theme: fonts, images, movie clips, sounds, videos and sequence
 * actions. Most tests build a theme in memory, put a definition into its dictionary under an
 * exported name, and attach an asset whose symbol name matches, so the asset finds its definition
 * through the theme. The expected values are then worked out by hand from the definition's
 * numbers. Storage tests compare whole byte records, which also catches fields that have no getter
 * checked here. The later movie clip tests import real files from a temporary folder, because
 * previews and best frames need a clip that is drawn and stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "assets/core/VQAssetRenderers.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/media/VQAssetMediaSupport.h"
#include "assets/media/VQCAssetFont.h"
#include "assets/media/VQCAssetImage.h"
#include "assets/media/VQCAssetMovieClip.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "assets/media/VQCAssetSound.h"
#include "assets/media/VQCAssetVideo.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/tests/asset_import_support.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "player/display/VQPlayerMovieClip.h"
#include "swf/core/VQRenderCharacterHooks.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

using namespace asset_test;
namespace fs = std::filesystem;

namespace {

// The theme is initialized before anything asks for its dictionary or folders. The caller must
// keep the returned holder alive, since the helpers below hand out plain pointers to things that
// live inside this theme.
Held<VQCAssetTheme> NewMediaTheme() {
    Held<VQCAssetTheme> theme;
    theme->Initialize();
    theme->SetName(u"Plain");
    return theme;
}

// Stores the definition in the theme's dictionary under the id and the name.
template <typename T>
T* DefineIn(VQCAssetTheme& theme, int32_t id, T* definition, const char16_t* name) {
    // No reference is taken for the caller, so the result is a borrowed pointer to use while the
    // theme lives. A null name leaves the definition reachable by its id alone, which suits a
    // definition that another one places.
    definition->SetRefCounted();
    definition->SetDictionary(theme.GetDictionary());
    theme.GetDictionary()->SetDefinition(id, definition);
    if (name) theme.GetDictionary()->SetExportName(name, id);
    return definition;
}

// A new asset of the class standing for the symbol, in the theme's folder of the slot.
template <typename T>
T* AttachMedia(VQCAssetTheme& theme, const char16_t* symbol, VQCAssetBase::FolderSlot slot) {
    auto* asset = new T;
    asset->SetRefCounted();
    // This reference covers the time until the folder has the asset. After the Release below, the
    // folder's hold is what keeps the asset alive, so the returned pointer is borrowed and must
    // not be released by the test.
    asset->AddRef();
    asset->SetName(symbol);
    asset->SetSymbolName(symbol);
    theme.GetFolder(slot)->AddChild(asset, true);
    asset->Release();
    return asset;
}

VQRenderSpriteDef* VideoSprite(VQCAssetTheme& theme, int frames, int32_t rate) {
    auto* video = DefineIn(theme, 300, new VQRenderVideoStreamDef(300, theme.GetDictionary(), frames, 320, 240), nullptr);
    (void)video;
    auto* sprite = DefineIn(theme, 301, new VQRenderSpriteDef(301, frames, theme.GetDictionary()), u"Clip");
    sprite->SetFrameRate(rate);
    auto* place = new VQRenderPlaceObject(300, 1, VQRenderMatrix());
    place->SetRefCounted();
    sprite->AddControlTag(place);
    return sprite;
}

}  // namespace

// The ids, names and versions are what stored records depend on, so a changed row here means older
// data may no longer load. The expected schema is the version with the top bit set: version 2 of
// the sequence action gives 0x80000002.
TEST(AssetMedia, TheRegistryCreatesEveryMediaClassWithItsTypeAndKind) {
    const struct {
        int32_t id;
        const char* name;
        uint32_t version;
        int32_t type;
        const char16_t* kind;
    } classes[] = {
        {10005, "VQCAssetFont", 1, 7, u"Font"},
        {10006, "VQCAssetImage", 1, 3, u"Image"},
        {10008, "VQCAssetMovieClip", 1, 6, u"Movie Clip"},
        {10010, "VQCAssetSequenceAction", 2, 11, u"Sequence Action"},
        {10011, "VQCAssetSound", 1, 4, u"Sound"},
        {10014, "VQCAssetVideo", 1, 5, u"Video"},
    };
    for (const auto& c : classes) {
        const VQRuntimeClass* record = VQClassRegistry::Get()->FindById(c.id);
        // A class that is not registered ends the test here, before its record is read.
        ASSERT_NE(record, nullptr) << c.id;
        EXPECT_STREQ(record->className, c.name);
        EXPECT_EQ(record->schema, 0x80000000u | c.version) << c.name;
        Held<VQCAsset> created(static_cast<VQCAsset*>(record->CreateObject()));
        EXPECT_EQ(created->GetType(), c.type) << c.name;
        EXPECT_EQ(created->GetKindText(), VQString(c.kind)) << c.name;
    }
}

// The day count is put in front without padding, and from the first full day on. For example,
// 86,401 seconds are one day and one second, "1:00:00:01", while 86,399 still fits the short form
// as "23:59:59".
TEST(AssetMedia, DurationsOverADayShowTheDaysFirst) {
    const struct {
        int64_t seconds;
        const char16_t* text;
    } cases[] = {
        {0, u"00:00:00"},          {2, u"00:00:02"},        {3661, u"01:01:01"},
        {86399, u"23:59:59"},      {86401, u"1:00:00:01"},  {3 * 86400 + 59, u"3:00:00:59"},
        // The hours of the short form count within a day: without the day form a whole
        // day showed as no time at all.
        {86400, u"1:00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(VQFormatMediaDuration(c.seconds), VQString(c.text)) << c.seconds;
}

TEST(AssetSound, DescribesItselfAndKeepsExactlyFiveSequenceActions) {
    ActiveHistory history;
    auto theme = NewMediaTheme();
    // 44,100 Hz (bits 2-3 = 3), 16 bits, stereo: 88,200 samples are two seconds.
    DefineIn(*theme, 40, new VQRenderSoundDef(40, theme->GetDictionary(), 0x0F, 88200, 0), u"Tone");
    auto* sound = AttachMedia<VQCAssetSound>(*theme, u"Tone", VQCAssetBase::kSoundsSlot);
    // Set before the update, because the actions made by the update are expected to carry the same
    // source id.
    sound->SetSourceId(0x10000005);
    sound->UpdateFromDefinition();
    // The second update must reuse the actions made by the first. If it added them again, the
    // folder would hold ten children and the count below would fail.
    sound->UpdateFromDefinition();
    // The rate is shown in whole thousands, so 44,100 Hz reads "44KHz". The tabs are part of the
    // expected text.
    EXPECT_EQ(sound->GetDescription(), VQString(u"Duration:\t\t\t00:00:02\nSample Rate:\t44KHz\nChannels:\t\t\t\t2"));
    VQCAsset* folder = sound->GetSequenceActionsFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetType(), VQAssetType::kSequenceActionsFolder);
    // The action that adds the sound takes no time, while the other four last as long as the
    // sound: 88,200 samples at 44,100 Hz are 2,000 milliseconds.
    const struct {
        const char16_t* name;
        int32_t duration;
    } expected[] = {{u"VQAddSound", 0},
                    {u"VQRemoveSound", 2000},
                    {u"VQSoundPan", 2000},
                    {u"VQSoundTransform", 2000},
                    {u"VQSoundVolume", 2000}};
    ASSERT_EQ(folder->GetChildren()->GetCount(), 5);
    for (const auto& e : expected) {
        auto* action = VQDynamicCast<VQCAssetSequenceAction>(folder->FindChildByName(e.name));
        ASSERT_NE(action, nullptr) << VQString(e.name).ToUtf8();
        EXPECT_EQ(action->GetDurationMs(), e.duration);
        EXPECT_EQ(action->GetSourceId(), 0x10000005);
        EXPECT_EQ(action->GetParent(), folder);
    }
}

TEST(AssetSound, ALoadedSoundFindsItsActionsFolderAgain) {
    auto theme = NewMediaTheme();
    // In the flags 0x02 the rate bits are 0, which is the 5.5 kHz rate, and the stereo bit is
    // clear.
    DefineIn(*theme, 40, new VQRenderSoundDef(40, theme->GetDictionary(), 0x02, 5512, 0), u"Blip");
    auto* sound = AttachMedia<VQCAssetSound>(*theme, u"Blip", VQCAssetBase::kSoundsSlot);
    sound->UpdateFromDefinition();
    const Bytes stored = StoreObject(sound);
    // The loaded sound is not put into a theme and is not updated from a definition, so its
    // actions folder has to come from the stored children. Storing it again must give the same
    // bytes, which would fail if loading made a second folder or further actions.
    Held<VQCAssetSound> loaded(LoadObject<VQCAssetSound>(stored));
    ASSERT_NE(loaded.get(), nullptr);
    ASSERT_NE(loaded->GetSequenceActionsFolder(), nullptr);
    EXPECT_EQ(loaded->GetSequenceActionsFolder()->GetChildren()->GetCount(), 5);
    EXPECT_EQ(StoreObject(loaded.get()), stored);
    // A mono 5,512 Hz second.
    EXPECT_EQ(sound->GetDescription(), VQString(u"Duration:\t\t\t00:00:01\nSample Rate:\t5KHz\nChannels:\t\t\t\t1"));
}

TEST(AssetVideo, DurationFollowsTheSpritesFrameRate) {
    // The duration is frames divided by the 8.8 rate, in whole milliseconds. One frame at 0x1E00,
    // 30 a second, is 33.3 and is cut to 33. A rate of 0 gives 0. The last row is 90,000 seconds:
    // its result fits in 32 bits, but 90,000 * 1000 * 256 does not, so the calculation needs a
    // wider intermediate.
    const struct {
        int frames;
        int32_t rate;
        int32_t milliseconds;
    } cases[] = {{30, 0x0F00, 2000}, {1, 0x1E00, 33}, {30, 0, 0}, {90000, 0x0100, 90000000}};
    for (const auto& c : cases) {
        auto theme = NewMediaTheme();
        VideoSprite(*theme, c.frames, c.rate);
        auto* video = AttachMedia<VQCAssetVideo>(*theme, u"Clip", VQCAssetBase::kVideosSlot);
        EXPECT_EQ(video->GetDuration(), c.milliseconds) << c.frames << " at " << c.rate;
    }
}

TEST(AssetVideo, DescribesItsStreamAndSurvivesAFrameRateOfZero) {
    ActiveHistory history;
    auto theme = NewMediaTheme();
    VideoSprite(*theme, 30, 0x0F00);
    auto* video = AttachMedia<VQCAssetVideo>(*theme, u"Clip", VQCAssetBase::kVideosSlot);
    video->UpdateDescription();
    // 30 frames at 15 a second make the two seconds shown. The size comes from the stream, not
    // from the sprite.
    EXPECT_EQ(video->GetDescription(),
              VQString(u"Duration:\t\t\t00:00:02\nFrames:\t\t\t\t\t30\nWidth:\t\t\t\t\t320\nHeight:\t\t\t\t\t240"));
    // Without the guard the rate of 0 divided the frame count by zero.
    auto zero = NewMediaTheme();
    VideoSprite(*zero, 30, 0);
    auto* still = AttachMedia<VQCAssetVideo>(*zero, u"Clip", VQCAssetBase::kVideosSlot);
    still->UpdateDescription();
    // With no rate the duration reads as zero, but the frame count and size are still reported.
    EXPECT_EQ(still->GetDescription(),
              VQString(u"Duration:\t\t\t00:00:00\nFrames:\t\t\t\t\t30\nWidth:\t\t\t\t\t320\nHeight:\t\t\t\t\t240"));
}

TEST(AssetVideo, ADayLongVideoUsesTheDayForm) {
    ActiveHistory history;
    auto theme = NewMediaTheme();
    // 86,400 frames at one frame a second: exactly 24 hours, which showed as 00:00:00.
    VideoSprite(*theme, 86400, 0x0100);
    auto* video = AttachMedia<VQCAssetVideo>(*theme, u"Clip", VQCAssetBase::kVideosSlot);
    video->UpdateDescription();
    // The 22 characters are the label's 9, three tabs and the 10 of "1:00:00:00", so the lines for
    // frames and size stay out of this check.
    EXPECT_EQ(video->GetDescription().Left(22), VQString(u"Duration:\t\t\t1:00:00:00"));
}

TEST(AssetImage, DescribesItsBitmapAndCentresItsMediaRectangle) {
    ActiveHistory history;
    auto theme = NewMediaTheme();
    VQMemoryDIB dib;
    // Both sides are odd on purpose: halving the pixels before converting them to twips would lose
    // half a pixel on each side.
    ASSERT_TRUE(dib.Create(101, 51, 32));
    VQRenderCharacterHooks* hooks = VQRenderCharacterHooks::Get();
    ASSERT_NE(hooks, nullptr);
    DefineIn(*theme, 50, hooks->CreateBitmap(dib, 50, *theme->GetDictionary()), u"Photo");
    auto* image = AttachMedia<VQCAssetImage>(*theme, u"Photo", VQCAssetBase::kPicturesSlot);
    image->UpdateFromDefinition();
    const VQRect& rect = image->GetMediaRect();
    // At 20 twips to a pixel, 101 pixels are 2,020 twips, or 1,010 on either side of the origin,
    // and 51 pixels give 510. Halving first would have given 1,000 and 500.
    EXPECT_EQ(rect, VQRect(-1010, -510, 1010, 510));
    // The description counts 24 bits per pixel although the source picture was created with 32.
    EXPECT_EQ(image->GetDescription(), VQString(u"Width: \t\t\t\t101\nHeight:\t\t\t\t51\nBits Per Pixel:\t\t24"));
    // Starts with other text so that the check shows the call replaced it.
    VQString linkage = u"unchanged";
    image->GetLinkageName(linkage);
    EXPECT_EQ(linkage, VQString(u"__Photo__"));
}

// A generated symbol is one whose name starts with the image's linkage name, here "__Photo__", in
// either letter case. The rows that must stay each miss by one thing: no underscores, a longer
// symbol name, a character in front, or the linkage name standing later in the text.
TEST(AssetImage, RemovesOnlyTheSymbolsGeneratedForIt) {
    auto theme = NewMediaTheme();
    VQRenderDictionary* dictionary = theme->GetDictionary();
    const struct {
        const char16_t* name;
        bool removed;
    } names[] = {{u"__Photo__Panel__", true},
                 {u"__photo__Frame__", true},
                 {u"Photo", false},
                 {u"__Photos__Panel__", false},
                 {u"x__Photo__Panel__", false},
                 {u"__Other__Photo__", false}};
    int32_t id = 60;
    for (const auto& n : names) {
        DefineIn(*theme, id, new VQRenderSpriteDef(id, 1, dictionary), n.name);
        ++id;
    }
    auto* image = AttachMedia<VQCAssetImage>(*theme, u"Photo", VQCAssetBase::kPicturesSlot);
    image->RemoveGeneratedSymbols(dictionary);
    // Starts again at 60 so that each row meets the id it was defined under. Both the name and the
    // definition behind it must be gone, or both must remain.
    id = 60;
    for (const auto& n : names) {
        EXPECT_EQ(dictionary->FindByName(n.name) == nullptr, n.removed) << VQString(n.name).ToUtf8();
        EXPECT_EQ(dictionary->GetDefinition(id) == nullptr, n.removed) << VQString(n.name).ToUtf8();
        ++id;
    }
}

TEST(AssetSequenceAction, EverySetterIsUndoneWithItsCode) {
    ActiveHistory history;
    Held<VQCAssetSequenceAction> action;
    CodeRecorder recorder;
    action->AddListener(&recorder);
    const Bytes before = StoreObject(action.get());
    {
        // The transaction gathers the four changes into one step, so a single undo below brings
        // back the whole earlier record. The enclosing block ends it before the undo is asked for.
        VQUndoTransaction edit(u"Edit");
        action->SetDuration(1500);
        action->SetMenuPrompt(u"Fade in");
        action->SetShortName(u"Fade");
        action->SetParseFlag(1);
        // An unchanged text records nothing.
        action->SetShortName(u"Fade");
    }
    // One code for each setter, in the order of the calls. The repeated short name adds no fifth
    // code.
    EXPECT_EQ(recorder.codes, (std::vector<int>{7800, 7801, 7802, 7803}));
    const Bytes after = StoreObject(action.get());
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(StoreObject(action.get()), before);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(StoreObject(action.get()), after);
    // The image index is set outside the transaction and after the undo checks, so it has no part
    // in the compared records.
    action->SetImageIndex(17);
    EXPECT_EQ(action->GetImageIndex(), 17);
    // The recorder is declared after the action and so is destroyed first. It has to leave the
    // listener list while it still exists.
    action->RemoveListener(&recorder);
}

TEST(AssetSequenceAction, AVersion1RecordLoadsWithTheParseFlagClear) {
    Held<VQCAssetSequenceAction> action;
    action->SetShortName(u"Go");
    action->SetDuration(250);
    action->SetMenuPrompt(u"Go now");
    // Set to 1 so that the 0 expected after loading cannot be a value carried over from the
    // record.
    action->SetParseFlag(1);
    Bytes stored = StoreObject(action.get());
    // Version 1: the same record less its last byte (the parse flag), and version 1.
    Bytes older(stored.begin(), stored.end() - 1);
    // The version as a little-endian 32-bit number. The first match in the record is the one
    // patched, so the values chosen above must not put these four bytes ahead of the version.
    const Bytes version2 = {2, 0, 0, 0};
    auto at = std::search(older.begin(), older.end(), version2.begin(), version2.end());
    ASSERT_NE(at, older.end());
    *at = 1;
    Held<VQCAssetSequenceAction> loaded(LoadObject<VQCAssetSequenceAction>(older));
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(loaded->GetShortName(), VQString(u"Go"));
    EXPECT_EQ(loaded->GetDurationMs(), 250);
    EXPECT_EQ(loaded->GetMenuPrompt(), VQString(u"Go now"));
    EXPECT_EQ(loaded->GetParseFlag(), 0);
    EXPECT_EQ(loaded->GetImageIndex(), -1);
}

// Covers the state that all the classes share, name, symbol name and media rectangle, on assets
// that stand outside any theme folder and have no definition.
TEST(AssetMedia, EveryClassStoresLoadsAndStoresAgainTheSameBytes) {
    auto theme = NewMediaTheme();
    std::vector<Held<VQCAsset>> assets;
    assets.emplace_back(new VQCAssetFont);
    assets.emplace_back(new VQCAssetImage);
    assets.emplace_back(new VQCAssetMovieClip);
    assets.emplace_back(new VQCAssetSound);
    assets.emplace_back(new VQCAssetVideo);
    assets.emplace_back(new VQCAssetSequenceAction);
    for (auto& asset : assets) {
        asset->SetName(u"Named");
        asset->SetSymbolName(u"Symbol");
        asset->SetMediaRect(-20, -40, 20, 40);
        const Bytes stored = StoreObject(asset.get());
        // Loaded through the base class, so the record itself has to say which class to create.
        // The check on the runtime class catches an object that came back as another kind.
        Held<VQCAsset> loaded(LoadObject<VQCAsset>(stored));
        ASSERT_NE(loaded.get(), nullptr) << asset->GetRuntimeClass()->className;
        EXPECT_EQ(loaded->GetRuntimeClass(), asset->GetRuntimeClass());
        EXPECT_EQ(StoreObject(loaded.get()), stored) << asset->GetRuntimeClass()->className;
    }
}

// The rows fit one rule: the total number of frames is held between 100 and 1,000, and the result
// is raised to the longest single timeline if that is greater. So 60 in total gives 100, and 1,001
// gives 1,000. With a longest timeline of 1,200 and 5,000 in total, the limit of 1,000 is raised
// to 1,200.
TEST(AssetMovieClip, TheFramesExaminedAreBoundedByTheLongestTimeline) {
    const struct {
        int largest, total, examined;
    } cases[] = {
        {1, 1, 100},        {40, 60, 100},       {150, 150, 150},   {600, 1000, 1000},
        {600, 1001, 1000},  {100000, 100000, 100000}, {500, 100000, 1000}, {1200, 5000, 1200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VQCAssetMovieClip::FramesToExamine(c.largest, c.total), c.examined) << c.largest << "/" << c.total;
}

TEST(AssetMovieClip, AClipOfManyFramesIsExaminedNoFurtherThanTheBound) {
    ActiveHistory history;
    auto theme = NewMediaTheme();
    // 100,000 empty frames: nothing ever changes, so the first frame already ends it;
    // the bound holds whatever the clip does.
    DefineIn(*theme, 70, new VQRenderSpriteDef(70, 100000, theme->GetDictionary()), u"Long");
    auto* clip = AttachMedia<VQCAssetMovieClip>(*theme, u"Long", VQCAssetBase::kMovieClipsSlot);
    // The renderer is opened on the theme's dictionary before a frame is chosen, since the clip is
    // examined by playing it there.
    theme->GetPreviewRenderer()->OpenLibraryMovie(theme->GetDictionary());
    const bool chosen = clip->ChooseBestFrame();
    // A clip with nothing to draw still counts as having a frame chosen. At least one frame must
    // have been looked at, and at most the 100,000 that the rule in the test above allows for this
    // length.
    EXPECT_TRUE(chosen);
    EXPECT_LE(clip->GetFramesExamined(), 100000);
    EXPECT_GE(clip->GetFramesExamined(), 1);
}

// An import draws a preview of every clip; the asset keeps it packed, stores it as the
// picture's own stored form, and makes the thumbnail's picture from it.
TEST(AssetMovieClip, APreviewIsKeptPackedAndStoredAsThePictureItIs) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-packed-preview");
    const fs::path movie = folder.path / "Frames.swf";
    // The import works on a copy beside the theme's base path, so the shared test movie is not
    // touched.
    fs::copy_file(fs::path(VQ_ASSET_TEST_MOVIES) / "best_frames.swf", movie);
    auto theme = NewMediaTheme();
    theme->SetBasePath(Text(folder.path / "theme.vqct"));
    ASSERT_TRUE(theme->ImportSourceFile(Text(movie), 2, nullptr, nullptr, false, false));
    VQUndoObject* found = nullptr;
    ASSERT_TRUE(theme->GetNameMap()->Lookup(VQString(u"Pulses"), found));
    auto* clip = VQDynamicCast<VQCAssetMovieClip>(static_cast<VQObject*>(found));
    ASSERT_NE(clip, nullptr);

    VQMemoryDIB picture;
    ASSERT_TRUE(clip->UnpackPreview(picture));
    const VQRect view = theme->GetPreviewRenderer()->GetViewRect();
    EXPECT_EQ(picture.GetWidth(), view.right - view.left);
    // The packed preview must take less than a tenth of the memory of the unpacked pixels.
    EXPECT_LT(clip->GetPreview().GetHeldBytes() * 10, size_t(picture.GetImageSize()));
    const Bytes pictureStored = StoreWith([&](VQArchive& ar) { picture.Serialize(ar); });
    const Bytes stored = StoreObject(clip);
    // The picture's own stored bytes must appear as one unbroken run inside the clip's record,
    // which shows that the packing does not reach the stored form.
    EXPECT_NE(std::search(stored.begin(), stored.end(), pictureStored.begin(), pictureStored.end()), stored.end());

    // The thumbnail's picture, before and after the asset is read back.
    clip->SetPreviewSize(64, 48);
    ASSERT_NE(clip->GetPreviewImage(), nullptr);
    // The expected thumbnail is made straight from the unpacked picture. If the way the asset
    // scales its preview changes, these arguments have to change with it.
    std::unique_ptr<VQMemoryDIB> fitted(picture.CreateResized(64, 48, false, 3));
    // Compares the pixel bytes themselves, since the images being compared are separate objects.
    auto pixels = [](const VQMemoryDIB& image) {
        return Bytes(image.GetBits(), image.GetBits() + image.GetImageSize());
    };
    EXPECT_EQ(pixels(*clip->GetPreviewImage()), pixels(*fitted));
    Held<VQCAssetMovieClip> loaded(LoadObject<VQCAssetMovieClip>(stored));
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(StoreObject(loaded.get()), stored);
    // The record was taken before the preview size was set on the first clip, so the loaded one is
    // given the size itself. This comes after the byte comparison, which should see the clip just
    // as it was loaded.
    loaded->SetPreviewSize(64, 48);
    ASSERT_NE(loaded->GetPreviewImage(), nullptr);
    EXPECT_EQ(pixels(*loaded->GetPreviewImage()), pixels(*fitted));
}

TEST(AssetMovieClip, TheBestFrameCountsFromTheClipsFirstFrame) {
    ActiveHistory history;
    RecordingHost host;
    TempFolder folder("asset-best-frame");
    const fs::path movie = folder.path / "Frames.swf";
    fs::copy_file(fs::path(VQ_ASSET_TEST_MOVIES) / "best_frames.swf", movie);
    auto theme = NewMediaTheme();
    theme->SetBasePath(Text(folder.path / "theme.vqct"));
    ASSERT_TRUE(theme->ImportSourceFile(Text(movie), 2, nullptr, nullptr, false, false));
    // Placing a clip ticks the renderer, which steps it: without going back to the first
    // frame the larger early frames were never looked at.
    const struct {
        const char16_t* symbol;
        int bestFrame;
        // At 20 twips to a pixel, 400 is half of the 40-pixel box at its natural size. 1200 is
        // half of 120 pixels, the same box at three times the scale, so the media rectangle also
        // shows which frame was measured.
        int32_t halfSide;  // twips: the 40-pixel box at the best frame's scale
        int shownFrame;    // where the placed clip stands
    } cases[] = {
        // Stands still from its third frame: the fourth changes nothing, so 3 wins over
        // the larger first frame.
        {u"Settles", 3, 400, 2},
        // Never stands still: the largest frame wins.
        {u"Pulses", 1, 1200, 1},
    };
    VQAssetRenderer* renderer = theme->GetPreviewRenderer();
    ASSERT_NE(renderer, nullptr);
    for (const auto& c : cases) {
        // Names the clip in a failure message, as both rows run through the same checks.
        SCOPED_TRACE(VQString(c.symbol).ToUtf8());
        VQUndoObject* found = nullptr;
        ASSERT_TRUE(theme->GetNameMap()->Lookup(VQString(c.symbol), found));
        auto* clip = VQDynamicCast<VQCAssetMovieClip>(static_cast<VQObject*>(found));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetBestFrame(), c.bestFrame);
        EXPECT_EQ(clip->GetMediaRect(), VQRect(-c.halfSide, -c.halfSide, c.halfSide, c.halfSide));
        // A placed clip stands at its best frame, stopped.
        renderer->ResetStage();
        VQPlayerMovieClip* placed = clip->CreateStageInstance(renderer, nullptr, nullptr);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->GetCurrentFrame(), c.shownFrame);
        // A clip that was merely moved to the frame and left playing would step on here. The frame
        // must read the same after the advance.
        renderer->AdvanceOnce();
        EXPECT_EQ(placed->GetCurrentFrame(), c.shownFrame);
        // Clears the placed clip away so that the next row starts with an empty stage.
        renderer->ResetStage();
    }
}

// Showing an embedded movie gives the preview renderer the movie's own stage. Without
// the mend every later preview was drawn at that stage's scale: a picture's preview
// changed once a movie kept whole was imported.
TEST(AssetMovieClip, AnEmbeddedMoviesPreviewLeavesTheRendererAsItFoundIt) {
    RecordingHost host;
    TempFolder folder("asset-media-embedded");
    const fs::path picture = folder.path / "Picture.png";
    // The picture is made by an outside tool, so a machine without it skips the test instead of
    // failing.
    if (!MakeImportPicture(picture)) GTEST_SKIP() << "ImageMagick's convert is missing";
    fs::copy_file(TestMovie("other_library.swf"), folder.path / "Whole.swf");
    auto theme = ThemeIn(folder.path);
    ActiveHistory history;
    ASSERT_TRUE(Import(*theme, picture));
    VQCAsset* asset = AssetNamed(*theme, u"Picture.png");
    ASSERT_NE(asset, nullptr);
    // Stores the preview as it stands at the moment of the call, so the same lambda serves for the
    // states before and after.
    auto preview = [&] { return StoreWith([&](VQArchive& ar) { asset->GetPreview().Serialize(ar); }); };
    const Bytes before = preview();
    // Taken after the picture's import and before the movie's, so a difference later can be put
    // down to the movie.
    const VQRect bounds = theme->GetPreviewRenderer()->GetMovieBounds();
    ASSERT_TRUE(Import(*theme, folder.path / "Whole.swf", theme->GetFolder(VQCAssetBase::kMovieClipsSlot)));
    ASSERT_NE(AssetNamed(*theme, u"Whole.swf"), nullptr);
    EXPECT_EQ(theme->GetPreviewRenderer()->GetMovieBounds(), bounds);
    // The preview has to be drawn again here. Without this the comparison would just meet the
    // preview kept from the import, whatever state the renderer was left in.
    asset->GeneratePreview();
    EXPECT_EQ(preview(), before);
}
