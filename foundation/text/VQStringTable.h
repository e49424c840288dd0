#pragma once
// String tables and other resources: the texts of messages and labels, and the bytes
// of built-in images and movies, by numeric id. Programs register their tables
// (generated from resources/) at start-up; lookups search the registered resource
// modules in order, then the main module.

#include <cstdint>

#include "foundation/text/VQString.h"

struct VQStringTableEntry {
    uint32_t id;
    const char16_t* text;
};

// The bytes of one resource, by id and type name ("PNG", "SWF", ...).
struct VQResourceData {
    uint32_t id;
    const char16_t* type;
    const uint8_t* data;
    uint32_t size;
};

struct VQResourceModule {
    const char* name;
    const VQStringTableEntry* strings;
    int stringCount;
    const VQResourceData* resources = nullptr;
    int resourceCount = 0;
};

// The program's own module, consulted after every registered one.
void VQSetInstanceHandle(const VQResourceModule* module);
const VQResourceModule* VQGetInstanceHandle();
// Adds a module at the end of the search list.
void VQAddResourceModule(const VQResourceModule* module);
void VQRemoveResourceModule(const VQResourceModule* module);

// The first registered module that holds resource id of that type (types compared
// exactly), else the main module.
const VQResourceModule* VQFindResourceModule(uint32_t id, const char16_t* type);
// The resource id of that type in the module VQFindResourceModule gives; null when
// that module does not hold it.
const VQResourceData* VQFindResource(uint32_t id, const char16_t* type);

// Copies string-table entry id into buffer (at most size - 1 characters and a NUL);
// returns the characters copied, 0 (with an empty buffer) when there is none.
int VQLoadString(uint32_t id, char16_t* buffer, int size);
