#pragma once
// The members that the player installs on the prototypes of its display objects.

#include <cstddef>
#include <cstdint>

#include "script/value/VQActionTypes.h"

class VQRenderActionObject;

// A native property of a prototype: its getter, its setter (null: read-only) and its
// member flags.
struct VQNativeAccessor {
    const char16_t* name;
    VQActionNativeGetter getter;
    VQActionNativeSetter setter;
    uint32_t flags;
};

// Installs each accessor on the prototype, over any read-only member of that name.
void VQAddNativeAccessors(VQRenderActionObject* prototype, const VQNativeAccessor* accessors, size_t count);

// The Object members, getDepth, toString and the SWF properties as accessors (Button and
// TextField prototypes).
void VQInitDisplayObjectPrototype(VQRenderActionObject* prototype);
// The same and the timeline's methods and frame properties (MovieClip prototype).
void VQInitMovieClipPrototype(VQRenderActionObject* prototype);
