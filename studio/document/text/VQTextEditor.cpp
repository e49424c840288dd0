/*
 * Runs an in-place text edit on the stage, from the double click that opens it to the undo step
 * that stores it. Starting an edit records the field's path, sends the player a synthetic click
 * and loads the current format; pointer and key events then pass on to the renderer while m_active
 * is set. The field is looked up again by its path when needed, not held as a pointer. Finishing
 * takes the focus away, clears the editing state, and then either drops the change or writes text,
 * runs and transform into the action data found for the selected field.
 */
#include "studio/document/text/VQTextEditor.h"

#include "assets/content/VQCAssetContentContainer.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "swf/text/VQRenderTextFieldDef.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/text/VQTextEditHost.h"
#include "studio/document/text/VQTextStrings.h"

// For "_level0.mPresentationMovieClip.Actor1.Title" the prefix is found at 0 and is 30 characters
// long, so start is 30, moves to 31 past the dot, and "Actor1.Title" remains. A path that ends
// with the prefix gives an empty string, which FinishTextEditing tests for before it sets a target
// path.
VQString VQTextEditor::RelativeClipPath(const VQString& path) {
    static constexpr const char16_t* kPresentationClipPrefix = u"_level0.mPresentationMovieClip";
    const int at = path.Find(kPresentationClipPrefix);
    if (at < 0) return path;
    int start = at + int(std::char_traits<char16_t>::length(kPresentationClipPrefix));
    if (start < path.GetLength() && path.c_str()[start] == u'.') ++start;
    return VQString(std::u16string(path.View().substr(size_t(start))).c_str());
}

namespace {

// The text data of a field in an action: the data named after the field.
VQActionData* DataOfField(VQPresentationPointAction* action, const VQString& name) {
    // A null action is accepted, so callers can pass the result of an action lookup straight in.
    if (!action) return nullptr;
    VQActionDataList& list = action->GetActionDataList();
    for (VQPosition position = list.GetHeadPosition(); position;) {
        // GetNext returns the entry and moves position on, so it must run once per pass. The first
        // entry with the name wins.
        auto* data = static_cast<VQActionData*>(list.GetNext(position));
        if (data && data->GetName() == name) return data;
    }
    return nullptr;
}

}  // namespace

VQTextEditor::VQTextEditor(VQStageEditor& stage, VQStageHost& stageHost, VQTextEditHost& host)
    : m_stage(stage), m_stageHost(stageHost), m_host(host) {
    m_stage.SetTextInput(this);
}

// An edit still running is ended without being stored; whoever wants to keep the text calls
// CommitPendingEdit first. GetEditedField gives null when no edit is active, so EndEditing is then
// skipped.
VQTextEditor::~VQTextEditor() {
    // The field must not call back into an editor that is gone.
    if (VQRenderActionTextField* field = GetEditedField()) field->EndEditing();
    m_stage.SetTextInput(nullptr);
}

VQRenderActionTextField* VQTextEditor::GetEditedField() const {
    VQPresentationRenderer* renderer = m_stage.GetRenderer();
    if (!m_active || !renderer || m_fieldPath.IsEmpty()) return nullptr;
    VQPlayerDisplayObject* last = nullptr;
    renderer->FindClipByPath(m_fieldPath, &last);
    if (!last) return nullptr;
    VQString path;
    // The object handed back counts only when its own path equals the stored one. A lookup that
    // got no further than an ancestor, or reached some other object, therefore gives null instead
    // of the wrong field.
    last->GetPath(path);
    return path == m_fieldPath ? VQRenderActionTextField::From(last) : nullptr;
}

VQRenderActionTextField* VQTextEditor::FindTextFieldOf(VQPlayerDisplayObject* object) {
    return object ? VQRenderActionTextField::From(object) : nullptr;
}

// A null field counts as read-only too, so a caller cannot start an edit on it by this test.
bool VQTextEditor::IsTextFieldReadOnly(VQRenderActionTextField* field) {
    auto* definition = field ? VQDynamicCast<VQRenderTextFieldDef>(field->GetDefinition()) : nullptr;
    return !definition || (definition->GetEditFlags() & VQRenderTextFieldDef::flagReadOnly) != 0;
}

bool VQTextEditor::IsTextFieldMultiline(VQRenderActionTextField* field) {
    return field && field->GetPropertyValue(VQRenderActionTextField::kMultiline).Dereference()->ToBoolean();
}

// -1 stands for "no actor instance"; FindTextFieldData gives up on it.
int32_t VQTextEditor::InstanceIdOf(VQPlayerDisplayObject* clip) {
    VQRenderActionMovieClipEx* ex = clip ? VQRenderActionMovieClipEx::From(clip) : nullptr;
    return ex ? ex->GetUniqueInstanceId() : -1;
}

