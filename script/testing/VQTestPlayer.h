#pragma once
// Stand-ins for the movie player and its movie clips, for tests and the swftrace tool,
// until the real player exists. The player runs a movie's root timeline frame by frame:
// each frame's control tags (placements create stand-in clips, removals remove them),
// the queued frame scripts, and the timelines of the clips it placed. It collects trace
// output and the engine's reports.

#include <map>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"
#include "script/exec/VQActionBlock.h"
#include "script/exec/VQActionEngine.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "swf/core/VQRenderServices.h"

class VQRenderDictionary;
class VQRenderSpriteDef;
class VQTestPlayer;

// Collects trace lines and reports.
class VQTraceCollector : public VQActionTraceSink {
public:
    void Trace(const VQString& text) override { traces.push_back(text.ToUtf8()); }
    void Report(const VQString& text) override { reports.push_back(text.ToUtf8()); }
    // The trace lines joined with newlines (one after each line).
    std::string Text() const;
    std::vector<std::string> traces;
    std::vector<std::string> reports;
};

class VQTestMovieClip;

// The name and parent of a stand-in display object, and what was asked of it as a
// display object (focus, keys, redraws, sound settings), in order.
struct VQTestDisplayInfo {
    virtual ~VQTestDisplayInfo() = default;
    VQString m_name;
    VQTestMovieClip* m_parent = nullptr;
    std::vector<std::string> m_requests;
};

// A channel of the stand-in mixer: counted, recording every setting it is given.
class VQTestSoundChannel final : public VQRenderSoundChannelServices {
public:
    VQTestSoundChannel() = default;
    void AddRef() { ++m_count; }
    void Release() override;
    void AssignStartSound(const VQRenderStartSound&) override { m_log.push_back("startSound"); }
    void SetOwnerObject(VQRenderDisplayServices* owner) override;
    void SetSoundDef(VQRenderSoundDef* definition) override;
    void SetAverageBlockSamples(int64_t) override {}
    void SetStreamStart(uint32_t, int32_t, const uint8_t*, uint32_t) override {}
    void SetSoundId(int32_t soundId) override;
    void SetLoopCount(int32_t loops) override;
    void SetPlayRange(int64_t start, int64_t end) override;
    void SetVolume(int32_t volume) override;
    void SetPan(int32_t pan) override;
    void SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) override;
    void SetCompletionCallback(CompletionCallback callback, void* argument) override;
    int64_t GetPlayedPosition() const override { return m_played; }
    int64_t GetEndPosition() const override { return m_end; }
    // The mixer's end of the channel: the callback, once.
    void Complete();

    int m_count = 1;
    std::vector<std::string> m_log;
    int32_t m_soundId = -1;
    int64_t m_start = 0, m_end = 0, m_played = 0;
    VQRenderDisplayServices* m_owner = nullptr;
    CompletionCallback m_callback = nullptr;
    void* m_argument = nullptr;

private:
    ~VQTestSoundChannel() override = default;
};

// A placed character that is not a sprite (a shape, a button, a text field).
class VQTestDisplayObject : public VQRenderActionDisplayObject, public VQTestDisplayInfo {
public:
    static VQTestDisplayObject* Create(VQTestPlayer* player, VQActionValueType type, const VQString& name,
                                       VQTestMovieClip* parent);
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void GetPath(VQString& out) const override;
    VQRenderActionObject* GetMovieRootObject() override;
    void Invalidate() override { m_requests.push_back("invalidate"); }
    VQRenderDefinition* FindCharacterByName(const VQString& name) override;
    void KillFocus() override { m_requests.push_back("killFocus"); }
    void SetFocus() override { m_requests.push_back("setFocus"); }
    bool SetCaretVisible(bool visible) override;
    void OnKeyEvent(int event) override { m_requests.push_back("key " + std::to_string(event)); }
    // A text field's selection.
    int32_t GetSelectionBegin() const override { return m_selectionBegin; }
    int32_t GetCaretIndex() const override { return m_caretIndex; }
    int32_t GetSelectionEnd() const override { return m_selectionEnd; }
    void SetSelection(double begin, double end) override;

    int32_t m_selectionBegin = 0, m_caretIndex = 0, m_selectionEnd = 0;

private:
    explicit VQTestDisplayObject(VQActionValueType type) : VQRenderActionDisplayObject(type) {}
    VQTestPlayer* m_player = nullptr;
};

