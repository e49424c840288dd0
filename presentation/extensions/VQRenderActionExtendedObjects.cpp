/*
 * Makes the script objects behind new for five built-in classes and manages the tween state that
 * an extended Sound may carry. The allocators share one template and differ only in the object
 * type and the class name they pass. A Sound starts without tween state; GetTween creates it on
 * demand, VisitReferences reports what it refers to, and Clear drops it.
 */
#include "presentation/extensions/VQRenderActionExtendedObjects.h"

#include "presentation/natives/VQSoundTween.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionHeap.h"

namespace {
// The steps every allocator but String's takes: a counted object of the calling player
// with the named class's prototype, as the result.
template <class T>
void AllocateExtended(VQRenderActionContext& context, int argumentCount, const char16_t* className) {
    DropActionArguments(context, argumentCount);
    T* object = VQGetActionHeap().Adopt(new T, context.GetThisOwner());
    // The name is looked up as a script value in the calling context; a null name, passed only for
    // String, skips this step.
    if (className) VQRenderActionObjectClass::SetClassPrototype(context, object, VQRenderActionObject(className));
    context.SetResult(VQRenderActionObject(object));
}
}  // namespace

void VQRenderActionStringEx::NativeAllocate(VQRenderActionContext& context, int argumentCount) {
    AllocateExtended<VQRenderActionStringEx>(context, argumentCount, nullptr);
}

void VQRenderActionDateEx::NativeAllocate(VQRenderActionContext& context, int argumentCount) {
    AllocateExtended<VQRenderActionDateEx>(context, argumentCount, u"Date");
}

void VQRenderActionColorEx::NativeAllocate(VQRenderActionContext& context, int argumentCount) {
    AllocateExtended<VQRenderActionColorEx>(context, argumentCount, u"Color");
}

void VQRenderActionArrayEx::NativeAllocate(VQRenderActionContext& context, int argumentCount) {
    AllocateExtended<VQRenderActionArrayEx>(context, argumentCount, u"Array");
}

void VQRenderActionSoundEx::NativeAllocate(VQRenderActionContext& context, int argumentCount) {
    AllocateExtended<VQRenderActionSoundEx>(context, argumentCount, u"Sound");
}

// Both are defined here because the header only declares VQSoundTweenState, and unique_ptr needs
// the complete type to delete it.
VQRenderActionSoundEx::VQRenderActionSoundEx() = default;
VQRenderActionSoundEx::~VQRenderActionSoundEx() = default;

void VQRenderActionSoundEx::Clear() {
    // References obtained earlier from GetTween dangle after this; a later GetTween starts with a
    // fresh state.
    m_tween.reset();
    VQRenderActionSound::Clear();
}

void VQRenderActionSoundEx::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionSound::VisitReferences(visitor);
    // The tween's target is a script reference held outside the base class, so the base visit
    // alone would miss it.
    if (m_tween) m_tween->target.VisitReferences(visitor);
}

VQSoundTweenState& VQRenderActionSoundEx::GetTween() {
    if (!m_tween) m_tween = std::make_unique<VQSoundTweenState>();
    return *m_tween;
}