// Climbs from the field to the clip that carries a VQActor member. That clip, not the field, has
// the instance id under which actions are looked up.
VQPlayerDisplayObject* VQTextEditor::ActorClipOf(VQPlayerDisplayObject* object) {
    return object ? object->FindAncestorWithMember(VQString(u"VQActor"), true, true) : nullptr;
}

// ---- start ----

bool VQTextEditor::OnDoubleClick(uint32_t keyFlags, VQPoint point) {
    (void)keyFlags;
    VQCPresentation* p = m_stage.GetPresentation();
    VQPresentationRenderer* renderer = m_stage.GetRenderer();
    // False leaves the double click unhandled. Once past this test and the renderer test below,
    // every path returns true, even when no edit starts.
    if (!p || p->GetOperatingMode() != VQCPresentation::kModePresentation) return false;
    if (m_stage.IsActMapShown()) {
        m_stage.LeaveActMap();
        return true;
    }
    if (m_stage.IsPresentationPlaying()) {
        // While the presentation plays, the double click belongs to the player. The value 4 is a
        // button press, and the last bool marks it as the second press of a double click.
        if (renderer) renderer->OnMouse(point, 4, true, true, nullptr);
        m_stage.RequestRedraw();
        return true;
    }
    if (!renderer) return false;
    VQPlayerDisplayObject* hit = renderer->HitTestButton(point.x, point.y);
    // The lock is tested before the field lookup, so text in a locked actor can't be opened and
    // the user gets the notice instead.
    if (hit && m_stage.IsActorLocked(hit)) {
        m_stageHost.ShowOneTimeNotice(VQTextText::kNoticeActorLocked, VQTextText::kNoticeBitActorLocked,
                                      VQTextString(VQTextText::kNoticeActorLocked));
        return true;
    }
    VQRenderActionTextField* field = FindTextFieldOf(hit);
    if (!field) {
        m_stage.EnterActMap();
        m_stage.RequestRedraw();
        return true;
    }
    // A double click on the field already edited is the player's (it selects a word).
    if (m_active && field == GetEditedField()) {
        renderer->OnMouse(point, 4, true, true, nullptr);
        m_stage.RequestRedraw();
        return true;
    }
    // Clicking another field commits the running edit first. That commit refreshes the stage, so
    // the next line hit-tests the point again rather than reusing the field found earlier; if
    // nothing is hit now, BeginTextEditAtPoint gets null and returns false.
    if (m_active) FinishTextEditing(true, point);
    BeginTextEditAtPoint(FindTextFieldOf(renderer->HitTestButton(point.x, point.y)), point, true);
    m_stage.RequestRedraw();
    return true;
}

void VQTextEditor::BeginTextEditing(VQRenderActionTextField* field) {
    m_active = true;
    // Cleared at the start so that a colour chosen in an earlier edit can't be applied to this
    // field.
    m_blockBackground = {};
    if (!field) return;
    field->GetPath(m_fieldPath);
    VQPresentationRenderer* renderer = m_stage.GetRenderer();
    VQPlayerDisplayObject* actor = ActorClipOf(field);
    if (renderer && actor && VQRenderActionMovieClipEx::From(actor)) renderer->NotifyBeginTextEditing(actor, field->GetName());
}

