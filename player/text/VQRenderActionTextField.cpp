// The text field as an object: construction and defaults, the binding to its
// definition, re-layout requests, listeners and events, variable binding, size changes,
// teardown, and what its definition's drawing reads of it.

#include "player/text/VQRenderActionTextField.h"

#include <algorithm>

#include "player/core/VQRenderer.h"
#include "player/display/VQRenderActionButton.h"
#include "player/text/VQEngineFonts.h"
#include "player/text/VQTextFormatOps_p.h"
#include "render/shape/VQRenderShapeDef.h"
#include "script/builtins/VQRenderActionListenerObject.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextFieldDef.h"

namespace {
// The text area lies this far inside the definition rectangle on every side.
constexpr int32_t kTextAreaInset = 40;

// An empty rectangle comes back unchanged, so a field without a box gets no negative text area.
// Otherwise every side moves inwards: 0, 0, 2000, 400 shrunk by 40 gives 40, 40, 1960, 360.
VQRect Shrunk(const VQRect& rect, int32_t by) {
    if (rect.IsEmpty()) return rect;
    return VQRect(rect.left + by, rect.top + by, rect.right - by, rect.bottom - by);
}
}  // namespace

const char16_t* const VQRenderActionTextField::kPropertyNames[kPropertyCount] = {
    u"autoSize",  u"background",    u"backgroundColor", u"border",      u"borderColor", u"bottomScroll",
    u"condenseWhite", u"embedFonts", u"hscroll",        u"html",        u"htmlText",    u"length",
    u"maxChars",  u"maxhscroll",    u"maxscroll",       u"multiline",   u"password",    u"restrict",
    u"scroll",    u"selectable",    u"text",            u"textColor",   u"textHeight",  u"textWidth",
    u"type",      u"variable",      u"wordWrap",        u"onChanged",   u"onKillFocus", u"onScroller",
    u"onSetFocus", u"uniformScaling",
};

// ---- construction ----

VQRenderActionTextField::VQRenderActionTextField(VQRenderer* player)
    : VQPlayerDisplayObject(kActionTextField, player) {
    // The caret stays on its record while records go in and out before it.
    m_chars.FollowPointer(&m_caret);
    // ResetFields does not write kRestrict, so the null stored after it also survives the later
    // resets in Create, CreateDetached and OnChange.
    ResetFields(false);
    // A new field restricts nothing: restrict reads null.
    StoreProperty(kRestrict, VQRenderActionObject(nullptr));
}

// The heap adopts the field before anything else is done with it; placement comes next, then the
// defaults. The box given by the caller goes in last because ResetFields empties m_definitionRect.
// With a null rect the box stays empty here.
VQRenderActionTextField* VQRenderActionTextField::Create(VQRenderer* player, VQRenderActionButton* parent,
                                                         const VQRenderPlaceObject& placement,
                                                         VQRenderDictionary* dictionary, const VQRect* rect) {
    auto* field = VQGetActionHeap().Adopt(new VQRenderActionTextField(player), player);
    field->InitFromPlacement(parent, placement, dictionary);
    field->ResetFields(false);
    // A field made by script takes its box from the script; its definition follows.
    if (rect) field->m_definitionRect = *rect;
    return field;
}

// Makes a field with no parent, placement or definition. With a null player it gets neither
// prototype nor constructor, since both are looked up through the player.
VQRenderActionTextField* VQRenderActionTextField::CreateDetached(VQRenderer* player) {
    auto* field = VQGetActionHeap().Adopt(new VQRenderActionTextField(player), player);
    if (player)
        if (VQRenderActionObject* prototype = player->GetTypePrototype(kActionTextField))
            field->SetMember(VQActionName::Proto(), VQRenderActionObject(prototype), kMemberHidden);
    field->ResetFields(false);
    return field;
}

// Follows references before looking at the type, so a value that refers to a field is accepted as
// well as the field itself. Null or another type gives null.
VQRenderActionTextField* VQRenderActionTextField::From(VQRenderActionObject* value) {
    if (!value) return nullptr;
    value = value->Dereference();
    if (value->GetType() != kActionTextField) return nullptr;
    return dynamic_cast<VQRenderActionTextField*>(value);
}

VQRenderActionTextField::~VQRenderActionTextField() { VQRenderActionTextField::Clear(); }

