// The button state machine and what its transitions do. The player runs the machine on
// the tracked instance (VQRendererInput.cpp); a transition is a SWF button condition:
//
//   condition  transition                       state  handler        action  sound
//   1          idle -> over up (rollOver)       1      onRollOver     0       1
//   2          over up -> idle (rollOut)        0      onRollOut      1       0
//   4          over up -> over down (press)     2      onPress        2       2
//   8          over down -> over up (release)   1      onRelease      3       3
//   16         over down -> out down (dragOut)  4      onDragOut      4       -
//   32         out down -> over down (dragOver) 2      onDragOver     5       -
//   64         out down -> idle (releaseOutside)0      onReleaseOutside 6     -
//   128        idle -> over down (menu dragOver)2      onDragOver     7       -
//   256        over down -> idle (menu dragOut) 0      onDragOut      8       -
//
// Buttons show the records of the new state, run the definition's action block at once
// on their parent clip, call the handler and play the sound; clips run their clip action
// (events 10-16) and the handler, with no display state or sound.

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "script/builtins/VQRenderActionKey.h"
#include "script/exec/VQActionCalls.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/button/VQRenderButtonDef.h"
#include "swf/button/VQRenderButtonSoundDef.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace {
struct Transition {
    int condition;
    uint8_t state;
    const char16_t* handler;
    int clipEvent;  // the clip-action slot
    int sound;      // -1: none
};

const Transition kTransitions[] = {
    {1, 1, u"onRollOver", 13, 1},        {2, 0, u"onRollOut", 14, 0},   {4, 2, u"onPress", 10, 2},
    {8, 1, u"onRelease", 11, 3},         {16, 4, u"onDragOut", 16, -1}, {32, 2, u"onDragOver", 15, -1},
    {64, 0, u"onReleaseOutside", 12, -1}, {128, 2, u"onDragOver", 15, -1}, {256, 0, u"onDragOut", 16, -1},
};

const Transition* FindTransition(int condition, int& index) {
    for (index = 0; index < int(std::size(kTransitions)); ++index)
        if (kTransitions[index].condition == condition) return &kTransitions[index];
    return nullptr;
}

// The record bits a mouse state shows: idle the up records, over or out-down the over
// records, over-down the down records.
uint8_t RecordBitsOf(uint8_t state) {
    if (state == 2) return VQRenderButtonRecord::stateDown;
    if (state == 1 || state == 4) return VQRenderButtonRecord::stateOver;
    return VQRenderButtonRecord::stateUp;
}

// The SWF key-press code of a virtual key (for keys that make no character), 0 for none.
int KeyPressCodeOf(uint16_t virtualKey) {
    static const uint8_t kCodes[][2] = {{8, 8},   {9, 18},  {13, 13}, {27, 19}, {33, 16}, {34, 17}, {35, 4},
                                        {36, 3},  {37, 1},  {38, 14}, {39, 2},  {40, 15}, {45, 5},  {46, 6}};
    for (const auto& code : kCodes)
        if (code[0] == virtualKey) return code[1];
    return 0;
}
}  // namespace

// ---- the state machine ----

bool VQPlayerDisplayObject::OnMouseEvent(VQPlayerDisplayObject* under, bool buttonDown, bool doubleClick,
                                         bool& changed) {
    VQRenderActionObject hold(this);
    VQRenderActionObject holdUnder(under);
    const bool over = under == this;
    VQPlayerDisplayObject* firing = this;
    int condition = 0;
    bool answer = false;
    switch (m_buttonState) {
    case 0:
        // Idle: the instance under the pointer takes the transition.
        firing = under;
        if (under && !buttonDown) condition = 1;
        else if (under && under->IsTrackAsMenu()) condition = 128;
        answer = true;
        break;
    case 1:
        if (!over) condition = 2, answer = true;
        else if (buttonDown) condition = 4;
        break;
    case 2:
        if (over && !buttonDown) condition = 8;
        else if (!over && IsTrackAsMenu()) condition = 256, answer = true;
        else if (!over) condition = 16;
        break;
    case 4:
        if (over) condition = 32;
        else if (!buttonDown) condition = 64, answer = true;
        break;
    default:
        break;
    }
    if (!condition || !firing) {
        changed = false;
        return false;
    }
    firing->FireButtonEvent(condition);
    if (firing->GetType() == kActionButton && m_player) m_player->InvalidateRect(firing->GetGlobalEdgeRect());
    if (under && under != this && !under->IsRemoved()) under->OnMouseEvent(under, buttonDown, doubleClick, changed);
    changed = true;
    return answer;
}

