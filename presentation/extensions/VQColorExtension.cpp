// The Color extension: offsets, percentages, brightness, contrast, tint, inversion and
// negative of the target clip's colour transform. Scripts see multipliers in percent
// (100 = unchanged) and offsets on the 0..255 scale; the clip keeps multipliers in 8.8,
// so a percent is stored rounded to the nearest 8.8 step and read back rounded to the
// nearest percent, which gives back every whole percent that was written. Integer
// arithmetic throughout, divisions truncating toward zero; a tint of an untinted colour
// reads as 0 rather than dividing by zero. Offsets are kept within what a colour
// transform record can hold (brightness within -255..255), multipliers likewise.

#include <algorithm>
#include <cstdlib>

#include "presentation/extensions/VQScriptExtensions_p.h"
#include "script/builtins/VQRenderActionColor.h"
#include "script/player/VQRenderActionDisplayObject.h"

namespace {
using namespace VQScriptExtensionArgs;

constexpr int64_t kMaxColorTerm = 32767, kMinColorTerm = -32768;

// The target of a Color this, or null.
VQRenderActionMovieClip* ColorTarget(VQRenderActionContext& context) {
    VQRenderActionColor* color = VQRenderActionColor::From(context.GetThis());
    return color ? color->GetTarget() : nullptr;
}

// Division rounding half away from zero (the divisor is positive).
int64_t RoundedColorDivide(int64_t value, int64_t divisor) {
    return value >= 0 ? (value + divisor / 2) / divisor : -((-value + divisor / 2) / divisor);
}

int32_t ClampColorOffset(int64_t value) { return int32_t(std::clamp(value, kMinColorTerm, kMaxColorTerm)); }

// A multiplier in percent as 8.8, and back.
int32_t PercentToMultiplier(int64_t percent) {
    return int32_t(std::clamp(RoundedColorDivide(percent * 256, 100), kMinColorTerm, kMaxColorTerm));
}
int32_t MultiplierToPercent(int32_t multiplier) { return int32_t(RoundedColorDivide(int64_t(multiplier) * 100, 256)); }

// The six terms as scripts see them, read from and written back to the clip.
struct ColorTerms {
    int64_t ra, ga, ba, rb, gb, bb;

    explicit ColorTerms(const VQRenderColorTransform& t)
        : ra(MultiplierToPercent(t.redMult)),
          ga(MultiplierToPercent(t.greenMult)),
          ba(MultiplierToPercent(t.blueMult)),
          rb(t.redAdd),
          gb(t.greenAdd),
          bb(t.blueAdd) {}
    void SetMultipliers(int64_t percent) { ra = ga = ba = percent; }
    void SetOffsets(int64_t offset) { rb = gb = bb = offset; }
};

// Writes back only the terms that changed (an untouched multiplier keeps its exact 8.8
// value), then the clip shows its new colours: identity flag, changed flag, redraw.
void ApplyColorTerms(VQRenderActionMovieClip* clip, const ColorTerms& before, const ColorTerms& after) {
    VQRenderColorTransform& t = clip->m_colorTransform;
    if (after.ra != before.ra) t.redMult = PercentToMultiplier(after.ra);
    if (after.ga != before.ga) t.greenMult = PercentToMultiplier(after.ga);
    if (after.ba != before.ba) t.blueMult = PercentToMultiplier(after.ba);
    t.redAdd = ClampColorOffset(after.rb);
    t.greenAdd = ClampColorOffset(after.gb);
    t.blueAdd = ClampColorOffset(after.bb);
    t.UpdateIdentityFlag();
    clip->m_displayFlags |= VQRenderActionDisplayObject::kDisplayChanged;
    clip->Invalidate();
}

// A setter: reads up to N integer arguments (missing ones are 0; with Required, a call
// without any argument does nothing) and changes the terms.
template <int N, bool Required, void (*Change)(ColorTerms&, const int64_t (&)[4])>
void ColorSetter(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionMovieClip* clip = ColorTarget(context);
    if (!clip || (Required && arguments.Remaining() == 0)) return;
    int64_t values[4] = {0, 0, 0, 0};
    for (int i = 0; i < N; ++i) values[i] = NextInteger(arguments);
    arguments.DropRest();
    ColorTerms before(clip->m_colorTransform);
    ColorTerms after = before;
    Change(after, values);
    ApplyColorTerms(clip, before, after);
}

// A getter of one number.
template <int64_t (*Read)(const ColorTerms&)>
void ColorGetter(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQRenderActionMovieClip* clip = ColorTarget(context))
        context.SetResult(VQRenderActionObject(double(Read(ColorTerms(clip->m_colorTransform)))));
}

