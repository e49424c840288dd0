// Player input: the button state machine driven by synthetic mouse events, hit tests
// against drawn shapes (curves, masks, clipping layers), dragging and drop targets, key
// routing and the render-at-once answers.

#include <gtest/gtest.h>

#include "player/display/VQRenderActionButton.h"
#include "player/tests/PlayerTestSupport.h"
#include "script/builtins/VQRenderActionKey.h"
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

namespace {
// A disc of radius 50 px about (100, 100) px, drawn with four curves (id 5).
VQRenderShapeDef* AddDisc(TestMovie& movie, int32_t id) {
    const int32_t c = 100 * kPx, r = 50 * kPx;
    auto* shape = new VQRenderShapeDef(id, VQRect(c - r, c - r, c + r, c + r), movie.dictionary);
    shape->SetRefCounted();
    shape->AddFillStyle(1, new VQFillStyleColor(0x808080FF));
    shape->SetFillStyleIndex(true, 1, false);
    // Quadratic arcs through the points at 45 degrees: control points on the tangents.
    const int32_t k = int32_t(r * 0.41421356);
    const int32_t d = int32_t(r * 0.70710678);
    shape->MoveTo(VQPoint(c + r, c));
    shape->CurveTo(VQPoint(c + r, c + k), VQPoint(c + d, c + d));
    shape->CurveTo(VQPoint(c + k, c + r), VQPoint(c, c + r));
    shape->CurveTo(VQPoint(c - k, c + r), VQPoint(c - d, c + d));
    shape->CurveTo(VQPoint(c - r, c + k), VQPoint(c - r, c));
    shape->CurveTo(VQPoint(c - r, c - k), VQPoint(c - d, c - d));
    shape->CurveTo(VQPoint(c - k, c - r), VQPoint(c, c - r));
    shape->CurveTo(VQPoint(c + k, c - r), VQPoint(c + d, c - d));
    shape->CurveTo(VQPoint(c + r, c - k), VQPoint(c + r, c));
    shape->EndShape();
    movie.dictionary->SetDefinition(id, shape);
    return shape;
}

VQPoint Twips(int x, int y) { return VQPoint(x * kPx, y * kPx); }
}  // namespace