// A movie clip with a timeline of a sprite (or none), named children and the frame
// commands, recording every command it receives.
class VQTestMovieClip : public VQRenderActionMovieClip, public VQRenderDisplayServices, public VQTestDisplayInfo {
public:
    static VQTestMovieClip* Create(VQTestPlayer* player, VQRenderSpriteDef* sprite, const VQString& name,
                                   VQTestMovieClip* parent);
    ~VQTestMovieClip() override;

    // Script side.
    bool GetMember(const VQRenderActionObject& name, VQRenderActionObject& out) override;
    using VQRenderActionObject::GetMember;
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    void GetPath(VQString& out) const override;
    VQRenderActionObject* GetMovieRootObject() override;
    bool GetProperty(int number, VQRenderActionObject& out) override;
    void SetProperty(int number, const VQRenderActionObject& value) override;
    void RemoveFromParent() override;
    void StartDrag(bool lockCenter, const VQActionDragRect& constraint) override;
    VQRenderActionMovieClip* GetParentClip() const override { return m_parent; }
    int GetCurrentFrame() const override { return m_frame; }
    void GotoFrame(int index, int flags) override;
    void GotoLabel(const VQString& label, int flags) override;
    void Play() override;
    void Stop() override;
    void GotoAndStop(const VQRenderActionObject& frame) override;
    void GotoAndPlay(const VQRenderActionObject& frame) override;
    void CallFrameNumber(int index) override;
    void CallFrameLabel(const VQString& label) override;
    void DuplicateMovieClip(const VQRenderActionObject& name, int depth, VQRenderActionObject* init) override;
    void Invalidate() override { m_requests.push_back("invalidate"); }
    VQRenderDefinition* FindCharacterByName(const VQString& name) override;
    void KillFocus() override { m_requests.push_back("killFocus"); }
    void SetFocus() override { m_requests.push_back("setFocus"); }
    void OnKeyEvent(int event) override { m_requests.push_back("key " + std::to_string(event)); }
    void SetStreamPan(int32_t pan) override { m_requests.push_back("streamPan " + std::to_string(pan)); }
    void SetStreamVolume(int32_t volume) override { m_requests.push_back("streamVolume " + std::to_string(volume)); }
    void SetStreamTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) override;

    // SWF side.
    VQRenderPlayerServices* GetPlayer() override;
    VQRenderDefinition* FindCharacterById(int32_t id) override;
    VQRenderDisplayServices* GetMovieRoot() override;
    bool IsMovieClip() const override { return true; }
    VQRenderDisplayServices* CreateChild(VQRenderPlaceObject& placement, bool keepDepth, bool absoluteDepth) override;
    int RemoveRecordInstance(VQRenderRemoveObject& tag, int flags) override;
    void QueueActions(VQRenderDoAction& tag) override;
    void FeedStreamBlock(VQRenderSoundStreamBlock*, int, bool) override {}
    void SetStreamSoundHead(VQRenderSoundStreamHead&, int, bool) override {}

    // A child clip without a timeline, for tests that need a display list.
    VQTestMovieClip* AddChildClip(const VQString& name, int depth);
    // A child that is no clip (a button, a text field ...), for the same.
    VQTestDisplayObject* AddChildObject(VQActionValueType type, const VQString& name, int depth);

    // Advances the timeline by one frame when playing (runs the frame's tags).
    void AdvanceFrame();
    // This clip and its children, depth first.
    void CollectClips(std::vector<VQTestMovieClip*>& out);

    std::vector<std::string> m_commands;  // what the handlers asked of the clip
    bool m_playing = true;
    double m_x = 0, m_y = 0;
    VQActionDragRect m_dragRect;

private:
    VQTestMovieClip() = default;
    void ShowFrame(int index);
    void GotoValue(const VQRenderActionObject& frame, bool play);
    VQRenderActionObject* ChildNamed(const VQRenderActionObject& name) const;
    void DetachChild(VQRenderActionObject& child);

    VQTestPlayer* m_player = nullptr;
    VQRenderSpriteDef* m_sprite = nullptr;  // referenced
    int m_frame = 0;
    std::map<int, VQRenderActionObject> m_children;  // depth -> reference
    std::map<int, int32_t> m_childCharacter;         // depth -> character id
};

class VQTestPlayer : public VQActionPlayer, public VQRenderPlayerServices {
public:
    VQTestPlayer();
    ~VQTestPlayer() override;

    VQTestMovieClip* GetRoot() const { return m_root; }
    VQTraceCollector& GetTraces() { return m_traces; }

