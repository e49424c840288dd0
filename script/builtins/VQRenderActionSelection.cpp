/*
 * Keeps the one value that holds the script focus and tells scripts when it moves. A script call
 * reaches SetFocus through NativeSetFocus, which resolves its argument to an object first;
 * SetFocus then runs the handlers of both objects and the listener broadcast. The focus may be a
 * value that is no button, clip or text field, so code that acts on an object goes through
 * GetFocusedObject, which filters by type. The index and selection natives narrow this further to
 * text fields.
 */
#include "script/builtins/VQRenderActionSelection.h"

#include "script/exec/VQActionTargets.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQRenderActionDisplayObject.h"

namespace {
// Buttons, movie clips and text fields take the focus.
VQRenderActionDisplayObject* Focusable(const VQRenderActionObject& value) {
    // The const_cast is there because Dereference is called on a non-const value; nothing is
    // written through it here.
    VQRenderActionObject* target = const_cast<VQRenderActionObject&>(value).Dereference();
    int type = target->GetType();
    if (type != kActionButton && type != kActionMovieClip && type != kActionTextField) return nullptr;
    return VQAsDisplayObject(target);
}
}  // namespace

VQRenderActionSelection::VQRenderActionSelection() : VQRenderActionListenerObject(kActionSelection) { m_focus.SetNull(); }

void VQRenderActionSelection::Clear() {
    VQRenderActionListenerObject::Clear();
    m_focus.SetNull();
}

// m_focus is a field and not a script member, so it has to be reported to the visitor apart from
// what the base class reports.
void VQRenderActionSelection::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionListenerObject::VisitReferences(visitor);
    m_focus.VisitReferences(visitor);
}

VQRenderActionDisplayObject* VQRenderActionSelection::GetFocusedObject() const { return Focusable(m_focus); }

bool VQRenderActionSelection::SetFocus(VQRenderActionObject* object) {
    // Both values hold counts: the objects stay alive while their handlers run.
    VQRenderActionObject old(m_focus);
    // An object is stored dereferenced, so focus holds the object itself and not a reference to
    // some variable that a handler could reassign.
    VQRenderActionObject focus;
    if (object) focus.Assign(*object->Dereference());
    else focus.SetNull();
    // Setting the current focus again stops here, so no handler runs twice. Clearing a focus that
    // is already null also ends here, with true.
    if (LooseEquals(old, focus)) return true;
    // An old focus of another type gets no KillFocus and no handler, yet the listeners below still
    // hear of the change.
    if (VQRenderActionDisplayObject* losing = Focusable(old)) {
        losing->KillFocus();
        VQCallScriptMember(losing, u"onKillFocus", {&focus});
    }
    // Written after onKillFocus, so a script that asks for the focus inside that handler still
    // gets the old object, while onSetFocus and the listeners see the new one.
    m_focus = focus;
    if (VQRenderActionDisplayObject* taking = Focusable(focus)) {
        taking->SetFocus();
        VQCallScriptMember(taking, u"onSetFocus", {&old});
    }
    BroadcastEvent(u"onSetFocus", {&old, &focus});
    return true;
}

bool VQRenderActionSelection::ToggleCaret() {
    // The flag flips even when nothing has the focus, so it runs on from call to call: 0, 1, 0.
    // The answer is false in that case.
    m_caret = m_caret ? 0 : 1;
    VQRenderActionDisplayObject* focused = GetFocusedObject();
    return focused ? focused->SetCaretVisible(m_caret != 0) : false;
}

void VQRenderActionSelection::ForwardKey(int event) {
    if (VQRenderActionDisplayObject* focused = GetFocusedObject()) focused->OnKeyEvent(event);
}

namespace {
VQRenderActionSelection* This(VQRenderActionContext& context) { return VQRenderActionSelection::From(context.GetThis()); }

// The focused text field's index, else -1.
void TextIndex(VQRenderActionContext& context, int argumentCount, int32_t (VQRenderActionDisplayObject::*index)() const) {
    DropActionArguments(context, argumentCount);
    VQRenderActionSelection* selection = This(context);
    if (!selection) return;
    VQRenderActionDisplayObject* focused = selection->GetFocusedObject();
    bool textField = focused && focused->GetType() == kActionTextField;
    context.SetResult(VQRenderActionObject(textField ? (focused->*index)() : int32_t(-1)));
}

void GetBeginIndex(VQRenderActionContext& context, int argumentCount) {
    TextIndex(context, argumentCount, &VQRenderActionDisplayObject::GetSelectionBegin);
}
void GetCaretIndex(VQRenderActionContext& context, int argumentCount) {
    TextIndex(context, argumentCount, &VQRenderActionDisplayObject::GetCaretIndex);
}
void GetEndIndex(VQRenderActionContext& context, int argumentCount) {
    TextIndex(context, argumentCount, &VQRenderActionDisplayObject::GetSelectionEnd);
}

// A focused button, clip or text field is answered as its path string, not as the object. Another
// focus value, null included, is handed back as it is stored.
void NativeGetFocus(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionSelection* selection = This(context);
    if (!selection) return;
    if (VQRenderActionDisplayObject* focused = selection->GetFocusedObject()) {
        VQString path;
        focused->GetPath(path);
        context.SetResult(VQRenderActionObject(path));
        return;
    }
    context.SetResult(selection->GetFocus());
}

// Without an argument, or when the target cannot be resolved, the focus stays as it was and no
// result is set.
void NativeSetFocus(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionSelection* selection = This(context);
    VQRenderActionObject target;
    if (!selection || !arguments.Next(target)) return;
    arguments.DropRest();
    VQRenderActionObject found;
    if (!ResolveTargetValue(context, *target.Dereference(), found)) return;
    context.SetResult(VQRenderActionObject(selection->SetFocus(&found)));
}

void SetSelection(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionSelection* selection = This(context);
    VQRenderActionObject begin, end;
    if (!selection) return;
    // The order matters: begin is the first argument and end the second, and && reads end after
    // begin. With one argument missing the selection is left alone.
    bool both = arguments.Next(begin) && arguments.Next(end);
    arguments.DropRest();
    VQRenderActionDisplayObject* focused = selection->GetFocusedObject();
    if (both && focused && focused->GetType() == kActionTextField)
        focused->SetSelection(begin.Dereference()->ToNumber(), end.Dereference()->ToNumber());
}
}  // namespace

// The listener methods go in along with the six natives; without them scripts could not register
// for the onSetFocus broadcast that SetFocus sends.
void VQRenderActionSelection::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    InstallListenerMethods(prototype, kActionSelection);
    prototype->SetMember(u"getBeginIndex", VQRenderActionObject(&GetBeginIndex), flags);
    prototype->SetMember(u"getCaretIndex", VQRenderActionObject(&GetCaretIndex), flags);
    prototype->SetMember(u"getEndIndex", VQRenderActionObject(&GetEndIndex), flags);
    prototype->SetMember(u"getFocus", VQRenderActionObject(&NativeGetFocus), flags);
    prototype->SetMember(u"setFocus", VQRenderActionObject(&NativeSetFocus), flags);
    prototype->SetMember(u"setSelection", VQRenderActionObject(&SetSelection), flags);
}