// A getter of a new plain object with named numbers.
struct ColorNamedValue {
    const char16_t* name;
    int64_t value;
};
template <int N>
void GiveColorObject(VQRenderActionContext& context, const ColorNamedValue (&values)[N]) {
    VQRenderActionObject* object = VQRenderActionObject::NewObject(context.GetThisOwner());
    VQRenderActionObject held(object);
    for (const ColorNamedValue& v : values) object->SetMember(v.name, VQRenderActionObject(double(v.value)), 0);
    context.SetResult(held);
}

void VQReset(ColorTerms& t, const int64_t (&)[4]) {
    t.SetMultipliers(100);
    t.SetOffsets(0);
}
void VQSetRGBStr(ColorTerms& t, const int64_t (&v)[4]) {
    t.rb = (v[0] >> 16) & 255;
    t.gb = (v[0] >> 8) & 255;
    t.bb = v[0] & 255;
}
void VQSetRGB2(ColorTerms& t, const int64_t (&v)[4]) {
    t.rb = v[0] & 255;
    t.gb = v[1] & 255;
    t.bb = v[2] & 255;
}
// Brightness is a percentage of -100..100; offsets stay on the 0..255 scale.
void VQSetBrightness(ColorTerms& t, const int64_t (&v)[4]) {
    int64_t a = std::clamp<int64_t>(v[0], -100, 100);
    t.SetMultipliers(100 - std::abs(a));
    t.SetOffsets(a >= 1 ? std::min<int64_t>(a * 256 / 100, 255) : 0);
}
void VQSetBrightOffset(ColorTerms& t, const int64_t (&v)[4]) { t.SetOffsets(v[0]); }
void VQSetContrast(ColorTerms& t, const int64_t (&v)[4]) {
    t.SetMultipliers(v[0]);
    t.SetOffsets(128 - v[0] * 128 / 100);
}
void VQSetTint(ColorTerms& t, const int64_t (&v)[4]) {
    int64_t percent = v[3];
    t.SetMultipliers(100 - percent);
    t.rb = v[0] * percent / 100;
    t.gb = v[1] * percent / 100;
    t.bb = v[2] * percent / 100;
}
void VQSetTint2(ColorTerms& t, const int64_t (&v)[4]) {
    int64_t percent = v[1];
    t.SetMultipliers(100 - percent);
    t.rb = ((v[0] >> 16) & 255) * percent / 100;
    t.gb = ((v[0] >> 8) & 255) * percent / 100;
    t.bb = (v[0] & 255) * percent / 100;
}
void VQSetTintOffset(ColorTerms& t, const int64_t (&v)[4]) {
    t.rb = v[0];
    t.gb = v[1];
    t.bb = v[2];
}
void VQSetNegative(ColorTerms& t, const int64_t (&v)[4]) {
    t.SetMultipliers(100 - 2 * v[0]);
    t.SetOffsets(v[0] * 255 / 100);
}
void SetRedTerm(ColorTerms& t, const int64_t (&v)[4]) { t.rb = v[0]; }
void SetGreenTerm(ColorTerms& t, const int64_t (&v)[4]) { t.gb = v[0]; }
void SetBlueTerm(ColorTerms& t, const int64_t (&v)[4]) { t.bb = v[0]; }
void SetRedPercentTerm(ColorTerms& t, const int64_t (&v)[4]) { t.ra = v[0]; }
void SetGreenPercentTerm(ColorTerms& t, const int64_t (&v)[4]) { t.ga = v[0]; }
void SetBluePercentTerm(ColorTerms& t, const int64_t (&v)[4]) { t.ba = v[0]; }