    // Runs action bytes at frame level on the root clip.
    bool Run(const std::vector<uint8_t>& bytes);
    bool Run(const VQActionBlockRef& block);

    // Loads a movie (FWS or CWS) onto the root timeline; false when it cannot be read.
    bool LoadMovie(const uint8_t* bytes, size_t length);
    int GetSWFVersion() const { return m_swfVersion; }
    // Plays n frames: frame 1 shows the first frame, each later one advances every clip.
    void PlayFrames(int frames);
    // Runs the queued frame scripts.
    void DrainActions();
    void QueueActions(VQTestMovieClip* clip, VQRenderDoAction& tag);

    // Script services.
    int64_t GetTime() override { return m_time; }
    VQRenderActionObject* GetLevel(int level) override;
    void QueueLoadMovie(const VQString& url, VQRenderActionMovieClip* clip, uint8_t flags) override;
    void QueueLoadMovieNum(const VQString& url, int level) override;
    void StopAllSounds() override { m_commands.push_back("stopAllSounds"); }

    // Host, stage and mixer services, recorded in m_commands. The host answers key states
    // and shows the cursor only when a test gives it them (m_hostKeys, m_hostCursor).
    bool GetHostKeyState(int virtualKey, bool& down, bool& toggled) override;
    bool CallCursorCallback(bool show, int& answer) override;
    void InvalidateStage() override { m_commands.push_back("invalidateStage"); }
    VQRect GetViewRect() const override { return m_viewRect; }
    VQRect GetMovieFrameRect() const override { return m_movieBounds; }
    // The stand-in mixer keeps every channel it accepts until it is stopped or finished;
    // it refuses channels while m_refuseSounds is set.
    VQRenderSoundChannelServices* CreateSoundChannel() override;
    bool StartSoundChannel(VQRenderSoundChannelServices* channel) override;
    void StopSounds(VQRenderActionObject* owner, int32_t soundId) override;
    void SetOwnerVolume(VQRenderActionObject* owner, int32_t volume) override;
    // Plays every accepted channel to its end.
    void FinishSounds();
    // Every channel made so far (each held once more by the player for inspection).
    const std::vector<VQTestSoundChannel*>& GetChannels() const { return m_channels; }
    int GetPlayingCount() const { return int(m_playing.size()); }

    // Input as the player hands it on: the codes stored in Key, the focused object, then
    // Key's listeners (6 key down, 7 key up); Mouse's listeners (3 move, 4 down, 5 up).
    void OnKey(uint16_t keyCode, uint16_t charCode, int event);
    void OnMouse(int event);

    // SWF services.
    void SetMovieBounds(const VQRect& twips) override { m_movieBounds = twips; }
    void SetViewRect(const VQRect& pixels, bool renderNow) override;
    void SetBackgroundColor(uint32_t, bool) override {}
    bool IsInitActionDone(const VQRenderSpriteDef* sprite) const override;
    void MarkInitActionDone(const VQRenderSpriteDef* sprite) override;
    bool IsStartSoundSuppressed() const override { return true; }
    bool IsSecondRasterizerActive() const override { return false; }
    int32_t IncrementDepthCounter() override { return ++m_depthCounter; }
    void SetDepthCounter(int32_t value) override { m_depthCounter = value; }

    VQRenderDictionary* GetDictionary() const { return m_dictionary; }
    int64_t m_time = 0;
    std::vector<std::string> m_commands;
    struct KeyState {
        bool down = false;
        bool toggled = false;
    };
    bool m_hostKeys = false;              // the host gave a key-state callback
    std::map<int, KeyState> m_keyStates;  // its answers (keys not listed are up)
    bool m_hostCursor = false;            // a host window with a cursor callback
    bool m_cursorVisible = true;
    bool m_refuseSounds = false;
    VQRect m_viewRect, m_movieBounds;

private:
    VQTestMovieClip* m_root = nullptr;  // counted
    VQTraceCollector m_traces;
    VQActionTraceSink* m_savedSink = nullptr;
    VQRenderDictionary* m_dictionary = nullptr;
    std::vector<std::pair<VQRenderActionObject, VQRenderDoAction*>> m_queue;
    std::vector<const VQRenderSpriteDef*> m_initDone;
    int m_swfVersion = 0;
    int m_frameRateMs = 83;
    int32_t m_depthCounter = 0;
    std::vector<VQTestSoundChannel*> m_channels;  // counted
    std::vector<VQTestSoundChannel*> m_playing;   // counted by the mixer
};