// The shape test follows the drawn curve: along the diagonal the disc's edge lies at
// 100 + 50 / sqrt(2) = 135.36 px, so pixel 134 is inside and pixel 136 outside (its
// bounding box reaches 150 px).
TEST(PlayerInput, HitTestFollowsDrawnCurves) {
    TestMovie movie(1);
    AddDisc(movie, 5);
    VQRenderSpriteDef* holder = movie.Sprite(6, 1);
    movie.Place(holder, 0, 5, 1);
    movie.Place(movie.root, 0, 6, 1, "disc");
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* disc = player.Child(player.Root(), "disc");
    ASSERT_NE(disc, nullptr);
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{100, 100, true}, {134, 134, true}, {136, 136, false}, {149, 100, true},
                 {151, 100, false}, {146, 146, false}, {-5, -5, false}, {600, 100, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(player.HitTestIsButton(Twips(c.x, c.y), disc), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(player.HitTestButton(c.x, c.y) == disc, c.hit) << c.x << "," << c.y;
    }
    // What lies above takes the plain test but leaves the shape test of the disc alone.
    EXPECT_EQ(player.HitTestButton(134, 134), disc);
}

// A point on the edge of a shape is in it on every side, and so are three corners; the
// far (bottom-right) corner is out, as the standard players answer, and so is a pixel
// beyond. Without the mend the far corner was in (and before it the right and bottom
// edges were out).
TEST(PlayerInput, TheShapeTestCountsEveryEdgeOfAShape) {
    TestMovie movie(1);
    movie.Rectangle(1, VQRect(0, 0, 100 * kPx, 60 * kPx), 0xFF0000FF);
    VQRenderSpriteDef* box = movie.Sprite(2, 1);
    movie.Place(box, 0, 1, 1);
    movie.Place(movie.root, 0, 2, 1, "box", At(100, 100));
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* clip = player.Child(player.Root(), "box");
    ASSERT_NE(clip, nullptr);
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {
        {100, 130, true},  {200, 130, true},  {150, 100, true},  {150, 160, true},  // edges
        {100, 100, true},  {200, 100, true},  {100, 160, true},  {200, 160, false}, // corners
        {99, 130, false},  {201, 130, false}, {150, 99, false},  {150, 161, false}, // beyond
        {201, 161, false}, {99, 99, false},   {150, 130, true},
    };
    for (const Case& c : cases) EXPECT_EQ(player.HitTestIsButton(Twips(c.x, c.y), clip), c.hit) << c.x << "," << c.y;
}

// A clipping layer and a setMask mask cut what the mouse can hit exactly as what is
// drawn; the shape test of one clip honours its own setMask only.
TEST(PlayerInput, HitTestHonoursMasksAndClippingLayers) {
    for (bool scriptMask : {false, true}) {
        TestMovie movie(1);
        movie.Rectangle(1, VQRect(0, 0, 200 * kPx, 200 * kPx), 0xFF0000FF);  // the content
        movie.Rectangle(2, VQRect(0, 0, 50 * kPx, 50 * kPx), 0x0000FFFF);    // the mask
        VQRenderSpriteDef* content = movie.Sprite(3, 1);
        movie.Place(content, 0, 1, 1);
        VQRenderSpriteDef* maskClip = movie.Sprite(4, 1);
        movie.Place(maskClip, 0, 2, 1);
        VQRenderPlaceObject* layer = movie.Place(movie.root, 0, 4, 1, "mask");
        movie.Place(movie.root, 0, 3, 2, "content");
        if (scriptMask) {
            VQActionAssembler code;
            code.Push("mask").GetVariable().Push(1).Push("content").GetVariable().Push("setMask").CallMethod().Pop();
            movie.Script(movie.root, 0, code);
        } else {
            layer->SetPlaceFlags(layer->GetPlaceFlags() | VQRenderPlaceObject::flagHasClipDepth);
            layer->SetClipDepth(2);
        }
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        VQPlayerDisplayObject* content_ = player.Child(player.Root(), "content");
        ASSERT_NE(content_, nullptr);
        EXPECT_TRUE(player.HitTestIsButton(Twips(20, 20), content_)) << scriptMask;
        // The shape test of the one clip follows its own mask, not the layer it lies
        // under (as the standard player answers); the layer clipped it without the mend.
        EXPECT_EQ(player.HitTestIsButton(Twips(100, 100), content_), !scriptMask) << scriptMask;
        EXPECT_EQ(player.HitTestButton(100, 100), nullptr) << scriptMask;
        EXPECT_EQ(player.HitTestButton(20, 20), content_) << scriptMask;
    }
}

namespace {
// A 40 px square clip "box" at (100, 100) and a 100 px square clip "target" at (300, 300).
void BuildDragStage(TestMovie& movie) {
    movie.Rectangle(1, VQRect(0, 0, 40 * kPx, 40 * kPx), 0xFF0000FF);
    movie.Rectangle(2, VQRect(0, 0, 100 * kPx, 100 * kPx), 0x00FF00FF);
    VQRenderSpriteDef* box = movie.Sprite(3, 1);
    movie.Place(box, 0, 1, 1);
    VQRenderSpriteDef* target = movie.Sprite(4, 1);
    movie.Place(target, 0, 2, 1);
    movie.Place(movie.root, 0, 4, 1, "target", At(300, 300));
    movie.Place(movie.root, 0, 3, 2, "box", At(100, 100));
}
}  // namespace

// The dragged clip follows the mouse, locked to its centre or keeping its offset, held
// inside its constraint; the drop target is what lies under the pointer beneath it, never
// the dragged clip itself.
TEST(PlayerInput, DraggingWithLockBoundsAndDropTarget) {
    struct Case {
        bool lock;
        bool constrained;
        int toX, toY;
        double x, y;
        const char* dropTarget;
    } cases[] = {
        {true, false, 320, 330, 320, 330, "target"},
        {false, false, 320, 330, 330, 340, "target"},  // grabbed 10 px inside its corner
        {true, true, 320, 330, 200, 150, "target"},      // held inside (50, 50)-(200, 150)
        {true, false, 20, 20, 20, 20, ""},
    };
    for (const Case& c : cases) {
        TestMovie movie(1);
        BuildDragStage(movie);
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        VQPlayerDisplayObject* box = player.Child(player.Root(), "box");
        ASSERT_NE(box, nullptr);
        player.OnMouse(VQPoint(90, 90), 3, false, false, nullptr);
        VQActionDragRect bounds;
        if (c.constrained) bounds.left = 50 * kPx, bounds.top = 50 * kPx, bounds.right = 200 * kPx, bounds.bottom = 150 * kPx;
        box->StartDrag(c.lock, bounds);
        player.OnMouse(VQPoint(c.toX, c.toY), 3, false, false, nullptr);
        EXPECT_DOUBLE_EQ(box->GetX(), c.x) << c.lock << c.constrained;
        EXPECT_DOUBLE_EQ(box->GetY(), c.y) << c.lock << c.constrained;
        VQPlayerDisplayObject* drop = box->GetDropTarget();
        EXPECT_EQ(drop ? std::string(drop->GetName().ToUtf8()) : std::string(), c.dropTarget) << c.toX;
        player.StopDrag();
        EXPECT_FALSE(box->HasFlag(VQPlayerDisplayObject::kDragging));
        EXPECT_EQ(player.GetDragTarget(), nullptr);
        // The drop target outlives the drag.
        player.OnMouse(VQPoint(5, 5), 3, false, false, nullptr);
        EXPECT_EQ(box->GetDropTarget(), drop);
    }
}

// Removing the dragged clip ends the drag; the stage editor's drag draws at once.
TEST(PlayerInput, RemovalEndsTheDragAndDragToDrawsAtOnce) {
    TestMovie movie(1);
    BuildDragStage(movie);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* box = player.Child(player.Root(), "box");
    player.SetDragOffset(box, 110, 110, VQActionDragRect());
    player.DragTo(VQPoint(210, 160));
    EXPECT_DOUBLE_EQ(box->GetX(), 200);
    EXPECT_DOUBLE_EQ(box->GetY(), 150);
    EXPECT_TRUE(player.GetDirtyUnion().IsEmpty());
    box->Remove(false, true);
    EXPECT_EQ(player.GetDragTarget(), nullptr);
    player.OnMouse(VQPoint(20, 20), 3, false, false, nullptr);
}

// The cursor kind over a button follows useHandCursor; a disabled button takes no mouse.
TEST(PlayerInput, CursorKindsAndDisabledButtons) {
    struct Case {
        const char* script;  // run on the button "a" before the move
        int cursor;
        const char* trace;
    } cases[] = {
        {"", 1, "a onRollOver\n"},
        {"useHandCursor=false", 0, "a onRollOver\n"},
        {"enabled=false", 0, ""},
    };
    for (const Case& c : cases) {
        TestMovie movie(1);
        AddButton(movie, false);
        movie.Place(movie.root, 0, 10, 1, "a", At(0, 0));
        VQActionAssembler code = TraceHandlers({"a"});
        std::string script = c.script;
        if (!script.empty()) {
            const size_t equals = script.find('=');
            code.Push("a").GetVariable().Push(script.substr(0, equals).c_str()).Push(false).SetMember();
        }
        movie.Script(movie.root, 0, code.Stop());
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        EXPECT_EQ(player.OnMouse(VQPoint(50, 50), 3, false, false, nullptr), c.cursor) << c.script;
        EXPECT_EQ(player.OnMouse(VQPoint(50, 50), 4, true, false, nullptr), c.cursor) << c.script;
        EXPECT_EQ(player.Text(), std::string(c.trace) + (*c.trace ? "a onPress\n" : "")) << c.script;
        EXPECT_EQ(player.OnMouse(VQPoint(400, 300), 3, true, false, nullptr), c.cursor) << c.script;
    }
}

// A button disabled while the pointer is over it changes no state: while the pointer
// stays (the replays after frames) it keeps its over state, so enabling it again fires
// no second rollOver; once the pointer has moved, it has let the mouse go, and enabling
// it under the pointer rolls it over again.
TEST(PlayerInput, ADisabledButtonKeepsItsStateUnderAStillPointer) {
    TestMovie movie(1);
    AddButton(movie, false);
    movie.Place(movie.root, 0, 10, 1, "a", At(0, 0));
    movie.Script(movie.root, 0, TraceHandlers({"a"}).Stop());
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* a = player.Child(player.Root(), "a");
    ASSERT_NE(a, nullptr);
    auto enable = [a](bool on) { a->SetMember(u"enabled", VQRenderActionObject(on)); };
    player.OnMouse(VQPoint(50, 50), 3, false, false, nullptr);
    EXPECT_EQ(player.TakeText(), "a onRollOver\n");
    enable(false);
    player.ReplayMouse();
    EXPECT_EQ(a->GetMouseState(), 1);
    enable(true);
    player.ReplayMouse();
    EXPECT_EQ(player.TakeText(), "");
    EXPECT_EQ(a->GetMouseState(), 1);

    enable(false);
    player.OnMouse(VQPoint(400, 300), 3, false, false, nullptr);
    player.OnMouse(VQPoint(50, 50), 3, false, false, nullptr);
    EXPECT_EQ(player.TakeText(), "");
    enable(true);
    player.ReplayMouse();
    EXPECT_EQ(player.TakeText(), "a onRollOver\n");
}

// Two condition records of one transition (press), and two of one key, each loading a
// constant pool of its own: both run, in file order, each reading its own pool.
TEST(PlayerInput, ConditionRecordsOfOneTransitionRunWithTheirOwnPools) {
    TestMovie movie(1);
    VQRenderButtonDef* button = AddButton(movie, false);
    auto poolTrace = [](const char* text) {
        VQActionAssembler code;
        code.ConstantPool({text}).Push(VQActionAssembler::Pool{0}).Trace().End();
        const std::vector<uint8_t> bytes = code.Bytes();
        VQRenderDoAction block;
        block.SetActionBytes(bytes.data(), int32_t(bytes.size()));
        return block;
    };
    const uint16_t press = 0x0004, keyX = uint16_t('x' << 9);
    button->AddConditionActions(poolTrace("first press"), press);
    button->AddConditionActions(poolTrace("first x"), keyX);
    button->AddConditionActions(poolTrace("second press"), press);
    button->AddConditionActions(poolTrace("second x"), keyX);
    movie.Place(movie.root, 0, 10, 1, "a", At(0, 0));
    movie.Script(movie.root, 0, VQActionAssembler().Stop());
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.OnMouse(VQPoint(50, 50), 3, false, false, nullptr);
    player.OnMouse(VQPoint(50, 50), 4, true, false, nullptr);
    EXPECT_EQ(player.TakeText(), "first press\nsecond press\n");
    VQRect out;
    player.OnKey('X', 'x', 6, &out);
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "first x\nsecond x\n");
}