bool VQRenderActionButton::OnMouseEvent(VQPlayerDisplayObject* under, bool buttonDown, bool doubleClick,
                                        bool& changed) {
    if (!IsEnabled() && m_buttonState != 0) {
        changed = false;
        // Disabled while held, it changes no state: as long as the pointer stays where it
        // was (a replay after a frame), it keeps the mouse and its state, so that enabling
        // it again under a still pointer fires nothing; once the pointer moves or a button
        // goes up or down, it lets the mouse go quietly.
        if (m_player && (m_player->m_stateFlags & VQRenderer::kReplayingMouse)) return false;
        m_buttonState = 0;
        return true;
    }
    // A clip whose setMask clip takes mouse events hands its transitions to the mask,
    // which stands in for the clip when the clip is the instance under the pointer.
    if (auto* mask = dynamic_cast<VQRenderActionButton*>(m_scriptMask);
        mask && GetType() == kActionMovieClip && mask->GetType() == kActionMovieClip && !mask->IsRemoved() &&
        mask->IsEnabled() && mask->ActsAsButton()) {
        VQRenderActionObject hold(mask);
        // The mask's own machine, not its redirection: two clips masking each other
        // would hand the event back and forth.
        return mask->VQPlayerDisplayObject::OnMouseEvent(under == this ? mask : under, buttonDown, doubleClick,
                                                         changed);
    }
    return VQPlayerDisplayObject::OnMouseEvent(under, buttonDown, doubleClick, changed);
}

// ---- transitions ----

void VQRenderActionButton::NoteHandlerRan() {
    if (!m_player) return;
    m_player->m_stateFlags |= VQRenderer::kHandlerRan;
    m_player->m_eventState |= 1;
    if (m_player->IsPaused()) m_player->m_stateFlags |= VQRenderer::kRenderAtOnce;
}

void VQRenderActionButton::FireButtonEvent(int condition) {
    if (!IsEnabled() || IsRemoved()) return;
    VQRenderActionObject hold(this);
    if (GetType() == kActionButton) FireAsButton(condition);
    else FireAsClip(condition);
}

void VQRenderActionButton::FireAsButton(int condition) {
    auto* button = VQDynamicCast<VQRenderButtonDef>(m_definition);
    int index = 0;
    const Transition* transition = FindTransition(condition, index);
    if (!button || !transition) return;
    m_buttonState = transition->state;
    SetButtonState(RecordBitsOf(m_buttonState));
    const VQRenderDoAction& actions = button->GetConditionActions(index);
    if (!actions.IsEmpty()) {
        NoteHandlerRan();
        if (m_parent && m_parent->GetType() == kActionMovieClip && !m_parent->IsRemoved())
            const_cast<VQRenderDoAction&>(actions).Execute(m_parent, 0, 0);
    }
    if (IsRemoved()) return;
    VQRenderActionObject handler = FindHandler(0, transition->handler);
    if (!handler.IsUndefined()) {
        NoteHandlerRan();
        CallFunctionWithThis(handler, this, 0, nullptr);
    }
    if (transition->sound >= 0 && !IsRemoved()) PlayButtonSound(transition->sound);
}

void VQRenderActionButton::FireAsClip(int condition) {
    int index = 0;
    const Transition* transition = FindTransition(condition, index);
    if (!transition) return;
    m_buttonState = transition->state;
    if (const VQRenderDoAction* actions = GetClipAction(transition->clipEvent)) {
        NoteHandlerRan();
        auto* clip = dynamic_cast<VQPlayerMovieClip*>(this);
        const_cast<VQRenderDoAction*>(actions)->Execute(this, clip ? clip->GetCurrentFrame() : 0, 0);
    }
    if (IsRemoved()) return;
    VQRenderActionObject handler = FindHandler(0, transition->handler);
    if (!handler.IsUndefined()) {
        NoteHandlerRan();
        CallFunctionWithThis(handler, this, 0, nullptr);
    }
}

void VQRenderActionButton::SetButtonState(uint8_t bits) {
    auto* button = VQDynamicCast<VQRenderButtonDef>(m_definition);
    if (bits == m_displayState || !button || GetType() != kActionButton || IsRemoved()) return;
    VQRenderActionObject hold(this);
    BeginFrameUpdate();
    m_displayState = bits;
    for (const VQRenderButtonRecord& record : button->GetRecords()) {
        if (!(record.flags & bits)) continue;
        VQRenderPlaceObject placement(record.placement);
        placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasCharacter);
        PlaceChild(placement, true, false);
    }
    // A record shown in both states keeps its instance.
    EndFrameUpdate();
    MarkBoundsStale();
    OnTransformChanged(true);
    for (VQPlayerDisplayObject* o = this; o; o = o->GetParent()) o->m_displayFlags &= ~kCacheValid;
    UpdateAll();
    Invalidate(false);
}