bool VQTextEditor::BeginTextEditAtPoint(VQRenderActionTextField* field, VQPoint point, bool doubleClick) {
    VQPresentationRenderer* renderer = m_stage.GetRenderer();
    if (!field || !renderer) return false;
    // The name is required because the text data is matched by field name; without one the edit
    // could not be stored.
    if (IsTextFieldReadOnly(field) || field->GetName().IsEmpty()) {
        m_stageHost.Beep();
        return false;
    }
    m_stage.EndTransformEditing();
    // FindTextFieldData works from the stage's selected object, so the field must be selected
    // before the lookup below and before the commit. Without doubleClick the selection is left as
    // the caller made it.
    if (doubleClick) m_stage.SelectDisplayObject(field, true, false, true);
    BeginTextEditing(field);
    // The player's own click gives the field the focus and puts the caret at the point.
    renderer->OnMouse(point, 3, false, false, nullptr);
    // The three calls are a move (3), a press (4) and a release (5). The bool after the code tells
    // whether the left button is held, so it is true for the press alone.
    renderer->OnMouse(point, 4, true, false, nullptr);
    renderer->OnMouse(point, 5, false, false, nullptr);
    m_stage.SetCursor(VQStageTransform::kCursorText);
    // -1 means no cap and stays when the field has no numeric VQMaximumPointSize. The conversion
    // drops a fraction, so 24.7 becomes 24.
    m_maxPointSize = -1;
    VQRenderActionObject cap;
    if (field->GetMember(u"VQMaximumPointSize", cap) && cap.Dereference()->IsNumber())
        m_maxPointSize = int32_t(cap.Dereference()->ToNumber());
    // The callback holds this editor's pointer, so EndEditing has to be called on the field before
    // the editor goes away.
    field->BeginEditing([this](void*, VQRenderActionTextFormat*) { RefreshTextFormat(); }, this);
    m_host.ShowTextTools(true);
    if (doubleClick) {
        RefreshBackgroundButton();
        RefreshBorderButton();
    }
    VQCountedFormat fresh;
    fresh.Set(field->NewTextFormatObject());
    SetCurrentTextFormat(fresh.Get());
    m_stageHost.TakeFocus();
    // Text never committed is the design's sample: typing replaces all of it.
    VQPresentationPointAction* action = nullptr;
    VQActionData* data = FindTextFieldData(&action);
    const uint32_t flags = data ? data->GetFlags() : 0;
    const bool neverCommitted = !data || !(flags & VQActionData::kFlagPassEmptyText);
    // The two ways in differ only for published text. With kFlagPassEmptyText and kFlagPublished
    // both set, a double click keeps the caret where it was put, while any other start selects
    // everything. A commit sets the first flag and clears the second, so afterwards both keep the
    // caret.
    if (doubleClick ? neverCommitted : (neverCommitted || (flags & VQActionData::kFlagPublished))) {
        field->SelectAll();
        // The release that ends the double click is still to come. OnLButtonUp uses this flag to
        // swallow it once; otherwise it would open the mini toolbar over the new selection.
        if (doubleClick) m_ignoreNextPointer = true;
        RefreshTextFormat();
    }
    m_stage.RequestRedraw();
    return true;
}

// Looks first in the actor's add and exchange actions, in the order listed, then in the current
// scene's actions for the same actor. The first action holding data named after the field wins.
// outAction may be null; it is set only together with a found data and is null on every failure.
VQActionData* VQTextEditor::FindTextFieldData(VQPresentationPointAction** outAction) const {
    if (outAction) *outAction = nullptr;
    VQCPresentation* p = m_stage.GetPresentation();
    VQRenderActionTextField* field = FindTextFieldOf(m_stage.GetSelectedActor());
    if (!p || !field) return nullptr;
    const VQString name = field->GetName();
    const int32_t id = InstanceIdOf(ActorClipOf(field));
    if (id == -1 || name.IsEmpty()) return nullptr;
    for (const char16_t* actionName : {u"VQAddActor", u"VQAddContent", u"VQExchange"}) {
        VQPresentationPointAction* action = p->FindActorAction(id, actionName, true);
        if (VQActionData* data = DataOfField(action, name)) {
            if (outAction) *outAction = action;
            return data;
        }
    }
    VQPresentationPoint* scene = p->GetCurrentPoint();
    if (!scene) return nullptr;
    for (VQUndoObject* element : *scene->GetActions()) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        // A scene's list mixes the actions of different actors, and field names may repeat between
        // them, so the id is compared before the name.
        if (action->GetActorId() != id) continue;
        if (VQActionData* data = DataOfField(action, name)) {
            if (outAction) *outAction = action;
            return data;
        }
    }
    return nullptr;
}

// ---- end ----

void VQTextEditor::ResetTextEditing() {
    // Once this has run GetEditedField returns null, so a caller that still needs the field must
    // fetch it beforehand. m_blockBackground is left alone because FinishTextEditing reads it
    // after this call.
    m_active = false;
    m_ignoreNextPointer = false;
    m_pointerDown = false;
    m_fieldPath.Empty();
    m_format.Set(nullptr);
    m_host.ShowFont(kFontBox, VQString());
    m_host.ShowSize(kSizeBox, VQString());
    m_boldOn = m_italicOn = m_underlineOn = m_bulletOn = false;
    m_boldAvailable = m_italicAvailable = false;
    m_stageHost.RefreshCommandStates();
}

void VQTextEditor::CommitPendingEdit() {
    // The point (-1, -1) lies outside the view, so the simulated click that takes the focus away
    // does not land on the field.
    if (m_active) FinishTextEditing(true, VQPoint(-1, -1));
}