// Puts flags, requests, colours, rectangles, selection, most properties and the default format
// back to their starting values. Records, lines, listeners, event handlers and the text, htmlText,
// variable and restrict properties are not touched, so a caller that needs those renewed must do
// it afterwards, as InitFromDefinition does for text and variable. With releaseFormat the default
// format also lets go of its font definition.
void VQRenderActionTextField::ResetFields(bool releaseFormat) {
    SetTypeCode(kActionTextField);
    if (m_player) {
        if (VQRenderActionObject* prototype = m_player->GetTypePrototype(kActionTextField))
            SetMember(VQActionName::Proto(), VQRenderActionObject(prototype), kMemberHidden);
        // The constructor member is set only if the global object has a TextField that is not
        // undefined; otherwise the field goes without one.
        VQRenderActionObject textField;
        if (VQRenderActionObject* global = m_player->GetGlobalObject();
            global && global->GetMember(u"TextField", textField) && !textField.Dereference()->IsUndefined())
            SetMember(VQActionName::Constructor(), textField, kMemberHidden);
    }
    if (releaseFormat) {
        m_currentFormat.Set(nullptr);
        m_defaultFormat.ClearFontDef(false);
    }
    m_textFill.Init();
    m_textFill.owner = this;
    m_textFill.order = -1;
    m_hitFill.Init();
    m_hitFill.owner = this;
    m_hitFill.fillKind = VQRasterFillStyle::kKindSolid;

    m_fieldFlags = 0;
    m_requests = 0;
    m_currentFormat.Set(nullptr);
    m_caretVisible = false;
    m_caret = nullptr;
    m_baseOffset = m_translation = m_scrollOffset = VQPoint(0, 0);
    m_selectionAnchor = m_selectionFocus = m_selectionBegin = m_selectionEnd = -1;
    m_editCallback = nullptr;
    m_editCookie = nullptr;
    if (m_chars.IsEmpty()) ComputeCaretBox();

    m_contentRect.SetEmpty();
    m_bounds.SetEmpty();
    m_textArea.SetEmpty();
    m_definitionRect.SetEmpty();

    // Script sees these colours without their low byte: the stores below shift right by 8, so the
    // border's 0x000000FF reads as 0.
    m_backgroundColor = 0xFFFFFFFF;
    m_borderColor = 0x000000FF;
    m_textColor = 0;

    StoreProperty(kAutoSize, VQRenderActionObject(false));
    StoreProperty(kBackground, VQRenderActionObject(false));
    StoreProperty(kBackgroundColor, VQRenderActionObject(int32_t(m_backgroundColor >> 8)));
    StoreProperty(kBorder, VQRenderActionObject(false));
    StoreProperty(kBorderColor, VQRenderActionObject(int32_t(m_borderColor >> 8)));
    StoreProperty(kBottomScroll, VQRenderActionObject(int32_t(0)));
    StoreProperty(kCondenseWhite, VQRenderActionObject(false));
    StoreProperty(kEmbedFonts, VQRenderActionObject(true));
    StoreProperty(kHScroll, VQRenderActionObject(int32_t(0)));
    StoreProperty(kHtml, VQRenderActionObject(false));
    StoreProperty(kLength, VQRenderActionObject(int32_t(0)));
    StoreProperty(kMaxChars, VQRenderActionObject(int32_t(0)));
    StoreProperty(kMaxHScroll, VQRenderActionObject(int32_t(0)));
    StoreProperty(kMaxScroll, VQRenderActionObject(int32_t(0)));
    StoreProperty(kMultiline, VQRenderActionObject(true));
    StoreProperty(kPassword, VQRenderActionObject(false));
    // Vertical scroll counts lines from 1, while hscroll above starts at 0.
    StoreProperty(kScroll, VQRenderActionObject(int32_t(1)));
    StoreProperty(kSelectable, VQRenderActionObject(false));
    StoreProperty(kTextColor, VQRenderActionObject(int32_t(m_textColor >> 8)));
    StoreProperty(kTextHeight, VQRenderActionObject(int32_t(0)));
    StoreProperty(kTextWidth, VQRenderActionObject(int32_t(0)));
    StoreProperty(kType, VQRenderActionObject(u"dynamic"));
    StoreProperty(kWordWrap, VQRenderActionObject(false));
    StoreProperty(kUniformScaling, VQRenderActionObject(false));
    m_scrollChanged = m_scrollerNextFrame = false;
    // Covers the slots that had no store above, such as text, variable and the handlers;
    // StoreProperty has already done this for the others.
    for (VQRenderActionObject& value : m_properties) value.SetOwnerRenderer(m_player);

    using F = VQRenderActionTextFormat;
    // The default format gets a value for font, size, style, margins and the rest, so later
    // readers find something there even when the definition is silent. ResetDefaultFont takes its
    // font name, bold and italic from these values.
    VQSetTextFormatAlign(m_defaultFormat, u"left");
    m_defaultFormat.SetProperty(F::kBullet, VQRenderActionObject(false));
    m_defaultFormat.SetProperty(F::kBlockIndent, VQRenderActionObject(int32_t(0)));
    m_defaultFormat.SetLeading(0);
    m_defaultFormat.SetProperty(F::kIndent, VQRenderActionObject(int32_t(0)));
    m_defaultFormat.SetProperty(F::kLeftMargin, VQRenderActionObject(int32_t(0)));
    m_defaultFormat.SetProperty(F::kRightMargin, VQRenderActionObject(int32_t(0)));
    m_defaultFormat.SetProperty(F::kUnderline, VQRenderActionObject(false));
    m_defaultFormat.SetProperty(F::kItalic, VQRenderActionObject(false));
    m_defaultFormat.SetProperty(F::kBold, VQRenderActionObject(false));
    m_defaultFormat.SetProperty(F::kTarget, VQRenderActionObject(u""));
    m_defaultFormat.SetProperty(F::kUrl, VQRenderActionObject(u""));
    m_defaultFormat.SetProperty(F::kColor, VQRenderActionObject(int32_t(0)));
    m_defaultFormat.SetProperty(F::kSize, VQRenderActionObject(int32_t(12)));
    m_defaultFormat.SetProperty(F::kFont, VQRenderActionObject(u"_serif"));
    m_savedBackground = false;
}