void VQRenderActionButton::PlayButtonSound(int index) {
    auto* button = VQDynamicCast<VQRenderButtonDef>(m_definition);
    if (!button || !m_player || index < 0 || index > 3) return;
    VQRenderButtonSoundDef* sounds = button->GetButtonSound();
    if (!sounds || m_player->IsStartSoundSuppressed()) return;
    const VQRenderStartSound& info = sounds->GetSound(index);
    if (info.GetSoundId() == 0) return;
    auto* sound = VQDynamicCast<VQRenderSoundDef>(FindCharacterById(info.GetSoundId()));
    if (sound) m_player->StartEventSound(sound, info, this);
}

// ---- keys ----

void VQRenderActionButton::BroadcastClipEvent(int event) {
    VQRenderActionObject hold(this);
    auto* button = VQDynamicCast<VQRenderButtonDef>(m_definition);
    if (event == 6 && button && m_player && IsEnabled() && !IsRemoved()) {
        const int code = GetKeyPressCode();
        const auto& keyActions = button->GetKeyActions();
        auto found = code > 0 && code < 256 ? keyActions.find(uint8_t(code)) : keyActions.end();
        if (found != keyActions.end() && found->second && !found->second->IsEmpty()) {
            NoteHandlerRan();
            if (m_parent && m_parent->GetType() == kActionMovieClip)
                m_player->QueueActions(m_parent, found->second.get());
        }
    }
    // Clips shown by the button hear the event too.
    m_children->ForEachNewestFirst([event](VQPlayerDisplayObject& child) { child.BroadcastClipEvent(event); });
}

int VQRenderActionButton::GetKeyPressCode() const {
    VQRenderActionKey* key = m_player ? m_player->GetKeyObject() : nullptr;
    if (!key) return 0;
    const uint16_t character = key->GetCharCode();
    return character >= 32 ? int(character) : KeyPressCodeOf(key->GetKeyCode());
}

void VQRenderActionButton::QueueKeyPressActions() {
    const VQRenderPlaceObject::KeyActionMap* keyActions = GetEventPlacement().GetKeyActions();
    if (!keyActions || !m_player || IsRemoved() || GetType() != kActionMovieClip) return;
    const int code = GetKeyPressCode();
    auto found = code > 0 && code < 256 ? keyActions->find(uint8_t(code)) : keyActions->end();
    if (found == keyActions->end() || !found->second || found->second->IsEmpty()) return;
    NoteHandlerRan();
    m_player->QueueActions(this, found->second.get());
}

void VQRenderActionButton::OnKeyEvent(int event) {
    if (event != 6 || !m_player || !IsEnabled()) return;
    bool enterDown = false, spaceDown = false, toggled = false;
    m_player->GetHostKeyState(13, enterDown, toggled);
    m_player->GetHostKeyState(32, spaceDown, toggled);
    if (!enterDown && !spaceDown) return;
    VQRenderActionObject handler = FindHandler(11, u"onRelease");
    if (handler.IsUndefined()) return;
    NoteHandlerRan();
    CallFunctionWithThis(handler, this, 0, nullptr);
}

// ---- drop targets ----

VQPlayerDisplayObject* VQPlayerDisplayObject::GetDropTarget() const {
    VQPlayerDisplayObject* target = VQAsPlayerObject(m_dropTarget.GetTarget());
    return target && !target->IsRemoved() ? target : nullptr;
}

void VQPlayerDisplayObject::SetDropTarget(VQPlayerDisplayObject* target) {
    if (target) m_dropTarget.SetReference(target);
    else m_dropTarget.SetUndefined();
}

// ---- text fields ----

bool VQRenderActionTextField::OnMouseEvent(VQPlayerDisplayObject* under, bool buttonDown, bool doubleClick,
                                           bool& changed) {
    // A selection being made with the mouse keeps the mouse until the button is released;
    // the release then runs the machine as well.
    if (under == this || (m_fieldFlags & kMouseHeld)) {
        VQRenderActionObject hold(this);
        if (OnMouseEvent(buttonDown, doubleClick) && buttonDown) {
            changed = true;
            return false;
        }
    }
    return VQPlayerDisplayObject::OnMouseEvent(under, buttonDown, doubleClick, changed);
}
