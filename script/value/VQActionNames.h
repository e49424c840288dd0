#pragma once
// Member names the engine looks up itself, made once so that lookups neither allocate
// nor convert.

#include "script/value/VQRenderActionObject.h"

#define VQ_ACTION_NAME(Function, text)                    \
    inline const VQRenderActionObject& Function() {       \
        static const VQRenderActionObject name{u"" text}; \
        return name;                                      \
    }

namespace VQActionName {
VQ_ACTION_NAME(Proto, "__proto__")
VQ_ACTION_NAME(Prototype, "prototype")
VQ_ACTION_NAME(Constructor, "constructor")
VQ_ACTION_NAME(HiddenConstructor, "__constructor__")
VQ_ACTION_NAME(Allocator, "allocator")
VQ_ACTION_NAME(WatchData, "__watchdata__")
VQ_ACTION_NAME(Arguments, "arguments")
VQ_ACTION_NAME(Length, "length")
VQ_ACTION_NAME(Caller, "caller")
VQ_ACTION_NAME(Callee, "callee")
VQ_ACTION_NAME(Object, "Object")
VQ_ACTION_NAME(Array, "Array")
VQ_ACTION_NAME(Boolean, "Boolean")
VQ_ACTION_NAME(ToStringName, "toString")
}  // namespace VQActionName

#undef VQ_ACTION_NAME
