#pragma once
// VQTakeAwayWindowModel: everything of the take-away window but the window. It shows a
// take-away as the audience sees it: a movie made from a take-away layout template whose
// viewer pages through the take-away's points, five navigation buttons drawn by the
// movie, and a notes field whose text is kept per point. It owns the movie player, talks
// to the movie through two natives and a few script calls, pushes the buttons' states
// into the movie, and, in the Projector's take-away mode, collects a snapshot of each
// point the presenter reaches (VQLiveTakeAway).
//
// The window (a toolkit class) only turns its events into these calls and paints what
// the player drew; it reaches back through VQTakeAwayWindowHost. Tests drive the model
// with a host of their own, without a display.
//
// Points: the playback chain is the presentation's whole chain (the source of the notes
// records new snapshots start with); the base point heads the line the audience pages
// through: in the Studio a single point for the chain's first scene, in the Projector
// the snapshots collected so far (the take-away record's snapshot chain).

#include <cstdint>
#include <memory>

#include "foundation/geometry/VQRect.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "players/live/VQLiveAudience.h"
#include "script/value/VQRenderActionObject.h"

class VQPresentationPlaybackPoint;
class VQRenderActionTextField;
class VQRenderDictionary;
class VQTakeAwayMoviePlayer;
class VQTakeAwayRecord;

// What the model needs of its window.
class VQTakeAwayWindowHost {
public:
    virtual ~VQTakeAwayWindowHost() = default;
    // The client area in pixels (0, 0, width, height).
    virtual VQRect GetClientRect() const = 0;
    // Repaint a part of the window (pixels) at once; null: the whole window.
    virtual void Repaint(const VQRect* rect) = 0;
    // The movie timer: ticks every period until stopped.
    virtual void StartTimer(int64_t periodMs) = 0;
    virtual void StopTimer() = 0;
    // Queue a command for the window; it comes back through ExecuteCommand later.
    virtual void PostCommand(int command) = 0;
    // Give the window the keyboard focus.
    virtual void TakeFocus() = 0;
    // The clock in milliseconds.
    virtual int64_t Now() const = 0;
    // The state of a Windows virtual key.
    virtual void GetKeyState(uint16_t key, bool& down, bool& toggled) const = 0;
    // Show the cursor kind the movie reports (0 arrow, 1 hand, 2 open hand, 3 text).
    virtual void SetCursorKind(int kind) = 0;
    // The live presentation's question: append the presenter's points to the
    // snapshots of an earlier presentation, or start afresh. The answer goes to the
    // audience (VQLiveAudience::AnswerHistoryQuestion).
    virtual void AskHistoryQuestion() {}
};

class VQTakeAwayWindowModel : public VQLiveTakeAway {
public:
    // Commands of the five buttons.
    static constexpr int kCommandBegin = 32790;
    static constexpr int kCommandPrevious = 32791;
    static constexpr int kCommandNext = 32792;
    static constexpr int kCommandEnd = 32793;
    static constexpr int kCommandPlayPause = 32794;
    // Flags (VQTakeAwayRecord's).
    static constexpr int32_t kFlagLive = 2;
    static constexpr int32_t kFlagFollowing = 4;
    static constexpr int32_t kFlagHistory = 8;

    // The button clips of the movie and the commands they post, in row order.
    struct ButtonRow {
        const char16_t* clip;
        int command;
    };
    static constexpr int kButtonCount = 5;
    static const ButtonRow kButtons[kButtonCount];

    // The state of one button's command.
    struct CommandState {
        bool enabled = false;
        bool checked = false;
    };

    explicit VQTakeAwayWindowModel(VQTakeAwayWindowHost& host);
    ~VQTakeAwayWindowModel() override;
    VQTakeAwayWindowModel(const VQTakeAwayWindowModel&) = delete;
    VQTakeAwayWindowModel& operator=(const VQTakeAwayWindowModel&) = delete;

    // ---- the take-away ----
    // The Studio's form: a take-away made from a presentation. Takes the chain; holds a
    // reference on the dictionary. The base point is a new point for the chain's first
    // scene. False (and the window left empty) without a dictionary or a chain.
    bool SetTakeAway(const VQRect& movieBounds, VQRenderDictionary* dictionary, VQPresentationPlaybackPoint* chain,
                     const VQUniqueID& presentationId, uint32_t background, int32_t frameRate);
    // A take-away record: its chains decoded into points, the snapshots as the line to
    // page through. False, and the window left empty, when a chain cannot be decoded or
    // the record has no dictionary or no playback chain.
    bool LoadRecord(const VQTakeAwayRecord& record);
    // A record image (".vqce" form). On failure the window stays empty with a fresh
    // presentation id. Either way the window takes the focus.
    bool LoadRecordImage(const uint8_t* data, size_t size);
    // Writes the window's take-away into the record: the notes being typed go into the
    // current point's notes first. False, with the record untouched, when the window
    // holds no take-away.
    bool WriteRecord(VQTakeAwayRecord& record);
    // Stops the timer and drops the take-away, the movie and the points.
    void Reset();
    bool HasTakeAway() const { return m_dictionary && m_chain; }

