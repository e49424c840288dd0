#include "script/builtins/VQRenderActionKey.h"

#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"

void VQRenderActionKey::BroadcastKeyEvent(int event) {
    if (event == 6) BroadcastEvent(u"onKeyDown");
    else if (event == 7) BroadcastEvent(u"onKeyUp");
}

namespace {
void GetCode(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQRenderActionKey* key = VQRenderActionKey::From(context.GetThis()))
        context.SetResult(VQRenderActionObject(int32_t(key->GetKeyCode())));
}

void GetAscii(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQRenderActionKey* key = VQRenderActionKey::From(context.GetThis()))
        context.SetResult(VQRenderActionObject(int32_t(key->GetCharCode())));
}

// isDown and isToggled: the host's answer for the key code of the first argument.
void KeyState(VQRenderActionContext& context, int argumentCount, bool toggledAnswer) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionKey* key = VQRenderActionKey::From(context.GetThis());
    VQRenderActionObject code;
    if (!key || !arguments.Next(code)) return;
    arguments.DropRest();
    auto virtualKey = uint16_t(VQRenderActionObject(code.Dereference()->ToNumber()).GetInteger());
    bool down = false, toggled = false;
    VQActionPlayer* player = key->GetOwner();
    bool answered = player && player->GetHostKeyState(virtualKey, down, toggled);
    bool result = false;
    if (answered) result = !toggledAnswer ? down : virtualKey == 45 ? toggled == key->GetInsertFlag() : toggled;
    context.SetResult(VQRenderActionObject(result));
}

void IsDown(VQRenderActionContext& context, int argumentCount) { KeyState(context, argumentCount, false); }
void IsToggled(VQRenderActionContext& context, int argumentCount) { KeyState(context, argumentCount, true); }
}  // namespace

void VQRenderActionKey::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    InstallListenerMethods(prototype, kActionKey);
    prototype->SetMember(u"getCode", VQRenderActionObject(&GetCode), flags);
    prototype->SetMember(u"getAscii", VQRenderActionObject(&GetAscii), flags);
    prototype->SetMember(u"isDown", VQRenderActionObject(&IsDown), flags);
    prototype->SetMember(u"isToggled", VQRenderActionObject(&IsToggled), flags);
    struct Constant {
        const char16_t* name;
        uint8_t code;
    };
    static const Constant constants[] = {
        {u"BACKSPACE", 8}, {u"TAB", 9},    {u"ENTER", 13},  {u"SHIFT", 16},  {u"CONTROL", 17},   {u"CAPSLOCK", 20},
        {u"ESCAPE", 27},   {u"SPACE", 32}, {u"PGUP", 33},   {u"PGDN", 34},   {u"END", 35},       {u"HOME", 36},
        {u"LEFT", 37},     {u"UP", 38},    {u"RIGHT", 39},  {u"DOWN", 40},   {u"INSERT", 45},    {u"DELETEKEY", 46},
    };
    for (const Constant& c : constants) prototype->SetMember(c.name, VQRenderActionObject::FromByte(c.code), flags);
}
