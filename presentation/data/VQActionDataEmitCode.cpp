// The published code of action data: each kind sets its members on register 6, the
// variables object of the action being built in a scene constructor.

#include "foundation/collections/VQMap.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/data/VQActionData.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/publish/VQPresentationDefinition.h"
#include "script/builtins/VQRenderActionTextFormat.h"

namespace {

constexpr uint8_t kVariablesRegister = 6;
// Holds the format object of the run being written. Each run reuses the register once the object
// of the run before is already in the array.
constexpr uint8_t kTextFormatRegister = 3;

// Decides how a property value is read and pushed. A constant is a text pushed through the pool,
// so that text must have been collected; the other kinds carry their value in the push itself.
enum class VQEmitFormatKind { constant, number, boolean, integer };

// One table drives both AddTextFormatNames and EmitTextFormat. A property added here is therefore
// collected and emitted alike, and the two cannot drift apart.
struct VQEmitFormatProperty {
    VQRenderActionTextFormat::Property property;
    const char16_t* name;
    VQEmitFormatKind kind;
};

// The properties of a published text format, in the order they are set.
constexpr VQEmitFormatProperty kEmitFormatProperties[] = {
    {VQRenderActionTextFormat::kAlign, u"align", VQEmitFormatKind::constant},
    {VQRenderActionTextFormat::kBlockIndent, u"blockIndent", VQEmitFormatKind::number},
    {VQRenderActionTextFormat::kBold, u"bold", VQEmitFormatKind::boolean},
    {VQRenderActionTextFormat::kBullet, u"bullet", VQEmitFormatKind::boolean},
    {VQRenderActionTextFormat::kColor, u"color", VQEmitFormatKind::integer},
    {VQRenderActionTextFormat::kFont, u"font", VQEmitFormatKind::constant},
    {VQRenderActionTextFormat::kIndent, u"indent", VQEmitFormatKind::number},
    {VQRenderActionTextFormat::kItalic, u"italic", VQEmitFormatKind::boolean},
    {VQRenderActionTextFormat::kKerning, u"kerning", VQEmitFormatKind::boolean},
    {VQRenderActionTextFormat::kLeading, u"leading", VQEmitFormatKind::number},
    {VQRenderActionTextFormat::kLeftMargin, u"leftMargin", VQEmitFormatKind::number},
    {VQRenderActionTextFormat::kLetterSpacing, u"letterSpacing", VQEmitFormatKind::number},
    {VQRenderActionTextFormat::kRightMargin, u"rightMargin", VQEmitFormatKind::number},
    {VQRenderActionTextFormat::kSize, u"size", VQEmitFormatKind::number},
    {VQRenderActionTextFormat::kTarget, u"target", VQEmitFormatKind::constant},
    {VQRenderActionTextFormat::kUnderline, u"underline", VQEmitFormatKind::boolean},
    {VQRenderActionTextFormat::kUrl, u"url", VQEmitFormatKind::constant},
};

// Whether a property is set, and for a pooled property whether it holds a text.
bool VQEmitFormatPropertyIsSet(const VQRenderActionObject* value, VQEmitFormatKind kind) {
    if (value->IsUndefined() || value->IsNull()) return false;
    // A font that holds a number is treated as not set, because a constant needs a text. The other
    // kinds accept whatever is set and convert it when it is pushed.
    return kind != VQEmitFormatKind::constant || value->IsString();
}

}  // namespace

void VQActionData::AddTextFormatNames(VQMapStringToDWord& pool, const VQRenderActionTextFormat& format) {
    for (const VQEmitFormatProperty& p : kEmitFormatProperties) {
        const VQRenderActionObject* value = format.GetProperty(p.property).Dereference();
        if (!VQEmitFormatPropertyIsSet(value, p.kind)) continue;
        AddPoolName(pool, VQString(p.name));
        // The text itself is pooled as well as the property name, since EmitTextFormat pushes
        // both.
        if (p.kind == VQEmitFormatKind::constant) AddPoolName(pool, value->GetString());
    }
}

