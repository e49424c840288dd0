#include "script/builtins/VQRenderActionMouse.h"

#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"

void VQRenderActionMouse::BroadcastMouseEvent(int event) {
    switch (event) {
    case 3: BroadcastEvent(u"onMouseMove"); break;
    case 4: BroadcastEvent(u"onMouseDown"); break;
    case 5: BroadcastEvent(u"onMouseUp"); break;
    default: break;
    }
}

namespace {
// hide and show: the host cursor callback's answer as 1 or 0; 1 without a host.
void ShowCursor(VQRenderActionContext& context, int argumentCount, bool show) {
    DropActionArguments(context, argumentCount);
    VQRenderActionMouse* mouse = VQRenderActionMouse::From(context.GetThis());
    if (!mouse) return;
    int answer = 1;
    if (VQActionPlayer* player = mouse->GetOwner()) {
        int reply = 0;
        if (player->CallCursorCallback(show, reply)) answer = reply != 0 ? 1 : 0;
    }
    context.SetResult(VQRenderActionObject(int32_t(answer)));
}

void Hide(VQRenderActionContext& context, int argumentCount) { ShowCursor(context, argumentCount, false); }
void Show(VQRenderActionContext& context, int argumentCount) { ShowCursor(context, argumentCount, true); }
}  // namespace

void VQRenderActionMouse::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    InstallListenerMethods(prototype, kActionMouse);
    prototype->SetMember(u"hide", VQRenderActionObject(&Hide), flags);
    prototype->SetMember(u"show", VQRenderActionObject(&Show), flags);
}
