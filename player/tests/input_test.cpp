// Player input: the button state machine driven by synthetic mouse events, hit tests
// against drawn shapes (curves, masks, clipping layers), dragging and drop targets, key
// routing and the render-at-once answers.

#include <gtest/gtest.h>

#include "player/display/VQRenderActionButton.h"
#include "player/tests/PlayerTestSupport.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "swf/button/VQRenderButtonDef.h"
#include "swf/button/VQRenderButtonSoundDef.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace {
// ---- a mixer that records the sounds started ----

class RecordingChannel : public VQRenderSoundChannelServices {
public:
    explicit RecordingChannel(std::vector<int32_t>& started) : m_started(started) {}
    void Release() override {
        if (--m_references == 0) delete this;
    }
    void AddReference() { ++m_references; }
    void AssignStartSound(const VQRenderStartSound& info) override { m_soundId = info.GetSoundId(); }
    void SetOwnerObject(VQRenderDisplayServices*) override {}
    void SetSoundDef(VQRenderSoundDef*) override {}
    void SetAverageBlockSamples(int64_t) override {}
    void SetStreamStart(uint32_t, int32_t, const uint8_t*, uint32_t) override {}
    void SetSoundId(int32_t) override {}
    void SetLoopCount(int32_t) override {}
    void SetPlayRange(int64_t, int64_t) override {}
    void SetVolume(int32_t) override {}
    void SetPan(int32_t) override {}
    void SetTransform(int32_t, int32_t, int32_t, int32_t) override {}
    void SetCompletionCallback(CompletionCallback, void*) override {}
    int64_t GetPlayedPosition() const override { return 0; }
    int64_t GetEndPosition() const override { return 0; }
    void Started() { m_started.push_back(m_soundId); }

private:
    std::vector<int32_t>& m_started;
    int m_references = 1;
    int32_t m_soundId = 0;
};

class RecordingMixer : public VQRenderSoundMixerServices {
public:
    explicit RecordingMixer(std::vector<int32_t>& started, bool muted) : m_started(started), m_muted(muted) {}
    ~RecordingMixer() override {
        for (RecordingChannel* channel : m_channels) channel->Release();
    }
    VQRenderSoundChannelServices* CreateChannel() override { return new RecordingChannel(m_started); }
    bool StartChannel(VQRenderSoundChannelServices* channel) override {
        auto* recording = static_cast<RecordingChannel*>(channel);
        recording->AddReference();
        recording->Started();
        m_channels.push_back(recording);
        return true;
    }
    void StopAll() override {}
    void StopSounds(VQRenderDisplayServices*, int32_t) override {}
    void SetOwnerVolume(VQRenderDisplayServices*, int32_t) override {}
    void Pause() override {}
    bool Resume() override { return true; }
    void RetireFinishedChannels() override {}
    bool IsAnyClipBehindStream() override { return false; }
    void SetMuted(bool muted) override { m_muted = muted; }
    bool IsMuted() const override { return m_muted; }
    void Shutdown() override {}

private:
    std::vector<int32_t>& m_started;
    std::vector<RecordingChannel*> m_channels;
    bool m_muted;
};

// ---- fixtures ----

constexpr int32_t kPx = 20;  // twips a pixel

// A button (id 10) whose up, over and down records are squares of 100 px at its origin
// and whose hit area is the same square; sounds 101 (rollOut), 102 (rollOver), 103
// (press) and 104 (release).
VQRenderButtonDef* AddButton(TestMovie& movie, bool trackAsMenu) {
    movie.Rectangle(1, VQRect(0, 0, 100 * kPx, 100 * kPx), 0xFF0000FF);
    movie.Rectangle(2, VQRect(0, 0, 100 * kPx, 100 * kPx), 0x00FF00FF);
    movie.Rectangle(3, VQRect(0, 0, 100 * kPx, 100 * kPx), 0x0000FFFF);
    auto* button = new VQRenderButtonDef;
    button->SetId(10);
    button->SetDictionary(movie.dictionary);
    button->SetRefCounted();
    button->SetTrackAsMenu(trackAsMenu);
    const struct {
        int32_t character;
        uint8_t flags;
    } records[] = {{1, VQRenderButtonRecord::stateUp}, {2, VQRenderButtonRecord::stateOver},
                   {3, VQRenderButtonRecord::stateDown}, {1, VQRenderButtonRecord::stateHitTest}};
    int depth = 1;
    for (const auto& r : records) {
        VQRenderButtonRecord record;
        record.flags = r.flags;
        record.placement.SetCharacterId(r.character);
        record.placement.SetDepth(depth++);
        button->Records().push_back(record);
    }
    auto* sounds = new VQRenderButtonSoundDef;
    sounds->SetDictionary(movie.dictionary);
    for (int i = 0; i < 4; ++i) {
        sounds->GetSound(i).SetSoundId(101 + i);
        auto* sound = new VQRenderSoundDef(101 + i, movie.dictionary, 3, 100, 0);
        sound->SetRefCounted();
        movie.dictionary->SetDefinition(101 + i, sound);
    }
    button->SetButtonSound(sounds);
    movie.dictionary->SetDefinition(10, button);
    return button;
}

VQRenderMatrix At(int32_t x, int32_t y) { return VQRenderMatrix(65536, 0, 0, 65536, x * kPx, y * kPx); }