int32_t VQTextEditor::FinishTextEditing(bool keep, VQPoint point) {
    if (!m_active) return -1;
    VQPresentationRenderer* renderer = m_stage.GetRenderer();
    VQCPresentation* p = m_stage.GetPresentation();
    // Fetched before ResetTextEditing, which clears the path and the active flag the lookup
    // depends on.
    VQRenderActionTextField* field = GetEditedField();
    // A click away from the field takes its focus.
    if (renderer) renderer->SimulateMouseClick(point, true);
    ResetTextEditing();
    m_host.ShowTextTools(false);
    // The field can no longer be found, so there is nothing to store; the renderer is only told to
    // forget its edited field.
    if (!field || !renderer || !p) {
        if (renderer) renderer->SetEditedTextField(nullptr);
        m_stage.RequestRedraw();
        return -1;
    }
    const VQString name = field->GetName();
    // Text data of the layout is found by the content container the field sits in.
    const VQString container = field->GetParent() ? field->GetParent()->GetName() : VQString();
    VQString fieldPath;
    field->GetPath(fieldPath);
    const VQString relativePath = RelativeClipPath(fieldPath);
    field->EndEditing();
    const BlockBackground background = m_blockBackground;
    m_blockBackground = {};
    if (keep && background.set)
        field->SetPropertyValue(VQRenderActionTextField::kBackgroundColor, VQRenderActionObject(int32_t(background.rgb)));
    // Discarding returns before any undo transaction is opened, so a cancelled edit leaves no undo
    // step.
    if (!keep) {
        m_stage.RefreshStage(false);
        m_stage.RequestRedraw();
        return -1;
    }
    VQPlayerDisplayObject* actor = ActorClipOf(field);
    const int32_t id = InstanceIdOf(actor);
    VQPresentationPointAction* action = nullptr;
    VQActionData* data = FindTextFieldData(&action);
    bool open = false;
    // Data already belonging to the actor is simply overwritten. Otherwise the text comes from the
    // design: an element with a VQExchange sequence gets a new exchange action, and failing that
    // the data of the current layout is used.
    if (data) {
        open = VQBeginUndoTransaction(VQTextStringWith(VQTextText::kReplaceContent, name).c_str());
    } else {
        auto* first = dynamic_cast<VQCPresentationPointAction*>(p->FindActorFirstAction(id, false));
        auto* element = first ? dynamic_cast<VQCAssetDesignElement*>(first->GetAsset()) : nullptr;
        auto* clip = actor ? dynamic_cast<VQPlayerMovieClip*>(actor) : nullptr;
        if (element && clip && element->FindSequenceAction(VQString(u"VQExchange"))) {
            open = VQBeginUndoTransaction(VQTextStringWith(VQTextText::kExchangeContent, element->GetName()).c_str());
            // Added inside the transaction just begun, so one undo takes back both the new action
            // and the text stored in it below.
            VQPresentationPointAction* exchange =
                p->AddActorAction(id, element, VQString(u"VQExchange"), VQString(), 0);
            if (exchange) {
                if (!relativePath.IsEmpty()) exchange->SetTargetPath(relativePath);
                // Fills the new action with data for the clip's content. It has to come before
                // DataOfField, which would otherwise find no entry for the field.
                VQCAssetContentContainer::CreateContainerActionData(false, clip, id, exchange, p);
                action = exchange;
                data = DataOfField(exchange, name);
            }
        } else if ((data = p->FindActionDataInCurrentLayout(id, container.c_str(), &action, u"VQAddActor")) ||
                   (data = p->FindActionDataInCurrentLayout(id, container.c_str(), &action, u"VQAddContent"))) {
            // Layout data is sought under VQAddActor first and under VQAddContent only if that
            // gives null. The lookup also fills in action, which the storing step needs along with
            // data.
            open = VQBeginUndoTransaction(VQTextStringWith(VQTextText::kReplaceContent, name).c_str());
        }
    }
    if (action && data) {
        VQRenderActionTextFormatBlockList runs;
        field->ExportTextData(&runs, false);
        if (auto* text = VQDynamicCast<VQActionTextFieldData>(data)) text->SetTextFormat(runs);
        action->StoreClipTransform(name.c_str(), *field);
        // Marks the text as committed: a later BeginTextEditAtPoint finds kFlagPassEmptyText set
        // and kFlagPublished clear, and so no longer selects the whole text.
        data->ChangeFlags((data->GetFlags() | VQActionData::kFlagPassEmptyText) & ~VQActionData::kFlagPublished);
    }
    p->InvalidateActorPreviews(id, true);
    // open holds the result of the begin call, so the end call is made only for a transaction
    // begun here.
    if (open) VQEndUndoTransaction();
    m_stage.RefreshStage(false);
    m_stage.RequestRedraw();
    return id;
}

// ---- input while editing ----

