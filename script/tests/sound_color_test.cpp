// Color and Sound through script, on the stand-in player and its stand-in mixer.

#include <fstream>
#include <iterator>

#include "script/builtins/VQRenderActionColor.h"
#include "script/builtins/VQRenderActionSound.h"
#include "script/tests/script_steps.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

using namespace steps;

class ColorTest : public ScriptTest {
protected:
    void SetUp() override { clip = player.GetRoot()->AddChildClip(VQString(u"clip"), 1); }

    // The terms of getTransform as "ra rb ga gb ba bb aa ab".
    static A& TraceTransform(A& a) {
        a.Push("t");
        Call(a, "c.getTransform").SetVariable();
        bool first = true;
        for (const char* term : {"ra", "rb", "ga", "gb", "ba", "bb", "aa", "ab"}) {
            Get(a, std::string("t.") + term);
            if (!first) a.Add2();
            a.Push(" ");
            a.Add2();
            first = false;
        }
        return a.Trace();
    }

    VQTestMovieClip* clip = nullptr;
};

TEST_F(ColorTest, SetRGBReplacesTheColoursAndKeepsAlpha) {
    clip->m_colorTransform.alphaMult = 128;
    clip->m_colorTransform.alphaAdd = 10;
    A a;
    New(a, "c", "Color", {"$clip"});
    Call(a, "c.setRGB", {0x336699}).Trace();
    Call(a, "c.getRGB").Trace();
    TraceTransform(a);
    EXPECT_EQ(Run(a), "undefined\n3368601\n0 51 0 102 0 153 50 10 \n");
    EXPECT_FALSE(clip->m_colorTransform.isIdentity);
    EXPECT_EQ(clip->m_displayFlags & VQRenderActionDisplayObject::kDisplayChanged, 1u);
    EXPECT_EQ(clip->m_requests, std::vector<std::string>{"invalidate"});

    VQRenderActionObject color;
    ASSERT_TRUE(player.GetRoot()->GetMember(u"c", color));
    EXPECT_EQ(VQRenderActionColor::From(&color)->GetTargetRGB(), (std::array<uint8_t, 4>{0, 153, 102, 51}));
}

TEST_F(ColorTest, SetTransformScalesAndClampsEachTermFound) {
    struct Case {
        std::vector<std::pair<const char*, Arg>> members;
        const char* transform;  // ra rb ga gb ba bb aa ab
    };
    const Case cases[] = {
        {{}, "100 0 100 0 100 0 100 0 "},
        {{{"ra", 50}}, "50 0 100 0 100 0 100 0 "},
        {{{"ra", 33}}, "32 0 100 0 100 0 100 0 "},  // 33 % is 84/256, read back as 32
        {{{"ra", 250}, {"rb", 300}}, "100 255 100 0 100 0 100 0 "},
        {{{"ga", -150}, {"gb", -300}, {"bb", "12.9"}}, "100 0 -100 -255 100 12 100 0 "},
        {{{"aa", 0}, {"ab", -20}, {"ba", 99.9}}, "100 0 100 0 98 0 0 -20 "},
    };
    for (const Case& c : cases) {
        clip->m_colorTransform = VQRenderColorTransform();
        clip->m_requests.clear();
        A a;
        New(a, "c", "Color", {"$clip"});
        a.Push("o").Push(0).InitObject().SetVariable();
        for (const auto& [name, value] : c.members) Set(a, std::string("o.") + name, value);
        Call(a, "c.setTransform", {"$o", "extra"}).Trace();
        TraceTransform(a);
        EXPECT_EQ(Run(a), std::string("undefined\n") + c.transform + "\n") << &c - cases;
        EXPECT_EQ(clip->m_requests, std::vector<std::string>{"invalidate"});
    }
    // Without an argument the terms stay, yet the clip is redrawn.
    clip->m_requests.clear();
    A a;
    Call(a, "c.setTransform").Pop();
    ASSERT_EQ(Run(a), "");
    EXPECT_EQ(clip->m_requests, std::vector<std::string>{"invalidate"});
}