int64_t GetBrightnessTerm(const ColorTerms& t) { return t.rb != 0 ? 100 - t.ra : t.ra - 100; }
int64_t GetRedTerm(const ColorTerms& t) { return t.rb; }
int64_t GetGreenTerm(const ColorTerms& t) { return t.gb; }
int64_t GetBlueTerm(const ColorTerms& t) { return t.bb; }
int64_t GetRedPercentTerm(const ColorTerms& t) { return t.ra; }
int64_t GetGreenPercentTerm(const ColorTerms& t) { return t.ga; }
int64_t GetBluePercentTerm(const ColorTerms& t) { return t.ba; }
int64_t GetNegativeTerm(const ColorTerms& t) { return t.rb * 100 / 255; }

// The inverse negates the red multiplier into all three; it works on the clip's exact
// 8.8 value rather than on the rounded percent.
void VQInvert(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionMovieClip* clip = ColorTarget(context);
    if (!clip) return;
    ColorTerms before(clip->m_colorTransform);
    ColorTerms after = before;
    after.rb = 255 - before.rb;
    after.gb = 255 - before.gb;
    after.bb = 255 - before.bb;
    ApplyColorTerms(clip, before, after);
    VQRenderColorTransform& t = clip->m_colorTransform;
    t.greenMult = t.blueMult = t.redMult = int32_t(std::clamp<int64_t>(-int64_t(t.redMult), kMinColorTerm, kMaxColorTerm));
    t.UpdateIdentityFlag();
}

void VQGetRGBStr(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionMovieClip* clip = ColorTarget(context);
    if (!clip) return;
    ColorTerms t(clip->m_colorTransform);
    int64_t rgb = t.rb * 65536 + t.gb * 256 + t.bb;
    context.SetResult(VQRenderActionObject(VQString::Formatted(u"%lld", static_cast<long long>(rgb))));
}

void VQGetRGB2(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionMovieClip* clip = ColorTarget(context);
    if (!clip) return;
    ColorTerms t(clip->m_colorTransform);
    GiveColorObject(context, {{u"rb", t.rb}, {u"gb", t.gb}, {u"bb", t.bb}});
}

// The tint a transform shows: the percentage 100 - ra and each offset scaled back up by
// it; an untinted colour (percentage 0) reads as percentage 0 and colour 0.
void VQGetTint(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionMovieClip* clip = ColorTarget(context);
    if (!clip) return;
    ColorTerms t(clip->m_colorTransform);
    int64_t p = 100 - t.ra;
    if (p == 0) {
        GiveColorObject(context, {{u"percent", 0}, {u"r", 0}, {u"g", 0}, {u"b", 0}});
        return;
    }
    GiveColorObject(context, {{u"percent", p}, {u"r", t.rb * 100 / p}, {u"g", t.gb * 100 / p}, {u"b", t.bb * 100 / p}});
}

void VQGetTint2(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionMovieClip* clip = ColorTarget(context);
    if (!clip) return;
    ColorTerms t(clip->m_colorTransform);
    int64_t p = 100 - t.ra;
    int64_t rgb = 0;
    if (p != 0) rgb = (t.rb * 100 / p) * 65536 + (t.gb * 100 / p) * 256 + t.bb * 100 / p;
    GiveColorObject(context, {{u"percent", p}, {u"rgb", rgb}});
}