// A key changes nothing on screen at once while playing unless a handler asks for it;
// paused, the change is drawn at once.
TEST(PlayerInput, KeyEventsDrawAtOnceWhenAskedOrPaused) {
    struct Case {
        bool paused, update;
        bool drawn;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
    for (const Case& c : cases) {
        TestMovie movie(1);
        BuildDragStage(movie);
        // Key.addListener({onKeyDown: function () { box._x += 5; [updateAfterEvent();] }})
        VQActionAssembler body;
        body.Push("box").GetVariable().Push("_x").Push("box").GetVariable().Push("_x").GetMember().Push(5).Add2().SetMember();
        if (c.update) body.Push(0).Push("updateAfterEvent").CallFunction().Pop();
        VQActionAssembler code;
        code.Push("listener").Push(0).Push("Object").NewObject().SetVariable();
        SetHandler(code, "listener", "onKeyDown", body);
        code.Push("listener").GetVariable().Push(1).Push("Key").GetVariable().Push("addListener").CallMethod().Pop();
        movie.Script(movie.root, 0, code.Stop());
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        if (c.paused) player.PausePlayback(false);
        VQRect out;
        player.OnKey('A', 'a', 6, &out);
        EXPECT_DOUBLE_EQ(player.Child(player.Root(), "box")->GetX(), 105);
        EXPECT_EQ(!out.IsEmpty(), c.drawn) << c.paused << c.update;
        EXPECT_EQ(player.GetKeyObject()->GetKeyCode(), 'A');
    }
}

// What a Key listener queues runs with the key event: the unload handler of a clip it
// removes, which waited for the next frame without the mend.
TEST(PlayerInput, AKeyListenersQueuedCallsRunWithTheKey) {
    TestMovie movie(1);
    // createEmptyMovieClip("gone", 4).onUnload = function () { trace("unload " + this.getDepth()); };
    // Key.addListener({onKeyDown: function () { gone.removeMovieClip(); }})
    VQActionAssembler code;
    code.Push(4).Push("gone").Push(2).Push("this").GetVariable().Push("createEmptyMovieClip").CallMethod().Pop();
    VQActionAssembler unload;
    unload.Push("unload ").Push(0).Push("this").GetVariable().Push("getDepth").CallMethod().Add2().Trace();
    SetHandler(code, "gone", "onUnload", unload);
    code.Push("listener").Push(0).Push("Object").NewObject().SetVariable();
    SetHandler(code, "listener", "onKeyDown",
               VQActionAssembler().Push(0).Push("gone").GetVariable().Push("removeMovieClip").CallMethod().Pop());
    code.Push("listener").GetVariable().Push(1).Push("Key").GetVariable().Push("addListener").CallMethod().Pop();
    SetHandler(code, "this", "onEnterFrame", VQActionAssembler().Push("gone").GetVariable().Trace());
    movie.Script(movie.root, 0, code.Stop());
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.TakeText();
    player.OnKey('A', 'a', 6, nullptr);
    EXPECT_EQ(player.TakeText(), "unload -32773\n");
    // The next frame's scripts no longer find it.
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "undefined\n");
}

