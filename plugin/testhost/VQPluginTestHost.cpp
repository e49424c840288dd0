/*
 * Plays the host's part for the plug-in: it loads the library, hands it a slot table, records what
 * it registers and calls those functions by name. Load or InitWith supplies the entry point, Init
 * fills the registrations, and Invoke looks them up. Strings and byte strings live in m_values and
 * cross as handles made from their index. The static callbacks get the host object back through
 * slot 0 or the context argument.
 */
#include "plugin/testhost/VQPluginTestHost.h"

#include <dlfcn.h>

#include <cstring>

VQPluginTestHost::~VQPluginTestHost() { Unload(); }

bool VQPluginTestHost::Load(const std::string& libraryPath, std::string& error) {
    // Drops any earlier library first, so a failed load leaves neither an old entry point nor old
    // registrations.
    Unload();
    // With RTLD_NODELETE, dlclose does not unmap the library, so its static data keeps its state
    // when it is loaded again.
    m_library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_library) {
        error = dlerror();
        return false;
    }
    m_init = reinterpret_cast<VQInitWrapperFunction>(dlsym(m_library, "MM_InitWrapper"));
    if (!m_init) {
        error = "no MM_InitWrapper";
        Unload();
        return false;
    }
    return true;
}

// Runs an entry point that is already linked in, without dlopen; m_library is not changed.
void VQPluginTestHost::InitWith(VQInitWrapperFunction init, int slotCount) {
    m_init = init;
    Init(slotCount);
}

void VQPluginTestHost::Init(int slotCount) {
    // Six slots longer than the plug-in's 18, to show whether it copies too far. The array is
    // local, so the plug-in must copy what it needs before the entry point returns.
    VQHostSlot table[24] = {};
    table[VQ_HOST_SLOT_LIBRARY] = this;
    table[VQ_HOST_SLOT_DEFINE] = reinterpret_cast<VQHostSlot>(&Define);
    table[VQ_HOST_SLOT_TO_STRING] = reinterpret_cast<VQHostSlot>(&ToString);
    table[VQ_HOST_SLOT_TO_BYTES] = reinterpret_cast<VQHostSlot>(&ToBytes);
    table[VQ_HOST_SLOT_TO_INTEGER] = reinterpret_cast<VQHostSlot>(&ToInteger);
    table[VQ_HOST_SLOT_TO_BOOLEAN] = reinterpret_cast<VQHostSlot>(&ToBoolean);
    table[VQ_HOST_SLOT_FROM_STRING] = reinterpret_cast<VQHostSlot>(&FromString);
    table[VQ_HOST_SLOT_FROM_BYTES] = reinterpret_cast<VQHostSlot>(&FromBytes);
    // Slots the plug-in must never copy: a define function there would be called.
    for (int i = VQ_HOST_SLOT_COUNT; i < 24; ++i) table[i] = reinterpret_cast<VQHostSlot>(&Define);
    // Clamped so that the size passed on never exceeds the array. A count of 4 offers slots 0 to
    // 3, which leaves the plug-in without integer conversion.
    if (slotCount < 0) slotCount = 0;
    if (slotCount > 24) slotCount = 24;
    // Invoke stops at the first match, so entries left from an earlier Init would hide the new
    // ones.
    m_registrations.clear();
    if (m_init) m_init(table, uint32_t(slotCount) * uint32_t(sizeof(VQHostSlot)));
}

// The values in m_values are kept, so handles made before unloading can still be read.
void VQPluginTestHost::Unload() {
    if (m_library) dlclose(m_library);
    m_library = nullptr;
    m_init = nullptr;
    m_registrations.clear();
}

VQPluginTestHost::Call VQPluginTestHost::Invoke(const std::u16string& name, const std::vector<VQHostValue>& arguments,
                                                VQHostValue initialResult) {
    Call call;
    // -1 stays when the name is not registered; a function that ran returns 0 or 1 by the
    // interface's rule.
    call.returned = -1;
    // A caller can pick a recognisable start value to see whether the function wrote its result.
    call.result = initialResult;
    for (const Registration& entry : m_registrations) {
        if (entry.name != name) continue;
        // Works on a copy, so a function that changes its arguments does not alter the caller's
        // list. The extra element is not counted in the argument count.
        std::vector<VQHostValue> argv = arguments;
        argv.push_back(0);  // never a null array, even without arguments
        call.returned = entry.function(this, 0, int32_t(arguments.size()), argv.data(), &call.result);
        break;
    }
    return call;
}

