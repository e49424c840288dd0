// The script interface of text fields: the TextField prototype's methods and property
// accessors, the TextField constructor, and the movie clip's createTextField.

#include <climits>
#include <cmath>
#include <utility>

#include "player/core/VQRenderer.h"
#include "player/display/VQDisplayObjectPrototype.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQTextFieldPrototype.h"
#include "player/text/VQTextFormatOps_p.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionNames.h"

using F = VQRenderActionTextFormat;
using Field = VQRenderActionTextField;

namespace {
constexpr uint32_t kMethodFlags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;

int32_t WholeNumber(const VQRenderActionObject& value) {
    const double d = value.Dereference()->ToNumber();
    if (VQRenderActionObject::IsNaNValue(d)) return 0;
    return int32_t(std::clamp(d, -2147483648.0, 2147483647.0));
}

// The index after a character's (the largest index has none after it).
int32_t OneAfter(int32_t index) { return index == INT32_MAX ? index : index + 1; }

// A TextFormat for script: owned by the script heap, with TextFormat's prototype.
void ReturnFormat(VQRenderActionContext& context, VQRenderActionTextFormat* format) {
    VQRenderActionObjectClass::SetClassPrototype(context, format, VQRenderActionObject(u"TextFormat"));
    context.SetResult(VQRenderActionObject(format));
}

// Null when the script's this is not a text field. Script can call a prototype method on some
// other object, so the natives that use this test the result.
Field* ThisField(VQRenderActionContext& context) { return Field::From(context.GetThis()); }

// The first argument (the rest dropped); false when none was given.
bool FirstArgument(VQRenderActionContext& context, int argumentCount, VQRenderActionObject& out) {
    // The arguments are read and the rest dropped before the caller looks at this, so a native
    // that then returns early has still consumed its arguments.
    VQActionArguments arguments(context, argumentCount);
    const bool given = arguments.Next(out);
    arguments.DropRest();
    return given;
}

// ---- methods ----

void NativeAddListener(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject listener;
    const bool given = FirstArgument(context, argumentCount, listener);
    if (Field* field = ThisField(context); field && given) field->AddListener(listener);
}

void NativeRemoveListener(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject listener;
    const bool given = FirstArgument(context, argumentCount, listener);
    Field* field = ThisField(context);
    if (!field) return;
    // A field called without an argument answers false, because given short-circuits the removal.
    // Without a field the native returned above and sets no result.
    context.SetResult(VQRenderActionObject(given && field->RemoveListener(listener)));
}

void NativeGetFontList(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
}

void NativeGetNewTextFormat(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (Field* field = ThisField(context)) ReturnFormat(context, field->NewTextFormatObject());
}

// The argument count chooses the range passed on: none gives -1 and -1, getTextFormat(3) gives 3
// and 4, and getTextFormat(3, 7) gives 3 and 7. The end lies one past the last character, so a
// single index covers exactly one character.
void NativeGetTextFormat(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject first, second;
    const bool hasFirst = arguments.Next(first);
    const bool hasSecond = hasFirst && arguments.Next(second);
    arguments.DropRest();
    Field* field = ThisField(context);
    if (!field) return;
    int32_t begin = -1, end = -1;
    if (hasSecond) {
        begin = WholeNumber(first);
        end = WholeNumber(second);
    } else if (hasFirst) {
        begin = WholeNumber(first);
        end = OneAfter(begin);
    }
    ReturnFormat(context, field->GetRangeTextFormat(begin, end));
}

void NativeRemoveTextField(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    Field* field = ThisField(context);
    // A field at a negative depth is left in place, as is one that has already been removed.
    if (!field || field->GetDepth() < 0 || field->IsRemoved()) return;
    // This reference keeps the field alive while Remove detaches it. The parent is fetched before
    // the removal, while the field is still attached, because its bounds are brought up to date
    // afterwards.
    VQRenderActionObject hold(field);
    VQRenderActionButton* parent = field->GetParent();
    field->Remove(false, true);
    if (parent) parent->UpdateBounds(parent);
}

void NativeReplaceSel(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject text;
    const bool given = FirstArgument(context, argumentCount, text);
    Field* field = ThisField(context);
    // Only a string replaces the selection: replaceSel(5) does nothing, as the number is not
    // converted. The test stands before DeleteSelection so that a refused argument leaves the
    // selected text alone.
    if (!field || !given || !text.Dereference()->IsString()) return;
    VQRenderActionObject hold(field);
    field->DeleteSelection();
    field->InsertText(text.Dereference()->GetString());
}

void NativeSetNewTextFormat(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject value;
    const bool given = FirstArgument(context, argumentCount, value);
    Field* field = ThisField(context);
    // From yields null for a value that is not a TextFormat, and the call is then ignored and the
    // field's format for new text stays as it was.
    VQRenderActionTextFormat* format = given ? VQRenderActionTextFormat::From(&value) : nullptr;
    if (!field || !format) return;
    field->SetNewTextFormatFromScript(format);
}

// The format is the last of at most three arguments, and the ones before it give the range.
// setTextFormat(f) passes 0 and -1, setTextFormat(2, f) passes 2 and 3, and setTextFormat(2, 5, f)
// passes 2 and 5. Anything after the third argument is dropped.
void NativeSetTextFormat(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject values[3];
    int count = 0;
    while (count < 3 && arguments.Next(values[count])) ++count;
    arguments.DropRest();
    Field* field = ThisField(context);
    if (!field || count == 0) return;
    // With count arguments read, the format sits at index count - 1. If that value is not a
    // TextFormat nothing is applied, even when an earlier argument was one.
    VQRenderActionTextFormat* format = VQRenderActionTextFormat::From(&values[count - 1]);
    if (!format) return;
    int32_t begin = 0, end = -1;
    if (count == 2) {
        begin = WholeNumber(values[0]);
        end = OneAfter(begin);
    } else if (count == 3) {
        begin = WholeNumber(values[0]);
        end = WholeNumber(values[1]);
    }
    VQRenderActionObject hold(field);
    field->ApplyTextFormat(format, begin, end);
}

// ---- accessors ----

template <int P>
void GetPropertyValue(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    // P is a template argument, so each property has a getter of its own and a plain function
    // pointer is enough to identify the property. An object that is not a field but reaches this
    // accessor reads undefined.
    if (Field* field = Field::From(object))
        field->GetPropertyForScript(Field::Property(P), result);
    else
        result.SetUndefined();
}

// Returns false for an object that is not a field, which reports the write as not taken. For a
// field it returns true even when SetPropertyValue finds nothing to change.
template <int P>
bool SetPropertyValue(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
    Field* field = Field::From(object);
    if (!field) return false;
    VQRenderActionObject hold(field);
    field->SetPropertyValue(Field::Property(P), value);
    return true;
}

// What the read-only properties do with a write: nothing (an own member of that name
// would hide the property from script).
bool RefuseWrite(VQRenderActionContext&, VQRenderActionObject*, const VQRenderActionObject&) { return true; }

// These values are derived from the text or its layout, and SetPropertyValue has no case for them.
// The answer selects both the setter and the member flags in InstallAccessors, so the two always
// agree.
bool IsReadOnly(int p) {
    return p == Field::kBottomScroll || p == Field::kLength || p == Field::kMaxHScroll || p == Field::kMaxScroll ||
           p == Field::kTextHeight || p == Field::kTextWidth;
}

// The fold runs the lambda once for each P from 0 up to one below the count, in order. P must be a
// compile-time constant to instantiate the getter and setter, which an ordinary loop could not
// provide. It also indexes kPropertyNames, so the Property values have to be consecutive from 0
// and in the same order as the names.
template <int... P>
void InstallAccessors(VQRenderActionObject* prototype, std::integer_sequence<int, P...>) {
    (
        [&] {
            VQRenderActionObject accessor;
            accessor.SetNativeAccessor(&GetPropertyValue<P>, IsReadOnly(P) ? &RefuseWrite : &SetPropertyValue<P>);
            const uint32_t flags = IsReadOnly(P) ? kMemberHidden | kMemberReadOnly : kMemberHidden;
            prototype->SetMember(VQRenderActionObject(Field::kPropertyNames[P]), accessor,
                                 flags | kMemberOverrideReadOnly);
        }(),
        ...);
}

// ---- constructors ----

void NativeNewTextField(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    // A player of another kind yields null here, and the construction then ends without a result.
    auto* player = dynamic_cast<VQRenderer*>(context.GetPlayer());
    if (!player) return;
    Field* field = Field::CreateDetached(player);
    VQRenderActionObjectClass::SetClassPrototype(context, field, VQRenderActionObject(u"TextField"));
    context.SetResult(VQRenderActionObject(field));
}

void NativeNothing(VQRenderActionContext& context, int argumentCount) { DropActionArguments(context, argumentCount); }

void NativeCreateTextField(VQRenderActionContext& context, int argumentCount) {
    // All six arguments are required: name, depth, x, y, width and height. With fewer, the call
    // only consumes what it was given. This test is also why the loop below can ignore what Next
    // returns.
    if (argumentCount < 6) {
        DropActionArguments(context, argumentCount);
        return;
    }
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject values[6];
    for (VQRenderActionObject& value : values) arguments.Next(value);
    arguments.DropRest();
    auto* clip = dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(context.GetThis()));
    if (!clip || clip->IsRemoved()) return;
    const VQString name = values[0].Dereference()->ToText();
    const int32_t depth = WholeNumber(values[1]);
    // Pixels to twips, 20 to the pixel: 10.5 becomes 210. NaN survives the multiplication and
    // gives 0. The bound of 1.0e9 keeps the cast inside int32, so an infinite coordinate is cut to
    // that bound.
    auto twips = [](const VQRenderActionObject& value) {
        const double d = value.Dereference()->ToNumber() * 20.0;
        return VQRenderActionObject::IsNaNValue(d) ? 0 : int32_t(std::clamp(d, -1.0e9, 1.0e9));
    };
    VQRenderMatrix matrix;
    matrix.tx = twips(values[2]);
    matrix.ty = twips(values[3]);
    // Width and height get the tighter field limit of 1 << 28 twips on top of the general one: a
    // width of 20,000,000 pixels is 400,000,000 twips and comes out as 268,435,456.
    const VQRect rect(0, 0, VQClampFieldPosition(twips(values[4])), VQClampFieldPosition(twips(values[5])));
    // Holds the clip for the rest of the call, across the removal of the old instance and the
    // placement of the new field.
    VQRenderActionObject hold(clip);
    // Whatever occupies the depth is removed first, so the new field replaces it. An entry may
    // exist without an instance, hence the second test.
    if (VQRenderDisplayList::Entry* entry = clip->GetChildren().FindDepth(depth))
        if (entry->instance) entry->instance->Remove(false, true);
    VQRenderPlaceObject placement(-4, depth, matrix);
    uint32_t flags = VQRenderPlaceObject::flagHasCharacter | VQRenderPlaceObject::flagHasMatrix;
    // The name and its flag are set together; with an empty name neither is set and the field is
    // placed unnamed.
    if (!name.IsEmpty()) {
        placement.SetInstanceName(name);
        flags |= VQRenderPlaceObject::flagHasName;
    }
    placement.SetPlaceFlags(flags);
    if (VQPlayerDisplayObject* field = clip->PlaceChild(placement, true, true, &rect))
        field->m_displayFlags |= VQPlayerDisplayObject::kScriptControlled;
}

}  // namespace

