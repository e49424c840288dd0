// The transform tween of extended clips as theme scripts drive it: movies compiled from
// tests/fixtures/natives call the natives, and the test steps them on its own clock.

#include <gtest/gtest.h>

#include <memory>

#include "natives_movie_support.h"
#include "presentation/natives/VQPresentationNatives_p.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"

TEST(NativesTransform, StepsFollowTheClockAndTheStopAppliesTheEndValues) {
    NativesTestRenderer player;
    std::string error;
    ASSERT_TRUE(player.LoadTestMovie("natives_transform", error)) << error;
    // The steps run with the clip's frames: at 1001 no frame is due yet, at 1100 one is.
    for (int64_t time : {0, 250, 500, 1000, 1001, 1100, 2000}) player.TickAt(time);
    EXPECT_EQ(NativesTraceText(player.collector.traces),
              "start 0 x=10 y=0 xs=100 a=100 r=0\n"
              "member undefined\n"
              "step 250 x=35 y=0 xs=100 a=75 r=0\n"
              "step 500 x=60 y=0 xs=100 a=50 r=0\n"
              "step 1000 x=110 y=0 xs=100 a=0 r=0\n"
              "stop 1100 x=110 y=0 xs=100 a=0 r=0\n");
    EXPECT_TRUE(player.collector.reports.empty());
}

// The start handler starts the transform again under its name: the record it made takes
// the first one's place (possibly in the first one's memory), and the first start must not
// start a second step timer for it.
TEST(NativesTransform, ARestartInTheStartHandlerStepsOnceAFrame) {
    NativesTestRenderer player;
    std::string error;
    ASSERT_TRUE(player.LoadTestMovie("natives_transform_restart", error)) << error;
    for (int64_t time : {0, 250, 500, 1000, 1100, 2000}) player.TickAt(time);
    EXPECT_EQ(NativesTraceText(player.collector.traces),
              "start 0 x=0\n"
              "stop 0 x=50\n"
              "start 0 x=50\n"
              "step 250 x=62.5\n"
              "step 500 x=75\n"
              "step 1000 x=100\n"
              "stop 1100 x=100\n");
    EXPECT_TRUE(player.collector.reports.empty());
}

// Covers: durations of 0, below 0 and NaN, unknown equation and ease names and the
// finish flag end a transform at once at its end values; texts, booleans, NaN and
// infinities count as not given; the colour terms are clamped and scaled (150 -> 100%,
// -300 -> -255, 50% -> 128/256), a missing term leaves the colour alone; a second
// transform of a running name (in another case) ends the first; unknown names, missing
// names and a wrong this do nothing; without a stop handler, and through
// "VQCallSequenceCallback", the presentation's clip hears of the end.
TEST(NativesTransform, CasesThatEndAtOnceOrReadTheirParameters) {
    NativesTestRenderer player;
    std::string error;
    ASSERT_TRUE(player.LoadTestMovie("natives_transform_cases", error)) << error;
    player.TickAt(0);
    EXPECT_EQ(NativesTraceText(player.collector.traces),
              "duration 0 ends at once\n"
              "  stop zero x=50 a=100\n"
              "negative duration ends at once\n"
              "  stop negative x=50 a=100\n"
              "a NaN duration ends at once\n"
              "  stop nan x=50 a=100\n"
              "unknown equation ends at once\n"
              "  stop unknown x=50 a=100\n"
              "unknown ease ends at once\n"
              "  stop unknownEase x=50 a=100\n"
              "the flag ends at once without a start\n"
              "  stop flag x=50 a=20\n"
              "non-numbers and non-finite numbers count as not given\n"
              "  stop strings x=0 a=100\n"
              "  y=0 r=0\n"
              "colour only jumps to its end\n"
              "  stop colourOnly x=0 a=100\n"
              "  ra=100 rb=-255 ga=50 gb=20 aa=100 ab=0\n"
              "colour with a missing term is not applied\n"
              "  stop partial x=5 a=100\n"
              "  ra=100 rb=0 ga=100 gb=0 aa=100 ab=0\n"
              "a second transform of a running name ends the first\n"
              "  start twice\n"
              "  stop twice x=30 a=100\n"
              "  stop twice x=60 a=100\n"
              "stop and loop of unknown names do nothing\n"
              "  start unknownName\n"
              "  x=0\n"
              "  stop unknownName x=30 a=100\n"
              "a parameter object without a name is ignored\n"
              "  x=0\n"
              "no stop handler: the sequence callback reports the parameter object\n"
              "sequence reporter reported\n"
              "a wrong this does nothing\n"
              "sequence callbacks\n"
              "sequence actor plain\n"
              "sequence actor \n"
              "sequence parent to the parent\n"
              "sequence actor not an actor parent\n"
              "end\n");
    EXPECT_TRUE(player.collector.reports.empty());
}