VQHostValue VQPluginTestHost::String(const std::u16string& text) {
    m_values.push_back({true, text, {}});
    // Index 0 gives 8, index 1 gives 24, index 2 gives 40. The low four bits are always 8, so a
    // handle is neither odd like an integer nor equal to the constants 6 and 14.
    return VQHostValue((m_values.size() - 1) << 4 | 8);
}

VQHostValue VQPluginTestHost::Bytes(std::vector<uint8_t> bytes) {
    m_values.push_back({false, {}, std::move(bytes)});
    return VQHostValue((m_values.size() - 1) << 4 | 8);
}

const VQPluginTestHost::Kept* VQPluginTestHost::Find(VQHostValue value) const {
    // The bound test covers handles whose index was never given out.
    if (!IsHandle(value) || (value >> 4) >= m_values.size()) return nullptr;
    return &m_values[value >> 4];
}

bool VQPluginTestHost::AsString(VQHostValue value, std::u16string& out) const {
    const Kept* kept = Find(value);
    if (!kept || !kept->isText) return false;
    out = kept->text;
    return true;
}

bool VQPluginTestHost::AsBytes(VQHostValue value, std::vector<uint8_t>& out) const {
    const Kept* kept = Find(value);
    if (!kept || kept->isText) return false;
    out = kept->bytes;
    return true;
}

bool VQPluginTestHost::AsInteger(VQHostValue value, int32_t& out) {
    if ((value & 1) == 0) return false;
    // The signed shift undoes 2n + 1 for negatives too: 7 gives 3, and 0xFFFFFFFF gives -1.
    out = int32_t(value) >> 1;
    return true;
}

int32_t VQPluginTestHost::Define(void* library, const VQHostChar* name, VQHostFunction function,
                                 uint32_t argumentCount) {
    auto* host = static_cast<VQPluginTestHost*>(library);
    std::u16string text;
    // No length is passed, so the name must end in NUL. It is copied, and the plug-in's text need
    // not live on.
    for (const VQHostChar* c = name; *c; ++c) text.push_back(char16_t(*c));
    host->m_registrations.push_back({text, function, argumentCount});
    return 1;
}

const VQHostChar* VQPluginTestHost::ToString(void* context, VQHostValue value, uint32_t* length) {
    const Kept* kept = static_cast<VQPluginTestHost*>(context)->Find(value);
    // Null for anything but text; VQHostTable::ToString turns that into an empty string.
    if (!kept || !kept->isText) return nullptr;
    *length = uint32_t(kept->text.size());
    return reinterpret_cast<const VQHostChar*>(kept->text.c_str());
}

// Text is accepted as well and given as its raw UTF-16 bytes, two per unit: "ab" has length 4.
const void* VQPluginTestHost::ToBytes(void* context, VQHostValue value, uint32_t* length) {
    const Kept* kept = static_cast<VQPluginTestHost*>(context)->Find(value);
    if (!kept) return nullptr;
    if (kept->isText) {
        *length = uint32_t(kept->text.size() * 2);
        return kept->text.data();
    }
    *length = uint32_t(kept->bytes.size());
    // An empty byte string still has an address.
    static const uint8_t empty = 0;
    // An empty vector's data() may be null, which VQHostTable::ToBytes would take for a failed
    // conversion.
    return kept->bytes.empty() ? &empty : kept->bytes.data();
}

int32_t VQPluginTestHost::ToInteger(void*, VQHostValue value, int32_t* out) { return AsInteger(value, *out) ? 1 : 0; }

// Reports success for every value: true and non-zero integers give 1, the rest, handles included,
// give 0.
int32_t VQPluginTestHost::ToBoolean(void*, VQHostValue value, int32_t* out) {
    int32_t n = 0;
    *out = value == VQ_HOST_TRUE || (AsInteger(value, n) && n != 0);
    return 1;
}

int32_t VQPluginTestHost::FromString(void* context, const VQHostChar* text, uint32_t length, VQHostValue* out) {
    auto* host = static_cast<VQPluginTestHost*>(context);
    *out = host->String(std::u16string(reinterpret_cast<const char16_t*>(text), length));
    return 1;
}

int32_t VQPluginTestHost::FromBytes(void* context, const void* bytes, uint32_t length, VQHostValue* out) {
    auto* host = static_cast<VQPluginTestHost*>(context);
    // May be null when length is 0, which is why the range is built only for a non-zero length.
    const auto* p = static_cast<const uint8_t*>(bytes);
    *out = host->Bytes(length ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>());
    return 1;
}
