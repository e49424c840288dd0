/*
 * Runs a Flash movie as a toolbar and joins it to the Studio's commands. CreateRenderer makes a
 * player, loads the movie and binds it; until binding succeeds, the button clips cannot be
 * reached. State flows inward on idle, when the host's update callback sets each clip through a
 * VQFlashToolBarCmdUI. Presses flow outward: the movie's script calls OnButtonPressed, which finds
 * the toolbar by its handle and posts the command to the host. Clips and commands are matched by
 * clip name through one fixed table.
 */
#include "studio/shell/toolbars/VQFlashToolBar.h"

#include <unordered_map>

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "resources/studio/VQStudioResources.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "studio/shell/commands/VQCommandTable.h"

namespace {

// The buttons' commands and clips in the face's order; their texts are the commands'.
const std::array<VQFlashToolBarButton, 9> kButtons = [] {
    using namespace VQPlaybackCommands;
    std::array<VQFlashToolBarButton, 9> buttons = {{
        {kFirstScene, u"mBeginButton", {}, {}},
        {kPreviousAct, u"mPrevActButton", {}, {}},
        {kPreviousScene, u"mPrevButton", {}, {}},
        {kPlayFromCurrentScene, u"mPlayPauseButton", {}, {}},
        {kNextScene, u"mNextButton", {}, {}},
        {kNextAct, u"mNextActButton", {}, {}},
        {kLastScene, u"mEndButton", {}, {}},
        {kToggleSound, u"mSpeakerButton", {}, {}},
        {kToggleEditMode, u"mEditModeButton", {}, {}},
    }};
    for (VQFlashToolBarButton& button : buttons) {
        // The prompt holds description and tooltip with a newline between: "Play\nPlay it" gives
        // "Play" and "Play it". Each command listed above must be in the command table, as the
        // found entry is used directly.
        const std::string_view prompt = VQCommandTable::Find(button.command)->prompt;
        const size_t newline = prompt.find('\n');
        button.description = std::string(prompt.substr(0, newline));
        // Without a newline the whole prompt is the description. The test is needed because npos +
        // 1 wraps to 0, which would repeat the prompt as the tooltip.
        button.tooltip = newline == std::string_view::npos ? std::string() : std::string(prompt.substr(newline + 1));
    }
    return buttons;
}();

// The live toolbars by handle (the user-interface thread only). Handles are never reused,
// so a face that outlives its toolbar finds nothing.
std::unordered_map<uint32_t, VQFlashToolBar*>& LiveToolBars() {
    // A static inside the function is built at its first use, so the table exists whenever a
    // toolbar registers.
    static std::unordered_map<uint32_t, VQFlashToolBar*> table;
    return table;
}
uint32_t g_nextHandle = 1;

bool ToolBarRectHasPixels(const VQRect& r) { return !r.IsEmpty() && r.right > r.left && r.bottom > r.top; }

// A boolean state member of the clip: present (out set) or not.
bool StateMember(VQRenderActionMovieClip* clip, const char16_t* name, bool& out) {
    VQRenderActionObject value;
    if (!clip->GetMember(name, value)) return false;
    const VQRenderActionObject* target = value.Dereference();
    // A member that exists but is undefined counts as absent, so the callers treat the state as
    // unknown and not as false.
    if (target->IsUndefined()) return false;
    out = target->ToBoolean();
    return true;
}

}  // namespace

const std::array<VQFlashToolBarButton, 9>& VQFlashToolBarButtons() { return kButtons; }

// ---- the command-state update ----

void VQFlashToolBarCmdUI::Enable(bool on) {
    if (!m_clip) return;
    bool disabled = false;
    // The script runs only when the clip's state is unknown or differs, since this is asked at
    // every idle update. With on true and mDisabled false the two agree, and neither a call nor a
    // render follows.
    if (!StateMember(m_clip, u"mDisabled", disabled) || disabled != !on) {
        m_toolbar.CallClipMethod(m_clip, u"Enable", on);
        m_changed = true;
    }
}

