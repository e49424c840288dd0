/*
 * Binds the parameters of a presentation action to the host's property controls, in both
 * directions. Towards the controls, a refresh walks the action's variables and uses the
 * VQCommandID member carried by a value to find the control that shows it. Towards the action, a
 * command's dotted key path leads to the parameter, a replacement value is built that keeps the
 * old one's members, and SetVariable stores it inside an undo transaction. Text formats take a
 * path of their own, since one parameter then feeds several controls, each property value with its
 * own command id. Both directions work on the action from Selected(), and a slider drag keeps
 * state between commands until it commits.
 */
#include "studio/document/text/VQCustomPropertyControls.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "assets/content/VQCAssetContentContainer.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/value/VQRenderActionVariable.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/text/VQTextEditor.h"
#include "studio/document/text/VQTextStrings.h"

using F = VQRenderActionTextFormat;
using Kind = VQPropertyControlKind;

namespace {

bool IsDefined(const VQRenderActionObject* v) { return v && !v->IsUndefined() && !v->IsNull(); }

// The bound keeps a later cast to int32_t in range: 7.0 passes, 7.5, NaN and 3000000000 do not. It
// is symmetric, so -2147483648 is refused too.
bool IsIntegral(const VQRenderActionObject* v) {
    if (!v->IsNumber()) return false;
    const double d = v->ToNumber();
    return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 2147483647.0;
}

// Returns -1 for a null value, for one without the member and for an id that is not a number, so
// callers test the sign before casting to uint32_t.
int32_t CommandIdOf(const VQRenderActionObject* value) {
    VQRenderActionObject id;
    if (!value || !const_cast<VQRenderActionObject*>(value)->GetMember(u"VQCommandID", id)) return -1;
    return id.Dereference()->IsNumber() ? int32_t(id.Dereference()->ToNumber()) : -1;
}

// A number typed into a box: the whole text must be one; false otherwise.
bool ParseNumber(const VQString& text, double& out) {
    const std::string utf8 = text.ToUtf8();
    if (utf8.empty()) return false;
    char* end = nullptr;
    // strtod stops at the first character it cannot use, and that position decides the result: "12
    // " gives 12 because trailing spaces are skipped, "12px" stops at the p and fails. Overflow
    // yields infinity, which the finite test rejects.
    out = std::strtod(utf8.c_str(), &end);
    while (end && (*end == ' ')) ++end;
    return end && *end == 0 && std::isfinite(out);
}

// The text-format property of a name, or -1.
int FormatPropertyOf(const VQString& name) {
    // The index found here is cast to F::Property by the callers, so kPropertyNames must stay in
    // the order of that enum.
    for (int p = 0; p < F::kPropertyCount; ++p)
        if (name == F::kPropertyNames[p]) return p;
    return -1;
}

// The value of a member of an object (a text format's property by name).
const VQRenderActionObject* MemberOf(VQRenderActionObject* object, const VQString& name) {
    // A format's properties are looked up before its ordinary members, so a member sharing a
    // property's name is not reached. Names that are no property fall through to the own members,
    // and null means neither was found.
    if (F* format = F::From(object)) {
        const int p = FormatPropertyOf(name);
        if (p >= 0) return format->GetProperty(F::Property(p)).Dereference();
    }
    VQRenderActionVariable* member = object->FindOwnMember(VQRenderActionObject(name));
    return member ? member->m_value.Dereference() : nullptr;
}

// The parameter value of a path's first part.
const VQRenderActionObject* ParameterOf(VQPresentationPointAction* action, const std::string& keys) {
    // Without a dot, find gives npos and substr returns the whole text, so "label" and
    // "label.size" both lead to the parameter "label".
    const std::string name = keys.substr(0, keys.find('.'));
    return MemberOf(action->GetVariables().Dereference(), VQString::FromUtf8(name));
}

// VQTitle wins over VQDescriptionTitle. A title that is present but empty counts as missing, so
// the second name still gets its turn.
VQString TitleOf(const VQRenderActionObject* value) {
    for (const char16_t* member : {u"VQTitle", u"VQDescriptionTitle"}) {
        VQRenderActionObject title;
        if (value && const_cast<VQRenderActionObject*>(value)->GetMember(member, title) &&
            !title.Dereference()->ToText().IsEmpty())
            return title.Dereference()->ToText();
    }
    return {};
}

// A copy of a parameter's value (its members too) with another payload.
VQRenderActionObject WithPayload(const VQRenderActionObject& current, const VQRenderActionObject& payload) {
    VQRenderActionObject next;
    // The members have to come along because VQCommandID and the titles live on the value itself;
    // without them the next refresh could not match the parameter to its control.
    next.CopyFrom(current, true);
    const VQRenderActionObject* p = payload.Dereference();
    // The payload's type picks the setter, not the current value's. Whatever is neither Boolean
    // nor string is stored as a double.
    if (p->GetType() == kActionBoolean) next.SetBoolean(p->ToBoolean());
    else if (p->IsString()) next.SetString(p->GetString());
    else next.SetDouble(p->ToNumber());
    return next;
}

}  // namespace