TEST_F(ColorTest, AColorWithoutAClipDoesNothing) {
    struct Case {
        std::vector<Arg> constructor;
    };
    // A path text, a number, nothing: no target.
    for (const Case& c : {Case{{"clip"}}, Case{{7}}, Case{{}}}) {
        A a;
        New(a, "c", "Color", c.constructor);
        Call(a, "c.setRGB", {0xFF}).Trace();
        Call(a, "c.getRGB").Trace();
        Call(a, "c.getTransform").Trace();
        Call(a, "c.setTransform", {"$c"}).Trace();
        Get(a, "c").TypeOf().Trace();
        EXPECT_EQ(Run(a), "undefined\nundefined\nundefined\nundefined\nobject\n");
        VQRenderActionObject color;
        ASSERT_TRUE(player.GetRoot()->GetMember(u"c", color));
        EXPECT_EQ(VQRenderActionColor::From(&color)->GetTargetRGB(), (std::array<uint8_t, 4>{255, 0, 0, 0}));
    }
    EXPECT_TRUE(clip->m_requests.empty());

    // The methods on another this give undefined and change nothing.
    A a;
    New(a, "c", "Color", {"$clip"});
    a.Push("o").Push(0).InitObject().SetVariable();
    a.Push("o").GetVariable().Push("f");
    Get(a, "c.setRGB").SetMember();
    Call(a, "o.f", {0x123456}).Trace();
    EXPECT_EQ(Run(a), "undefined\n");
    EXPECT_TRUE(clip->m_colorTransform.isIdentity);
}

// The corpus movie with two exported sounds ("sound2" id 1, "sound1" id 2) is the sound library;
// a 22050 Hz sound of 44100 samples is added as "half" (id 100) and a sprite as "shape".
class SoundTest : public ScriptTest {
protected:
    void SetUp() override {
        std::ifstream in(std::string(VQ_CORPUS_DIR) + "/avm1/sound/test.swf", std::ios::binary);
        if (!in) GTEST_SKIP() << "no corpus";
        std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(player.LoadMovie(movie.data(), movie.size()));
        VQRenderDictionary* dictionary = player.GetDictionary();
        auto* half = new VQRenderSoundDef(100, dictionary, 0x3B, 44100, 0);
        half->SetRefCounted();
        dictionary->SetDefinition(100, half);
        dictionary->SetExportName(VQString(u"half"), 100);
        dictionary->SetExportName(VQString(u"shape"), 4);
        clip = player.GetRoot()->AddChildClip(VQString(u"clip"), 1);
    }

    // The log of the n-th channel made (from 1).
    const std::vector<std::string>& ChannelLog(size_t n) { return player.GetChannels().at(n - 1)->m_log; }

    VQTestMovieClip* clip = nullptr;
};

TEST_F(SoundTest, SettingsAndTheirDefaults) {
    struct Case {
        const char* method;
        std::vector<Arg> arguments;
        const char* read;  // volume, pan and the transform after the call
    };
    const Case cases[] = {
        {nullptr, {}, "100 0 100 0 100 0"},
        {"setVolume", {}, "0 0 100 0 100 0"},
        {"setVolume", {50.5}, "50 0 100 0 100 0"},
        {"setVolume", {-999}, "-999 0 100 0 100 0"},
        {"setVolume", {"abc"}, "-2147483648 0 100 0 100 0"},
        {"setPan", {150}, "100 150 100 0 100 0"},
        {"setPan", {}, "100 0 100 0 100 0"},
        {"setTransform", {}, "100 0 100 0 100 0"},
        {"setTransform", {"$t"}, "100 0 50 0 0 25"},  // missing members count as 0
    };
    for (const Case& c : cases) {
        A a;
        New(a, "s", "Sound");
        a.Push("t").Push("ll").Push(50.7).Push("rl").Push(25).Push(2).InitObject().SetVariable();
        if (c.method) Call(a, std::string("s.") + c.method, c.arguments).Trace();
        a.Push("x");
        Call(a, "s.getTransform").SetVariable();
        Call(a, "s.getVolume").Push(" ").Add2();
        Call(a, "s.getPan").Add2();
        for (const char* term : {"ll", "lr", "rr", "rl"}) Get(a.Push(" ").Add2(), std::string("x.") + term).Add2();
        a.Trace();
        std::string expected = c.method ? "undefined\n" : "";
        EXPECT_EQ(Run(a), expected + c.read + "\n") << &c - cases;
    }

    A a;
    New(a, "s", "Sound");
    for (const char* name : {"duration", "position", "onLoad", "onSoundComplete"}) Get(a, std::string("s.") + name).Trace();
    for (const char* method : {"s.getBytesLoaded", "s.getBytesTotal", "s.loadSound"}) Call(a, method, {"x.mp3"}).Trace();
    EXPECT_EQ(Run(a), "undefined\nundefined\nundefined\nundefined\nundefined\nundefined\nundefined\n");
}

