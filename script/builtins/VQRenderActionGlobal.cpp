/*
 * Sets up the script's global object and holds the native bodies of its functions. InitGlobals
 * stores the constants and the native pointers as members; a script call then runs a native with
 * the number of arguments waiting for it. A native takes them in order through VQActionArguments,
 * or drops them together, and hands its answer to SetResult. Those that work on the player reach
 * it through the owner of this, so they test for this first. setInterval and clearInterval meet in
 * the player's intervals, where the id returned by the one is what the other takes.
 */
#include "script/builtins/VQRenderActionGlobal.h"

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/text/VQCharType.h"
#include "foundation/text/VQNumberText.h"
#include "script/builtins/VQDateTime.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionFunction.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionInterval.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "script/value/VQRenderActionVariable.h"

namespace {

// A number truncated to 32 bits by the engine's rule (NaN and values out of range read
// as -2147483648).
int32_t ToInt32(double value) { return VQRenderActionObject(value).GetInteger(); }

// "0x" or "0X" after white space and a sign: parseInt without a radix reads such a text
// as hexadecimal, as the standard language does (a leading 0 alone stays decimal).
bool HasHexPrefix(const char16_t* text) {
    while (VQIsSpace(*text)) ++text;
    // One sign at most is skipped, so " -0x1F" has the prefix and "--0x1F" has not.
    if (*text == u'+' || *text == u'-') ++text;
    // The test of the first character comes first, so an empty text ends here without a read past
    // its closing zero.
    return text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
}

// Functions that need this drop their arguments and give nothing without one.
bool HasThis(VQRenderActionContext& context, VQActionArguments& arguments) {
    // On false the arguments are already dropped, and a caller only has to return.
    if (context.GetThis()) return true;
    arguments.DropRest();
    return false;
}
}  // namespace

void VQRenderActionGlobal::InitGlobals(VQRenderActionObject* global) {
    if (!global) return;
    // The Object methods go in first, and the names below are then set on the same object.
    VQRenderActionObjectClass::InitPrototype(global);
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    global->SetMember(u"NaN", VQRenderActionObject(kNaN), flags);
    global->SetMember(u"Infinity", VQRenderActionObject(std::numeric_limits<double>::infinity()), flags);
    // A member with the sign in its name, so that a lookup of the whole text "-Infinity" finds a
    // value.
    global->SetMember(u"-Infinity", VQRenderActionObject(-std::numeric_limits<double>::infinity()), flags);
    struct Function {
        const char16_t* name;
        VQActionNative native;
    };
    static const Function functions[] = {
        {u"ASSetPropFlags", &NativeASSetPropFlags},
        {u"Boolean", &NativeBoolean},
        {u"clearInterval", &NativeClearInterval},
        {u"Date", &NativeDate},
        {u"fscommand", &NativeFSCommand},
        {u"getVersion", &NativeGetVersion},
        {u"isfinite", &NativeIsFinite},
        {u"isNaN", &NativeIsNaN},
        {u"parseFloat", &NativeParseFloat},
        {u"parseInt", &NativeParseInt},
        {u"setInterval", &NativeSetInterval},
    };
    for (const Function& f : functions) global->SetMember(f.name, VQRenderActionObject(f.native), flags);
    global->SetMember(u"toString", VQRenderActionObject(&NativeToString), 0x1003u);
    global->SetMember(u"updateAfterEvent", VQRenderActionObject(&NativeUpdateAfterEvent), flags);
}

// Strips an object of the members that refer to counted heap objects, and leaves plain values and
// references to uncounted targets in place. The object itself may be given as a reference.
void VQRenderActionGlobal::RemoveHeapReferenceMembers(VQRenderActionObject* object) {
    if (!object) return;
    object = object->Dereference();
    // Removing a member only queues what it held for release: the list stays walkable.
    VQRenderActionVariable* member = object->GetFirstMember();
    while (member) {
        // Read before the removal, since the record may not be used after it.
        VQRenderActionVariable* next = member->m_next;
        VQRenderActionObject* target = member->m_value.GetTarget();
        if (target && target->IsCounted()) object->RemoveMemberRecord(member);
        member = next;
    }
}