void VQFlashToolBarCmdUI::SetCheck(int32_t check) {
    if (!m_clip) return;
    const bool checked = check != 0;
    bool state = false;
    // mPressed is read only when the clip has no mToggled. With neither, the state is unknown and
    // SetCheck is called on every pass.
    const bool known = StateMember(m_clip, u"mToggled", state) || StateMember(m_clip, u"mPressed", state);
    if (!known || state != checked) {
        m_toolbar.CallClipMethod(m_clip, u"SetCheck", checked);
        m_changed = true;
    }
}

void VQFlashToolBarCmdUI::SetText(const char* text) {
    if (text && m_clip) m_changed = true;
}

// ---- the toolbar ----

VQFlashToolBar::VQFlashToolBar(VQFlashToolBarHost& host, const VQTimerClock& clock, std::string versionText)
    : m_host(host), m_clock(clock), m_versionText(std::move(versionText)), m_handle(g_nextHandle++) {
    LiveToolBars()[m_handle] = this;
}

VQFlashToolBar::~VQFlashToolBar() {
    // The handle goes first, so a script callback while the player is being destroyed finds no
    // toolbar.
    LiveToolBars().erase(m_handle);
    m_player.reset();
}

VQFlashToolBar* VQFlashToolBar::FromHandle(uint32_t handle) {
    const auto found = LiveToolBars().find(handle);
    return found == LiveToolBars().end() ? nullptr : found->second;
}

int64_t VQFlashToolBar::NowMs() const { return m_clock.NowNanoseconds() / 1000000; }

bool VQFlashToolBar::CreateRenderer() {
    NewPlayer();
    VQRect frame;
    return BindFace(
        m_player->LoadMovieFromMemory(&frame, kFaceMovie, VQStudioResources::kMovieType, 0, nullptr, true));
}

bool VQFlashToolBar::CreateRenderer(const uint8_t* movie, size_t size) {
    NewPlayer();
    return BindFace(m_player->LoadMovieBytes(movie, size, VQString(u"toolbar.swf"), 0));
}

void VQFlashToolBar::NewPlayer() {
    // The binding and the hovered button belong to the old player, so both are cleared before it
    // is destroyed.
    m_bound = false;
    m_hovered = nullptr;
    m_player.reset();
    m_player = std::make_unique<VQRenderer>(NowMs());
    m_player->m_version = VQString::FromUtf8(m_versionText);
    VQRenderer::HostCallbacks& callbacks = m_player->m_host;
    callbacks.cookie = this;
    callbacks.time = [this] { return NowMs(); };
    // The callback answers with the previous visibility, and with 1 (visible) when there is no
    // cookie. OnMouse reads the stored flag before it sets a cursor shape.
    callbacks.cursor = [](void* cookie, bool show) {
        auto* toolbar = static_cast<VQFlashToolBar*>(cookie);
        if (!toolbar) return 1;
        const bool previous = toolbar->m_cursorVisible;
        toolbar->m_cursorVisible = show;
        return int(previous);
    };
    // This may come while the movie is still loading, before the face is bound; FitViewToClient
    // needs only the player, which is already set. Levels other than 0 leave the view alone.
    callbacks.levelLoaded = [](void* cookie, int level) {
        if (cookie && level == 0) static_cast<VQFlashToolBar*>(cookie)->FitViewToClient();
    };
}

bool VQFlashToolBar::BindFace(bool loaded) {
    if (!loaded) return false;
    // The first frame runs, so the button clips are in place.
    m_player->Tick(m_player->GetTime(), true);
    VQPlayerDisplayObject* root = m_player->GetLevelInstance(0);
    if (!root) return false;
    const uint32_t hiddenReadOnly = kMemberHidden | kMemberReadOnly;
    root->SetMember(u"OnButtonPressed", VQRenderActionObject(&VQFlashToolBar::OnButtonPressed), hiddenReadOnly);
    // The script gets a number and not a pointer, so a late call can be checked against the live
    // table. A double holds every 32-bit handle exactly.
    root->SetMember(u"mToolBar", VQRenderActionObject(double(m_handle)), hiddenReadOnly);
    const VQRect stage = m_player->GetMovieFrameRect();
    // Movie sizes are in twips, 20 to a pixel: a stage 11000 wide asks for a client 550 pixels
    // wide.
    if (ToolBarRectHasPixels(stage)) m_host.ResizeClient((stage.right - stage.left) / 20, (stage.bottom - stage.top) / 20);
    m_bound = true;
    FitViewToClient();
    return true;
}

