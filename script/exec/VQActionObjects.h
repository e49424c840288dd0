#pragma once
// Object creation through constructors and the lookups that calls and the class
// operators share.

#include "script/value/VQRenderActionObject.h"

class VQRenderActionContext;

// The new object of NewObject and friends. With constructor undefined on entry, name is
// resolved as a variable; the constructor found (or the one on the prototype) is
// returned through it. Answers the new object (counted, with "constructor" and
// "__proto__"), or null when none can be made. globalObjectClass: the constructor is the
// value of the global "Object", so that Object's own allocator is done without a call.
VQRenderActionObject* CreateInstance(VQRenderActionContext& context, const VQRenderActionObject& name,
                                     VQRenderActionObject& constructor, bool globalObjectClass = false);

// The function that CallMethod and NewMethod call: with an object, the object itself (an
// undefined or empty name), its member of that name or the member of its "prototype";
// without an object, the name resolved as a variable. home receives where the method
// was found. False when there is no function.
bool ResolveFunction(VQRenderActionContext& context, const VQRenderActionObject& name, VQRenderActionObject* object,
                     VQRenderActionObject& function, VQRenderActionObject& home);

// The member of an object with the object on which it was found (own, along the
// "__proto__" chain, or the player's prototype for the object's type).
bool GetMemberWithHolder(VQRenderActionObject* object, const VQRenderActionObject& name, VQRenderActionObject& out,
                         VQRenderActionObject& holder);

// instanceof: whether object has constructor's prototype on its "__proto__" chain, or a
// class on the chain implements constructor.
bool IsInstanceOf(VQRenderActionObject* object, VQRenderActionObject* constructor);