TEST_F(SoundTest, AttachSoundByExportedName) {
    struct Case {
        Arg name;
        const char* duration;
    };
    const Case cases[] = {
        {"half", "2000 0"},
        {"sound1", "1451 0"},
        {"shape", " "},  // not a sound: both stay undefined (which joins as nothing)
        {"nothing", " "},
    };
    for (const Case& c : cases) {
        A a;
        New(a, "s", "Sound");
        Call(a, "s.attachSound", {c.name}).Pop();
        Get(a, "s.duration").Push(" ").Add2();
        Get(a, "s.position").Add2().Trace();
        EXPECT_EQ(Run(a), std::string(c.duration) + "\n");
    }
    // A target's dictionary is searched when there is a target.
    A a;
    New(a, "s", "Sound", {"$clip"});
    Call(a, "s.attachSound", {"half"}).Pop();
    Get(a, "s.duration").Trace();
    EXPECT_EQ(Run(a), "2000\n");
}

TEST_F(SoundTest, StartPreparesAChannelAndHandsItToTheMixer) {
    A a;
    New(a, "s", "Sound", {"clip"});
    Call(a, "s.start").Pop();  // nothing attached: nothing happens
    Call(a, "s.attachSound", {"half"}).Pop();
    Call(a, "s.setVolume", {30}).Pop();
    Call(a, "s.setPan", {150}).Pop();
    Call(a, "s.start", {1.5, 2}).Pop();
    ASSERT_EQ(Run(a), "");
    EXPECT_EQ(player.m_commands, std::vector<std::string>({"ownerVolume _level0.clip 30", "createChannel 1",
                                                           "startChannel 1"}));
    EXPECT_EQ(clip->m_requests, std::vector<std::string>({"streamVolume 30", "streamPan 150"}));
    // 1.5 s of 22050 Hz is 33075 samples, 66150 at 44100 Hz; the end is 44100 << 1.
    EXPECT_EQ(ChannelLog(1), std::vector<std::string>({"soundDef 100", "soundId 100", "loops 2", "range 66150 88200",
                                                       "owner _level0.clip", "volume 30", "pan 100",
                                                       "transform 100 0 100 0", "callback"}));

    struct Case {
        std::vector<Arg> arguments;
        const char* loops;
        const char* range;
    };
    const Case cases[] = {
        {{}, "loops 1", "range 0 88200"},
        {{-5}, "loops 1", "range 0 88200"},
        {{0, -1}, "loops 0", "range 0 88200"},
        {{"abc", 3.9}, "loops 3", "range 0 88200"},
        {{2}, "loops 1", "range 88200 88200"},
    };
    size_t channel = 1;
    for (const Case& c : cases) {
        A b;
        Call(b, "s.start", c.arguments).Trace();
        EXPECT_EQ(Run(b), "undefined\n");
        ++channel;
        ASSERT_EQ(player.GetChannels().size(), channel);
        EXPECT_EQ(ChannelLog(channel).at(2), c.loops);
        EXPECT_EQ(ChannelLog(channel).at(3), c.range);
    }
    // Each start replaced the Sound's channel; the earlier ones still play.
    EXPECT_EQ(player.GetPlayingCount(), 6);
    // Settings go to the latest channel only.
    A b;
    Call(b, "s.setTransform", {"$s"}).Pop();
    Run(b);
    EXPECT_EQ(ChannelLog(channel).back(), "transform 0 0 0 0");
    EXPECT_EQ(ChannelLog(1).back(), "callback");
}

TEST_F(SoundTest, CompletionCallsTheHandlerOnlyWhenTheSoundPlayedToItsEnd) {
    A a;
    New(a, "s", "Sound");
    Call(a, "s.attachSound", {"half"}).Pop();
    A handler;
    handler.Push("complete ").Push("this").GetVariable().Push("s").GetVariable().StrictEquals().Add2();
    Get(handler.Push(" ").Add2(), "this.position").Add2().Trace();
    a.Push("s").GetVariable().Push("onSoundComplete").DefineFunction("", {}, handler).SetMember();
    Call(a, "s.start", {0.5}).Pop();
    Get(a, "s.position").Trace();
    ASSERT_EQ(Run(a), "500\n");  // a quarter second in
    player.GetChannels().at(0)->m_played = 44100;  // half of it, at 44100 Hz
    A b;
    Get(b, "s.position").Trace();
    EXPECT_EQ(Run(b), "1000\n");

    player.GetTraces().traces.clear();
    player.FinishSounds();
    EXPECT_EQ(player.GetTraces().Text(), "complete true 2000\n");
    player.FinishSounds();
    EXPECT_EQ(player.GetTraces().Text(), "complete true 2000\n");

    // Stopped before the end: the position is kept, the handler is not called.
    A c;
    Call(c, "s.start").Pop();
    Call(c, "s.stop").Pop();
    Get(c, "s.position").Trace();
    EXPECT_EQ(Run(c), "0\n");
    EXPECT_EQ(player.GetPlayingCount(), 0);
}

