/*
 * Holds one take-away, the presentation's points and the line of snapshots made from them, and
 * plays the movie that shows it. Loading resets the window, takes over the chains and binds the
 * movie: points get script objects, the root clip gets two natives, and the viewer clip is told
 * the first snapshot. From there control runs both ways, since commands call scripts in the movie
 * and the movie reports button presses and point changes through the natives. The current point
 * ties this together: it decides which buttons are enabled and which snapshot receives the text in
 * the notes field.
 */
#include "players/takeawaywindow/VQTakeAwayWindowModel.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>

#include "foundation/errors/VQException.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "players/takeaway/VQTakeAwayRecord.h"
#include "players/takeawaywindow/VQTakeAwayChains.h"
#include "players/takeawaywindow/VQTakeAwayMoviePlayer.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "script/exec/VQActionCalls.h"
#include "swf/core/VQRenderDictionary.h"

// The table is read in both directions: a pressed clip's name finds the command to post, and a
// command's state finds the clip to update.
const VQTakeAwayWindowModel::ButtonRow VQTakeAwayWindowModel::kButtons[kButtonCount] = {
    {u"mBeginButton", kCommandBegin}, {u"mPrevButton", kCommandPrevious}, {u"mPlayPauseButton", kCommandPlayPause},
    {u"mNextButton", kCommandNext},   {u"mEndButton", kCommandEnd},
};

namespace {

// Incremented before use, so the first window gets 1. The movie sees the number as
// "__mVQWindow__".
std::atomic<int32_t> g_takeAwayWindowSerial{0};

// A movie clip member of a clip, or null.
VQRenderActionObject* TakeAwayClipMember(VQRenderActionObject* clip, const char16_t* name) {
    // Null passes through, so lookups can be nested: without "mPPVParent" the search for
    // "mPPViewer" inside it simply answers null.
    if (!clip) return nullptr;
    VQRenderActionObject value;
    if (!clip->Dereference()->GetMember(name, value)) return nullptr;
    // A clip member reads back as a reference to the clip, which outlives this call; a
    // value held in the local itself is no clip and must not leave it.
    if (!value.IsReference()) return nullptr;
    VQRenderActionObject* target = value.Dereference();
    return target != &value && target->GetType() == kActionMovieClip ? target : nullptr;
}

// The two natives the take-away movie's root clip gets. They find their window through
// the player that runs them.
void TakeAwayNativeButtonPressed(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject button;
    const bool given = arguments.Next(button);
    arguments.DropRest();
    VQTakeAwayMoviePlayer* player = VQTakeAwayMoviePlayer::From(context.GetThisOwner());
    VQRenderActionObject* self = context.GetThis();
    // A script may call the native with another "this" or without an argument; such calls end
    // here, after the arguments have been consumed.
    if (!player || !given || !self || self->Dereference()->GetType() != kActionMovieClip) return;
    player->GetWindow().OnButtonPressed(button.Dereference());
}

void TakeAwayNativePointChanged(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject point, previous;
    // An argument that was not passed leaves its value undefined, which PointOf later answers with
    // null. OnPointChanged then ignores a missing point, and saves no notes for a missing previous
    // one.
    arguments.Next(point);
    arguments.Next(previous);
    arguments.DropRest();
    VQTakeAwayMoviePlayer* player = VQTakeAwayMoviePlayer::From(context.GetThisOwner());
    VQRenderActionObject* self = context.GetThis();
    if (!player || !self || self->Dereference()->GetType() != kActionMovieClip) return;
    player->GetWindow().OnPointChanged(point.Dereference(), previous.Dereference());
}

}  // namespace

VQTakeAwayWindowModel::VQTakeAwayWindowModel(VQTakeAwayWindowHost& host)
    : m_host(host), m_serial(++g_takeAwayWindowSerial) {}

VQTakeAwayWindowModel::~VQTakeAwayWindowModel() { Reset(); }

// ---- the take-away ----