void VQRenderActionGlobal::NativeASSetPropFlags(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject object, name, flags;
    bool complete = arguments.Next(object);
    // Next stands before the && so that it runs even when an earlier argument was missing; the
    // three values are thus always asked for in their order.
    complete = arguments.Next(name) && complete;
    complete = arguments.Next(flags) && complete;
    arguments.DropRest();
    if (!complete) return;
    VQRenderActionObject* target = object.Dereference();
    uint16_t bits = flags.GetUInt16();
    const VQRenderActionObject* names = name.Dereference();
    // Compiled classes hide all their methods with null, or several with "a,b,c".
    if (names->IsNull()) {
        // Here the low 16 bits are replaced, not added to, and the high 16 keep what they held:
        // 0x00010003 with bits 4 becomes 0x00010004.
        for (VQRenderActionVariable* m = target->GetFirstMember(); m; m = m->m_next)
            m->m_flags = (m->m_flags & 0xFFFF0000u) | bits;
        return;
    }
    // A name without a comma is passed on as the value it came as, and so is a name that is no
    // string.
    if (!names->IsString() || names->GetString().Find(u',') < 0) {
        target->SetMemberFlags(name, bits);
        return;
    }
    const VQString& list = names->GetString();
    // "a,b,c" has length 5: start goes 0, 2, 4 and then 6, which ends the loop. Because start may
    // equal the length, "a," also yields an empty last name. Blanks around a name are kept as part
    // of it.
    for (int start = 0; start <= list.GetLength();) {
        int comma = list.Find(u',', start);
        int end = comma < 0 ? list.GetLength() : comma;
        target->SetMemberFlags(VQRenderActionObject(list.Mid(start, end - start)), bits);
        start = end + 1;
    }
}

void VQRenderActionGlobal::NativeBoolean(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject value;
    // Without an argument no result is set, which is not the same as a result of false.
    if (!arguments.Next(value)) return;
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(value.ToBoolean()));
}

void VQRenderActionGlobal::NativeClearInterval(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    if (!HasThis(context, arguments)) return;
    VQRenderActionObject value;
    // A missing argument becomes -1, the value setInterval also returns when it finds no method to
    // call.
    int32_t id = arguments.Next(value) ? ToInt32(value.ToNumber()) : -1;
    arguments.DropRest();
    context.GetThisOwner()->ClearInterval(id);
}

void VQRenderActionGlobal::NativeDate(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    // Called as a plain function, Date gives the current time as text and not a Date object; its
    // arguments play no part.
    VQDateTime now;
    now.Now();
    context.SetResult(VQRenderActionObject(now.ToText()));
}

void VQRenderActionGlobal::NativeFSCommand(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
}

void VQRenderActionGlobal::NativeGetVersion(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    if (!HasThis(context, arguments)) return;
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(context.GetThisOwner()->m_version));
}

void VQRenderActionGlobal::NativeIsFinite(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    if (!HasThis(context, arguments)) return;
    VQRenderActionObject value;
    // Stays false when there is no argument.
    bool finite = false;
    if (arguments.Next(value)) {
        double d = value.ToNumber();
        finite = !VQRenderActionObject::IsNaNValue(d) && std::isfinite(d);
    }
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(finite));
}

void VQRenderActionGlobal::NativeIsNaN(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    if (!HasThis(context, arguments)) return;
    VQRenderActionObject value;
    // No argument gives false here, not true: the && stops before a value is converted.
    bool nan = arguments.Next(value) && VQRenderActionObject::IsNaNValue(value.ToNumber());
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(nan));
}

void VQRenderActionGlobal::NativeParseFloat(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    if (!HasThis(context, arguments)) return;
    VQRenderActionObject holder;
    const VQRenderActionObject* value = arguments.NextValue(holder);
    arguments.DropRest();
    double result = kNaN;
    // A number comes back unchanged and a string is parsed. Other types, such as a boolean, are
    // not converted first and give NaN.
    if (value && value->IsNumber()) {
        result = value->GetNumber();
    } else if (value && value->IsString()) {
        const char16_t* text = value->GetString().c_str();
        const char16_t* end = text;
        double parsed = VQParseDouble(text, &end);
        // An end that has not moved means that no number was read, and the result stays NaN. This
        // tells such a text from "0", which parses to 0 and moves the end.
        if (end != text) result = parsed;
    }
    context.SetResult(VQRenderActionObject(result));
}

void VQRenderActionGlobal::NativeParseInt(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    if (!HasThis(context, arguments)) return;
    VQRenderActionObject holder, radixValue;
    const VQRenderActionObject* value = arguments.NextValue(holder);
    bool hasRadix = arguments.Next(radixValue);
    arguments.DropRest();
    if (value && value->IsNumber()) {
        // A number is cut to its whole part and the radix is not looked at: parseInt(3.7) gives 3.
        context.SetResult(VQRenderActionObject(ToInt32(value->GetNumber())));
        return;
    }
    if (!value || !value->IsString()) {
        context.SetResult(VQRenderActionObject(kNaN));
        return;
    }
    const char16_t* text = value->GetString().c_str();
    // The prefix is only looked for when no radix was passed: "0x1F" alone selects 16, "010" alone
    // selects 10, and a given radix is used as it stands.
    int radix = hasRadix ? ToInt32(radixValue.ToNumber()) : HasHexPrefix(text) ? 16 : 10;
    const char16_t* end = text;
    int32_t parsed = VQParseLong(text, &end, radix);
    // As in parseFloat, an unmoved end is the sign that no digit was read, since 0 is a valid
    // answer.
    if (end == text) context.SetResult(VQRenderActionObject(kNaN));
    else context.SetResult(VQRenderActionObject(parsed));
}

