// The script properties that buttons and movie clips share: enabled, tabEnabled,
// tabIndex, trackAsMenu and useHandCursor. Each reads and writes a value the instance
// keeps; the player's mouse handling reads enabled (a disabled instance takes no mouse),
// trackAsMenu and useHandCursor; the focus handling reads none of them.

#include "player/display/VQRenderActionButton.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
VQRenderActionButton* ButtonOf(VQRenderActionObject* object) {
    VQRenderActionObject* target = object ? object->Dereference() : nullptr;
    const int type = target ? target->GetType() : 0;
    if (type != kActionButton && type != kActionMovieClip) return nullptr;
    return dynamic_cast<VQRenderActionButton*>(target);
}

template <VQRenderActionButton::ButtonProperty Which>
void GetProperty(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    if (VQRenderActionButton* button = ButtonOf(object)) {
        if (Which == VQRenderActionButton::kTrackAsMenu) button->IsTrackAsMenu();
        result.CopyFrom(button->PropertyValue(Which), false);
    } else {
        result.SetUndefined();
    }
}

template <VQRenderActionButton::ButtonProperty Which>
bool SetProperty(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
    if (VQRenderActionButton* button = ButtonOf(object)) button->PropertyValue(Which).CopyFrom(value, false);
    return true;
}

struct Property {
    const char16_t* name;
    VQActionNativeGetter getter;
    VQActionNativeSetter setter;
};

const Property kProperties[] = {
    {u"enabled", &GetProperty<VQRenderActionButton::kEnabled>, &SetProperty<VQRenderActionButton::kEnabled>},
    {u"tabEnabled", &GetProperty<VQRenderActionButton::kTabEnabled>, &SetProperty<VQRenderActionButton::kTabEnabled>},
    {u"tabIndex", &GetProperty<VQRenderActionButton::kTabIndex>, &SetProperty<VQRenderActionButton::kTabIndex>},
    {u"trackAsMenu", &GetProperty<VQRenderActionButton::kTrackAsMenu>,
     &SetProperty<VQRenderActionButton::kTrackAsMenu>},
    {u"useHandCursor", &GetProperty<VQRenderActionButton::kUseHandCursor>,
     &SetProperty<VQRenderActionButton::kUseHandCursor>},
};
}  // namespace

void VQRenderActionButton::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    for (const Property& property : kProperties) {
        VQRenderActionObject value;
        value.SetNativeAccessor(property.getter, property.setter);
        prototype->SetMember(VQRenderActionObject(property.name), value, kMemberHidden | kMemberOverrideReadOnly);
    }
}