// Writes the slot and nothing more: no records are rebuilt and no layout is asked for. A caller
// that changes text this way has to follow with RebuildFromText, ParseHtml or Relayout, or the
// records keep showing the old text. The owner is set again after each assignment.
void VQRenderActionTextField::StoreProperty(Property p, const VQRenderActionObject& value) {
    m_properties[p].Assign(value);
    m_properties[p].SetOwnerRenderer(m_player);
}

// ---- the definition ----

VQRenderTextFieldDef* VQRenderActionTextField::GetFieldDefinition() const {
    // Null when there is no definition or it is of another kind; InitFromDefinition then leaves
    // the field as it is.
    return VQDynamicCast<VQRenderTextFieldDef>(m_definition);
}

// Drops the definition, whether shared or made by the field itself. The listener goes first, so a
// change sent while the definition is being let go does not come back into OnChange and rebuild
// the field. Does nothing when there is no definition, so Detach followed by Clear is fine.
void VQRenderActionTextField::LeaveDefinition() {
    VQRenderDefinition* old = m_definition;
    if (!old) return;
    old->RemoveListener(this);
    const bool owned = (m_fieldFlags & kOwnsDefinition) != 0;
    if (owned) old->AddRef();  // held across the unlock below
    VQPlayerDisplayObject::SetDefinition(nullptr);
    m_fieldFlags &= ~kOwnsDefinition;
    if (owned) {
        // An owned definition has two references to give back: the one taken a few lines up and
        // the one SetDefinition took when it made the definition. A shared definition gets neither
        // release.
        old->Release();  // the unlock's hold
        old->Release();  // the field's own reference
    }
}

// The result tells whether the argument differs from the definition held, not whether a new one
// was made. Passing null to a field that holds none returns false, yet an attached field still
// comes away with a definition of its own.
bool VQRenderActionTextField::SetDefinition(VQRenderDefinition* definition) {
    bool changed = false;
    if (definition != m_definition) {
        LeaveDefinition();
        VQPlayerDisplayObject::SetDefinition(definition);
        // Listening is what brings later edits of the definition to OnChange.
        if (definition) definition->AddListener(this);
        InitFromDefinition();
        changed = true;
    }
    // Teardown drops the definition without making one.
    if (!m_definition && m_player && !m_detached) {
        ResetDefaultFont();
        // This reference belongs to the field, and kOwnsDefinition records that. LeaveDefinition
        // reads the flag to decide on the release, so the reference and the flag must be set and
        // cleared together.
        auto* own = new VQRenderTextFieldDef;
        own->SetRefCounted();
        own->AddRef();
        VQPlayerDisplayObject::SetDefinition(own);
        m_fieldFlags |= kOwnsDefinition;
    }
    return changed;
}