// The focused button hears Enter: its onRelease runs while Enter is held.
TEST(PlayerInput, EnterOnTheFocusedButtonReleasesIt) {
    TestMovie movie(1);
    AddButton(movie, false);
    movie.Place(movie.root, 0, 10, 1, "a", At(0, 0));
    movie.Script(movie.root, 0, TraceHandlers({"a"}).Stop());
    TracingPlayer player;
    bool enterDown = false;
    player.m_host.keyState = [&enterDown](uint16_t key, bool& down, bool& toggled) {
        down = key == 13 && enterDown;
        toggled = false;
    };
    player.Load(movie);
    player.Frames(1);
    VQRenderActionObject a(player.Child(player.Root(), "a"));
    player.GetSelectionObject()->SetFocus(&a);
    player.OnKey(13, 13, 6, nullptr);
    EXPECT_EQ(player.TakeText(), "");
    enterDown = true;
    player.OnKey(13, 13, 6, nullptr);
    EXPECT_EQ(player.TakeText(), "a onRelease\n");
}

// What a clip draws with the drawing API can be hit as its shapes can.
TEST(PlayerInput, DrawnContentCanBeHit) {
    TestMovie movie(1);
    movie.Sprite(1, 1);
    movie.Place(movie.root, 0, 1, 1, "canvas");
    // canvas.beginFill(0xFF0000); canvas.moveTo(0, 0); lineTo (60, 0), (0, 60), (0, 0)
    VQActionAssembler code;
    auto call = [&code](const char* method, std::initializer_list<double> arguments) {
        for (auto it = std::rbegin(arguments); it != std::rend(arguments); ++it) code.Push(*it);
        code.Push(int(arguments.size())).Push("canvas").GetVariable().Push(method).CallMethod().Pop();
    };
    call("beginFill", {0xFF0000});
    call("moveTo", {0, 0});
    call("lineTo", {60, 0});
    call("lineTo", {0, 60});
    call("lineTo", {0, 0});
    movie.Script(movie.root, 0, code.Stop());
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* canvas = player.Child(player.Root(), "canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(player.HitTestIsButton(Twips(10, 10), canvas));
    EXPECT_TRUE(player.HitTestIsButton(Twips(28, 28), canvas));   // just inside the diagonal
    EXPECT_FALSE(player.HitTestIsButton(Twips(31, 31), canvas));  // just outside it
    EXPECT_EQ(player.HitTestButton(10, 10), canvas);
}

// A level's root with button handlers is never pressed as a button: a press over a clip
// inside it reaches the clip's own handlers (or none), and the root's mouse listeners
// still hear it.
TEST(PlayerInput, ALevelsRootIsNotPressedAsAButton) {
    for (bool kidHandles : {false, true}) {
        TestMovie movie(1);
        movie.Rectangle(1, VQRect(0, 0, 100 * kPx, 100 * kPx), 0xFF0000FF);
        VQRenderSpriteDef* kid = movie.Sprite(2, 1);
        movie.Place(kid, 0, 1, 1);
        movie.Place(movie.root, 0, 2, 1, "kid", At(0, 0));
        VQActionAssembler code = TraceHandlers(kidHandles ? std::initializer_list<const char*>{"_root", "kid"}
                                                          : std::initializer_list<const char*>{"_root"});
        SetHandler(code, "_root", "onMouseDown", [] {
            VQActionAssembler body;
            body.Push("root onMouseDown").Trace();
            return body;
        }());
        movie.Script(movie.root, 0, code.Stop());
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        player.OnMouse(VQPoint(50, 50), 3, false, false, nullptr);
        player.OnMouse(VQPoint(50, 50), 4, true, false, nullptr);
        player.RunPendingCalls();
        EXPECT_EQ(player.TakeText(), kidHandles ? "kid onRollOver\nroot onMouseDown\nkid onPress\n" : "root onMouseDown\n");
    }
}