// Applies the same test for a set property as AddTextFormatNames, so it asks the pool for no name
// that method left out. The register must already hold the object that receives the members.
void VQActionData::EmitTextFormat(VQPresentationDefinition& definition, uint8_t reg,
                                  const VQRenderActionTextFormat& format, double letterSpacingScale) {
    for (const VQEmitFormatProperty& p : kEmitFormatProperties) {
        const VQRenderActionObject* value = format.GetProperty(p.property).Dereference();
        if (!VQEmitFormatPropertyIsSet(value, p.kind)) continue;
        VQPushValue pushed;
        switch (p.kind) {
        case VQEmitFormatKind::constant: pushed = VQPushValue::Constant(value->GetString()); break;
        case VQEmitFormatKind::boolean: pushed = VQPushValue::Bool(value->GetBoolean()); break;
        case VQEmitFormatKind::integer: pushed = VQPushValue::Int(value->GetInteger()); break;
        case VQEmitFormatKind::number: {
            double number = value->GetNumber();
            // The text field code passes 1/20 here, so a stored letter spacing of 40 is published
            // as 2. The other numbers are not scaled.
            if (p.property == VQRenderActionTextFormat::kLetterSpacing) number *= letterSpacingScale;
            pushed = VQPushValue::Double(number);
            break;
        }
        }
        definition.SetMemberOfRegister(reg, VQString(p.name), pushed);
    }
}

void VQActionData::EmitCode(VQPresentationDefinition&) const {}

// Members are written unconditionally, in table order. Duration goes from milliseconds to seconds,
// and opacity and scales from fractions to percent: 1500 becomes 1.5, an opacity of 0.5 becomes 50
// and a scale of 1.25 becomes 125. Rotation, position, pivot and the two parameters pass
// unchanged.
void VQActionTransformData::EmitCode(VQPresentationDefinition& definition) const {
    const struct {
        const char16_t* name;
        VQPushValue value;
    } members[] = {
        {u"VQTransformDuration", VQPushValue::Double(m_duration / 1000.0)},
        {u"VQTransformAlpha", VQPushValue::Double(m_opacity * 100.0)},
        {u"VQTransformEquation", VQPushValue::Constant(m_equation)},
        {u"VQTransformEase", VQPushValue::Constant(m_ease)},
        {u"VQTransformRotation", VQPushValue::Double(m_rotation)},
        {u"VQTransformScaleX", VQPushValue::Double(m_scaleX * 100.0)},
        {u"VQTransformScaleY", VQPushValue::Double(m_scaleY * 100.0)},
        {u"VQTransformVarA", VQPushValue::Double(m_parameterA)},
        {u"VQTransformVarB", VQPushValue::Double(m_parameterB)},
        {u"VQTransformX", VQPushValue::Double(m_x)},
        {u"VQTransformY", VQPushValue::Double(m_y)},
        {u"VQTransformPivotX", VQPushValue::Double(m_pivotX)},
        {u"VQTransformPivotY", VQPushValue::Double(m_pivotY)},
    };
    for (const auto& member : members)
        definition.SetMemberOfRegister(kVariablesRegister, VQString(member.name), member.value);
}

void VQActionSoundData::EmitCode(VQPresentationDefinition& definition) const {
    definition.SetMemberOfRegister(kVariablesRegister, VQString(u"VQSoundName"), VQPushValue::Constant(m_soundName));
    definition.SetMemberOfRegister(kVariablesRegister, VQString(u"VQSoundEffectDuration"),
                                   VQPushValue::Double(m_effectDuration / 1000.0));
    // A volume outside 0 to 100 writes no member at all, rather than a clamped one: 0 and 100 are
    // published, -1 and 101 are not. The balance below follows the same rule from -100 to 100.
    if (m_volume >= 0 && m_volume <= 100)
        definition.SetMemberOfRegister(kVariablesRegister, VQString(u"VQSoundVolume"), VQPushValue::Int(m_volume));
    if (m_balance >= -100 && m_balance <= 100)
        definition.SetMemberOfRegister(kVariablesRegister, VQString(u"VQSoundPan"), VQPushValue::Int(m_balance));
    // Endless looping is published as a fixed count, and m_loops is then ignored.
    const double loops = m_loopForever ? double(kLoopForeverCount) : double(m_loops);
    definition.SetMemberOfRegister(kVariablesRegister, VQString(u"VQSoundLoops"), VQPushValue::Double(loops));
}