// Copies the definition into the properties and the default format first, and only then builds the
// text and lays it out, so that the layout sees the final font, margins, wrapping and box. Lengths
// in the definition are in twips, twenty to a pixel, while the format holds whole pixels.
void VQRenderActionTextField::InitFromDefinition() {
    VQRenderTextFieldDef* definition = GetFieldDefinition();
    if (!definition) return;
    using F = VQRenderActionTextFormat;
    const uint32_t flags = definition->GetEditFlags();
    m_definitionRect = definition->GetBoundsField();
    if (!m_definitionRect.IsEmpty())
        m_definitionRect = VQRect(VQClampFieldPosition(m_definitionRect.left), VQClampFieldPosition(m_definitionRect.top),
                                  VQClampFieldPosition(m_definitionRect.right),
                                  VQClampFieldPosition(m_definitionRect.bottom));
    m_bounds = m_definitionRect;
    m_textArea = Shrunk(m_definitionRect, kTextAreaInset);
    // The one border flag switches on both the border and the background.
    if (flags & VQRenderTextFieldDef::flagBorder) {
        StoreProperty(kBorder, VQRenderActionObject(true));
        StoreProperty(kBackground, VQRenderActionObject(true));
        m_savedBackground = true;
    }
    StoreProperty(kType, VQRenderActionObject((flags & VQRenderTextFieldDef::flagReadOnly) ? u"dynamic" : u"input"));
    StoreProperty(kSelectable, VQRenderActionObject((flags & VQRenderTextFieldDef::flagNoSelect) == 0));
    // Stays false if the flag is missing, if the dictionary has no font under the id, or if the
    // font has no glyphs. SetNewTextFormat is told the opposite of it further down.
    bool hasFont = false;
    if (flags & VQRenderTextFieldDef::flagHasFont) {
        VQRenderFontDef* font = nullptr;
        if (m_dictionary)
            font = VQDynamicCast<VQRenderFontDef>(m_dictionary->GetDefinition(definition->GetFontId()));
        // The size is taken even if the font itself is not found. A height of 240 gives 12, and so
        // does 250, as the division drops the remainder.
        m_defaultFormat.SetProperty(F::kSize, VQRenderActionObject(int32_t(definition->GetFontHeight() / 20)));
        if (font) {
            // A font without glyphs only names a device font: it is found by that name.
            m_defaultFormat.SetProperty(F::kFont, VQRenderActionObject(font->GetFontName()));
            m_defaultFormat.SetProperty(F::kBold, VQRenderActionObject(font->IsBold()));
            m_defaultFormat.SetProperty(F::kItalic, VQRenderActionObject(font->IsItalic()));
            font->Lock();
            if (font->GetGlyphCount() > 0) {
                m_defaultFormat.SetFontDef(font);
                hasFont = true;
            }
            font->Unlock();
        }
    }
    if (flags & VQRenderTextFieldDef::flagHasTextColor) {
        // The low byte is dropped, as for the other colours that script reads: 0xFF0000FF becomes
        // 0xFF0000.
        m_defaultFormat.SetProperty(F::kColor, VQRenderActionObject(int32_t(definition->GetTextColor() >> 8)));
    }
    if (flags & VQRenderTextFieldDef::flagHasMaxLength)
        StoreProperty(kMaxChars, VQRenderActionObject(int32_t(definition->GetMaxLength())));
    if (flags & VQRenderTextFieldDef::flagHasLayout) {
        static const char16_t* const kAlignNames[] = {u"left", u"right", u"center", u"justify"};
        // Clamped because the value indexes the four names above: 2 gives center, and anything
        // over 3 gives justify.
        const int32_t align = std::clamp(definition->GetAlign(), 0, 3);
        VQSetTextFormatAlign(m_defaultFormat, kAlignNames[align]);
        m_defaultFormat.SetProperty(F::kLeftMargin, VQRenderActionObject(int32_t(definition->GetLeftMargin() / 20)));
        m_defaultFormat.SetProperty(F::kRightMargin,
                                    VQRenderActionObject(int32_t(definition->GetRightMargin() / 20)));
        m_defaultFormat.SetProperty(F::kIndent, VQRenderActionObject(int32_t(definition->GetIndent() / 20)));
        m_defaultFormat.SetLeading(definition->GetLeading() / 20);
    }
    // Set whether or not the layout flag is there, and taken as it stands, without the division by
    // 20 used for margins, indent and leading.
    m_defaultFormat.SetProperty(F::kLetterSpacing, VQRenderActionObject(int32_t(definition->GetSettingB())));
    // Without a name the slot is set to undefined rather than skipped. ResetFields does not clear
    // it, so a binding from an earlier definition would otherwise stay, and OnEnterFrame would go
    // on copying that variable into the text.
    if (!definition->GetVariableName().IsEmpty())
        StoreProperty(kVariable, VQRenderActionObject(definition->GetVariableName()));
    else
        StoreProperty(kVariable, VQRenderActionObject());
    StoreProperty(kWordWrap, VQRenderActionObject((flags & VQRenderTextFieldDef::flagWordWrap) != 0));
    StoreProperty(kMultiline, VQRenderActionObject((flags & VQRenderTextFieldDef::flagMultiline) != 0));
    // The definition's password bit masks the text.
    if (flags & VQRenderTextFieldDef::flagPassword) StoreProperty(kPassword, VQRenderActionObject(true));
    SetNewTextFormat(&m_defaultFormat, false, !hasFont);

    // Each branch stores the source text and then builds records from it: plain text through
    // RebuildFromText, markup through ParseHtml. A definition without text still stores an empty
    // string, which replaces what the field held before.
    if (!(flags & VQRenderTextFieldDef::flagHasText)) {
        StoreProperty(kText, VQRenderActionObject(u""));
        RebuildFromText();
    } else if (flags & VQRenderTextFieldDef::flagHTML) {
        StoreProperty(kHtmlText, VQRenderActionObject(definition->GetInitialText()));
        ParseHtml();
    } else {
        StoreProperty(kText, VQRenderActionObject(definition->GetInitialText()));
        RebuildFromText();
    }
    // The first pass lays out the new records so that the caret can be put on the first of them;
    // the second runs with the caret in place and a rebuild requested.
    LayoutPass(false);
    SetCaretRecord(m_chars.GetHead());
    m_requests |= kRebuildText;
    LayoutPass(false);
}

// Gives a field without a definition a usable state: text area and bounds from the current box, a
// font for the default format, empty text and no bound variable. SetDefinition calls it just
// before it attaches a definition of the field's own.
void VQRenderActionTextField::ResetDefaultFont() {
    using F = VQRenderActionTextFormat;
    m_textArea = Shrunk(m_definitionRect, kTextAreaInset);
    m_bounds = m_definitionRect;
    const VQRenderActionObject* name = m_defaultFormat.GetProperty(F::kFont).Dereference();
    const bool bold = m_defaultFormat.GetProperty(F::kBold).Dereference()->ToBoolean();
    const bool italic = m_defaultFormat.GetProperty(F::kItalic).Dereference()->ToBoolean();
    // A font property that is not a string falls back to _serif. If no font is found, the default
    // format keeps whatever font definition it had.
    VQRenderFontDef* font = FindFont(name->IsString() ? name->GetString() : VQString(u"_serif"), bold, italic);
    if (font) m_defaultFormat.SetFontDef(font);
    SetNewTextFormat(&m_defaultFormat, false, true);
    StoreProperty(kText, VQRenderActionObject(u""));
    RebuildFromText();
    LayoutPass(false);
    SetCaretRecord(m_chars.GetHead());
    StoreProperty(kVariable, VQRenderActionObject());
    m_requests |= kRebuildText;
    LayoutPass(false);
}