// The trace of every button handler of the named instances: "a onPress" and so on.
VQActionAssembler TraceHandlers(std::initializer_list<const char*> targets) {
    static const char* const kNames[] = {"onRollOver", "onRollOut",  "onPress",         "onRelease",
                                         "onDragOut",  "onDragOver", "onReleaseOutside"};
    VQActionAssembler code;
    for (const char* target : targets)
        for (const char* name : kNames) {
            VQActionAssembler body;
            body.Push((std::string(target) + " " + name).c_str()).Trace();
            SetHandler(code, target, name, body);
        }
    return code;
}

struct MouseEvent {
    char kind;  // 'm' move, 'd' down, 'u' up
    int x, y;
};

int Send(VQRenderer& player, const MouseEvent& e, VQRect* out = nullptr) {
    const int code = e.kind == 'm' ? 3 : e.kind == 'd' ? 4 : 5;
    static bool down = false;
    if (e.kind == 'd') down = true;
    if (e.kind == 'u') down = false;
    return player.OnMouse(VQPoint(e.x, e.y), code, down, false, out);
}

uint8_t StateOf(TracingPlayer& player, const char* name) {
    VQPlayerDisplayObject* instance = player.Child(player.Root(), name);
    return instance ? instance->GetMouseState() : 0xFF;
}
}  // namespace

// Buttons a (0-100 px) and b (200-300 px): each sequence of events fires the handlers
// given, leaves the states given and plays the sounds given.
TEST(PlayerInput, ButtonStateMachine) {
    struct Case {
        const char* what;
        bool trackAsMenu;
        std::vector<MouseEvent> events;
        const char* trace;
        uint8_t stateA, stateB;
        std::vector<int32_t> sounds;
    } cases[] = {
        {"rollOver", false, {{'m', 50, 50}}, "a onRollOver\n", 1, 0, {102}},
        {"rollOut", false, {{'m', 50, 50}, {'m', 150, 50}}, "a onRollOver\na onRollOut\n", 0, 0, {102, 101}},
        {"press", false, {{'m', 50, 50}, {'d', 50, 50}}, "a onRollOver\na onPress\n", 2, 0, {102, 103}},
        {"release", false, {{'m', 50, 50}, {'d', 50, 50}, {'u', 50, 50}}, "a onRollOver\na onPress\na onRelease\n",
         1, 0, {102, 103, 104}},
        {"dragOut", false, {{'m', 50, 50}, {'d', 50, 50}, {'m', 150, 50}}, "a onRollOver\na onPress\na onDragOut\n",
         4, 0, {102, 103}},
        {"dragOver", false, {{'m', 50, 50}, {'d', 50, 50}, {'m', 150, 50}, {'m', 60, 60}},
         "a onRollOver\na onPress\na onDragOut\na onDragOver\n", 2, 0, {102, 103}},
        {"releaseOutside", false, {{'m', 50, 50}, {'d', 50, 50}, {'m', 150, 50}, {'u', 150, 50}},
         "a onRollOver\na onPress\na onDragOut\na onReleaseOutside\n", 0, 0, {102, 103}},
        {"rollOut and rollOver in one move", false, {{'m', 50, 50}, {'m', 250, 50}},
         "a onRollOver\na onRollOut\nb onRollOver\n", 0, 1, {102, 101, 102}},
        // The pressed button keeps the mouse over another one until it is released.
        {"held over another", false, {{'m', 50, 50}, {'d', 50, 50}, {'m', 250, 50}, {'u', 250, 50}},
         "a onRollOver\na onPress\na onDragOut\na onReleaseOutside\nb onRollOver\n", 0, 1, {102, 103, 102}},
        {"pressed outside, released over", false, {{'d', 150, 50}, {'m', 50, 50}, {'u', 50, 50}},
         "a onRollOver\n", 1, 0, {102}},
        {"menu: press and move onto another", true, {{'m', 50, 50}, {'d', 50, 50}, {'m', 250, 50}},
         "a onRollOver\na onPress\na onDragOut\nb onDragOver\n", 0, 2, {102, 103}},
        {"menu: release on the other", true, {{'m', 50, 50}, {'d', 50, 50}, {'m', 250, 50}, {'u', 250, 50}},
         "a onRollOver\na onPress\na onDragOut\nb onDragOver\nb onRelease\n", 0, 1, {102, 103, 104}},
    };
    for (const Case& c : cases) {
        TestMovie movie(1);
        AddButton(movie, c.trackAsMenu);
        movie.Place(movie.root, 0, 10, 1, "a", At(0, 0));
        movie.Place(movie.root, 0, 10, 2, "b", At(200, 0));
        movie.Script(movie.root, 0, TraceHandlers({"a", "b"}).Stop());
        TracingPlayer player;
        std::vector<int32_t> sounds;
        player.SetSoundMixer(std::make_unique<RecordingMixer>(sounds, false));
        player.Load(movie);
        player.Frames(1);
        Send(player, {'u', 500, 500});
        for (const MouseEvent& e : c.events) Send(player, e);
        EXPECT_EQ(player.Text(), c.trace) << c.what;
        EXPECT_EQ(StateOf(player, "a"), c.stateA) << c.what;
        EXPECT_EQ(StateOf(player, "b"), c.stateB) << c.what;
        EXPECT_EQ(sounds, c.sounds) << c.what;
    }
}