void VQRenderActionGlobal::NativeSetInterval(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    // A callback and a period are the least a timer needs; with fewer arguments no interval is
    // made and no result is set.
    if (!HasThis(context, arguments) || argumentCount < 2) {
        arguments.DropRest();
        return;
    }
    VQActionPlayer* player = context.GetThisOwner();
    VQRenderActionObject first;
    arguments.Next(first);
    // The interval exists from here on, so a later way out that gives it up has to delete it
    // again.
    VQActionInterval* interval = player->CreateInterval();
    if (!interval) {
        arguments.DropRest();
        return;
    }
    VQRenderActionObject* firstValue = first.Dereference();
    VQRenderActionObject periodValue;
    if (firstValue->IsFunction()) {
        // The clip is at first the target of the calling scope; a script function's own defining
        // scope may replace it further down.
        VQRenderActionObject* target = context.GetScope() ? context.GetScope()->GetTarget() : nullptr;
        if (target) interval->m_clip.SetReference(target);
        interval->m_function.CopyFrom(first, false);
        arguments.Next(periodValue);
    } else {
        // The object form: setInterval(object, method name, period, arguments...).
        interval->m_object.CopyFrom(first, false);
        if (VQRenderActionMovieClip* clip = VQAsMovieClip(firstValue)) interval->m_clip.SetReference(clip);
        VQRenderActionObject name, method;
        arguments.Next(name);
        const VQRenderActionObject* nameValue = name.Dereference();
        // The method is looked up now and not at the first run, so a missing one is reported at
        // once. The name has to be a string; a number is not turned into one.
        if (!nameValue->IsString() || !firstValue->GetMember(*nameValue, method)) {
            player->DeleteInterval(interval->GetId());
            arguments.DropRest();
            context.SetResult(VQRenderActionObject(int32_t(-1)));
            return;
        }
        interval->m_function = std::move(method);
        arguments.Next(periodValue);
    }
    // Both forms have read their period by now, the second argument for a function and the third
    // for an object. A fraction is cut off.
    interval->m_period = ToInt32(periodValue.ToNumber());
    // A script function runs for the timeline it was defined in.
    if (VQRenderActionFunction* function = VQAsScriptFunction(&interval->m_function)) {
        VQVariableScope* scope = function->GetDefiningScope();
        // Without a defining scope, or with one that has no target, the clip chosen above stays.
        if (VQRenderActionObject* target = scope ? scope->GetTarget() : nullptr) interval->m_clip.SetReference(target);
    }
    if (VQRenderActionArray* array = VQRenderActionArray::From(&interval->m_arguments)) {
        // What follows the period is kept in calling order, to be passed on at each run.
        while (arguments.Remaining() > 0) {
            VQRenderActionObject value;
            if (!arguments.Next(value)) break;
            array->AppendValue(value);
        }
    }
    arguments.DropRest();
    // A period shorter than the frames of the current target runs once a frame.
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(ResolveCurrentTarget(context))) {
        VQFrameClock* clock = clip->GetFrameClock();
        // The test is strict: with a clock period of 40, an interval of 39 takes the frame clock
        // and one of 40 does not.
        if (clock && interval->m_period < clock->GetPeriod()) interval->SetFrameClock(clock);
    }
    // The first run is due one full period from now, not at once: at time 1000 a period of 250
    // gives 1250.
    interval->m_dueTime = player->GetTime() + interval->m_period;
    context.SetResult(VQRenderActionObject(interval->GetId()));
}

void VQRenderActionGlobal::NativeToString(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    // The answer is an empty text whatever this is.
    context.SetResult(VQRenderActionObject(VQString()));
}

void VQRenderActionGlobal::NativeUpdateAfterEvent(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    if (!HasThis(context, arguments)) return;
    arguments.DropRest();
    VQActionPlayer* player = context.GetThisOwner();
    // The second bit is set only while the first one is: a state of 1 becomes 3, and 0 stays 0, so
    // a call at other times leaves no mark.
    if (player->m_eventState & 1) player->m_eventState |= 2;
}