void VQTakeAwayWindowModel::Reset() {
    // The order matters: the timer stops before the player it ticks is gone, script values are let
    // go before the player, and points are deleted after it. The dictionary reference dropped at
    // the end is the one taken by SetTakeAway or LoadRecord. Presentation id, flags, bounds and
    // frame rate are not cleared here.
    if (m_timerRunning) m_host.StopTimer();
    m_timerRunning = false;
    m_root = VQRenderActionObject();
    m_viewer = VQRenderActionObject();
    m_notes = VQRenderActionObject();
    m_current = nullptr;
    // The player goes first: its script objects stand for the points.
    m_player.reset();
    delete m_chain;
    m_chain = nullptr;
    delete m_base;
    m_base = nullptr;
    if (m_dictionary) m_dictionary->Release();
    m_dictionary = nullptr;
}

bool VQTakeAwayWindowModel::SetTakeAway(const VQRect& movieBounds, VQRenderDictionary* dictionary,
                                        VQPresentationPlaybackPoint* chain, const VQUniqueID& presentationId,
                                        uint32_t background, int32_t frameRate) {
    // The window owns the chain from this call on, even when it fails, so the caller must not
    // delete it. Because Reset runs first, the chain passed in must not be the one the window
    // already holds.
    Reset();
    if (!dictionary || !chain) {
        delete chain;
        return false;
    }
    m_flags = 0;
    m_presentationId = presentationId;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    m_dictionary = dictionary;
    m_chain = chain;
    m_background = background;
    m_movieBounds = movieBounds;
    m_frameRate = frameRate;
    // The line of snapshots starts with one for the presentation's first point, carrying the same
    // id but being a separate object.
    m_base = VQPresentationPlaybackPoint::ConstructWithId(chain->GetPointID(), nullptr);
    BindMovie();
    m_host.TakeFocus();
    return true;
}

bool VQTakeAwayWindowModel::LoadRecord(const VQTakeAwayRecord& record) {
    Reset();
    if (!record.IsComplete()) return false;
    // Both chains or neither: a window without the snapshots would write its empty line
    // back over the audience's snapshots and notes when it closes.
    VQPresentationPlaybackPoint* chain = nullptr;
    VQPresentationPlaybackPoint* snapshots = nullptr;
    bool decoded = false;
    try {
        chain = VQDecodeTakeAwayChain(record.playbackChain);
        snapshots = VQDecodeTakeAwayChain(record.snapshotChain);
        // Reached only when both chains were decoded. If the second one throws, the first is
        // already allocated, so both handlers fall through to the shared cleanup below.
        decoded = true;
    } catch (const VQException&) {
    } catch (const std::bad_alloc&) {
    }
    // A missing presentation chain is a failure, but a null snapshot chain is not: the window then
    // has no first snapshot until AddSnapshotPoint makes one.
    if (!decoded || !chain) {
        delete chain;
        delete snapshots;
        return false;
    }
    m_presentationId = record.presentationId;
    // Live and following describe a running presentation, so they are not taken over from a stored
    // record; WriteRecord stores the flags as they stand.
    m_flags = record.flags & ~(kFlagLive | kFlagFollowing);
    m_movieBounds = record.movieBounds;
    m_background = record.backgroundColor;
    m_frameRate = record.frameRate;
    m_dictionary = record.GetDictionary();
    // The window takes its own reference, which Reset gives back, so the dictionary outlives the
    // record it came from. The pointer is not tested here: IsComplete has to vouch for it.
    m_dictionary->AddRef();
    m_chain = chain;
    m_base = snapshots;
    BindMovie();
    return true;
}

bool VQTakeAwayWindowModel::LoadRecordImage(const uint8_t* data, size_t size) {
    Reset();
    bool loaded = false;
    if (data) {
        VQTakeAwayRecord record;
        // Null data skips the reading and counts as unreadable, which is how the session asks for
        // an empty window.
        loaded = VQTakeAwayImage::Read(data, size, record) == VQTakeAwayImage::Result::ok && LoadRecord(record);
    }
    // A take-away that cannot be read is an empty window that no presenter answers.
    if (!loaded) m_presentationId.Generate();
    m_host.TakeFocus();
    return loaded;
}

