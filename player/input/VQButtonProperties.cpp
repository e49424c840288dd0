// The script properties that buttons and movie clips share: enabled, tabEnabled,
// tabIndex, trackAsMenu and useHandCursor. Each reads and writes a value the instance
// keeps; the player's mouse handling reads enabled (a disabled instance takes no mouse),
// trackAsMenu and useHandCursor; the focus handling reads none of them.

#include <iterator>

#include "player/display/VQDisplayObjectPrototype.h"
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
        result.CopyFrom(button->GetPropertyValue(Which), false);
    } else {
        result.SetUndefined();
    }
}

template <VQRenderActionButton::ButtonProperty Which>
bool SetProperty(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
    if (VQRenderActionButton* button = ButtonOf(object)) button->PropertyValue(Which).CopyFrom(value, false);
    return true;
}

const VQNativeAccessor kProperties[] = {
    {u"enabled", &GetProperty<VQRenderActionButton::kEnabled>, &SetProperty<VQRenderActionButton::kEnabled>,
     kMemberHidden},
    {u"tabEnabled", &GetProperty<VQRenderActionButton::kTabEnabled>, &SetProperty<VQRenderActionButton::kTabEnabled>,
     kMemberHidden},
    {u"tabIndex", &GetProperty<VQRenderActionButton::kTabIndex>, &SetProperty<VQRenderActionButton::kTabIndex>,
     kMemberHidden},
    {u"trackAsMenu", &GetProperty<VQRenderActionButton::kTrackAsMenu>,
     &SetProperty<VQRenderActionButton::kTrackAsMenu>, kMemberHidden},
    {u"useHandCursor", &GetProperty<VQRenderActionButton::kUseHandCursor>,
     &SetProperty<VQRenderActionButton::kUseHandCursor>, kMemberHidden},
};
}  // namespace

void VQRenderActionButton::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    VQAddNativeAccessors(prototype, kProperties, std::size(kProperties));
}