void VQActionGeneralData::EmitCode(VQPresentationDefinition& definition) const {
    // Without a media name, or when the media was left out, neither the name nor the size members
    // are written.
    if (m_mediaName.IsEmpty() || m_leftOutOfPublication) return;
    // The media name goes under the data's own variable name, while the size members below have
    // fixed names.
    definition.SetMemberOfRegister(kVariablesRegister, m_name, VQPushValue::Constant(m_mediaName));
    // Bounds are in twentieths, in the order left, top, right, bottom. Bounds of -100, 0, 300, 200
    // give -5, 0, 15, 10, and a width of 20 by a height of 10.
    const double left = m_bounds[0] / 20.0, top = m_bounds[1] / 20.0;
    const double right = m_bounds[2] / 20.0, bottom = m_bounds[3] / 20.0;
    const struct {
        const char16_t* name;
        double value;
    } members[] = {
        {u"VQMediaWidth", (double(m_bounds[2]) - m_bounds[0]) / 20.0},
        {u"VQMediaHeight", (double(m_bounds[3]) - m_bounds[1]) / 20.0},
        {u"VQMediaXMin", left},
        {u"VQMediaYMin", top},
        {u"VQMediaXMax", right},
        {u"VQMediaYMax", bottom},
    };
    for (const auto& member : members)
        definition.SetMemberOfRegister(kVariablesRegister, VQString(member.name), VQPushValue::Double(member.value));
}

// Builds one array on the variables object: the text, background and border settings are named
// members, and each run is a format object at index 0, 1 and so on.
void VQActionTextFieldData::EmitCode(VQPresentationDefinition& definition) const {
    if (!HasRuns() && !(m_flags & kFlagPassEmptyText)) return;
    using Def = VQPresentationDefinition;
    // register6[variable] = new Array()
    definition.Push({VQPushValue::Register(kVariablesRegister), VQPushValue::Constant(m_name),
                     VQPushValue::Double(0.0), VQPushValue::Constant(VQString(u"Array"))});
    // The push order is the reverse of the use. This action takes the class name and the argument
    // count 0 and leaves the new array, so the next one finds value, member name and object from
    // the top of the stack down.
    definition.Action(Def::kNewObject);
    definition.Action(Def::kSetMember);
    // register6[variable][name] = value
    auto setOnArray = [&](const VQPushValue& name, const VQPushValue& value) {
        // Setting a member consumes the array reference on the stack, so the array is fetched anew
        // from the variables object for each member.
        definition.Push({VQPushValue::Register(kVariablesRegister), VQPushValue::Constant(m_name)});
        definition.Action(Def::kGetMember);
        definition.Push({name, value});
        definition.Action(Def::kSetMember);
    };
    const VQRenderActionTextFormatBlockList& runs = *m_runs;
    setOnArray(VQPushValue::Constant(VQString(u"mText")), VQPushValue::Constant(runs.text));
    setOnArray(VQPushValue::Constant(VQString(u"mBackground")), VQPushValue::Bool(runs.background));
    // The shift drops the low byte of the stored colour, so 0x336699FF is published as 0x336699.
    // The border colour is treated the same way.
    setOnArray(VQPushValue::Constant(VQString(u"mBackgroundColor")),
               VQPushValue::Int(int32_t(runs.backgroundColor >> 8)));
    setOnArray(VQPushValue::Constant(VQString(u"mBorder")), VQPushValue::Bool(runs.border));
    setOnArray(VQPushValue::Constant(VQString(u"mBorderColor")), VQPushValue::Int(int32_t(runs.borderColor >> 8)));
    int32_t index = 0;
    for (const VQRenderActionTextFormatBlock& block : runs.blocks) {
        definition.Push({VQPushValue::Double(0.0), VQPushValue::Constant(VQString(u"__VQTextFormat"))});
        definition.Action(Def::kNewObject);
        // The object is needed again for the array entry and for each of its members, so it is
        // kept in a register instead of on the stack.
        definition.StoreRegister(kTextFormatRegister, true);
        // The array refers to the same object as the register, so members set after this step
        // still show up in the array entry.
        setOnArray(VQPushValue::Int(index), VQPushValue::Register(kTextFormatRegister));
        // Letter spacing is kept in twips in stored runs.
        EmitTextFormat(definition, kTextFormatRegister, block.format, 1.0 / 20.0);
        // The run's limits are set beside the format's properties on the same object; they are not
        // in the property table, so they are written separately.
        definition.SetMemberOfRegister(kTextFormatRegister, VQString(u"mBeginIndex"), VQPushValue::Int(block.begin));
        definition.SetMemberOfRegister(kTextFormatRegister, VQString(u"mEndIndex"), VQPushValue::Int(block.end));
        ++index;
    }
}