// For the codes listed, the field is set up again from the definition as if new, so text typed or
// set by script gives way to the definition's initial text. The reset has to come first:
// InitFromDefinition writes several values only when their flag is set, and old ones would
// otherwise remain. Other codes are ignored.
void VQRenderActionTextField::OnChange(VQChangeObject*, int code, void*) {
    switch (code) {
    case VQRenderTextFieldDef::kPropAlign:
    case VQRenderTextFieldDef::kPropFontHeight:
    case VQRenderTextFieldDef::kPropFontId:
    case VQRenderTextFieldDef::kPropIndent:
    case VQRenderTextFieldDef::kPropInitialText:
    case VQRenderTextFieldDef::kPropLeading:
    case VQRenderTextFieldDef::kPropLeftMargin:
    case VQRenderTextFieldDef::kPropRightMargin:
    case VQRenderTextFieldDef::kPropTextColor:
    case VQRenderTextFieldDef::kPropSettingB:
        ResetFields(true);
        InitFromDefinition();
        break;
    default: break;
    }
}

// ---- re-layout requests ----

void VQRenderActionTextField::Relayout(uint32_t bits) {
    m_requests |= bits;
    // Only one of these branches runs, and a text rebuild wins over parsing markup, which wins
    // over the auto-size change. A caller that passes several bits gets the work of the first that
    // matches.
    if (bits & kRebuildText) {
        RebuildFromText();
        LayoutPass(false);
        // The rebuild is done, so its bit is taken out, or the next pass would be asked to do it
        // again. kLayoutFormats is left in its place, and Render looks for that bit too.
        m_requests = (m_requests & ~kRebuildText) | kLayoutFormats;
    } else if (bits & kParseHtml) {
        ParseHtml();
    } else if (bits & kAutoSizeChanged) {
        m_scrollOffset = VQPoint(0, 0);
        SetTranslation();
    }
    // With a negative auto-size mode only the parent's bounds are updated here. Bits still set,
    // such as kLayoutFormats, wait for Render, which runs the layout before it draws.
    if (GetAutoSizeMode() < 0) {
        if (m_parent) m_parent->UpdateBounds(m_parent);
    } else {
        LayoutPass(false);
    }
    // Invalidated both before and after the update, since the area the field covers may differ
    // between the two.
    Invalidate(false);
    UpdateAll();
    OnTransformChanged(false);
    Invalidate(false);
}

// m_translation is derived from the two offsets, so code that changes either must call this. A
// base of (40, 40) with a scroll of (0, -200) gives (40, -160).
void VQRenderActionTextField::SetTranslation() {
    m_translation = VQPoint(m_baseOffset.x + m_scrollOffset.x, m_baseOffset.y + m_scrollOffset.y);
}

void VQRenderActionTextField::SetText(const VQString& text) { SetPropertyValue(kText, VQRenderActionObject(text)); }

VQString VQRenderActionTextField::GetText() {
    // The records are the source here; the stored string is made anew from them before it is read.
    RebuildTextValue();
    return m_properties[kText].Dereference()->ToText();
}

// Turns the records back into the string script sees. Soft breaks and the end marker are layout
// only and are left out, and a paragraph break becomes a line feed. The records a, soft break, b,
// paragraph break, c, end marker give "ab", a line feed and "c", with length 4.
void VQRenderActionTextField::RebuildTextValue() {
    if (m_chars.IsEmpty()) {
        StoreProperty(kText, VQRenderActionObject(u""));
        return;
    }
    std::u16string text;
    text.reserve(size_t(m_chars.GetCount()));
    for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node)) {
        const Record& record = node->record;
        if (record.IsSoftBreak() || record.IsEndMarker()) continue;
        text.push_back(record.IsParagraphBreak() ? char16_t(10) : char16_t(record.code));
    }
    StoreProperty(kLength, VQRenderActionObject(int32_t(text.size())));
    StoreProperty(kText, VQRenderActionObject(VQString(std::u16string_view(text))));
}

// The comparison ignores case, so "INPUT" counts as well; a type that is not a string means the
// field is not an input field.
bool VQRenderActionTextField::IsInput() const {
    const VQRenderActionObject* type = m_properties[kType].Dereference();
    return type->IsString() && type->GetString().CompareNoCase(u"input") == 0;
}

// ---- listeners and events ----

bool VQRenderActionTextField::AddListener(const VQRenderActionObject& listener) {
    // A listener is refused, with false, if the same object is already in the list. One whose
    // GetTarget is null is also refused when it is loosely equal to an entry.
    const VQRenderActionObject* target = listener.Dereference();
    for (const VQRenderActionObject& entry : m_listeners)
        if (entry.Dereference() == target || (!target->GetTarget() && LooseEquals(entry, listener))) return false;
    VQRenderActionObject held;
    held.Assign(*target);
    m_listeners.push_back(std::move(held));
    return true;
}

bool VQRenderActionTextField::RemoveListener(const VQRenderActionObject& listener) {
    // Matches by identity only, without the loose comparison AddListener uses. Erasing ends the
    // loop at once, so the invalidated iterator is not used again.
    const VQRenderActionObject* target = listener.Dereference();
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->Dereference() == target) {
            m_listeners.erase(it);
            return true;
        }
    }
    return false;
}

