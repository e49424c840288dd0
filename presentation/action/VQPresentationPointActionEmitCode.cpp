// The published code of point actions: inside a scene constructor each action becomes a
// "__VQPresentationPointAction" object in the point's "mActionList", with its timing,
// actor and placement members and a variables object that carries the user-set
// variables and the action data's members.

#include <cmath>
#include <numbers>

#include "foundation/undo/containers/VQUndoObjectUndoList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionData.h"
#include "presentation/publish/VQPresentationDefinition.h"
#include "script/builtins/VQDateTime.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/value/VQRenderActionVariable.h"

namespace {

// Fixed register use of the emitted code. Register 5 must be filled before an action is emitted;
// registers 4 and 6 are overwritten by each action, and register 3 by each text format variable.
constexpr uint8_t kActionEmitTextFormatRegister = 3;
constexpr uint8_t kActionEmitActionRegister = 4;
constexpr uint8_t kActionEmitPointRegister = 5;
constexpr uint8_t kActionEmitVariablesRegister = 6;

// new <className>() into the register.
void VQActionEmitNewObjectInRegister(VQPresentationDefinition& definition, const char16_t* className, uint8_t reg) {
    // The argument count goes below the class name, because the new-object action pops the name
    // first and then the count.
    definition.Push({VQPushValue::Double(0.0), VQPushValue::Constant(VQString(className))});
    definition.Action(VQPresentationDefinition::kNewObject);
    definition.StoreRegister(reg, true);
}

// One user-set variable on the variables object; values of other types are left out.
void VQActionEmitVariable(VQPresentationDefinition& definition, const VQString& name,
                          const VQRenderActionObject& stored) {
    using Def = VQPresentationDefinition;
    // Text formats and dates are tested before the type switch, which would leave them out as
    // objects. The member and register 3 refer to one object, so what is set through the register
    // afterwards also shows in the member.
    if (const VQRenderActionTextFormat* format = VQRenderActionTextFormat::From(&stored)) {
        VQActionEmitNewObjectInRegister(definition, u"TextFormat", kActionEmitTextFormatRegister);
        definition.SetMemberOfRegister(kActionEmitVariablesRegister, name,
                                       VQPushValue::Register(kActionEmitTextFormatRegister));
        VQActionData::EmitTextFormat(definition, kActionEmitTextFormatRegister, *format, 1.0);
        return;
    }
    if (const VQRenderActionDate* date = VQRenderActionDate::From(&stored)) {
        VQDateParts parts;
        // A date that can't be broken down into parts is left out like an unsupported type.
        if (!date->GetDateTime().BreakDown(parts)) return;
        // new Date(year, month - 1, day, hours, minutes, seconds, milliseconds): the first
        // argument is pushed last.
        definition.Push({VQPushValue::Register(kActionEmitVariablesRegister), VQPushValue::Constant(name),
                         VQPushValue::Int(parts.milliseconds), VQPushValue::Int(parts.seconds),
                         VQPushValue::Int(parts.minutes), VQPushValue::Int(parts.hours), VQPushValue::Int(parts.day),
                         VQPushValue::Int(parts.month - 1), VQPushValue::Int(parts.year), VQPushValue::Int(7),
                         VQPushValue::Constant(VQString(u"Date"))});
        // The new-object action takes the class name, the count 7 and the seven arguments, and
        // leaves the date on top of register 6 and the member name, which is just what the
        // set-member action needs. Script months count from 0, so March is pushed as 2.
        definition.Action(Def::kNewObject);
        definition.Action(Def::kSetMember);
        return;
    }
    const VQRenderActionObject* value = const_cast<VQRenderActionObject&>(stored).Dereference();
    VQPushValue pushed;
    switch (value->GetType()) {
    case kActionString: pushed = VQPushValue::Constant(value->GetString()); break;
    case kActionBoolean: pushed = VQPushValue::Bool(value->GetBoolean()); break;
    case kActionInt8:
    case kActionInt16:
    case kActionInt32: pushed = VQPushValue::Int(value->GetInteger()); break;
    // A 64-bit integer goes out as a double, because the integer of a SWF push holds only 32 bits.
    case kActionInt64:
    case kActionDouble: pushed = VQPushValue::Double(value->GetNumber()); break;
    // Null, undefined and nested objects end here, so no member is written for them.
    default: return;
    }
    definition.SetMemberOfRegister(kActionEmitVariablesRegister, name, pushed);
}

}  // namespace