bool VQTextEditor::OnMouseMove(uint32_t keyFlags, VQPoint point) {
    if (!m_active) return false;
    VQPresentationRenderer* renderer = m_stage.GetRenderer();
    // The left button state is passed on with the move, which lets the player extend a selection
    // during a drag.
    if (renderer) renderer->OnMouse(point, 3, (keyFlags & VQStageEditor::kKeyLeftButton) != 0, false, nullptr);
    m_stage.SetCursor(VQStageTransform::kCursorText);
    m_stage.RequestRedraw();
    return true;
}

bool VQTextEditor::OnLButtonDown(uint32_t keyFlags, VQPoint point) {
    (void)keyFlags;
    if (!m_active) return false;
    VQPresentationRenderer* renderer = m_stage.GetRenderer();
    VQRenderActionTextField* field = GetEditedField();
    VQPlayerDisplayObject* hit = renderer ? renderer->HitTestButton(point.x, point.y) : nullptr;
    if (field && hit == field) {
        renderer->OnMouse(point, 4, true, false, nullptr);
        // Remembers that the player was given a press, so that OnLButtonUp sends it a release only
        // as the other half of that press.
        m_pointerDown = true;
        m_stage.RequestRedraw();
        return true;
    }
    // A press elsewhere commits the edit; the stage then handles the press itself.
    FinishTextEditing(true, point);
    return false;
}

bool VQTextEditor::OnLButtonUp(uint32_t keyFlags, VQPoint point) {
    (void)keyFlags;
    if (!m_active) return false;
    if (m_ignoreNextPointer) {
        // The button up that ends the double click keeps the selection it made.
        m_ignoreNextPointer = false;
        return true;
    }
    VQPresentationRenderer* renderer = m_stage.GetRenderer();
    if (renderer && m_pointerDown) {
        // The selection reaches where the button comes up, even where no move was
        // reported there (a busy program's pointer moves can be merged into fewer).
        renderer->OnMouse(point, 3, true, false, nullptr);
        renderer->OnMouse(point, 5, false, false, nullptr);
    }
    m_pointerDown = false;
    // Brings the current format in line with the new selection before the mini toolbar opens.
    RefreshTextFormat();
    // The toolbar opens up and to the left of the pointer: a release at (400, 200) places it at
    // (250, 190).
    if (HasTextSelection()) m_host.OpenMiniToolbar(VQPoint(point.x - 150, point.y - 10));
    m_stage.RequestRedraw();
    return true;
}

bool VQTextEditor::OnKeyDown(uint16_t keyCode, uint16_t character, uint32_t keyFlags) {
    if (!m_active) return false;
    // Escape drops the edit, unlike the other ways of leaving it from here, which keep the text.
    if (keyCode == kVirtualKeyEscape) {
        FinishTextEditing(false, VQPoint(-1, -1));
        return true;
    }
    // In a multiline field Return falls through to the player as an ordinary key. A field that can
    // no longer be found counts as single-line, so Return ends the edit then as well.
    if (keyCode == kVirtualKeyReturn && !IsTextFieldMultiline(GetEditedField())) {
        FinishTextEditing(true, VQPoint(-1, -1));
        return true;
    }
    if (VQPresentationRenderer* renderer = m_stage.GetRenderer()) {
        // The field reads Shift (a selection) and Ctrl (word steps) from its host while it
        // takes the key: they are held as the key event says.
        auto previous = std::move(renderer->m_host.keyState);
        // Answers from this event's flags alone: with only Shift held, key 0x10 is reported down,
        // and 0x11 and any other key up. The handler is in place just for the OnKey call, and the
        // previous one must be moved back afterwards, or later queries would see stale keys.
        renderer->m_host.keyState = [keyFlags](uint16_t key, bool& down, bool& toggled) {
            toggled = false;
            down = (key == kVirtualKeyShift && (keyFlags & VQStageEditor::kKeyShift)) ||
                   (key == kVirtualKeyControl && (keyFlags & VQStageEditor::kKeyControl));
        };
        renderer->OnKey(keyCode, character, 6, nullptr);
        renderer->m_host.keyState = std::move(previous);
    }
    m_stage.RequestRedraw();
    return true;
}

bool VQTextEditor::OnKeyUp(uint16_t keyCode, uint16_t character) {
    if (!m_active) return false;
    // The value 7 is the key release that matches the 6 sent by OnKeyDown. The event counts as
    // handled even without a renderer, so the stage doesn't act on keys during an edit.
    if (VQPresentationRenderer* renderer = m_stage.GetRenderer()) renderer->OnKey(keyCode, character, 7, nullptr);
    return true;
}
