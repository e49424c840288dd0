// The Array extension: removing one element by index, and finding or counting the
// elements equal to a value by the script equality of searches (numbers within 0.00001,
// texts exactly, undefined equal to null).

#include <cmath>

#include "presentation/extensions/VQScriptExtensions_p.h"
#include "script/builtins/VQRenderActionArray.h"

namespace {
using namespace VQScriptExtensionArgs;

bool SearchEquals(const VQRenderActionObject& element, const VQRenderActionObject& value) {
    const VQRenderActionObject* a = element.Dereference();
    const VQRenderActionObject* b = value.Dereference();
    bool aEmpty = a->IsUndefined() || a->GetType() == kActionNull;
    bool bEmpty = b->IsUndefined() || b->GetType() == kActionNull;
    if (aEmpty || bEmpty) return aEmpty && bEmpty;
    return ActionValuesEqual(element, value);
}

void VQRemoveElement(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionArray* array = VQRenderActionArray::From(context.GetThis());
    double index = 0;
    if (!array || !NextNumber(arguments, index) || !IsFiniteNumber(index)) return;
    arguments.DropRest();
    double whole = std::trunc(index);
    if (whole >= 0 && whole < array->GetCount()) array->Splice(int(whole), 1, 0, nullptr);
}

// Calls found(index) for each element equal to the argument until it answers false;
// false when this is no Array or there is no argument.
template <class Found>
bool ForEachEqual(VQRenderActionContext& context, int argumentCount, Found&& found) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionArray* array = VQRenderActionArray::From(context.GetThis());
    VQRenderActionObject value;
    if (!array || !arguments.Next(value)) return false;
    arguments.DropRest();
    VQRenderActionObject held(array);
    for (int i = 0; i < array->GetCount(); ++i)
        if (SearchEquals(array->GetValueAt(i), value) && !found(i)) break;
    return true;
}

void VQSearch(VQRenderActionContext& context, int argumentCount) {
    int index = -1;
    ForEachEqual(context, argumentCount, [&](int i) {
        index = i;
        return false;
    });
    if (index >= 0) context.SetResult(VQRenderActionObject(int32_t(index)));
}

void VQGetAmount(VQRenderActionContext& context, int argumentCount) {
    int32_t count = 0;
    if (ForEachEqual(context, argumentCount, [&](int) {
            ++count;
            return true;
        }))
        context.SetResult(VQRenderActionObject(count));
}
}  // namespace

namespace VQScriptExtensionInstall {
void ArrayNatives(VQRenderActionObject* prototype) {
    if (!prototype) return;
    prototype->SetMember(u"VQRemoveElement", VQRenderActionObject(&VQRemoveElement), kNativeFlags);
    prototype->SetMember(u"VQSearch", VQRenderActionObject(&VQSearch), kNativeFlags);
    prototype->SetMember(u"VQGetAmount", VQRenderActionObject(&VQGetAmount), kNativeFlags);
}
}  // namespace VQScriptExtensionInstall
