#include "script/builtins/VQRenderActionColor.h"

#include <algorithm>

#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"

namespace {
// Reading a stored reference to a Color makes one without a target.
const bool g_registered = [] {
    VQRenderActionObject::RegisterStoredClass(kActionColor,
                                              [] { return static_cast<VQRenderActionObject*>(new VQRenderActionColor); });
    return true;
}();
}  // namespace

VQRenderActionColor::~VQRenderActionColor() { Clear(); }

void VQRenderActionColor::Clear() {
    m_target.SetUndefined();
    RemoveAllMembers();
}

void VQRenderActionColor::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionObject::VisitReferences(visitor);
    m_target.VisitReferences(visitor);
}

VQRenderActionMovieClip* VQRenderActionColor::GetTarget() const { return VQAsMovieClip(m_target.GetTarget()); }

void VQRenderActionColor::SetTarget(VQRenderActionMovieClip* clip) {
    if (clip) m_target.SetReference(clip);
    else m_target.SetUndefined();
}

std::array<uint8_t, 4> VQRenderActionColor::GetTargetRGB() const {
    VQRenderActionMovieClip* clip = GetTarget();
    if (!clip) return {255, 0, 0, 0};
    const VQRenderColorTransform& t = clip->m_colorTransform;
    return {0, uint8_t(t.blueAdd), uint8_t(t.greenAdd), uint8_t(t.redAdd)};
}

VQRenderActionColor* VQRenderActionColor::From(VQRenderActionObject* value) {
    if (!value) return nullptr;
    auto* color = dynamic_cast<VQRenderActionColor*>(value->Dereference());
    return color && color->GetType() == kActionColor ? color : nullptr;
}

namespace {
// The target of the Color this, or null (also for another this).
VQRenderActionMovieClip* TargetOf(VQRenderActionContext& context, VQRenderActionColor** color = nullptr) {
    VQRenderActionColor* self = VQRenderActionColor::From(context.GetThis());
    if (color) *color = self;
    return self ? self->GetTarget() : nullptr;
}

// The clip shows its new colours: identity flag, changed flag, dirty region.
void Changed(VQRenderActionMovieClip* clip) {
    clip->m_colorTransform.UpdateIdentityFlag();
    clip->m_displayFlags |= VQRenderActionDisplayObject::kDisplayChanged;
    clip->Invalidate();
}

void GetRGB(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionMovieClip* clip = TargetOf(context);
    if (!clip) return;
    const VQRenderColorTransform& t = clip->m_colorTransform;
    // Offsets from a movie's records may be large: the sum wraps like the 32-bit original.
    uint32_t rgb = (uint32_t(t.redAdd) << 16) + (uint32_t(t.greenAdd) << 8) + uint32_t(t.blueAdd);
    context.SetResult(VQRenderActionObject(int32_t(rgb)));
}

void GetTransform(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionColor* color = nullptr;
    VQRenderActionMovieClip* clip = TargetOf(context, &color);
    if (!clip) return;
    const VQRenderColorTransform& t = clip->m_colorTransform;
    auto percent = [](int32_t multiplier) { return int32_t((int64_t(multiplier) * 100) >> 8); };
    VQRenderActionObject* object = VQRenderActionObject::NewObject(color->GetOwner());
    struct Term {
        const char16_t* name;
        int32_t value;
    };
    const Term terms[] = {
        {u"ra", percent(t.redMult)},   {u"rb", t.redAdd},   {u"ga", percent(t.greenMult)}, {u"gb", t.greenAdd},
        {u"ba", percent(t.blueMult)},  {u"bb", t.blueAdd},  {u"aa", percent(t.alphaMult)}, {u"ab", t.alphaAdd},
    };
    for (const Term& term : terms) object->SetMember(term.name, VQRenderActionObject(term.value), 0);
    context.SetResult(VQRenderActionObject(object));
}

void SetRGB(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionMovieClip* clip = TargetOf(context);
    VQRenderActionObject value;
    if (!clip || !arguments.Next(value)) return;
    arguments.DropRest();
    int32_t rgb = VQRenderActionObject(value.Dereference()->ToNumber()).GetInteger();
    VQRenderColorTransform& t = clip->m_colorTransform;
    t.redMult = t.greenMult = t.blueMult = 0;
    t.redAdd = (rgb >> 16) & 0xFF;
    t.greenAdd = (rgb >> 8) & 0xFF;
    t.blueAdd = rgb & 0xFF;
    Changed(clip);
}

void SetTransform(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionMovieClip* clip = TargetOf(context);
    VQRenderActionObject value;
    bool present = arguments.Next(value);
    arguments.DropRest();
    if (!clip) return;
    if (present) {
        VQRenderActionObject* source = value.Dereference();
        VQRenderColorTransform& t = clip->m_colorTransform;
        // A term is read only when the object has it.
        auto read = [&](const char16_t* name, int32_t limit, int32_t& out) {
            VQRenderActionObject member;
            if (!source->GetMember(VQRenderActionObject(name), member)) return false;
            out = std::clamp(VQRenderActionObject(member.Dereference()->ToNumber()).GetInteger(), -limit, limit);
            return true;
        };
        struct Multiplier {
            const char16_t* name;
            int32_t* term;
        };
        const Multiplier multipliers[] = {
            {u"ra", &t.redMult}, {u"ga", &t.greenMult}, {u"ba", &t.blueMult}, {u"aa", &t.alphaMult}};
        for (const Multiplier& m : multipliers) {
            int32_t percent;
            if (read(m.name, 100, percent)) *m.term = percent * 256 / 100;
        }
        const Multiplier offsets[] = {{u"rb", &t.redAdd}, {u"gb", &t.greenAdd}, {u"bb", &t.blueAdd}, {u"ab", &t.alphaAdd}};
        for (const Multiplier& o : offsets) read(o.name, 255, *o.term);
    }
    Changed(clip);
}
}  // namespace

void VQRenderActionColor::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    VQRenderActionObjectClass::InitPrototype(prototype);
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    prototype->SetMember(u"getRGB", VQRenderActionObject(&GetRGB), flags);
    prototype->SetMember(u"getTransform", VQRenderActionObject(&GetTransform), flags);
    prototype->SetMember(u"setRGB", VQRenderActionObject(&SetRGB), flags);
    prototype->SetMember(u"setTransform", VQRenderActionObject(&SetTransform), flags);
}

void VQRenderActionColor::NativeColor(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    auto* color = VQGetActionHeap().Adopt(new VQRenderActionColor, context.GetThisOwner());
    VQRenderActionObjectClass::SetClassPrototype(context, color, VQRenderActionObject(u"Color"));
    context.SetResult(VQRenderActionObject(color));
}

void VQRenderActionColor::NativeColorFunction(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionColor* color = From(context.GetThis());
    VQRenderActionObject target;
    bool present = arguments.Next(target);
    arguments.DropRest();
    if (!color || !present) return;
    // Only a clip itself: a path text names no target.
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(target.Dereference())) color->SetTarget(clip);
}