// The clip is looked up by name at each call and no pointer is kept. Null covers an unbound face,
// a row out of range and a movie without that clip, so callers skip the button.
VQRenderActionMovieClip* VQFlashToolBar::GetClip(size_t row) const {
    if (!m_bound || row >= kButtons.size()) return nullptr;
    VQPlayerDisplayObject* root = m_player->GetLevelInstance(0);
    VQRenderActionObject value;
    if (!root || !root->GetMember(kButtons[row].clipName, value)) return nullptr;
    // A clip member is a reference to the clip; a plain value copied out is no clip.
    VQRenderActionObject* target = value.Dereference();
    if (target == &value) return nullptr;
    return VQAsMovieClip(target);
}

void VQFlashToolBar::FitViewToClient() {
    if (!m_player) return;
    int32_t width = 0, height = 0;
    m_host.GetClientSize(width, height);
    m_player->SetViewRect(VQRect(0, 0, width, height), true);
    m_host.Repaint(VQRect(0, 0, width, height));
}

void VQFlashToolBar::SetBackgroundColor(uint32_t rgb) {
    // The top byte is dropped before the comparison, so a colour differing only there causes no
    // render.
    rgb &= 0xFFFFFF;
    if (rgb == m_background) return;
    m_background = rgb;
    if (!m_player) return;
    // The player takes the colour with opaque alpha in the low byte: 0x123456 becomes 0x123456FF.
    m_player->SetBackgroundColor((rgb << 8) | 0xFF, true);
    m_player->RenderAll();
    int32_t width = 0, height = 0;
    m_host.GetClientSize(width, height);
    m_host.Repaint(VQRect(0, 0, width, height));
}

bool VQFlashToolBar::CallClipMethod(VQRenderActionMovieClip* clip, const char16_t* method, bool argument) {
    ++m_scriptCalls;
    const VQRenderActionObject arguments[1] = {VQRenderActionObject(argument)};
    VQRenderActionObject result;
    return CallMethodWithArguments(VQString(method), clip, arguments, 1, &result);
}

void VQFlashToolBar::OnIdleUpdate(bool visible, const std::function<void(VQFlashToolBarCmdUI&)>& update) {
    // The face must be bound, since a failed load can leave a player with no usable clips.
    if (!m_bound || !visible || !update) return;
    bool changed = false;
    for (size_t row = 0; row < kButtons.size(); ++row) {
        VQRenderActionMovieClip* clip = GetClip(row);
        if (!clip) continue;
        VQFlashToolBarCmdUI cmdUI(*this, kButtons[row].command, clip);
        update(cmdUI);
        changed = changed || cmdUI.HasChanged();
    }
    // One render serves all the buttons changed in this pass, and a pass without a change costs
    // none.
    if (!changed) return;
    ++m_updateRenders;
    VQRect dirty = m_player->Tick(0, true);
    if (!ToolBarRectHasPixels(dirty)) return;
    // The rasterizer's last column and row belong to the change too.
    dirty.right += 1;
    dirty.bottom += 1;
    m_host.Repaint(dirty);
}

void VQFlashToolBar::OnButtonPressed(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    // The script's "this" must be the clip that carries mToolBar, which BindFace put on the root.
    VQRenderActionMovieClip* self = VQAsMovieClip(context.GetThis());
    if (!self) return;
    VQRenderActionObject handle;
    if (!self->GetMember(u"mToolBar", handle)) return;
    const double number = handle.Dereference()->ToNumber();
    // Written as a negation so that NaN fails too. The range is checked before the cast because
    // converting a double outside uint32_t is undefined.
    if (!(number >= 1 && number <= double(UINT32_MAX))) return;
    VQFlashToolBar* toolbar = FromHandle(uint32_t(number));
    VQRenderActionObject holder;
    VQRenderActionObject* pressed = arguments.NextValue(holder);
    if (!toolbar || !pressed) return;
    auto* clip = dynamic_cast<VQPlayerDisplayObject*>(VQAsMovieClip(pressed));
    if (!clip) return;
    const VQString& name = clip->GetName();
    for (const VQFlashToolBarButton& button : kButtons) {
        if (name == button.clipName) {
            // The command is posted and not run here, as the movie's script is still executing.
            toolbar->m_host.PostCommand(button.command);
            return;
        }
    }
}