TEST_F(SoundTest, AHandlerThatStartsTheSoundAgainKeepsTheNewChannel) {
    A a;
    New(a, "s", "Sound");
    a.Push("n").Push(0).SetVariable();
    Call(a, "s.attachSound", {"half"}).Pop();
    A handler;
    handler.Push("complete ").Push("n").GetVariable().Add2().Trace();
    handler.Push("n").Push("n").GetVariable().Increment().SetVariable();
    Call(handler, "this.start").Pop();
    a.Push("s").GetVariable().Push("onSoundComplete").DefineFunction("", {}, handler).SetMember();
    Call(a, "s.start").Pop();
    ASSERT_EQ(Run(a), "");
    player.FinishSounds();
    player.FinishSounds();
    EXPECT_EQ(player.GetTraces().Text(), "complete 0\ncomplete 1\n");
    ASSERT_EQ(player.GetPlayingCount(), 1);
    VQRenderActionObject sound;
    ASSERT_TRUE(player.GetRoot()->GetMember(u"s", sound));
    EXPECT_EQ(VQRenderActionSound::From(&sound)->GetChannel(), player.GetChannels().back());
}

TEST_F(SoundTest, AFullMixerStartsNothing) {
    player.m_refuseSounds = true;
    A a;
    New(a, "s", "Sound");
    Call(a, "s.attachSound", {"half"}).Pop();
    A handler;
    handler.Push("complete").Trace();
    a.Push("s").GetVariable().Push("onSoundComplete").DefineFunction("", {}, handler).SetMember();
    Call(a, "s.start").Pop();
    Get(a, "s.position").Trace();
    ASSERT_EQ(Run(a), "0\n");
    EXPECT_EQ(player.GetPlayingCount(), 0);
    EXPECT_EQ(player.GetChannels().at(0)->m_callback, nullptr);
    VQRenderActionObject sound;
    ASSERT_TRUE(player.GetRoot()->GetMember(u"s", sound));
    EXPECT_EQ(VQRenderActionSound::From(&sound)->GetChannel(), nullptr);
    player.FinishSounds();
    EXPECT_EQ(player.GetTraces().Text(), "0\n");
}

TEST_F(SoundTest, StopNamesTheOwnerAndTheSound) {
    struct Case {
        std::vector<Arg> constructor;
        std::vector<Arg> stop;
        const char* command;
    };
    const Case cases[] = {
        {{}, {}, "stopSounds null -1"},
        {{}, {"half"}, "stopSounds null 100"},
        {{"clip"}, {"sound2"}, "stopSounds _level0.clip 1"},
        {{"$clip"}, {"nothing"}, "stopSounds _level0.clip -1"},
        {{"nowhere"}, {"shape"}, "stopSounds null -1"},
    };
    for (const Case& c : cases) {
        player.m_commands.clear();
        A a;
        New(a, "s", "Sound", c.constructor);
        Call(a, "s.stop", c.stop).Trace();
        EXPECT_EQ(Run(a), "undefined\n");
        EXPECT_EQ(player.m_commands, std::vector<std::string>{c.command});
    }
}

TEST_F(SoundTest, MethodsOnAnotherThisGiveUndefined) {
    A a;
    a.Push("o").Push(0).InitObject().SetVariable();
    for (const char* method : {"getVolume", "getPan", "getTransform", "setVolume", "start", "stop"}) {
        a.Push("o").GetVariable().Push("f");
        Get(a, std::string("Sound.prototype.") + method).SetMember();
        Call(a, "o.f", {1}).Trace();
    }
    Get(a, "Sound.prototype.duration").Trace();
    EXPECT_EQ(Run(a), "undefined\nundefined\nundefined\nundefined\nundefined\nundefined\nundefined\n");
    EXPECT_TRUE(player.m_commands.empty());
}

TEST_F(SoundTest, APlayingSoundGoesAwayWithThePlayer) {
    // Nothing refers to the Sound but its channel; the player is torn down while it plays.
    A a;
    New(a, "s", "Sound");
    Call(a, "s.attachSound", {"half"}).Pop();
    Call(a, "s.start").Pop();
    a.Push("s").Delete2().Pop();
    ASSERT_EQ(Run(a), "");
    EXPECT_EQ(player.GetPlayingCount(), 1);
}