// Calls the field's own handler first, with the field as both this and the single argument, then
// the member called name on each listener, again with the field as argument. The own handler is
// called only if its slot holds a function.
void VQRenderActionTextField::SendEvent(Property handler, const char16_t* name) {
    if (!m_player) return;
    // Holds the field for the whole call, since a handler can drop the last other reference to it.
    VQRenderActionObject hold(this);
    VQRenderActionObject self(this);
    // A copy, so that a handler which replaces or clears its own property does not pull the
    // function away while it runs.
    const VQRenderActionObject own = m_properties[handler];
    if (own.Dereference()->GetType() == kActionFunction) {
        m_player->GetContext().GetStack().PushValue(self);
        CallFunctionWithThis(own, this, 1, nullptr);
    }
    // A handler may add or remove listeners: the call goes to those there at the start.
    const std::vector<VQRenderActionObject> listeners = m_listeners;
    for (const VQRenderActionObject& listener : listeners)
        VQCallScriptMember(const_cast<VQRenderActionObject&>(listener).Dereference(), name, {&self});
}

// Sends onScroller once for a pending change. While the field lacks focus the change is not lost:
// m_scrollChanged stays set and a later call sends it.
void VQRenderActionTextField::SendScrollerIfDue() {
    if (!m_scrollChanged || !HasFlag(kFocused) || m_sendingScroller || m_scrollerNextFrame) return;
    // Cleared first: a handler that changes the text or the scroll again gets one event
    // for that change, not one for this change over again. It gets it in the next frame:
    // the text setter lays out inside the handler, and sent from there (or at the next
    // layout of the same frame), a handler that adds a line would run without end.
    m_scrollChanged = false;
    // Suppose a handler adds a line. The layout inside it sets m_scrollChanged again, and the
    // nested call returns early because m_sendingScroller is set. On the way out the destructor
    // copies the change to m_scrollerNextFrame, which blocks further sends until OnEnterFrame
    // clears it. The destructor also runs if the handler leaves by an exception.
    struct Sending {
        VQRenderActionTextField& field;
        explicit Sending(VQRenderActionTextField& f) : field(f) { field.m_sendingScroller = true; }
        ~Sending() {
            field.m_sendingScroller = false;
            field.m_scrollerNextFrame = field.m_scrollChanged;
        }
    } sending(*this);
    SendEvent(kOnScroller, u"onScroller");
}

// ---- variable binding ----

void VQRenderActionTextField::OnEnterFrame() {
    // A change the onScroller handlers made themselves.
    m_scrollerNextFrame = false;
    // Comes before the checks on the variable, so a field without a binding gets its postponed
    // event too.
    SendScrollerIfDue();
    const VQRenderActionObject* variable = m_properties[kVariable].Dereference();
    if (!variable->IsString() || variable->GetString().IsEmpty() || !m_player || !m_parent) return;
    VQRenderActionMovieClip* clip = VQAsMovieClip(m_parent);
    if (!clip) return;
    VQRenderActionObject hold(this);
    // The variable's name is resolved in the timeline scope of the parent clip, so a plain name
    // means a variable of the clip the field sits on.
    VQRenderActionContext context(m_player);
    context.SetGlobal(m_player->GetGlobalObject());
    context.SetScope(clip->GetTimelineScope());
    VQRenderActionObject value;
    // A name that does not resolve, or resolves to undefined, leaves the text as it is instead of
    // blanking it.
    if (!ResolveTargetValue(context, *variable, value)) return;
    const VQRenderActionObject* found = value.Dereference();
    if (found->IsUndefined()) return;
    const VQString text = found->ToText();
    // This runs every frame; without the comparison an unchanged variable would cause a full
    // rebuild and layout each time.
    if (text == m_properties[kText].Dereference()->ToText()) return;
    StoreProperty(kText, VQRenderActionObject(text));
    Relayout(kRebuildText);
}

// ---- size ----

void VQRenderActionTextField::SetWidth(double pixels) { Resize(pixels, true); }

void VQRenderActionTextField::SetHeight(double pixels) { Resize(pixels, false); }

// Moves only the right or bottom edge; left and top stay. With left at 100, a width of 50 pixels
// is 1000 twips, so right becomes 1100 and the text area ends at 1060. NaN is turned away because
// the clamp would let it through and its conversion to an integer is undefined. Negative sizes
// become 0.
void VQRenderActionTextField::Resize(double pixels, bool width) {
    if (m_definitionRect.IsEmpty() || VQRenderActionObject::IsNaNValue(pixels)) return;
    const auto twips = int32_t(std::clamp(pixels * 20.0, 0.0, double(kMaxFieldPosition)));
    if (width)
        m_definitionRect.right = m_definitionRect.left + twips;
    else
        m_definitionRect.bottom = m_definitionRect.top + twips;
    m_textArea = Shrunk(m_definitionRect, kTextAreaInset);
    m_bounds = m_definitionRect;
    Invalidate(false);
    UpdateAll();
    Invalidate(false);
    LayoutPass(true);
}

// ---- teardown ----

void VQRenderActionTextField::Clear() {
    // Every line keeps pointers to character nodes, so the lines go before the records. The
    // destructor ends here as well, possibly after an earlier Clear, so each step has to cope with
    // a field that is already empty.
    LeaveEditedField();
    m_listeners.clear();
    m_lines.clear();
    m_caret = nullptr;
    m_chars.RemoveAll();
    m_currentFormat.Set(nullptr);
    m_scriptNewFormat.Set(nullptr);
    m_givenTabStops.Set(nullptr);
    m_parseFormats.clear();
    m_spareFormats.clear();
    m_restrict.clear();
    // Set before the definition is dropped and the base class clears itself: SetDefinition makes
    // no replacement definition for a detached field.
    m_detached = true;
    LeaveDefinition();
    m_defaultFormat.ClearFontDef(false);
    for (VQRenderActionObject& value : m_properties) value.SetUndefined();
    VQPlayerDisplayObject::Clear();
}

