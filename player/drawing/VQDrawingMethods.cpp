// The drawing methods scripts call on clips. Script units are pixels; the clip's shape
// keeps twips (pixels x 20, truncated toward zero). Colours are given as an RGB number
// and an alpha in percent, and stored as words 0xRRGGBBAA.
//
// Every method drops its arguments and does nothing when this is not a movie clip.

#include "player/drawing/VQDrawingMethods.h"

#include <algorithm>
#include <cmath>

#include "player/display/VQPlayerMovieClip.h"
#include "player/drawing/VQClipDrawing.h"
#include "render/styles/VQFillStyle.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/exec/VQActionValueList.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
constexpr uint32_t kMethodFlags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
// Points are kept this far from the int32 limits, so that the bounds, the widest line
// around them and the matrices applied to them never overflow.
constexpr double kMaxTwips = double(1 << 29);
// The widest line in pixels.
constexpr double kMaxLineWidth = 255.0;
constexpr int kMaxGradientStops = 8;
constexpr uint8_t kLinearGradient = 0x10;
constexpr uint8_t kRadialGradient = 0x12;
constexpr double kPi = 3.14159265358979323846;

VQPlayerMovieClip* ThisClip(VQRenderActionContext& context) {
    return dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(context.GetThis()));
}

// Takes up to max arguments (the rest are dropped); returns how many were given.
int TakeArguments(VQRenderActionContext& context, int argumentCount, VQRenderActionObject* out, int max) {
    VQActionArguments arguments(context, argumentCount);
    int count = 0;
    VQRenderActionObject value;
    while (count < max && arguments.Next(value)) out[count++] = VQRenderActionObject(*value.Dereference());
    return count;
}

double NumberOf(const VQRenderActionObject& value) { return value.Dereference()->ToNumber(); }
bool IsNaN(double d) { return VQRenderActionObject::IsNaNValue(d); }

// Pixels to twips, truncated; NaN gives 0.
int32_t Twips(double pixels) {
    if (IsNaN(pixels)) return 0;
    return int32_t(std::clamp(std::trunc(pixels * 20.0), -kMaxTwips, kMaxTwips));
}

// A value as 16.16 fixed point, truncated and saturated; NaN gives 0.
int32_t Fixed(double value) {
    if (IsNaN(value)) return 0;
    return int32_t(std::clamp(std::trunc(value * 65536.0), double(INT32_MIN), double(INT32_MAX)));
}

// The RGB number's low 24 bits above the alpha byte, (alpha * 255) / 100 with alpha
// truncated and held to 0..100 (100 when there is none).
uint32_t ColorWord(const VQRenderActionObject* rgb, const VQRenderActionObject* alpha) {
    uint32_t color = 0;
    if (rgb) color = uint32_t(uint64_t(VQRenderActionObject(NumberOf(*rgb)).GetInt64())) & 0xFFFFFF;
    int32_t percent = 100;
    if (alpha) percent = std::clamp(VQRenderActionObject(NumberOf(*alpha)).GetInteger(), 0, 100);
    return color << 8 | uint32_t(percent * 255 / 100);
}

// A point from the arguments at first and first + 1 (0 for those not given).
VQPoint PointOf(const VQRenderActionObject* arguments, int count, int first) {
    const int32_t x = first < count ? Twips(NumberOf(arguments[first])) : 0;
    const int32_t y = first + 1 < count ? Twips(NumberOf(arguments[first + 1])) : 0;
    return VQPoint(x, y);
}

bool NumberMember(VQRenderActionObject& object, const char16_t* name, double& out) {
    VQRenderActionObject value;
    if (!object.GetMember(name, value)) return false;
    out = NumberOf(value);
    return true;
}

// The gradient matrix (gradient square to twips) from a script matrix object: a box
// (x, y, w, h, r) or the nine members a to i. False when a member is missing.
bool GradientMatrix(VQRenderActionObject& object, VQRenderMatrix& out) {
    VQRenderActionObject type;
    if (object.GetMember(u"matrixType", type) && type.IsString() && type.GetString().CompareNoCase(u"box") == 0) {
        double box[5];
        const char16_t* names[5] = {u"x", u"y", u"w", u"h", u"r"};
        for (int i = 0; i < 5; ++i)
            if (!NumberMember(object, names[i], box[i])) return false;
        const double x = box[0], y = box[1], w = box[2], h = box[3], r = box[4];
        // Rotation by r, then the square's 32768 units scaled to w by h pixels, then its
        // centre moved to the box's centre.
        const int32_t degrees = Fixed(r * 180.0 / kPi);
        out.SetRotationSkew(degrees, degrees);
        out.ConcatInPlace(VQRenderMatrix(Fixed(w * 20.0 / 32768.0), 0, 0, Fixed(h * 20.0 / 32768.0), 0, 0));
        out.ConcatInPlace(VQRenderMatrix(65536, 0, 0, 65536, Twips(x + w / 2), Twips(y + h / 2)));
        return true;
    }
    double m[9];
    const char16_t* names[9] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"};
    for (int i = 0; i < 9; ++i)
        if (!NumberMember(object, names[i], m[i])) return false;
    // c, f and i (the projective column) play no part.
    const double scale = 20.0 / 32768.0;
    out = VQRenderMatrix(Fixed(m[0] * scale), Fixed(m[1] * scale), Fixed(m[3] * scale), Fixed(m[4] * scale), Twips(m[6]),
                         Twips(m[7]));
    return true;
}

