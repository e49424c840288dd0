// The step timers of transform tweens among timers that call the step native on what is
// no extended clip (a script may set such timers up with setInterval's object form): the
// player's walk over the timers fetches ahead what each step reads, and that must leave
// the others alone and the tweens stepping as they do. Tweens of one name on several clips
// stay apart.

#include <gtest/gtest.h>

#include "natives_movie_support.h"
#include "player/core/VQPlayerFrameClock.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "script/exec/VQActionCalls.h"
#include "script/player/VQActionInterval.h"

namespace {
constexpr int32_t kRate = 24 * 256;

void StartMove(VQRenderer& player, VQPlayerMovieClip* clip, double x) {
    VQRenderActionObject* parameters = VQRenderActionObject::NewObject(&player);
    VQRenderActionObject held(parameters);
    parameters->SetMember(u"VQTransformName", VQRenderActionObject(u"move"));
    parameters->SetMember(u"VQTransformDuration", VQRenderActionObject(1.0));
    parameters->SetMember(u"VQTransformX", VQRenderActionObject(x));
    parameters->SetMember(u"VQTransformEquation", VQRenderActionObject(u"Linear"));
    player.GetContext().GetStack().PushValue(held);
    CallMethodByNameWithResult(VQString(u"VQTransformActor"), clip, 1, nullptr);
}

double XOf(VQPlayerMovieClip* clip) {
    VQRenderActionObject x;
    clip->GetMember(VQRenderActionObject(u"_x"), x);
    return x.ToNumber();
}
}  // namespace

TEST(NativesTransformTimers, StepTimersOnOtherObjectsLeaveTheTweensAlone) {
    NativesTestRenderer player;
    VQPlayerMovieClip* root = nullptr;
    player.CreateEmptyLevel(0, kRate, nullptr, nullptr, &root);
    ASSERT_NE(root, nullptr);
    player.TickAt(0);
    VQPlayerMovieClip* first = root->CreateEmptyMovieClip(VQString(u"first"), 1);
    VQPlayerMovieClip* second = root->CreateEmptyMovieClip(VQString(u"second"), 2);
    ASSERT_TRUE(first && second);
    VQRenderActionObject loop;
    ASSERT_TRUE(first->GetMember(VQRenderActionObject(u"VQTransformActorLoop"), loop));

    // Timers that call the step native on a plain object, on the level's root (a clip of
    // the player's own class) and on a number, before, between and after the tweens.
    VQRenderActionObject* plain = VQRenderActionObject::NewObject(&player);
    VQRenderActionObject holdPlain(plain);
    const auto startStranger = [&](const VQRenderActionObject& object) {
        VQActionInterval* interval = player.CreateInterval(false);
        ASSERT_NE(interval, nullptr);
        interval->m_function = loop;
        interval->m_object = object;
        interval->m_argument = VQRenderActionObject(u"move");
        interval->m_period = 1;
        interval->SetFrameClock(player.GetFrameClock(kRate));
    };
    startStranger(VQRenderActionObject(plain));
    startStranger(VQRenderActionObject(int32_t(7)));
    StartMove(player, first, 100);
    startStranger(VQRenderActionObject(plain));
    startStranger(VQRenderActionObject(static_cast<VQRenderActionObject*>(root)));
    StartMove(player, second, 200);
    startStranger(VQRenderActionObject(plain));
    startStranger(VQRenderActionObject(plain));
    ASSERT_EQ(player.GetIntervals().size(), 8u);

    // Half a second of frames: each tween is half way, the plain object got no members.
    for (int64_t time = 1; time <= 500; time += 1) player.TickAt(time);
    EXPECT_NEAR(XOf(first), 50, 5);
    EXPECT_NEAR(XOf(second), 100, 10);
    EXPECT_FALSE(plain->HasMembers());

    // The two records share their key's text: stopping the first clip's transform (by
    // its name in other case) takes its record alone; the second one goes on.
    player.GetContext().GetStack().PushValue(VQRenderActionObject(u"MOVE"));
    CallMethodByNameWithResult(VQString(u"VQTransformActorStop"), first, 1, nullptr);
    EXPECT_EQ(XOf(first), 100);
    for (int64_t time = 501; time <= 750; time += 1) player.TickAt(time);
    EXPECT_EQ(XOf(first), 100);
    EXPECT_NEAR(XOf(second), 150, 10);
    EXPECT_EQ(static_cast<VQRenderActionMovieClipEx*>(first)->GetTransformCount(), 0u);
    EXPECT_EQ(static_cast<VQRenderActionMovieClipEx*>(second)->GetTransformCount(), 1u);
    EXPECT_TRUE(player.collector.reports.empty());
}

// A transform's step timer is made with its look-ahead: the player that runs it asks for
// what the steps read a few timers ahead. The look-ahead is the player's own (a player
// that runs no tween knows none).
TEST(NativesTransformTimers, AStepTimerComesWithItsLookAheadOnItsPlayer) {
    NativesTestRenderer player, other;
    VQPlayerMovieClip* root = nullptr;
    player.CreateEmptyLevel(0, kRate, nullptr, nullptr, &root);
    ASSERT_NE(root, nullptr);
    player.TickAt(0);
    VQPlayerMovieClip* clip = root->CreateEmptyMovieClip(VQString(u"clip"), 1);
    ASSERT_NE(clip, nullptr);
    VQRenderActionObject loop;
    ASSERT_TRUE(clip->GetMember(VQRenderActionObject(u"VQTransformActorLoop"), loop));
    ASSERT_NE(loop.GetNative(), nullptr);
    EXPECT_EQ(player.GetIntervals().FindPrefetch(loop.GetNative()), nullptr);

    StartMove(player, clip, 100);
    ASSERT_EQ(player.GetIntervals().size(), 1u);
    EXPECT_NE(player.GetIntervals().FindPrefetch(loop.GetNative()), nullptr);
    EXPECT_EQ(other.GetIntervals().FindPrefetch(loop.GetNative()), nullptr);
}