VQCustomPropertyControls::VQCustomPropertyControls(VQStageEditor& stage, VQPropertyControlHost& host,
                                                   VQTextEditor* text)
    : m_stage(stage), m_host(host), m_text(text) {
    m_stage.SetActionControls(this);
}

VQCustomPropertyControls::~VQCustomPropertyControls() {
    // The stage lets go of this object first, then the reference taken in SetAction is given back.
    m_stage.SetActionControls(nullptr);
    SetAction(nullptr);
}

// Refreshes are skipped while the category is hidden, so showing it has to bring the controls up
// to date.
void VQCustomPropertyControls::OnActionCategoryShown(bool shown) {
    m_categoryShown = shown;
    if (shown) RefreshCustomActionControls();
}

void VQCustomPropertyControls::OnActionRefreshed() {
    if (m_categoryShown) RefreshCustomActionControls();
}

// Holds one reference on the action, or none for null, which makes Selected() fall back to the
// stage's selection. Setting the same action again returns early and leaves a running slider
// change alone.
void VQCustomPropertyControls::SetAction(VQPresentationPointAction* action) {
    if (action == m_action) return;
    if (action) action->AddRef();
    if (m_action) m_action->Release();
    m_action = action;
    // The remembered slider position belongs to the previous action, so a drag begun there must
    // not commit into the new one.
    m_sliderChangeOpen = false;
}

VQPresentationPointAction* VQCustomPropertyControls::Selected() const {
    return m_action ? m_action : m_stage.GetSelectedAction();
}

// Tries the value's own title, then the parent's, and ends with the general text when neither has
// one.
VQString VQCustomPropertyControls::UndoLabel(const VQRenderActionObject& value, const VQRenderActionObject* parent) {
    VQString title = TitleOf(value.Dereference());
    if (title.IsEmpty() && parent) title = TitleOf(parent);
    return title.IsEmpty() ? VQTextString(VQTextText::kChangeCustomProperty)
                           : VQTextStringWith(VQTextText::kChangeProperty, title);
}

void VQCustomPropertyControls::SetControlFrom(uint32_t id, const VQRenderActionObject& value,
                                              const VQPropertyControl& control) {
    const VQRenderActionObject* v = value.Dereference();
    // Whole numbers are handled first because they can stand for a selection, a colour or a
    // position as well as text. This branch returns for each control kind, so the code below sees
    // just the other values. Booleans have no setter here; GetCommandState reports them as the
    // checked state.
    if (IsIntegral(v)) {
        const int32_t n = int32_t(v->ToNumber());
        switch (control.kind) {
            case Kind::kComboBox:
            case Kind::kGallery: m_host.SetSelected(id, n); return;
            case Kind::kEdit: m_host.SetText(id, v->ToText()); return;
            // The mask keeps the low 24 bits, so a stored -1 is shown as 0xFFFFFF.
            case Kind::kColorButton: m_host.SetColor(id, uint32_t(n) & 0xFFFFFF); return;
            case Kind::kSlider: m_host.SetPosition(id, n); return;
            default: return;
        }
    }
    if (v->IsString() || v->IsNumber()) {
        if (control.kind == Kind::kEdit) m_host.SetText(id, v->ToText());
        return;
    }
    if (const VQRenderActionDate* date = VQRenderActionDate::From(v)) {
        const double ms = date->GetUnixTime();
        // A date without a finite time leaves the control as it was, since converting NaN to
        // int64_t is undefined.
        if (control.kind == Kind::kDateTime && std::isfinite(ms)) m_host.SetTime(id, int64_t(ms));
    }
}