void VQRenderActionTextField::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    // The members common to display objects go in first, and the field's own methods and accessors
    // are then set on top of them.
    VQInitDisplayObjectPrototype(prototype);
    static const struct {
        const char16_t* name;
        VQActionNative native;
    } kMethods[] = {
        {u"addListener", &NativeAddListener},       {u"getFontList", &NativeGetFontList},
        {u"getNewTextFormat", &NativeGetNewTextFormat}, {u"getTextFormat", &NativeGetTextFormat},
        {u"removeListener", &NativeRemoveListener}, {u"removeTextField", &NativeRemoveTextField},
        {u"replaceSel", &NativeReplaceSel},         {u"setNewTextFormat", &NativeSetNewTextFormat},
        {u"setTextFormat", &NativeSetTextFormat},
    };
    for (const auto& method : kMethods)
        prototype->SetMember(VQRenderActionObject(method.name), VQRenderActionObject(method.native), kMethodFlags);
    InstallAccessors(prototype, std::make_integer_sequence<int, kPropertyCount>());
}

void VQInstallTextFieldClass(VQRenderer* player, VQRenderActionObject* clipPrototype) {
    if (!player) return;
    VQRenderActionObject* global = player->GetGlobalObject();
    VQRenderActionObject* prototype = player->DefineNativeClass(global, u"TextField", &NativeNothing, &NativeNewTextField);
    VQRenderActionTextField::InitPrototype(prototype);
    // The same prototype object serves new TextField() and fields of this type created elsewhere,
    // so both share the members installed above.
    player->SetTypePrototype(kActionTextField, prototype);
    // The clip's createTextField, unless the clip's own interface already has one.
    if (clipPrototype && !clipPrototype->FindOwnMember(u"createTextField"))
        clipPrototype->SetMember(VQRenderActionObject(u"createTextField"), VQRenderActionObject(&NativeCreateTextField),
                                 kMethodFlags);
}

