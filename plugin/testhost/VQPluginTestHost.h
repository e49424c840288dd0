#pragma once
// VQPluginTestHost: a host for the plug-in library, as the authoring tool would be. It
// loads the library with dlopen, hands MM_InitWrapper a slot table whose conversions
// work over values the host keeps, records the registrations and calls the registered
// functions by name.
//
// Values: integers are 2n + 1, false 6 and true 14 (as the plug-in writes them);
// strings and byte strings are handles (index << 4 | 8) into the host's value list.
// The host links nothing of the plug-in, so the process holds one copy of it.

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/interface/VQPluginInterface.h"

class VQPluginTestHost {
public:
    struct Registration {
        std::u16string name;
        VQHostFunction function;
        uint32_t argumentCount;
    };
    struct Call {
        int32_t returned = 0;
        VQHostValue result = 0;
    };
    // What a result slot holds before a call, so that an unwritten result is seen.
    static constexpr VQHostValue kUnwritten = 0xDEADBEE0u;

    VQPluginTestHost() = default;
    ~VQPluginTestHost();
    VQPluginTestHost(const VQPluginTestHost&) = delete;
    VQPluginTestHost& operator=(const VQPluginTestHost&) = delete;

    // Loads the library; false with error filled when it or its export is missing.
    bool Load(const std::string& libraryPath, std::string& error);
    // Calls MM_InitWrapper with the first slotCount slots of the host's table (up to 24:
    // the slots past 18 are filled too, so that a copy beyond 18 would be seen).
    void Init(int slotCount = VQ_HOST_SLOT_COUNT);
    // The same with an init function of the caller's instead of a loaded library's (for
    // tests that link the plug-in's code).
    void InitWith(VQInitWrapperFunction init, int slotCount = VQ_HOST_SLOT_COUNT);
    // Unloads the library (registrations forgotten). The library stays mapped, as in a
    // host that loads it once: the static data of what it links lives for the process.
    void Unload();

    const std::vector<Registration>& GetRegistrations() const { return m_registrations; }
    // Calls a registered function by name; returned is -1 when it is not registered.
    Call Invoke(const std::u16string& name, const std::vector<VQHostValue>& arguments,
                VQHostValue initialResult = kUnwritten);

    VQHostValue String(const std::u16string& text);
    VQHostValue Bytes(std::vector<uint8_t> bytes);
    static VQHostValue Integer(int32_t value) { return VQ_HOST_INTEGER(value); }
    static VQHostValue Boolean(bool value) { return value ? VQ_HOST_TRUE : VQ_HOST_FALSE; }

    // The value's content; false when the value is not of that kind.
    bool AsString(VQHostValue value, std::u16string& out) const;
    bool AsBytes(VQHostValue value, std::vector<uint8_t>& out) const;
    static bool AsInteger(VQHostValue value, int32_t& out);
    static bool IsHandle(VQHostValue value) { return (value & 0xF) == 8; }

private:
    struct Kept {
        bool isText = false;
        std::u16string text;
        std::vector<uint8_t> bytes;
    };
    const Kept* Find(VQHostValue value) const;

    static int32_t Define(void* library, const VQHostChar* name, VQHostFunction function, uint32_t argumentCount);
    static const VQHostChar* ToString(void* context, VQHostValue value, uint32_t* length);
    static const void* ToBytes(void* context, VQHostValue value, uint32_t* length);
    static int32_t ToInteger(void* context, VQHostValue value, int32_t* out);
    static int32_t ToBoolean(void* context, VQHostValue value, int32_t* out);
    static int32_t FromString(void* context, const VQHostChar* text, uint32_t length, VQHostValue* out);
    static int32_t FromBytes(void* context, const void* bytes, uint32_t length, VQHostValue* out);

    void* m_library = nullptr;
    VQInitWrapperFunction m_init = nullptr;
    std::vector<Registration> m_registrations;
    std::vector<Kept> m_values;
};