// A clip's transforms are found by name ignoring the case of ASCII letters only, whatever
// the case they were stored under, and only by the whole name.
TEST(NativesTransform, RecordsAreFoundByNameIgnoringAsciiCase) {
    NativesTestRenderer player;
    VQRenderActionMovieClipEx* clip = VQRenderActionMovieClipEx::CreateDetached(&player);
    VQRenderActionObject hold(clip);
    auto stored = std::make_unique<VQTransformRecord>();
    VQTransformRecord* record = stored.get();
    clip->AddTransform(VQString(u"Move\u00c9"), std::move(stored));
    const struct {
        const char16_t* name;
        bool found;
    } cases[] = {
        {u"Move\u00c9", true},  {u"move\u00c9", true}, {u"MOVE\u00c9", true}, {u"mOvE\u00c9", true},
        {u"move\u00e9", false}, {u"Move", false},      {u"Move\u00c9s", false}, {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clip->FindTransform(VQString(c.name)), c.found ? record : nullptr) << VQString(c.name).ToUtf8();
    // A name with a NUL inside is compared to its end.
    const char16_t withNul[] = {u'm', u'o', u'v', u'e', 0, u'x'};
    EXPECT_EQ(clip->FindTransform(VQString(withNul, 6)), nullptr);
    EXPECT_EQ(clip->TakeTransform(VQString(u"MOVE\u00c9")).get(), record);
    EXPECT_EQ(clip->GetTransformCount(), 0u);
}

// The table keeps each name once, in the order stored: a record taken from the middle or
// the front leaves the others findable, and storing under a running name replaces that
// record in its place with a new serial.
TEST(NativesTransform, TheTableTakesAndReplacesRecordsByName) {
    NativesTestRenderer player;
    VQRenderActionMovieClipEx* clip = VQRenderActionMovieClipEx::CreateDetached(&player);
    VQRenderActionObject hold(clip);
    VQTransformRecord* records[3];
    const char16_t* names[3] = {u"a", u"B", u"c"};
    for (int i = 0; i < 3; ++i) {
        auto record = std::make_unique<VQTransformRecord>();
        records[i] = record.get();
        clip->AddTransform(VQString(names[i]), std::move(record));
    }
    EXPECT_EQ(records[1]->name, VQString(u"b"));
    EXPECT_EQ(clip->FindTransform(records[1]->name), records[1]);

    auto replacement = std::make_unique<VQTransformRecord>();
    VQTransformRecord* replacing = replacement.get();
    const uint64_t replacedSerial = records[1]->serial;
    clip->AddTransform(VQString(u"b"), std::move(replacement));
    EXPECT_EQ(clip->GetTransformCount(), 3u);
    EXPECT_EQ(clip->FindTransform(VQString(u"B")), replacing);
    EXPECT_NE(replacing->serial, replacedSerial);
    EXPECT_EQ(replacing->next.get(), records[2]);

    EXPECT_EQ(clip->TakeTransform(VQString(u"b")).get(), replacing);
    EXPECT_EQ(clip->FindTransform(VQString(u"c")), records[2]);
    EXPECT_EQ(clip->TakeTransform(VQString(u"A")).get(), records[0]);
    EXPECT_EQ(clip->FindTransform(VQString(u"c")), records[2]);
    EXPECT_EQ(clip->FindTransform(VQString(u"a")), nullptr);
    EXPECT_EQ(clip->GetTransformCount(), 1u);
}