// Relies on register 5 holding the point's object. The emitted mark makes a second call write
// nothing until EmitListCode clears it.
int32_t VQPresentationPointAction::EmitCode(VQPresentationDefinition& definition, int32_t index) {
    using Def = VQPresentationDefinition;
    if (m_stateFlags & kStateEmitted) return 0;

    // register4 = new __VQPresentationPointAction(); register5.mActionList[index] = register4
    VQActionEmitNewObjectInRegister(definition, u"__VQPresentationPointAction", kActionEmitActionRegister);
    definition.Push({VQPushValue::Register(kActionEmitPointRegister), VQPushValue::Constant(VQString(u"mActionList"))});
    // Leaves the list object on the stack as the target of the set-member action below. The list
    // then refers to the same object as register 4, so the members set later through the register
    // reach the list's element too.
    definition.Action(Def::kGetMember);
    definition.Push({VQPushValue::Int(index), VQPushValue::Register(kActionEmitActionRegister)});
    definition.Action(Def::kSetMember);

    const VQRenderMatrix& matrix = m_placement->GetMatrix();
    // Widened to double because the elements are 16.16 fixed point: the square of 65536, a scale
    // of 1, already exceeds 32 bits.
    const double a = matrix.a, b = matrix.b, c = matrix.c, d = matrix.d;
    // The start time written is the resolved one: an own start of 500 behind a predecessor chain
    // that starts at 1200 gives 1200. Translations go from twips to pixels, so 250 becomes 12.5.
    // Scales are the lengths of the matrix's two axes in percent, and the rotation is the angle of
    // the first: a = 0 and b = 65536 give an x scale of 100 and a rotation of 90 degrees.
    const struct {
        const char16_t* name;
        VQPushValue value;
    } members[] = {
        {u"mActionDuration", VQPushValue::Int(m_duration)},
        {u"mActionID", VQPushValue::Int(m_actionId)},
        {u"mActionStartTime", VQPushValue::Int(int32_t(GetStartTime()))},
        {u"mSequenceActionName", VQPushValue::Constant(m_actionName)},
        {u"mSequenceActionType", VQPushValue::Int(m_kind)},
        {u"mActorName", VQPushValue::Constant(m_symbolName)},
        {u"mActorInstanceID", VQPushValue::Int(m_actorId)},
        {u"mActorDepth", VQPushValue::Int(m_placement->GetDepth())},
        {u"mActorTarget", VQPushValue::Constant(m_targetPath)},
        {u"mDependentActionID", VQPushValue::Int(m_predecessorActionId)},
        {u"mDependentActorID", VQPushValue::Int(m_predecessorActorId)},
        {u"mAlpha", VQPushValue::Double(double(GetInitialAlpha()))},
        {u"mX", VQPushValue::Double(matrix.tx / 20.0)},
        {u"mY", VQPushValue::Double(matrix.ty / 20.0)},
        {u"mXScale", VQPushValue::Double(std::sqrt(a * a + b * b) * 100.0 / 65536.0)},
        {u"mYScale", VQPushValue::Double(std::sqrt(c * c + d * d) * 100.0 / 65536.0)},
        {u"mRotation", VQPushValue::Double(std::atan2(b, a) * 180.0 / std::numbers::pi)},
    };
    for (const auto& member : members)
        definition.SetMemberOfRegister(kActionEmitActionRegister, VQString(member.name), member.value);

    // register6 = new Object(); register4.mActionVariables = register6
    VQActionEmitNewObjectInRegister(definition, u"Object", kActionEmitVariablesRegister);
    // The object can be attached while still empty, since the member and register 6 share it and
    // see the same later additions.
    definition.SetMemberOfRegister(kActionEmitActionRegister, VQString(u"mActionVariables"),
                                   VQPushValue::Register(kActionEmitVariablesRegister));
    // These two ids go in before the user-set variables, so an emitted variable of the same name
    // replaces them.
    definition.SetMemberOfRegister(kActionEmitVariablesRegister, VQString(u"mActionID"), VQPushValue::Int(m_actionId));
    definition.SetMemberOfRegister(kActionEmitVariablesRegister, VQString(u"mActorInstanceID"),
                                   VQPushValue::Int(m_actorId));

    // Walks only the direct members of the variables object.
    for (const VQRenderActionVariable* m = m_variables.Dereference()->GetFirstMember(); m; m = m->m_next)
        VQActionEmitVariable(definition, m->m_name.ToText(), m->m_value);

    // The data gets no register number, so register 6 must still hold the variables object at this
    // point.
    for (VQUndoObject* element : *m_data)
        if (auto* data = static_cast<const VQActionData*>(element)) data->EmitCode(definition);

    // The mark is one of the state flags, which are also stored with the action, so it can outlast
    // a publish.
    m_stateFlags |= kStateEmitted;
    return 1;
}

int32_t VQPresentationPointAction::EmitListCode(const VQUndoObjectUndoList& actions,
                                                VQPresentationDefinition& definition, int32_t offset) {
    // Clears the whole list before anything is emitted; a mark left by an earlier publish would
    // make EmitCode skip that action. Null elements are passed over in both loops.
    for (VQPosition p = actions.GetHeadPosition(); p;)
        if (auto* action = static_cast<VQPresentationPointAction*>(actions.GetNext(p)))
            action->SetStateFlags(action->GetStateFlags() & ~kStateEmitted);
    int32_t emitted = 0;
    // The index moves on only when an action was written, so the emitted list has no gaps. With
    // offset 4 and three actions, the tail gets 4, the next 5 and the head 6, and the answer is 3,
    // which a caller can add to its offset.
    for (VQPosition p = actions.GetTailPosition(); p;)
        if (auto* action = static_cast<VQPresentationPointAction*>(actions.GetPrev(p)))
            emitted += action->EmitCode(definition, offset + emitted);
    return emitted;
}
