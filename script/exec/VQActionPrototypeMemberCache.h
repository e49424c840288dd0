#pragma once
// VQActionPrototypeMemberCache: where a method call last found a name on a prototype.
// Prototypes hold many members (a class's methods and Object's), searched one by one;
// a call made again and again finds its record here instead.
//
// A record found is the first of the prototype's list whose name matches. Records are
// only ever appended, never renamed, and the list is marked as watched, so that
// removing any record from it moves the member removal epoch on: while the epoch
// stays, the record kept is still the first match, alive, and its value current.

#include <cstddef>
#include <cstdint>

#include "foundation/text/VQString.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionVariable;

class VQActionPrototypeMemberCache {
public:
    // The own member of prototype named name (what FindOwnMember answers).
    VQRenderActionVariable* Find(VQRenderActionObject* prototype, const VQRenderActionObject& name);
    // Forgets every entry (and the texts it holds).
    void Clear();

private:
    struct Entry {
        VQRenderActionObject* prototype = nullptr;
        // Holds the name's text, so that its buffer (the key) cannot be reused for another.
        VQString name;
        VQRenderActionVariable* record = nullptr;
        uint64_t epoch = UINT64_MAX;
    };
    static constexpr size_t kEntries = 256;
    Entry m_entries[kEntries];
};
