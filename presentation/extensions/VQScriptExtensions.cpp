/*
 * Connects the extension natives and the extended allocators to a player's built-in prototypes,
 * then defines a separate global Sound class. For Array, Color, Date and String, the natives go on
 * the prototype first and the allocator follows. The player must already be able to supply its
 * type prototypes and global object.
 */
#include "presentation/extensions/VQScriptExtensions.h"

#include "presentation/easing/VQRenderActionMathEx.h"
#include "presentation/extensions/VQRenderActionExtendedObjects.h"
#include "presentation/extensions/VQScriptExtensions_p.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionNames.h"

namespace {
void SetAllocator(VQRenderActionObject* prototype, VQActionNative allocator) {
    // A null prototype is skipped, so the remaining classes are still set up.
    if (prototype)
        prototype->SetMember(VQActionName::Allocator(), VQRenderActionObject(allocator),
                             VQScriptExtensionArgs::kAllocatorFlags);
}
}  // namespace

void VQInstallScriptExtensions(VQActionPlayer& player) {
    VQRenderActionObject* array = player.GetTypePrototype(kActionArray);
    VQScriptExtensionInstall::ArrayNatives(array);
    SetAllocator(array, &VQRenderActionArrayEx::NativeAllocate);

    VQRenderActionObject* color = player.GetTypePrototype(kActionColor);
    VQScriptExtensionInstall::ColorNatives(color);
    SetAllocator(color, &VQRenderActionColorEx::NativeAllocate);

    VQRenderActionObject* date = player.GetTypePrototype(kActionDate);
    VQScriptExtensionInstall::DateNatives(date);
    SetAllocator(date, &VQRenderActionDateEx::NativeAllocate);

    VQInstallMathExtension(player);

    VQRenderActionObject* string = player.GetTypePrototype(kActionString);
    VQScriptExtensionInstall::StringNatives(string);
    SetAllocator(string, &VQRenderActionStringEx::NativeAllocate);

    // Sound gets no extension natives here, only the allocator that makes objects with an id and
    // tween state.
    SetAllocator(player.GetTypePrototype(kActionSound), &VQRenderActionSoundEx::NativeAllocate);
    VQRenderActionObject* sound = player.DefineNativeClass(player.GetGlobalObject(), u"__VQSound",
                                                           &VQRenderActionSound::NativeSoundFunction,
                                                           &VQRenderActionSoundEx::NativeAllocate);
    // Works on the object that DefineNativeClass has just returned, so the class must be defined
    // first.
    VQRenderActionSound::InitPrototype(sound);
}