    // ---- showing points ----
    // Shows the point in the viewer; false when there is no viewer or no point.
    bool SetCurrentPP(VQPresentationPlaybackPoint* point);
    // Shows the last point of the line (unless the window follows nobody while live).
    bool ShowLatestPoint();

    // ---- commands ----
    void ExecuteCommand(int command);
    CommandState GetCommandState(int command) const;
    // The idle update: the buttons' states into the movie, then a render.
    void UpdateCommandUI(bool visible = true);

    // ---- the window's events ----
    void OnSize();
    // The movie timer: advances and draws the movie; answers the rectangle repainted.
    VQRect OnTimer();
    // Mouse events: 3 move, 4 left button down, 5 left button up (pixels).
    void OnMouse(const VQPoint& point, int event, bool leftDown);
    // Key events: 6 down, 7 up; a Windows virtual-key code and the character.
    void OnKey(uint16_t keyCode, uint16_t charCode, int event);
    // Whether the movie has been drawn (until then the window shows its plain face).
    bool HasRendered() const;

    // ---- the natives' side (called by the movie's scripts) ----
    void OnButtonPressed(VQRenderActionObject* button);
    void OnPointChanged(VQRenderActionObject* point, VQRenderActionObject* previous);

    // ---- snapshots (the Projector's take-away mode) ----
    // Appends a snapshot of the point (not when it is already the last one); true unless
    // it became the first snapshot.
    bool AddSnapshotPoint(const VQUniqueID& pointId);
    void DestroySnapshots();

    // ---- VQLiveTakeAway ----
    const VQUniqueID& GetPresentationID() const override { return m_presentationId; }
    uint32_t GetFlags() const override { return uint32_t(m_flags); }
    void SetFlags(uint32_t flags) override { m_flags = int32_t(flags); }
    bool ChainHoldsPoint(const VQUniqueID& point) const override;
    void AddSnapshot(const VQUniqueID& point) override { AddSnapshotPoint(point); }
    void ShowLatestSnapshot() override { ShowLatestPoint(); }
    bool HoldsAudienceNotes() override;
    void ResetHistory() override { DestroySnapshots(); }
    void AskHistoryQuestion() override { m_host.AskHistoryQuestion(); }

    // ---- what the window and the tests read ----
    VQTakeAwayMoviePlayer* GetPlayer() const { return m_player.get(); }
    VQPresentationPlaybackPoint* GetChain() const { return m_chain; }
    VQPresentationPlaybackPoint* GetBasePoint() const { return m_base; }
    VQPresentationPlaybackPoint* GetCurrentPoint() const { return m_current; }
    VQRenderDictionary* GetDictionary() const { return m_dictionary; }
    VQRenderActionObject* GetRootClip() const;
    VQRenderActionObject* GetViewerClip() const;
    VQRenderActionTextField* GetNotesField() const;
    const VQRect& GetMovieBounds() const { return m_movieBounds; }
    uint32_t GetBackgroundColor() const { return m_background; }
    int32_t GetFrameRate() const { return m_frameRate; }
    // A value that names this window to its movie ("__mVQWindow__").
    int32_t GetSerial() const { return m_serial; }

private:
    void CreateMovie();
    void BindMovie();
    VQRect ViewRect() const;
    void RepaintRect(const VQRect& rect);
    void MoveFocusToNothing();
    // Calls the script function of the target with the arguments; false when it has none.
    bool CallScript(VQRenderActionObject* target, const char16_t* name, const VQRenderActionObject* arguments,
                    int count);
    // The point's notes into the field, and the field's text into a point's notes.
    void LoadNotes(VQPresentationPlaybackPoint* point);
    void SaveNotes(VQPresentationPlaybackPoint* point);
    VQPresentationPlaybackPoint* LastPoint() const;
    // A new snapshot of the point, bound to the movie, its notes copied from the chain.
    VQPresentationPlaybackPoint* MakeSnapshot(const VQUniqueID& pointId, VQPresentationPlaybackPoint* previous);
    void UpdateButton(VQRenderActionObject* clip, const CommandState& state);

    VQTakeAwayWindowHost& m_host;
    int32_t m_serial;
    VQPresentationPlaybackPoint* m_chain = nullptr;    // owned
    VQPresentationPlaybackPoint* m_base = nullptr;     // owned
    VQPresentationPlaybackPoint* m_current = nullptr;  // one of the line's points
    int32_t m_flags = 0;
    VQRenderActionObject m_root;     // held while the movie plays
    VQRenderActionObject m_viewer;   // "mPPViewer" inside "mPPVParent"
    VQRenderActionObject m_notes;    // "label" inside "mTextArea"
    uint32_t m_background = 0;
    VQRenderDictionary* m_dictionary = nullptr;  // one reference
    int32_t m_frameRate = 0;
    std::unique_ptr<VQTakeAwayMoviePlayer> m_player;
    VQRect m_movieBounds;
    VQUniqueID m_presentationId;
    bool m_timerRunning = false;
};
