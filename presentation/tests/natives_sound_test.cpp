// The sound tween of extended Sound objects, stepped on the test's clock; the volume and
// pan of the playing sound are read from the mixer's channel.

#include <gtest/gtest.h>

#include "media/sound/VQRenderOfflineSoundMixer.h"
#include "media/sound/VQRenderSoundChannel.h"
#include "natives_movie_support.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "presentation/extensions/VQRenderActionExtendedObjects.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace {
// Exports ten seconds of silence (little-endian 16-bit PCM, 22050 Hz, mono) as "tone".
void AddTone(VQRenderDictionary* dictionary) {
    constexpr uint32_t kSamples = 220500;
    auto* sound = new VQRenderSoundDef(1000, dictionary, 0x3A, kSamples, 0);
    sound->SetRefCounted();
    const std::vector<uint8_t> bytes(size_t(kSamples) * 2, 0);
    sound->SetTagBody(bytes.data(), uint32_t(bytes.size()));
    dictionary->SetDefinition(1000, sound);
    dictionary->SetExportName(VQString(u"tone"), 1000);
}

// The volume and pan of the Sound "s" of the root as its mixer channel has them.
std::string MixerState(NativesTestRenderer& player) {
    VQRenderActionObject value;
    if (!player.GetLevelInstance(0)->GetMember(u"s", value)) return "no sound";
    auto* sound = dynamic_cast<VQRenderActionSoundEx*>(value.Dereference());
    auto* channel = sound ? dynamic_cast<VQRenderSoundChannel*>(sound->GetChannel()) : nullptr;
    if (!channel) return "no channel";
    return "mixer v=" + std::to_string(channel->GetVolume()) + " p=" + std::to_string(channel->GetPan());
}
}  // namespace

// Covers: the fade's steps at chosen times through the handlers and the mixer, the end
// values and the stop handler with its target (held by the tween alone); lower-case
// names, an unknown mode; durations of 0, below 0 and not a number; the finish flag; no
// target and no change; NaN end values; a second tween; stop and loop when idle; a wrong
// this; a name cut to 255 characters.
TEST(NativesSound, TheTweenFollowsTheClockThroughTheMixer) {
    NativesTestRenderer player;
    player.SetSoundMixer(std::make_unique<VQRenderOfflineSoundMixer>());
    std::string error;
    ASSERT_TRUE(player.LoadTestMovie("natives_sound", error)) << error;
    AddTone(player.GetLevelInstance(0)->GetDictionary());
    std::vector<std::string> lines;
    for (int64_t time : {0, 250, 500, 1000, 1100, 1200}) {
        player.collector.traces.clear();
        player.TickAt(time);
        for (const std::string& line : player.collector.traces) lines.push_back(line);
        lines.push_back(std::to_string(time) + " " + MixerState(player));
    }
    EXPECT_EQ(NativesTraceText(lines),
              "  start fade 0 v=80 p=20 ll=100 lr=0\n"
              "case names are ignored; an unknown mode is linear\n"
              "  start quad 0 v=100 p=0 ll=100 lr=0\n"
              "  start sideways 0 v=100 p=0 ll=100 lr=0\n"
              "duration 0 and below end at once\n"
              "  stop zero 0 v=10 p=0 ll=100 lr=0 zero\n"
              "  stop negative 0 v=20 p=0 ll=100 lr=0 negative\n"
              "  stop nan 0 v=30 p=0 ll=100 lr=0 nan\n"
              "the flag ends at once without a start\n"
              "  stop flag 0 v=100 p=40 ll=100 lr=0 flag\n"
              "no target, no change\n"
              "  stop none 0 v=100 p=0 ll=100 lr=0 \n"
              "  stop same 0 v=100 p=0 ll=100 lr=0 same\n"
              "  stop nanValues 0 v=100 p=0 ll=100 lr=0 nan values\n"
              "a second tween ends the first\n"
              "  start first 0 v=100 p=0 ll=100 lr=0\n"
              "  stop first 0 v=0 p=0 ll=100 lr=0 first\n"
              "  stop second 0 v=50 p=0 ll=100 lr=0 second\n"
              "stop and loop without a tween do nothing\n"
              "a wrong this does nothing\n"
              "a long name is cut to 255 characters\n"
              "  stop 255\n"
              "end of the first frame\n"
              "0 mixer v=80 p=20\n"
              "  step fade 250 v=60 p=-5 ll=100 lr=12\n"
              "  step quad 250 v=87 p=0 ll=100 lr=0\n"
              "  step sideways 250 v=75 p=0 ll=100 lr=0\n"
              "250 mixer v=60 p=-5\n"
              "  step fade 500 v=40 p=-30 ll=100 lr=25\n"
              "  step quad 500 v=50 p=0 ll=100 lr=0\n"
              "  step sideways 500 v=50 p=0 ll=100 lr=0\n"
              "500 mixer v=40 p=-30\n"
              "  step fade 1000 v=0 p=-80 ll=100 lr=50\n"
              "  step quad 1000 v=0 p=0 ll=100 lr=0\n"
              "  step sideways 1000 v=0 p=0 ll=100 lr=0\n"
              "1000 mixer v=0 p=-80\n"
              "  stop fade 1100 v=0 p=-80 ll=100 lr=50 T\n"
              "  stop quad 1100 v=0 p=0 ll=100 lr=0 \n"
              "  stop sideways 1100 v=0 p=0 ll=100 lr=0 \n"
              "1100 mixer v=0 p=-80\n"
              "1200 mixer v=0 p=-80\n");
    EXPECT_TRUE(player.collector.reports.empty());
}
