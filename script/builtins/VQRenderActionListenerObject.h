#pragma once
// VQRenderActionListenerObject: the base of the player's singletons that tell listener
// objects of input (Key, Mouse, Stage and Selection). Listeners are kept in an array of
// counted references, in the order they were added, so a listener stays alive while it
// is registered. The members live on the singleton's "__proto__" object.

#include <initializer_list>

#include "script/builtins/VQRenderActionArray.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionListenerObject : public VQRenderActionObject {
public:
    ~VQRenderActionListenerObject() override;

    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void ToString(VQString& out) const override { out = u"[object Object]"; }
    const char16_t* TypeOf() const override { return u"object"; }
    // Drops the listeners, then the ordinary members.
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;

    // False (and nothing changes) when the listener is registered already.
    bool AddListener(VQRenderActionObject* listener);
    // Removes the first entry that refers to the listener; false when none does.
    bool RemoveListener(VQRenderActionObject* listener);
    // For each listener in order, calls its member named event when that is a script
    // function, with this = the listener and the arguments; results are dropped. The
    // listeners registered when the broadcast starts are the ones called.
    void BroadcastEvent(const char16_t* event, std::initializer_list<const VQRenderActionObject*> arguments = {});
    // Drops every listener (the player's reset).
    void ClearBuiltinListeners();
    int GetListenerCount() const { return m_listeners.GetCount(); }

    // "addListener" and "removeListener" (flags 3) for the singleton of the given type:
    // on any other this they drop their arguments and give undefined.
    static void InstallListenerMethods(VQRenderActionObject* prototype, VQActionValueType type);
    // The singleton of that type a value refers to, or null.
    static VQRenderActionListenerObject* From(VQRenderActionObject* value, VQActionValueType type);

protected:
    explicit VQRenderActionListenerObject(VQActionValueType type) : VQRenderActionObject(type, 0) {}

private:
    VQRenderActionArray m_listeners;
};

// Calls the member name of object when it is a script function, with this = object and
// the arguments, on the context of the player that owns them; the result is dropped.
// False when the member is no script function or no player can run it.
bool VQCallScriptMember(VQRenderActionObject* object, const char16_t* name,
                        std::initializer_list<const VQRenderActionObject*> arguments);