// A lighter teardown than Clear: definition, current format and font are let go, while records,
// lines, listeners and property values are not touched here.
void VQRenderActionTextField::Detach() {
    LeaveEditedField();
    m_detached = true;
    LeaveDefinition();
    m_currentFormat.Set(nullptr);
    m_defaultFormat.ClearFontDef(false);
    VQPlayerDisplayObject::Detach();
}

// Reports the script values and counted formats the field holds. A new member that holds either
// has to be added here, or the visitor will not learn of that reference.
void VQRenderActionTextField::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQPlayerDisplayObject::VisitReferences(visitor);
    for (VQRenderActionObject& value : m_properties) value.VisitReferences(visitor);
    for (VQRenderActionObject& listener : m_listeners) listener.VisitReferences(visitor);
    auto visit = [&](VQRenderActionTextFormat* format) {
        // The current format can be the field's own default format, which is not counted. It is
        // skipped here and visited through its own references at the end.
        if (format && format->IsCounted()) visitor.Visit(format);
    };
    visit(m_currentFormat.Get());
    visit(m_scriptNewFormat.Get());
    visit(m_givenTabStops.Get());
    for (VQCountedFormat& format : m_parseFormats) visit(format.Get());
    for (VQCountedFormat& format : m_spareFormats) visit(format.Get());
    m_chars.ForEachFormat(visit);
    for (const auto& line : m_lines) {
        visit(line.GetFormat());
        if (line.bullet) visit(line.bullet->format.Get());
    }
    m_defaultFormat.VisitReferences(visitor);
}

// ---- drawing ----

bool VQRenderActionTextField::IsEditedField() const {
    // Both the flag and the player's pointer must agree, so a field still in edit mode no longer
    // counts once the player edits another.
    return (m_fieldFlags & kEditMode) && m_player && m_player->GetEditedTextField() == this;
}

void VQRenderActionTextField::Render(const VQDrawState& state) {
    // The edited field lies above every level: the player draws it after them.
    if (IsEditedField() && !state.asClip && !m_player->IsDrawingEditedField()) return;
    // Carries out layout that Relayout left pending. It comes before the visibility test below, so
    // a hidden field is brought up to date too.
    if (m_requests & (kRebuildText | kLayout | kLayoutFormats | kAutoSizeChanged)) LayoutPass(false);
    if (m_fieldFlags & kEditMode) {
        if (m_player && m_player->IsPaused()) UpdateCaret(true);
        RefreshEditBackground();
    }
    // A field used as a clip is drawn even when hidden, since its shape is still needed.
    if (!m_visible && !state.asClip) return;
    // The clip record is valid only during this call: it is cleared here and again at the end, and
    // GetClipRecord returns null outside drawing, for a clip and for the edited field.
    m_clipRecord = nullptr;
    if (VQRasterizer* rasterizer = GetActiveRasterizer(); rasterizer && !state.asClip && !IsEditedField()) {
        if (VQRasterFillStyle* clip = rasterizer->NewFillStyles(1)) {
            clip->order = -1;
            clip->owner = this;
            clip->clipChain = state.clipChain;
            m_clipRecord = clip;
        }
    }
    // The edited field draws itself, never its cached picture, which shows the text as it
    // was before the edit.
    const bool edited = IsEditedField();
    // Only the bit as it was is put back, so a cache that was not valid before does not become
    // valid through this.
    const uint32_t cacheValid = m_displayFlags & kCacheValid;
    if (edited) m_displayFlags &= ~kCacheValid;
    VQPlayerDisplayObject::Render(state);
    if (edited && DrawsThroughCache()) m_displayFlags |= cacheValid;
    m_clipRecord = nullptr;
}

VQRasterFillStyle* VQRenderActionTextField::GetClipRecord() { return m_clipRecord; }

// An index outside the table gives 0x000000FF, the same value the border colour starts with.
uint32_t VQRenderActionTextField::GetColorAt(int32_t index) {
    if (index < 0 || index >= int32_t(m_colors.size())) return 0x000000FF;
    return m_colors[size_t(index)];
}

VQRect VQRenderActionTextField::GetLineRect(int32_t line) {
    if (line < 0 || line >= int32_t(m_lines.size())) return VQRect();
    return GetLineRectOf(m_lines[size_t(line)]);
}

void VQRenderActionTextField::FillGlyphRecord(VQTextGlyphRecord& out, const Record& record, int32_t x,
                                              const Line& line) {
    VQRenderActionTextFormat* format = FormatOf(record);
    if (!format || format != m_drawnFormat) {
        // Size and colour are looked up only when the format changes, so a stretch of characters
        // sharing one format costs one lookup. This relies on both depending on the format alone.
        // Records without a format are looked up every time.
        m_drawnFormat = format;
        m_drawnSize = SizeOf(record);
        m_drawnColorIndex = ColorIndexOf(record);
    }
    out.x = x;
    out.y = line.baseline;
    out.size = m_drawnSize;
    out.colorIndex = m_drawnColorIndex;
    out.glyph = dynamic_cast<VQRenderShapeDef*>(GlyphOf(record));
    out.alignmentCode = format ? format->GetAlignmentCode() : 0;
    out.underline = format && format->GetProperty(VQRenderActionTextFormat::kUnderline).Dereference()->ToBoolean();
    VQRenderFontDef* font = format ? format->GetFontDef() : nullptr;
    out.fontInTwentieths = font && font->UnitsPerTwentieth() == 20;
    out.selected = record.HasFlag(Record::kSelected);
}