// Font, size and colour each carry their own command id, and one without an id is passed over. An
// undefined size, or a font that is not a string, empties its box, while an undefined colour
// leaves the button unchanged.
void VQCustomPropertyControls::RefreshTextFormatControls(const VQRenderActionObject& value) {
    const F* format = F::From(&value);
    if (!format) return;
    const VQRenderActionObject* font = format->GetProperty(F::kFont).Dereference();
    const VQRenderActionObject* size = format->GetProperty(F::kSize).Dereference();
    const VQRenderActionObject* color = format->GetProperty(F::kColor).Dereference();
    if (const int32_t id = CommandIdOf(font); id > 0) m_host.SetText(uint32_t(id), font->IsString() ? font->GetString() : VQString());
    if (const int32_t id = CommandIdOf(size); id > 0) m_host.SetText(uint32_t(id), IsDefined(size) ? size->ToText() : VQString());
    if (const int32_t id = CommandIdOf(color); id > 0 && IsDefined(color))
        m_host.SetColor(uint32_t(id), uint32_t(int32_t(color->ToNumber())) & 0xFFFFFF);
}

void VQCustomPropertyControls::RefreshCustomActionControls() {
    VQPresentationPointAction* action = Selected();
    if (!action) return;
    for (VQRenderActionVariable* at = action->GetVariables().Dereference()->GetFirstMember(); at; at = at->m_next) {
        const VQRenderActionObject* value = at->m_value.Dereference();
        const int32_t id = CommandIdOf(value);
        if (id < 0) continue;
        VQPropertyControl control;
        // A format parameter may have an id for which the host has no control; its properties are
        // then shown through their own ids instead.
        if (!m_host.GetControl(uint32_t(id), true, control)) {
            if (F::From(value)) RefreshTextFormatControls(*value);
            continue;
        }
        SetControlFrom(uint32_t(id), *value, control);
    }
}

// Refreshes one parameter after a change to its path. "label.size" splits into the parameter
// "label" and the rest "size"; a path without a dot, or with one at the very start, is taken whole
// as the name.
void VQCustomPropertyControls::RefreshCustomActionControl(const VQString& path) {
    VQPresentationPointAction* action = Selected();
    if (!action) return;
    const int dot = path.Find(u'.');
    const VQString name = dot > 0 ? path.Left(dot) : path;
    const VQString rest = dot > 0 ? path.Mid(dot + 1) : VQString();
    const VQRenderActionObject* value = MemberOf(action->GetVariables().Dereference(), name);
    const int32_t id = CommandIdOf(value);
    if (id < 0) return;
    if (F::From(value)) {
        // These are the three properties RefreshTextFormatControls can show. Bold, alignment,
        // indent and the like are reported by GetCommandState.
        if (rest == u"font" || rest == u"size" || rest == u"color") RefreshTextFormatControls(*value);
        return;
    }
    VQPropertyControl control;
    if (m_host.GetControl(uint32_t(id), true, control)) SetControlFrom(uint32_t(id), *value, control);
}