// ---- property values ----

void VQRenderActionTextField::GetPropertyForScript(Property p, VQRenderActionObject& out) {
    // Text and length are brought up to date only when script asks for them, so code that reads
    // these entries of m_properties directly has to call RebuildTextValue first, as the kText case
    // of SetPropertyValue does.
    if (p == kText || p == kLength) RebuildTextValue();
    // What the layout gives is brought up to date first (drawing would do so anyway).
    const bool laidOut = p == kTextWidth || p == kTextHeight || p == kMaxScroll || p == kMaxHScroll ||
                         p == kBottomScroll;
    // The pass runs only while one of these requests is pending, so repeated reads of textWidth
    // with no change between them do not lay the text out again.
    if (laidOut && (m_requests & (kRebuildText | kLayout | kLayoutFormats | kAutoSizeChanged))) LayoutPass(false, false);
    out.CopyFrom(m_properties[p], false);
}

// Most cases store the value as script gave it, refresh a member derived from it, and ask for the
// work that follows through Relayout. The scroll positions and restrict go to setters of their own
// instead. The early returns for unchanged text and htmlText avoid needless rebuilding.
void VQRenderActionTextField::SetPropertyValue(Property p, const VQRenderActionObject& value) {
    auto colorWord = [](const VQRenderActionObject& v) {
        // A number that is not finite is no colour: black.
        const double d = v.Dereference()->ToNumber();
        // The remainder by 2 to the power 32 keeps the conversion to int64 in range for huge
        // numbers. Going on to uint32 wraps negatives, so -1 becomes 0xFFFFFFFF.
        const auto rgb = uint32_t(std::isfinite(d) ? int64_t(std::fmod(d, 4294967296.0)) : 0);
        // Moves the RGB into the upper three bytes and puts 255 in the lowest: 0xFF0000 becomes
        // 0xFF0000FF. Unsigned overflow discards bits above the lowest 24, so -1 gives white.
        return rgb * 256u + 255u;
    };
    switch (p) {
    case kAutoSize: StoreProperty(p, value); Relayout(kAutoSizeChanged); return;
    case kBackground: StoreProperty(p, value); Relayout(kBackgroundChanged); return;
    case kBackgroundColor:
        StoreProperty(p, value);
        m_backgroundColor = colorWord(value);
        Relayout(kBackgroundChanged);
        return;
    case kBorder: StoreProperty(p, value); Relayout(kBorderChanged); return;
    case kBorderColor:
        StoreProperty(p, value);
        m_borderColor = colorWord(value);
        Relayout(kBorderChanged);
        return;
    case kCondenseWhite:
    case kMultiline: StoreProperty(p, value); Relayout(kLayoutFormats); return;
    case kEmbedFonts:
    case kHtml:
    case kMaxChars:
    case kWordWrap:
        // A setting that brings no new text lays the records out again as they are
        // (rebuilding them from the stored text would drop their formats, and all the text
        // of a field that htmlText filled).
        StoreProperty(p, value);
        Relayout(kLayoutFormats);
        LayoutPass(true);
        return;
    case kPassword:
        StoreProperty(p, value);
        // Every character record is measured again once the new setting is stored, and before the
        // layout pass that places the records.
        for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node)) MeasureRecord(node->record, false);
        Relayout(kLayoutFormats);
        LayoutPass(true);
        return;
    case kHScroll: SetHScroll(value.Dereference()->ToNumber()); return;
    case kHtmlText: {
        // A string equal to the one the text came from changes nothing.
        const VQString text = value.Dereference()->ToText();
        // The comparison counts only while m_htmlCurrent is set. Otherwise even an equal string is
        // stored and parsed again.
        if (m_htmlCurrent && m_properties[kHtmlText].Dereference()->IsString() &&
            text == m_properties[kHtmlText].Dereference()->GetString())
            return;
        StoreProperty(p, value);
        Relayout(kParseHtml);
        return;
    }
    case kRestrict: SetRestrict(value); return;
    case kScroll: SetScroll(value.Dereference()->ToNumber()); return;
    case kText: {
        // The stored text may lag behind the records, so it is rebuilt before the comparison. The
        // comparison is made on text: writing the number 5 to a field that holds "5" returns
        // without storing the number.
        RebuildTextValue();
        if (value.Dereference()->ToText() == m_properties[kText].Dereference()->ToText()) return;
        StoreProperty(p, value);
        Relayout(kRebuildText);
        return;
    }
    case kTextColor:
        StoreProperty(p, value);
        m_textColor = colorWord(value);
        // The shift drops the low byte that colorWord added, so 0xFF0000FF passes 0xFF0000.
        // Existing text is recoloured directly, and Relayout(0) then requests no particular layout
        // work.
        Recolor(int32_t((m_textColor >> 8) & 0xFFFFFF));
        Relayout(0);
        return;
    case kSelectable:
    case kType:
    case kVariable: StoreProperty(p, value); Relayout(0); return;
    case kOnChanged:
    case kOnKillFocus:
    case kOnScroller:
    case kOnSetFocus:
    // These values are only stored; changing them requests neither layout nor redrawing here.
    case kUniformScaling: StoreProperty(p, value); return;
    default: return;
    }
}
