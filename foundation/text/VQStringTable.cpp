/*
 * Looks up texts and resource bytes by numeric id in tables that modules point to. Lookups walk
 * the registered modules in the order they were added and then fall back to the main module, so an
 * earlier module takes precedence over a later one with the same id. Modules are kept as bare
 * pointers, not copies, so they must stay alive while registered.
 */
#include "foundation/text/VQStringTable.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

const VQResourceModule* s_instance = nullptr;

std::vector<const VQResourceModule*>& Modules() {
    static std::vector<const VQResourceModule*> modules;
    return modules;
}

const char16_t* FindIn(const VQResourceModule* module, uint32_t id) {
    if (!module) return nullptr;
    for (int i = 0; i < module->stringCount; ++i)
        if (module->strings[i].id == id) return module->strings[i].text;
    return nullptr;
}

const VQResourceData* FindResourceIn(const VQResourceModule* module, uint32_t id, const char16_t* type) {
    if (!module || !type) return nullptr;
    for (int i = 0; i < module->resourceCount; ++i) {
        const VQResourceData& resource = module->resources[i];
        if (resource.id == id && resource.type && std::u16string_view(resource.type) == type) return &resource;
    }
    return nullptr;
}

}  // namespace

void VQSetInstanceHandle(const VQResourceModule* module) { s_instance = module; }
const VQResourceModule* VQGetInstanceHandle() { return s_instance; }

void VQAddResourceModule(const VQResourceModule* module) { Modules().push_back(module); }

void VQRemoveResourceModule(const VQResourceModule* module) {
    auto& modules = Modules();
    // Drops every entry for the module, even when it was added twice.
    modules.erase(std::remove(modules.begin(), modules.end(), module), modules.end());
}

const VQResourceModule* VQFindResourceModule(uint32_t id, const char16_t* type) {
    for (const VQResourceModule* module : Modules())
        if (FindResourceIn(module, id, type)) return module;
    return s_instance;
}

const VQResourceData* VQFindResource(uint32_t id, const char16_t* type) {
    return FindResourceIn(VQFindResourceModule(id, type), id, type);
}

int VQLoadString(uint32_t id, char16_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const char16_t* text = nullptr;
    for (const VQResourceModule* module : Modules())
        if ((text = FindIn(module, id))) break;
    if (!text) text = FindIn(s_instance, id);
    if (!text) return 0;
    int n = 0;
    while (text[n] && n < size - 1) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = 0;
    return n;
}

bool VQString::LoadString(uint32_t id) {
    char16_t small[256];
    int n = VQLoadString(id, small, 256);
    if (n < 254) {
        *this = VQString(small, n);
        return n > 0;
    }
    // Grow until the text fits with room to spare.
    int size = 256;
    // Each pass offers 256 more units and repeats while the copy comes within two units of the
    // size, since it may have been cut. For a text of 600 characters the first pass has size 512
    // and copies 511; the second has size 768 and copies all 600.
    do {
        char16_t* buffer = GetBuffer(size + 255);
        size += 256;
        n = VQLoadString(id, buffer, size);
    } while (size - n <= 2);
    ReleaseBuffer(n);
    return n > 0;
}
