#pragma once
// VQActionPrototypeMemberCache: where a method call last found a name on a prototype.
// Prototypes hold many members (a class's methods and Object's), searched one by one;
// a call made again and again finds its record here instead.
//
// A record found is the first of the prototype's list whose name matches. Records are
// only ever appended, never renamed, and the list is marked as watched, so that
// removing any record from it moves the member removal epoch on: while the epoch
// stays, the record kept is still the first match, alive, and its value current.

#include "script/value/VQRenderActionObject.h"

class VQRenderActionVariable;

class VQActionPrototypeMemberCache {
public:
    // The own member of prototype named name (what FindOwnMember answers).
    static VQRenderActionVariable* Find(VQRenderActionObject* prototype, const VQRenderActionObject& name);
};