bool VQTakeAwayWindowModel::WriteRecord(VQTakeAwayRecord& record) {
    if (!HasTakeAway()) return false;
    // Text in the notes field reaches its snapshot only when it is saved, so this must happen
    // before the chains are encoded or the latest typing would be missing from the record.
    if (m_current) SaveNotes(m_current);
    // Everything is gathered in a local record and moved out at the end, so a chain that cannot be
    // encoded leaves the caller's record untouched.
    VQTakeAwayRecord written;
    try {
        written.playbackChain = VQEncodeTakeAwayChain(m_chain);
        written.snapshotChain = VQEncodeTakeAwayChain(m_base);
    } catch (const VQException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    written.presentationId = m_presentationId;
    written.flags = m_flags;
    written.movieBounds = m_movieBounds;
    written.backgroundColor = m_background;
    written.frameRate = m_frameRate;
    written.SetDictionary(m_dictionary);
    record = std::move(written);
    return true;
}

// ---- the movie ----

VQRect VQTakeAwayWindowModel::ViewRect() const {
    const VQRect client = m_host.GetClientRect();
    // A client area without a size, as a window not yet laid out may report, falls back to the
    // movie's own size.
    if (!client.IsEmpty() && !client.IsZeroSize()) return client;
    if (m_movieBounds.IsEmpty()) return VQRect(0, 0, 0, 0);
    // The bounds come from the take-away file: sizes are worked out wide and kept whole.
    const auto pixels = [](int32_t from, int32_t to) {
        // Twenty movie units make one pixel: 0 to 11000 gives 550, and 11019 still gives 550
        // because the division drops the rest. The subtraction is done in 64 bits because two
        // extreme 32-bit edges would overflow, and reversed edges give 0 rather than a negative
        // size.
        return int32_t(std::clamp<int64_t>((int64_t(to) - from) / 20, 0, INT32_MAX));
    };
    return VQRect(0, 0, pixels(m_movieBounds.left, m_movieBounds.right), pixels(m_movieBounds.top, m_movieBounds.bottom));
}

void VQTakeAwayWindowModel::CreateMovie() {
    if (m_player) {
        m_player->LoadDictionaryIntoLevel(0, m_dictionary, m_frameRate);
        m_player->SetBackgroundColor(m_background, true);
        m_player->SetMovieBounds(m_movieBounds);
    } else {
        m_player = std::make_unique<VQTakeAwayMoviePlayer>(*this, m_host.Now());
        m_player->SetBackgroundColor(m_background, true);
        m_player->SetMovieBounds(m_movieBounds);
        VQRenderer::HostCallbacks& callbacks = m_player->m_host;
        // The callbacks capture this window, which is sound because the window owns the player.
        // They are set before the movie loads, since its first scripts may already ask for the
        // time or a key.
        callbacks.time = [this] { return m_host.Now(); };
        callbacks.keyState = [this](uint16_t key, bool& down, bool& toggled) { m_host.GetKeyState(key, down, toggled); };
        callbacks.levelLoaded = [](void*, int) {};
        // The first frame is placed and its scripts run before anything is drawn.
        m_player->PausePlayback(false);
        m_player->ResetClock(m_host.Now());
        m_player->LoadDictionaryIntoLevel(0, m_dictionary, m_frameRate);
        m_player->ResumePlayback();
        m_player->Tick(m_host.Now(), false);
        m_player->Tick(m_host.Now(), false);
    }
    m_player->SetViewRect(ViewRect(), false);
    // The period is asked for after the dictionary was loaded with its frame rate. The flag set
    // next is what makes Reset stop the timer.
    m_host.StartTimer(m_player->GetHostTimerPeriod());
    m_timerRunning = true;
}

void VQTakeAwayWindowModel::BindMovie() {
    CreateMovie();
    if (!m_chain) return;
    // Points need their script objects before the viewer is called below; otherwise ObjectOf would
    // hand it undefined. The first frame's scripts have already run in CreateMovie, so they see
    // neither these objects nor the natives.
    m_player->AttachPoints(m_chain);
    m_player->AttachPoints(m_base);

    VQRenderActionObject* root = m_player->GetLevel(0);
    if (!root) return;
    m_root = VQRenderActionObject(root);
    root->SetMember(u"OnButtonPressed", VQRenderActionObject(&TakeAwayNativeButtonPressed), kMemberHidden);
    root->SetMember(u"OnPointChanged", VQRenderActionObject(&TakeAwayNativePointChanged), kMemberHidden);
    root->SetMember(u"__mVQWindow__", VQRenderActionObject(m_serial), kMemberHidden);

    if (VQRenderActionObject* area = TakeAwayClipMember(root, u"mTextArea")) {
        VQRenderActionObject label;
        if (area->GetMember(u"label", label))
            if (VQRenderActionTextField* field = VQRenderActionTextField::From(&label)) {
                // The movie's label is turned into a field the audience can select and type in.
                // Without this field the notes functions do nothing, but points are still shown.
                field->MakeSelectable();
                field->MakeInput();
                m_notes = VQRenderActionObject(field);
            }
    }
    if (VQRenderActionObject* viewer = TakeAwayClipMember(TakeAwayClipMember(root, u"mPPVParent"), u"mPPViewer")) {
        m_viewer = VQRenderActionObject(viewer);
        // Set before the script call, because the movie may answer it at once through
        // OnPointChanged, which sets the current point itself.
        m_current = m_base;
        const VQRenderActionObject base = m_player->ObjectOf(m_base);
        CallScript(viewer, u"SetBasePresentationPoint", &base, 1);
    }
    m_player->RenderAll();
    m_host.Repaint(nullptr);
}

VQRenderActionObject* VQTakeAwayWindowModel::GetRootClip() const {
    VQRenderActionObject* root = const_cast<VQRenderActionObject&>(m_root).Dereference();
    // With no clip held, Dereference ends at a value that is not counted, and callers get null
    // instead of an empty value they might take for a clip.
    return root->IsCounted() ? root : nullptr;
}

VQRenderActionObject* VQTakeAwayWindowModel::GetViewerClip() const {
    VQRenderActionObject* viewer = const_cast<VQRenderActionObject&>(m_viewer).Dereference();
    return viewer->IsCounted() ? viewer : nullptr;
}

VQRenderActionTextField* VQTakeAwayWindowModel::GetNotesField() const {
    return VQRenderActionTextField::From(const_cast<VQRenderActionObject*>(&m_notes));
}

bool VQTakeAwayWindowModel::CallScript(VQRenderActionObject* target, const char16_t* name,
                                       const VQRenderActionObject* arguments, int count) {
    // A null target is allowed and answers false, so callers may pass GetViewerClip() without
    // testing it.
    if (!target || !m_player) return false;
    return CallMethodWithArguments(VQString(name), target, arguments, count, nullptr);
}

void VQTakeAwayWindowModel::RepaintRect(const VQRect& rect) {
    if (rect.IsEmpty()) return;
    // The drawn area grows by one at the right and the bottom so that its edge is repainted too:
    // 10 to 20 becomes 10 to 21.
    VQRect grown = rect;
    grown.right += 1;
    grown.bottom += 1;
    m_host.Repaint(&grown);
}

void VQTakeAwayWindowModel::MoveFocusToNothing() {
    if (!m_player) return;
    if (VQRenderActionSelection* selection = m_player->GetSelectionObject()) selection->SetFocus(nullptr);
}

bool VQTakeAwayWindowModel::HasRendered() const {
    return m_dictionary && m_player && (m_player->m_stateFlags & VQRenderer::kFrameRendered) != 0;
}

// ---- showing points ----

bool VQTakeAwayWindowModel::SetCurrentPP(VQPresentationPlaybackPoint* point) {
    VQRenderActionObject* viewer = GetViewerClip();
    if (!m_dictionary || !m_player || !point || !viewer) return false;
    // The notes are not exchanged here. The movie reports the change through OnPointChanged, which
    // saves the text of the point left and loads that of the point shown.
    m_current = point;
    const VQRenderActionObject arguments[2] = {m_player->ObjectOf(point), VQRenderActionObject(false)};
    CallScript(viewer, u"SetCurrentPP", arguments, 2);
    MoveFocusToNothing();
    m_host.Repaint(nullptr);
    return true;
}

VQPresentationPlaybackPoint* VQTakeAwayWindowModel::LastPoint() const {
    // Follows the next links from the first snapshot; without snapshots the answer is null, which
    // SetCurrentPP refuses.
    VQPresentationPlaybackPoint* last = m_base;
    while (last && last->GetNext()) last = last->GetNext();
    return last;
}

bool VQTakeAwayWindowModel::ShowLatestPoint() {
    // In a live presentation that the user has stopped following, the view stays where it is, and
    // this counts as success. Outside a live presentation the last snapshot is shown.
    if ((m_flags & kFlagLive) && !(m_flags & kFlagFollowing)) return true;
    if (!m_dictionary || !m_player || !m_base || !GetViewerClip()) return false;
    return SetCurrentPP(LastPoint());
}

// ---- notes ----

void VQTakeAwayWindowModel::SaveNotes(VQPresentationPlaybackPoint* point) {
    VQRenderActionTextField* field = GetNotesField();
    // Without a field, a point or the point's own text runs there is nowhere to copy from or to,
    // and the notes stay as they are.
    if (!field || !point || !point->GetTextRuns()) return;
    field->ExportTextData(point->GetTextRuns(), false);
}

void VQTakeAwayWindowModel::LoadNotes(VQPresentationPlaybackPoint* point) {
    VQRenderActionTextField* field = GetNotesField();
    if (!field || !point || !point->GetTextRuns()) return;
    field->ImportTextData(point->GetTextRuns());
}

// ---- the natives ----

void VQTakeAwayWindowModel::OnButtonPressed(VQRenderActionObject* button) {
    if (!button || button->GetType() != kActionMovieClip) return;
    auto* clip = dynamic_cast<VQPlayerDisplayObject*>(button);
    if (!clip) return;
    const VQString& name = clip->GetName();
    for (const ButtonRow& row : kButtons)
        if (name == VQString(row.clip)) {
            // The command is posted, not executed: this runs inside a script of the movie, and
            // ExecuteCommand would call back into the movie before that script has returned.
            m_host.PostCommand(row.command);
            return;
        }
}

void VQTakeAwayWindowModel::OnPointChanged(VQRenderActionObject* point, VQRenderActionObject* previous) {
    VQPresentationPlaybackPoint* shown = m_player ? m_player->PointOf(point) : nullptr;
    // A value that is not in the player's table changes nothing, so the current point cannot be
    // set to something a script made up.
    if (!shown) return;
    m_current = shown;
    if (!GetNotesField()) return;
    // One field serves all points, so the old text must be saved before LoadNotes replaces it. The
    // movie names the point it left, because m_current may already be the new one when
    // SetCurrentPP started the change.
    if (VQPresentationPlaybackPoint* left = m_player->PointOf(previous)) SaveNotes(left);
    LoadNotes(shown);
}

// ---- commands ----

void VQTakeAwayWindowModel::ExecuteCommand(int command) {
    // The cases test only that there is a point to go to; whether a button is offered at all is
    // decided by GetCommandState.
    switch (command) {
        case kCommandBegin:
            SetCurrentPP(m_base);
            break;
        case kCommandPrevious:
            if (m_current && m_current->GetPrevious()) SetCurrentPP(m_current->GetPrevious());
            break;
        case kCommandNext:
            if (m_current && m_current->GetNext()) SetCurrentPP(m_current->GetNext());
            break;
        case kCommandEnd:
            SetCurrentPP(LastPoint());
            break;
        case kCommandPlayPause:
            if (!(m_flags & kFlagLive)) break;
            if (m_flags & kFlagFollowing) {
                m_flags &= ~kFlagFollowing;
            } else {
                // The flag must be set before ShowLatestPoint, which returns without moving while
                // a live presentation is not followed. Switching it off leaves the point on screen
                // as it is.
                m_flags |= kFlagFollowing;
                MoveFocusToNothing();
                ShowLatestPoint();
            }
            break;
        default:
            break;
    }
}

VQTakeAwayWindowModel::CommandState VQTakeAwayWindowModel::GetCommandState(int command) const {
    CommandState state;
    const bool live = (m_flags & kFlagLive) != 0;
    const bool following = (m_flags & kFlagFollowing) != 0;
    // While a live presentation is followed, the presenter chooses the point and the navigation is
    // locked. Not followed, on the last of three snapshots, Begin and Previous are enabled, Next
    // and End are not, and play/pause is enabled but unchecked.
    const bool locked = live && following;
    switch (command) {
        case kCommandBegin:
            state.enabled = !following && m_base && m_base != m_current;
            break;
        case kCommandPrevious:
            state.enabled = !locked && m_current && m_current->GetPrevious();
            break;
        case kCommandNext:
            state.enabled = !locked && m_current && m_current->GetNext();
            break;
        case kCommandEnd: {
            VQPresentationPlaybackPoint* last = LastPoint();
            state.enabled = !locked && last && last != m_current;
            break;
        }
        case kCommandPlayPause:
            state.enabled = live;
            state.checked = live && following;
            break;
        default:
            break;
    }
    return state;
}

void VQTakeAwayWindowModel::UpdateButton(VQRenderActionObject* clip, const CommandState& state) {
    // Enable: nothing when "mDisabled" already says so.
    VQRenderActionObject disabled;
    // "mDisabled" is the opposite of enabled: for an enabled command a value of false already
    // agrees, so the script call is spared. A clip without the member gets the call.
    if (!(clip->GetMember(u"mDisabled", disabled) && disabled.ToBoolean() == !state.enabled)) {
        const VQRenderActionObject on(state.enabled);
        CallScript(clip, u"Enable", &on, 1);
    }
    // SetCheck: nothing when "mToggled" (or "mPressed") already says so.
    VQRenderActionObject toggled;
    // "mPressed" is read only when "mToggled" is missing. With neither, the state is unknown and
    // SetCheck is called.
    const bool known = clip->GetMember(u"mToggled", toggled) || clip->GetMember(u"mPressed", toggled);
    if (!(known && toggled.ToBoolean() == state.checked)) {
        const VQRenderActionObject check(state.checked);
        CallScript(clip, u"SetCheck", &check, 1);
    }
}

void VQTakeAwayWindowModel::UpdateCommandUI(bool visible) {
    VQRenderActionObject* root = GetRootClip();
    if (!m_player || !root) return;
    if (visible)
        for (const ButtonRow& row : kButtons)
            if (VQRenderActionObject* clip = TakeAwayClipMember(root, row.clip))
                UpdateButton(clip, GetCommandState(row.command));
    // The button scripts called above can lead back into this window, so the player is tested
    // again before it is ticked.
    if (!m_player) return;
    RepaintRect(m_player->Tick(0, true));
}

// ---- the window's events ----

void VQTakeAwayWindowModel::OnSize() {
    if (!m_player) return;
    // The new view rectangle is set before the tick, so the movie is already laid out for it when
    // the whole window is repainted.
    m_player->SetViewRect(ViewRect(), true);
    m_player->Tick(0, true);
    m_host.Repaint(nullptr);
}

VQRect VQTakeAwayWindowModel::OnTimer() {
    if (!m_player) return VQRect();
    // The caller gets the same enlarged rectangle that was handed to the host, or an empty one
    // when nothing was drawn.
    VQRect drawn = m_player->Tick(m_host.Now(), true);
    if (drawn.IsEmpty()) return VQRect();
    drawn.right += 1;
    drawn.bottom += 1;
    m_host.Repaint(&drawn);
    return drawn;
}

void VQTakeAwayWindowModel::OnMouse(const VQPoint& point, int event, bool leftDown) {
    if (!m_player) return;
    VQRect drawn;
    const int cursor = m_player->OnMouse(point, event, leftDown, false, &drawn);
    // The movie's scripts may have run during the mouse call, so the player is tested again.
    if (event == 4 && m_player) {
        VQRenderActionSelection* selection = m_player->GetSelectionObject();
        VQRenderActionObject focus = selection ? selection->GetFocus() : VQRenderActionObject();
        VQRenderActionTextField* field = VQRenderActionTextField::From(&focus);
        // Putting the focus in the notes field ends following, so the presenter's next point does
        // not pull the audience away from the snapshot being annotated. It also lets keys through,
        // which OnKey drops while following.
        if (field && field->GetName() == VQString(u"label")) m_flags &= ~kFlagFollowing;
    }
    RepaintRect(drawn);
    m_host.SetCursorKind(cursor);
}

void VQTakeAwayWindowModel::OnKey(uint16_t keyCode, uint16_t charCode, int event) {
    if (!m_player || (m_flags & kFlagFollowing)) return;
    VQRect drawn;
    if (m_player->OnKey(keyCode, charCode, event, &drawn)) m_host.Repaint(nullptr);
}

// ---- snapshots ----

bool VQTakeAwayWindowModel::ChainHoldsPoint(const VQUniqueID& point) const {
    // Asks the presentation's own points, not the snapshots taken of them.
    return m_chain && m_chain->FindById(point) != nullptr;
}

bool VQTakeAwayWindowModel::HoldsAudienceNotes() {
    // The notes being typed belong to the current snapshot already.
    if (m_current) SaveNotes(m_current);
    const auto notesText = [](const VQPresentationPlaybackPoint* point) {
        const VQRenderActionTextFormatBlockList* runs = point ? point->GetTextRuns() : nullptr;
        return runs ? runs->text : VQString();
    };
    // A snapshot starts with the notes its scene carries in the presentation, or none;
    // any other text was typed by the audience.
    for (const VQPresentationPlaybackPoint* snapshot = m_base; snapshot; snapshot = snapshot->GetNext()) {
        const VQString text = notesText(snapshot);
        // Emptied notes do not count. For a scene with "Budget", a snapshot reading "Budget" or
        // nothing holds no audience notes, while "Budget: ask" does. If the scene is not in the
        // presentation, its notes read as empty, so any text counts.
        if (text.IsEmpty()) continue;
        const VQPresentationPlaybackPoint* scene = m_chain ? m_chain->FindById(snapshot->GetPointID()) : nullptr;
        if (!(text == notesText(scene))) return true;
    }
    return false;
}

VQPresentationPlaybackPoint* VQTakeAwayWindowModel::MakeSnapshot(const VQUniqueID& pointId,
                                                                 VQPresentationPlaybackPoint* previous) {
    VQPresentationPlaybackPoint* snapshot = VQPresentationPlaybackPoint::ConstructWithId(pointId, previous);
    if (VQPresentationPlaybackPoint* source = m_chain ? m_chain->FindById(pointId) : nullptr)
        if (source->GetTextRuns() && snapshot->GetTextRuns()) *snapshot->GetTextRuns() = *source->GetTextRuns();
    return snapshot;
}

bool VQTakeAwayWindowModel::AddSnapshotPoint(const VQUniqueID& pointId) {
    if (m_base) {
        VQPresentationPlaybackPoint* last = LastPoint();
        // Only a repeat of the last point is skipped: A, B, B gives A, B, but A, B, A gives three
        // snapshots, since going back to a scene is a new step in the line.
        if (last->GetPointID() == pointId) return true;
        VQPresentationPlaybackPoint* snapshot = MakeSnapshot(pointId, last);
        last->SetNext(snapshot);
        if (m_player) {
            // The script object must exist before the viewer hears of the snapshot. The view does
            // not move here; ShowLatestPoint does that.
            m_player->AttachPoints(snapshot);
            const VQRenderActionObject object = m_player->ObjectOf(snapshot);
            CallScript(GetViewerClip(), u"CreatePPSnapshot", &object, 1);
        }
        return true;
    }
    m_base = MakeSnapshot(pointId, nullptr);
    if (m_player) {
        m_player->AttachPoints(m_base);
        const VQRenderActionObject object = m_player->ObjectOf(m_base);
        CallScript(GetViewerClip(), u"SetBasePresentationPoint", &object, 1);
    }
    // False means that this call started the line; true means that there was one already, whether
    // or not a snapshot was added.
    return false;
}

void VQTakeAwayWindowModel::DestroySnapshots() {
    if (!m_base) return;
    if (m_player) {
        // The viewer is told while the snapshots still have their objects, then the objects are
        // dropped, and only then are the points deleted. A script that kept such an object finds
        // no point behind it afterwards.
        const VQRenderActionObject object = m_player->ObjectOf(m_base);
        CallScript(GetViewerClip(), u"DestroySnapshots", &object, 1);
        m_player->DetachPoints(m_base);
    }
    delete m_base;
    m_base = nullptr;
    // The current point may have been one of those just deleted, and SaveNotes would write into
    // it. The next AddSnapshotPoint starts a new line.
    m_current = nullptr;
}
