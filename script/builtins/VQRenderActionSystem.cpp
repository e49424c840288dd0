/*
 * Builds the tree of constants that a script reads through System: a capabilities object hung on
 * the prototype, with a nested screenResolution object inside it.
 */
#include "script/builtins/VQRenderActionSystem.h"

void VQRenderActionSystem::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    VQActionPlayer* owner = prototype->GetOwner();
    VQRenderActionObject* capabilities = VQRenderActionObject::NewObject(owner);
    VQRenderActionObject* screenResolution = VQRenderActionObject::NewObject(owner);
    // The names x and y, like screenColor below, exist but hold a default-constructed value, so a
    // script finds the member without a measured figure.
    screenResolution->SetMember(u"x", VQRenderActionObject(), flags);
    screenResolution->SetMember(u"y", VQRenderActionObject(), flags);
    struct Capability {
        const char16_t* name;
        VQRenderActionObject value;
    };
    // Filled afresh on each call rather than static, because the screenResolution entry refers to
    // an object made in this call for this prototype's owner.
    const Capability values[] = {
        {u"hasAudioEncoder", VQRenderActionObject(false)},
        {u"hasAccessibility", VQRenderActionObject(false)},
        {u"hasAudio", VQRenderActionObject(true)},
        {u"hasMP3", VQRenderActionObject(true)},
        {u"language", VQRenderActionObject(u"en")},
        {u"manufacturer", VQRenderActionObject(u"Harrow Lantic")},
        {u"os", VQRenderActionObject(u"WIN")},
        {u"pixelAspectRatio", VQRenderActionObject(int32_t(1))},
        {u"screenColor", VQRenderActionObject()},
        {u"screenDPI", VQRenderActionObject(int32_t(96))},
        {u"screenResolution", VQRenderActionObject(screenResolution)},
        {u"version", VQRenderActionObject(u"WIN 8,00,00,00")},
        {u"hasVideoEncoder", VQRenderActionObject(false)},
    };
    for (const Capability& c : values) capabilities->SetMember(c.name, c.value, flags);
    prototype->SetMember(u"capabilities", VQRenderActionObject(capabilities), flags);
}