// Returns true only if the action's variable really changed. False also covers an unknown control,
// a path that leads nowhere, unusable input and a slider drag still under way.
bool VQCustomPropertyControls::OnCustomPropertyCommand(uint32_t id) {
    VQPresentationPointAction* action = Selected();
    VQPropertyControl control;
    if (!action || !m_host.GetControl(id, false, control)) return false;
    const VQString path = VQString::FromUtf8(control.keys);
    // Walk the path: the last name gives the parent, the parameter and its value.
    VQRenderActionObject* parent = action->GetVariables().Dereference();
    VQString lastName;
    const VQRenderActionObject* current = nullptr;
    std::string rest = control.keys;
    // For "label.size" the first round finds "label" among the variables and makes it the parent;
    // the second finds "size" in it and stops, as no dot is left. A missing step on the way ends
    // the command, while a missing last value is caught after the loop.
    for (;;) {
        const size_t dot = rest.find('.');
        lastName = VQString::FromUtf8(rest.substr(0, dot));
        current = MemberOf(parent, lastName);
        if (dot == std::string::npos) break;
        if (!current) return false;
        parent = const_cast<VQRenderActionObject*>(current);
        rest = rest.substr(dot + 1);
    }
    if (!current) return false;

    // A format's property is not written by its own path: the whole format is replaced as one
    // parameter value.
    if (F* format = F::From(parent)) return ChangeFormatProperty(action, path, *format, lastName, control, id);

    VQRenderActionObject next;
    bool defined = false;
    const VQRenderActionObject* v = current;
    double number = 0;
    if (v->GetType() == kActionBoolean && (control.kind == Kind::kCheckBox || control.kind == Kind::kButton)) {
        // The new state is the inverse of the stored value, not what the control reports, so the
        // model decides.
        next = WithPayload(*v, VQRenderActionObject(!v->ToBoolean()));
        defined = true;
    } else if (v->IsString() && control.kind == Kind::kEdit) {
        next = WithPayload(*v, VQRenderActionObject(control.text));
        defined = true;
    } else if (VQRenderActionDate::From(v) && control.kind == Kind::kDateTime) {
        VQDateTime time;
        time.FromUnixMilliseconds(control.time);
        // The control delivers Unix milliseconds, but what is stored is VQDateTime's own value, so
        // the conversion cannot be left out.
        next = VQRenderActionObject::FromInt64(time.GetValue());
        defined = true;
    } else if (IsIntegral(v)) {
        defined = true;
        switch (control.kind) {
            case Kind::kComboBox:
            case Kind::kGallery: number = control.selected; break;
            // The parameter stays whole, so typing 3.7 stores 3. Text that is no number leaves
            // defined false and nothing is written.
            case Kind::kEdit: defined = ParseNumber(control.text, number), number = std::trunc(number); break;
            case Kind::kColorButton: number = control.color & 0xFFFFFF; break;
            case Kind::kSlider:
                // A slider drag is one change: the first notice remembers the position,
                // the commit (thumb let go, or the same position again) writes it.
                if (!m_sliderChangeOpen) {
                    m_sliderChangeOpen = true;
                    m_sliderMemo = control.position;
                    return false;
                }
                // Example: notices at 10 held, 20 held, then 20 released. The first opens the
                // change and remembers 10, the second remembers 20, the third closes it and writes
                // 20. The returns in between come before the transaction, so the drag makes a
                // single undo step.
                if (control.thumbHeld && control.position != m_sliderMemo) {
                    m_sliderMemo = control.position;
                    return false;
                }
                m_sliderChangeOpen = false;
                number = control.position;
                break;
            default: defined = false; break;
        }
        if (defined) next = WithPayload(*v, VQRenderActionObject(number));
    } else if (v->IsNumber() && control.kind == Kind::kEdit && ParseNumber(control.text, number)) {
        next = WithPayload(*v, VQRenderActionObject(number));
        defined = true;
    }
    if (!defined) return false;
    bool changed = false;
    {
        VQUndoTransaction step(UndoLabel(*current, parent).c_str());
        changed = action->SetVariable(path, next);
    }
    VQRenderActionObject visuals;
    // A value without VQAffectsVisuals counts as affecting them; only a member that reads as false
    // suppresses the rendering.
    const bool affectsVisuals = !const_cast<VQRenderActionObject*>(current)->GetMember(u"VQAffectsVisuals", visuals) ||
                                visuals.Dereference()->ToBoolean();
    if (changed && affectsVisuals) m_host.RenderActor(action->GetActorId());
    return changed;
}