// The list holds the line's bullet, or nothing. It is a scratch buffer: the reference is good
// until the next call, which refills it.
const std::vector<VQTextGlyphRecord>& VQRenderActionTextField::GetRunRecords(int32_t line) {
    m_runScratch.clear();
    m_runScratchRecord = nullptr;
    m_runScratchLine = -1;
    // Forgotten at the start of each list, so that a format changed since the last drawing is read
    // again.
    m_drawnFormat = nullptr;
    if (line < 0 || line >= int32_t(m_lines.size())) return m_runScratch;
    const Line& l = m_lines[size_t(line)];
    if (l.bullet && l.bullet->HasGlyph()) {
        m_runScratch.emplace_back();
        FillGlyphRecord(m_runScratch.back(), *l.bullet, l.bullet->x, l);
        m_runScratch.back().selected = false;
        // Kept so that ScratchRecordOf can find the way back from the glyph record to the bullet.
        // The pointer is good only as long as the line keeps this bullet.
        m_runScratchRecord = l.bullet.get();
        m_runScratchLine = line;
    }
    return m_runScratch;
}

const std::vector<VQTextGlyphRecord>& VQRenderActionTextField::GetCharRecords(int32_t line) {
    m_charScratch.clear();
    m_charScratchRecords.clear();
    m_charScratchLine = -1;
    m_drawnFormat = nullptr;
    if (line < 0 || line >= int32_t(m_lines.size())) return m_charScratch;
    const Line& l = m_lines[size_t(line)];
    m_charScratchLine = line;
    // Gives one x for each character of the line, in the same order; the loop below walks both
    // lists in step.
    LineXs(l, m_xScratch);
    size_t at = 0;
    for (Node* node : l.characters) {
        m_charScratch.emplace_back();
        FillGlyphRecord(m_charScratch.back(), node->record, m_xScratch[at++], l);
        // Pushed once per glyph record, so that the same index in both lists means the same
        // character; Behind depends on this.
        m_charScratchRecords.push_back(&node->record);
    }
    return m_charScratch;
}

namespace {
// The record behind a glyph record of one of the scratch lists, or null.
template <typename Records>
const VQRenderCharacterRecord* Behind(const std::vector<VQTextGlyphRecord>& scratch, const Records& records,
                                      const VQTextGlyphRecord& glyph) {
    // The glyph is found by its address, not its contents: the third element of the scratch list
    // gives records[2]. A copy of a glyph record lies outside the list and gives null.
    if (scratch.empty() || &glyph < scratch.data() || &glyph >= scratch.data() + scratch.size()) return nullptr;
    const size_t index = size_t(&glyph - scratch.data());
    return index < records.size() ? records[index] : nullptr;
}
}  // namespace

// A glyph record of the scratch lists: its record and line (null when it is none of theirs).
const VQRenderCharacterRecord* VQRenderActionTextField::ScratchRecordOf(const VQTextGlyphRecord& glyph,
                                                                        const Line*& line) const {
    const Record* record = Behind(m_charScratch, m_charScratchRecords, glyph);
    int32_t index = m_charScratchLine;
    if (!record) {
        // Wrapped in a list of one so that the same search serves for the bullet.
        const std::vector<const Record*> bullet{m_runScratchRecord};
        record = Behind(m_runScratch, bullet, glyph);
        index = m_runScratchLine;
    }
    line = index >= 0 && index < int32_t(m_lines.size()) ? &m_lines[size_t(index)] : nullptr;
    return record;
}

// Takes a glyph record by reference from the list GetRunRecords or GetCharRecords last returned.
// Any other gives an empty rectangle.
VQRect VQRenderActionTextField::GetCharRect(const VQTextGlyphRecord& glyph) {
    const Line* line = nullptr;
    const Record* record = ScratchRecordOf(glyph, line);
    return record ? RecordRectAt(*record, glyph.x, line, true) : VQRect();
}

VQRect VQRenderActionTextField::GetUnderlineRect(const VQTextGlyphRecord& glyph) {
    const Line* line = nullptr;
    const Record* record = ScratchRecordOf(glyph, line);
    return record ? UnderlineRectAt(*record, glyph.x, line) : VQRect();
}

VQRect VQRenderActionTextField::GetUpdateRect() {
    VQRasterizer* rasterizer = GetActiveRasterizer();
    if (!rasterizer || !m_player) return VQRect();
    // The rasterizer's dirty region, back on the stage.
    VQRect device(rasterizer->GetDirtyLeft(), rasterizer->GetDirtyTop(), rasterizer->GetDirtyRight(),
                  rasterizer->GetDirtyBottom());
    if (device.IsEmpty()) return VQRect();
    // The dirty region is in device coordinates, so it is taken back through the inverse of the
    // render matrix. With a matrix that only doubles, 100 to 300 comes back as 50 to 150.
    VQRenderMatrix inverse = GetRenderMatrix();
    inverse.Invert();
    VQRect stage;
    inverse.TransformRect(stage, device);
    return stage;
}
