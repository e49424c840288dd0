/*
 * Keeps a private copy of the host's slots and wraps each conversion slot in a typed call. Fill
 * has to run first; until then the slots are null and the wrappers take their no-slot path.
 */
#include "plugin/host/VQHostTable.h"

#include <cstring>

void VQHostTable::Fill(const VQHostSlot* table, uint32_t tableSize) {
    // Clearing first means a shorter or null table leaves no slots from an earlier Fill.
    std::memset(m_slots, 0, sizeof m_slots);
    if (!table) return;
    // The division drops a partial slot: with 8-byte slots, 100 bytes give 12 slots, and the other
    // six stay null.
    const size_t available = tableSize / sizeof(VQHostSlot);
    for (size_t i = 0; i < available && i < size_t(kSlotCount); ++i) m_slots[i] = table[i];
}

bool VQHostTable::Define(const char16_t* name, VQHostFunction function, uint32_t argumentCount) const {
    auto define = SlotAs<VQHostDefineFunction>(VQ_HOST_SLOT_DEFINE);
    if (!define) return false;
    static_assert(sizeof(char16_t) == sizeof(VQHostChar));
    // The host's own return value is ignored, so true means only that the call was made.
    define(m_slots[VQ_HOST_SLOT_LIBRARY], reinterpret_cast<const VQHostChar*>(name), function, argumentCount);
    return true;
}

VQString VQHostTable::ToString(void* context, VQHostValue value) const {
    auto convert = SlotAs<VQHostValueToString>(VQ_HOST_SLOT_TO_STRING);
    if (!convert) return {};
    uint32_t length = 0;
    const VQHostChar* text = convert(context, value, &length);
    // The length goes on as an int, so anything above 1073741823 units yields an empty text.
    if (!text || length > uint32_t(INT32_MAX / 2)) return {};
    return VQString(reinterpret_cast<const char16_t*>(text), int(length));
}

bool VQHostTable::ToBytes(void* context, VQHostValue value, const uint8_t*& bytes, uint32_t& length) const {
    bytes = nullptr;
    length = 0;
    auto convert = SlotAs<VQHostValueToBytes>(VQ_HOST_SLOT_TO_BYTES);
    if (!convert) return false;
    uint32_t size = 0;
    const void* data = convert(context, value, &size);
    if (!data) return false;
    // The bytes are not copied: the pointer is the host's own. Zero length with a non-null pointer
    // still succeeds.
    bytes = static_cast<const uint8_t*>(data);
    length = size;
    return true;
}

bool VQHostTable::ToInteger(void* context, VQHostValue value, int32_t& out) const {
    auto convert = SlotAs<VQHostValueToInteger>(VQ_HOST_SLOT_TO_INTEGER);
    return convert && convert(context, value, &out) == 1;
}

bool VQHostTable::ToBoolean(void* context, VQHostValue value, bool& out) const {
    auto convert = SlotAs<VQHostValueToBoolean>(VQ_HOST_SLOT_TO_BOOLEAN);
    int32_t flag = 0;
    if (!convert) return false;
    // The return code is not looked at; flag starts at 0, so a host that writes nothing yields
    // false.
    convert(context, value, &flag);
    out = flag != 0;
    return true;
}

void VQHostTable::FromString(void* context, const VQString& text, VQHostValue* result) const {
    auto convert = SlotAs<VQHostStringToValue>(VQ_HOST_SLOT_FROM_STRING);
    if (convert && result)
        convert(context, reinterpret_cast<const VQHostChar*>(text.c_str()), uint32_t(text.GetLength()), result);
}

void VQHostTable::FromBytes(void* context, const uint8_t* bytes, uint32_t length, VQHostValue* result) const {
    auto convert = SlotAs<VQHostBytesToValue>(VQ_HOST_SLOT_FROM_BYTES);
    if (convert && result) convert(context, bytes, length, result);
}