void VQGetTintOffset(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionMovieClip* clip = ColorTarget(context);
    if (!clip) return;
    ColorTerms t(clip->m_colorTransform);
    GiveColorObject(context, {{u"r", t.rb}, {u"g", t.gb}, {u"b", t.bb}});
}
}  // namespace

namespace VQScriptExtensionInstall {
void ColorNatives(VQRenderActionObject* prototype) {
    if (!prototype) return;
    struct Entry {
        const char16_t* name;
        VQActionNative native;
    };
    static const Entry entries[] = {
        {u"VQReset", &ColorSetter<0, false, &VQReset>},
        {u"VQSetRGBStr", &ColorSetter<1, true, &VQSetRGBStr>},
        {u"VQGetRGBStr", &VQGetRGBStr},
        {u"VQSetRGB2", &ColorSetter<3, true, &VQSetRGB2>},
        {u"VQGetRGB2", &VQGetRGB2},
        {u"VQSetBrightness", &ColorSetter<1, false, &VQSetBrightness>},
        {u"VQGetBrightness", &ColorGetter<&GetBrightnessTerm>},
        {u"VQSetBrightOffset", &ColorSetter<1, false, &VQSetBrightOffset>},
        {u"VQGetBrightOffset", &ColorGetter<&GetRedTerm>},
        {u"VQSetContrast", &ColorSetter<1, false, &VQSetContrast>},
        {u"VQGetContrast", &ColorGetter<&GetRedPercentTerm>},
        {u"VQSetTint", &ColorSetter<4, false, &VQSetTint>},
        {u"VQGetTint", &VQGetTint},
        {u"VQSetTint2", &ColorSetter<2, false, &VQSetTint2>},
        {u"VQGetTint2", &VQGetTint2},
        {u"VQSetTintOffset", &ColorSetter<3, false, &VQSetTintOffset>},
        {u"VQGetTintOffset", &VQGetTintOffset},
        {u"VQInvert", &VQInvert},
        {u"VQSetNegative", &ColorSetter<1, false, &VQSetNegative>},
        {u"VQGetNegative", &ColorGetter<&GetNegativeTerm>},
        {u"VQSetRed", &ColorSetter<1, false, &SetRedTerm>},
        {u"VQSetRedOffset", &ColorSetter<1, false, &SetRedTerm>},
        {u"VQGetRed", &ColorGetter<&GetRedTerm>},
        {u"VQGetRedOffset", &ColorGetter<&GetRedTerm>},
        {u"VQSetGreen", &ColorSetter<1, false, &SetGreenTerm>},
        {u"VQSetGreenOffset", &ColorSetter<1, false, &SetGreenTerm>},
        {u"VQGetGreen", &ColorGetter<&GetGreenTerm>},
        {u"VQGetGreenOffset", &ColorGetter<&GetGreenTerm>},
        {u"VQSetBlue", &ColorSetter<1, false, &SetBlueTerm>},
        {u"VQSetBlueOffset", &ColorSetter<1, false, &SetBlueTerm>},
        {u"VQGetBlue", &ColorGetter<&GetBlueTerm>},
        {u"VQGetBlueOffset", &ColorGetter<&GetBlueTerm>},
        {u"VQSetRedPercent", &ColorSetter<1, false, &SetRedPercentTerm>},
        {u"VQGetRedPercent", &ColorGetter<&GetRedPercentTerm>},
        {u"VQSetGreenPercent", &ColorSetter<1, false, &SetGreenPercentTerm>},
        {u"VQGetGreenPercent", &ColorGetter<&GetGreenPercentTerm>},
        {u"VQSetBluePercent", &ColorSetter<1, false, &SetBluePercentTerm>},
        {u"VQGetBluePercent", &ColorGetter<&GetBluePercentTerm>},
    };
    for (const Entry& entry : entries)
        prototype->SetMember(entry.name, VQRenderActionObject(entry.native), kNativeFlags);
}
}  // namespace VQScriptExtensionInstall