// ---- the methods ----

void NativeLineStyle(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject arguments[3];
    const int count = TakeArguments(context, argumentCount, arguments, 3);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip) return;
    VQClipDrawing& drawing = clip->GetDrawing();
    // No thickness (or an undefined one): no line.
    if (count < 1 || arguments[0].IsUndefined()) {
        drawing.ClearLineStyle();
        return;
    }
    double pixels = NumberOf(arguments[0]);
    pixels = IsNaN(pixels) ? 0.0 : std::clamp(pixels, 0.0, kMaxLineWidth);
    // A thickness of 0 is a hairline: one twip, which the rasterizer widens to a pixel.
    const uint32_t width = uint32_t(std::max<int32_t>(Twips(pixels), 1));
    drawing.SetLineStyle(width, ColorWord(count > 1 ? &arguments[1] : nullptr, count > 2 ? &arguments[2] : nullptr));
}

void NativeBeginFill(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject arguments[2];
    const int count = TakeArguments(context, argumentCount, arguments, 2);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip) return;
    const uint32_t color = ColorWord(count > 0 ? &arguments[0] : nullptr, count > 1 ? &arguments[1] : nullptr);
    clip->GetDrawing().BeginFill(new VQFillStyleColor(color));
}

void NativeBeginGradientFill(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject arguments[5];
    const int count = TakeArguments(context, argumentCount, arguments, 5);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip || count < 5) return;
    const VQRenderActionObject& type = arguments[0];
    if (!type.IsString()) return;
    uint8_t fillType;
    if (type.GetString().CompareNoCase(u"linear") == 0) fillType = kLinearGradient;
    else if (type.GetString().CompareNoCase(u"radial") == 0) fillType = kRadialGradient;
    else return;
    VQRenderActionArray* colors = VQRenderActionArray::From(&arguments[1]);
    VQRenderActionArray* alphas = VQRenderActionArray::From(&arguments[2]);
    VQRenderActionArray* ratios = VQRenderActionArray::From(&arguments[3]);
    if (!colors || !alphas || !ratios) return;
    if (colors->GetCount() != alphas->GetCount() || colors->GetCount() != ratios->GetCount()) return;
    // A gradient of no stops has no colour to draw with.
    const int stops = std::min(colors->GetCount(), kMaxGradientStops);
    if (stops == 0) return;
    VQRenderMatrix matrix;
    if (!GradientMatrix(arguments[4], matrix)) return;

    auto gradient = std::make_unique<VQFillStyleGradient>();
    gradient->SetFillType(fillType);
    gradient->SetCount(stops);
    for (int i = 0; i < stops; ++i) {
        gradient->SetRecordColor(i, ColorWord(colors->GetAt(i), alphas->GetAt(i)));
        const VQRenderActionObject* ratio = ratios->GetAt(i);
        const int32_t value = ratio ? VQRenderActionObject(NumberOf(*ratio)).GetInteger() : 0;
        gradient->SetRatio(i, uint8_t(std::clamp(value, 0, 255)));
    }
    gradient->SetMatrix(matrix);
    gradient->BuildOwnRamp();
    gradient->UpdateTransparency();
    clip->GetDrawing().BeginFill(gradient.release());
}

void NativeMoveTo(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject arguments[2];
    const int count = TakeArguments(context, argumentCount, arguments, 2);
    if (VQPlayerMovieClip* clip = ThisClip(context)) clip->GetDrawing().MoveTo(PointOf(arguments, count, 0));
}

void NativeLineTo(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject arguments[2];
    const int count = TakeArguments(context, argumentCount, arguments, 2);
    if (VQPlayerMovieClip* clip = ThisClip(context)) clip->GetDrawing().LineTo(PointOf(arguments, count, 0));
}

void NativeCurveTo(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject arguments[4];
    const int count = TakeArguments(context, argumentCount, arguments, 4);
    if (VQPlayerMovieClip* clip = ThisClip(context))
        clip->GetDrawing().CurveTo(PointOf(arguments, count, 0), PointOf(arguments, count, 2));
}

void NativeEndFill(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQPlayerMovieClip* clip = ThisClip(context)) clip->GetDrawing().EndFill();
}

void NativeClear(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQPlayerMovieClip* clip = ThisClip(context)) clip->GetDrawing().Clear();
}

struct Method {
    const char16_t* name;
    VQActionNative native;
};

const Method kDrawingMethods[] = {
    {u"beginFill", &NativeBeginFill}, {u"beginGradientFill", &NativeBeginGradientFill},
    {u"clear", &NativeClear},         {u"curveTo", &NativeCurveTo},
    {u"endFill", &NativeEndFill},     {u"lineStyle", &NativeLineStyle},
    {u"lineTo", &NativeLineTo},       {u"moveTo", &NativeMoveTo},
};
}  // namespace

void VQInstallDrawingMethods(VQRenderActionObject* prototype) {
    if (!prototype) return;
    for (const Method& method : kDrawingMethods)
        prototype->SetMember(VQRenderActionObject(method.name), VQRenderActionObject(method.native), kMethodFlags);
}