// Works out the new property value from the control, puts it into a copy of the format and stores
// that copy under the parameter's path. The existing format is not modified, so the old value is
// still intact when SetVariable receives the new one.
bool VQCustomPropertyControls::ChangeFormatProperty(VQPresentationPointAction* action, const VQString& path,
                                                    F& format, const VQString& property,
                                                    const VQPropertyControl& control, uint32_t id) {
    const int p = FormatPropertyOf(property);
    if (p < 0) return false;
    const VQRenderActionObject& stored = format.GetProperty(F::Property(p));
    const VQRenderActionObject* current = stored.Dereference();
    VQRenderActionObject payload;
    double number = 0;
    switch (p) {
        case F::kFont:
            if (control.kind != Kind::kFontComboBox || control.text.IsEmpty()) return false;
            payload = VQRenderActionObject(control.text);
            break;
        case F::kSize:
            // Sizes below 1 are refused along with text that is no number, and the stored size
            // stays.
            if (!ParseNumber(control.text, number) || number < 1) return false;
            payload = VQRenderActionObject(number);
            break;
        case F::kColor: payload = VQRenderActionObject(int32_t(control.color & 0xFFFFFF)); break;
        case F::kAlign:
            if (control.menuKeys.empty()) return false;
            payload = VQRenderActionObject(VQString::FromUtf8(control.menuKeys));
            break;
        case F::kBlockIndent: {
            const bool defined = IsDefined(current);
            const double indent = defined ? std::trunc(current->ToNumber()) : 0;
            // Steps of 25 that never go below 0: 30 increases to 55 and decreases to 5, and 10
            // decreases to 0. An undefined indent starts from 0, and any menu key other than
            // "increase" means decrease.
            payload = VQRenderActionObject(control.menuKeys == "increase" ? std::max(indent, 0.0) + 25
                                                                          : std::max(indent - 25, 0.0));
            break;
        }
        case F::kBold:
        case F::kItalic:
        case F::kUnderline:
        case F::kBullet: payload = VQRenderActionObject(!current->ToBoolean()); break;
        default: return false;
    }
    // The new format: the old one's properties and members, the one property changed
    // with the members its value carries (its command id).
    F* fresh = F::Create(format.GetOwner());
    VQRenderActionObject hold(static_cast<VQRenderActionObject*>(fresh));
    // Copying comes before SetProperty below, or the old property would overwrite the new one. The
    // named members are set separately after it, which keeps the format's own command id and
    // title.
    fresh->CopyFrom(format);
    for (VQRenderActionVariable* at = format.GetFirstMember(); at; at = at->m_next) fresh->SetMember(at->m_name, at->m_value);
    VQRenderActionObject value;
    // Starts from the stored value for the sake of its members, then replaces just the payload, as
    // WithPayload does for plain parameters.
    value.CopyFrom(stored, true);
    const VQRenderActionObject* given = payload.Dereference();
    if (given->IsString()) value.SetString(given->GetString());
    else if (given->GetType() == kActionBoolean) value.SetBoolean(given->ToBoolean());
    else value.SetDouble(given->ToNumber());
    fresh->SetProperty(F::Property(p), value);
    const int lastDot = path.ReverseFind(u'.');
    // Drops the property name, so "label.size" writes to "label", the parameter that holds the
    // format.
    const VQString parameterPath = lastDot > 0 ? path.Left(lastDot) : path;
    bool changed = false;
    {
        VQUndoTransaction step(UndoLabel(stored, &format).c_str());
        changed = action->SetVariable(parameterPath, hold);
        // The face's font definition is made now, so that the stage draws with it.
        if (changed && p == F::kFont && m_text) m_text->SelectFontFace(fresh, id, false);
    }
    if (changed && p != F::kFont) m_host.RenderActor(action->GetActorId());
    return changed;
}

// Answers with a default State while the category is hidden, without an action or control, or when
// the path's first part names no parameter. A format's commands are told apart by comparing the id
// with the ids its property values carry.
VQCustomPropertyControls::State VQCustomPropertyControls::GetCommandState(uint32_t id) const {
    State state;
    VQPresentationPointAction* action = Selected();
    VQPropertyControl control;
    if (!m_categoryShown || !action || !m_host.GetControl(id, true, control)) return state;
    const VQRenderActionObject* parameter = ParameterOf(action, control.keys);
    if (!parameter) return state;
    state.known = true;
    if (const F* format = F::From(parameter)) {
        auto property = [&](F::Property p) { return format->GetProperty(p).Dereference(); };
        for (F::Property p : {F::kBold, F::kItalic, F::kUnderline, F::kBullet}) {
            if (CommandIdOf(property(p)) != int32_t(id)) continue;
            state.enabled = IsDefined(property(p));
            state.checked = state.enabled && property(p)->ToBoolean();
            return state;
        }
        const int32_t alignId = CommandIdOf(property(F::kAlign));
        // Alignment uses four consecutive ids from the one stored. With 40 stored, 40 to 43 mean
        // left, center, right and justify, so 42 is checked when the text is "right". The range
        // test also keeps the array index within 0 to 3.
        if (alignId > 0 && int32_t(id) >= alignId && int32_t(id) <= alignId + 3) {
            static const char16_t* const kAlignments[] = {u"left", u"center", u"right", u"justify"};
            state.enabled = IsDefined(property(F::kAlign));
            state.checked = state.enabled && property(F::kAlign)->ToText() == kAlignments[id - uint32_t(alignId)];
            return state;
        }
        const int32_t indentId = CommandIdOf(property(F::kBlockIndent));
        // Two consecutive ids: the stored one is decrease, the next is increase.
        if (indentId > 0 && (int32_t(id) == indentId || int32_t(id) == indentId + 1)) {
            // Decrease needs an indent above 0; increase works from 0 (and from none).
            const VQRenderActionObject* indent = property(F::kBlockIndent);
            state.enabled = int32_t(id) == indentId + 1 || (IsDefined(indent) && indent->ToNumber() > 0);
            return state;
        }
        if (CommandIdOf(property(F::kLeading)) == int32_t(id)) {
            state.enabled = IsDefined(property(F::kLeading));
            return state;
        }
        // The id belongs to none of the properties tested above, so the earlier known is taken
        // back.
        state.known = false;
        return state;
    }
    state.enabled = true;
    state.checked = parameter->GetType() == kActionBoolean && parameter->ToBoolean();
    return state;
}