bool VQFlashToolBar::GetTooltip(int32_t x, int32_t y, std::string& tooltip, std::string& description) {
    tooltip.clear();
    description.clear();
    if (!m_bound) return false;
    VQPlayerDisplayObject* under = m_player->HitTestButton(x, y);
    // Remembered even when no tip is found, so that OnMouse can take the tip down once the pointer
    // is over something else.
    m_hovered = under;
    if (!under) return false;
    for (const VQFlashToolBarButton& button : kButtons) {
        if (under->GetName() == button.clipName) {
            tooltip = button.tooltip;
            description = button.description;
            return true;
        }
    }
    return false;
}

std::vector<std::pair<uint32_t, VQRect>> VQFlashToolBar::GetToolRectangles() const {
    std::vector<std::pair<uint32_t, VQRect>> tools;
    for (size_t row = 0; row < kButtons.size(); ++row) {
        auto* clip = dynamic_cast<VQPlayerDisplayObject*>(GetClip(row));
        if (!clip) continue;
        // The rectangle is in the parent's coordinates, which serve as stage coordinates because
        // the clips are looked up directly on the root.
        const VQRect bounds = clip->GetParentRect();
        if (!ToolBarRectHasPixels(bounds)) continue;
        VQRect pixels = m_player->StageRectToView(bounds);
        // Buttons without a visible area are left out, so an entry's index is not its row; the
        // command identifies it.
        if (ToolBarRectHasPixels(pixels)) tools.emplace_back(kButtons[row].command, pixels);
    }
    return tools;
}

bool VQFlashToolBar::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    if (!m_player) return false;
    VQRect dirty;
    const int kind = m_player->OnMouse(VQPoint(x, y), event, leftDown, false, &dirty);
    if (ToolBarRectHasPixels(dirty)) m_host.Repaint(dirty);
    if (m_cursorVisible) m_host.SetCursorShape(VQCursorShapeOfKind(kind));
    bool firstMove = false;
    if (event == VQPlaybackView::kMouseMove) {
        const void* under = m_bound ? m_player->HitTestButton(x, y) : nullptr;
        // The hovered button is only compared by address here. Moving onto another button or off
        // all of them takes the tooltip down once, not at each move.
        if (under != m_hovered) {
            m_hovered = under;
            m_host.PopTooltipDown();
        }
        // True only for the first move since the pointer last left, which lets the caller begin
        // watching for the leave.
        firstMove = !m_trackingLeave;
        m_trackingLeave = true;
    }
    return firstMove;
}

void VQFlashToolBar::OnMouseLeave() {
    // The buttons roll out.
    OnMouse(0, 0, VQPlaybackView::kMouseMove, false);
    // Cleared after the move above, because that move sets the flag again; in the other order the
    // next entry would not count as a first move.
    m_trackingLeave = false;
}

void VQFlashToolBar::OnKey(uint16_t virtualKey, uint16_t character, bool down) {
    if (!m_player) return;
    VQRect dirty;
    m_player->OnKey(virtualKey, character, down ? 6 : 7, &dirty);
    int32_t width = 0, height = 0;
    m_host.GetClientSize(width, height);
    m_host.Repaint(VQRect(0, 0, width, height));
}

void VQFlashToolBar::OnSize() { FitViewToClient(); }

bool VQFlashToolBar::CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const {
    // Before a player exists the copy gets a null rasterizer, and its answer is passed on.
    return VQCopyViewPixels(m_player ? &m_player->GetMainRasterizer() : nullptr, rect, rgb, stride);
}