// Here the control's keys name a sequence action of the design element rather than a parameter.
// The selection must be a movie clip with an actor around it, and the element comes from that
// actor's first action. These lookups finish before the transaction opens, so a failure there
// records no undo step.
bool VQCustomPropertyControls::OnCreateCustomAction(uint32_t id) {
    VQCPresentation* p = m_stage.GetPresentation();
    VQPropertyControl control;
    if (!p || !m_host.GetControl(id, true, control) || control.keys.empty()) return false;
    VQPlayerDisplayObject* selected = m_stage.GetSelectedActor();
    if (!selected || !VQRenderActionMovieClipEx::From(selected)) return false;
    VQPlayerDisplayObject* actor = selected->FindAncestorWithMember(VQString(u"VQActor"), true, true);
    VQRenderActionMovieClipEx* actorClip = actor ? VQRenderActionMovieClipEx::From(actor) : nullptr;
    if (!actorClip) return false;
    const int32_t actorId = actorClip->GetUniqueInstanceId();
    auto* first = dynamic_cast<VQCPresentationPointAction*>(p->FindActorFirstAction(actorId, false));
    auto* element = first ? dynamic_cast<VQCAssetDesignElement*>(first->GetAsset()) : nullptr;
    const VQString name = VQString::FromUtf8(control.keys);
    VQCAsset* custom = element ? element->FindSequenceAction(name) : nullptr;
    if (!custom) return false;
    VQString fullPath;
    selected->GetPath(fullPath);
    const VQString path = VQTextEditor::RelativeClipPath(fullPath);
    // The step names the action as the theme's menu shows it.
    const auto* described = VQDynamicCast<VQCAssetSequenceAction>(custom);
    // An empty menu prompt, or an asset that is not a VQCAssetSequenceAction, falls back to the
    // asset's name. The same text labels the undo step and becomes the caption.
    const VQString shown =
        described && !described->GetMenuPrompt().IsEmpty() ? described->GetMenuPrompt() : custom->GetName();
    VQPresentationPointAction* created = nullptr;
    {
        // Creation, caption, target path and container data share one transaction, so a single
        // undo takes them all back.
        VQUndoTransaction step(VQTextStringWith(VQTextText::kCreateAction, shown).c_str());
        created = p->AddActorAction(actorId, element, name, VQString(), 0);
        // Its display name makes it a theme's own action, with a category of its own.
        if (created) created->SetCaption(shown);
        // A target path is needed only when the selection is a clip inside the actor; a path equal
        // to the actor's name means the actor itself.
        if (created && !path.IsEmpty() && path != actor->GetName()) created->SetTargetPath(path);
        if (created) {
            if (auto* clip = dynamic_cast<VQPlayerMovieClip*>(actor))
                VQCAssetContentContainer::CreateContainerActionData(false, clip, actorId, created, p);
        }
    }
    if (!created) return false;
    // The stage is refreshed before the selection is made, so the new action is selected on an
    // up-to-date stage.
    m_stage.RefreshStage(true);
    // The new action is the selection, with its own controls showing its values.
    m_stage.SelectSequenceAction(created, true, false);
    m_host.RenderActor(actorId);
    return true;
}
