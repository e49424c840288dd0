#pragma once
// Helpers of the point-action, action-data and state tests: archives in memory, stored
// records written field by field, and recordable objects.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/text/VQString.h"

namespace action_test {

using Bytes = std::vector<uint8_t>;

inline Bytes Store(const std::function<void(VQArchive&)>& write, uint32_t mode = VQArchive::store) {
    VQMemoryFile file(256, 256);
    {
        VQArchive archive(&file, mode);
        write(archive);
        archive.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

inline void Load(Bytes bytes, const std::function<void(VQArchive&)>& read) {
    VQMemoryFile file(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive archive(&file, VQArchive::load);
    read(archive);
}

// The tagged record of one object.
inline Bytes StoreObject(const VQObject* object, uint32_t mode = VQArchive::store) {
    return Store([&](VQArchive& archive) { archive.WriteObject(object); }, mode);
}

// Reads one tagged record; the caller owns the object.
template <typename T>
T* LoadObject(const Bytes& bytes) {
    T* object = nullptr;
    Load(bytes, [&](VQArchive& archive) { object = archive.ReadObjectOf<T>(); });
    return object;
}

// The archive cause of reading the bytes, or -1 when they read without an error.
inline int32_t LoadCause(const Bytes& bytes, const std::function<void(VQArchive&)>& read) {
    try {
        Load(bytes, read);
    } catch (const VQArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

// Little-endian fields as the archive writes them.
struct ByteBuilder {
    Bytes bytes;
    ByteBuilder& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    ByteBuilder& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    ByteBuilder& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    ByteBuilder& S32(int32_t v) { return U32(uint32_t(v)); }
    ByteBuilder& Double(double v) {
        // The archive writes the high word first.
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        return U32(uint32_t(bits >> 32)).U32(uint32_t(bits));
    }
    // An archive string: 0xFF, 0xFFFE, the length (short form), UTF-16LE.
    ByteBuilder& Text(const char16_t* text) {
        const VQString s(text);
        U8(0xFF).U16(0xFFFE).U8(uint8_t(s.GetLength()));
        for (int i = 0; i < s.GetLength(); ++i) U16(s[i]);
        return *this;
    }
    // The named-object body: version 1, the name, the user value.
    ByteBuilder& Named(const char16_t* name, uint32_t value = 0) { return U32(1).Text(name).U32(value); }
    ByteBuilder& Append(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // A document tag around a body: u32 class id, u32 body length, the body.
    ByteBuilder& Tagged(int32_t classId, const Bytes& body) {
        return S32(classId).U32(uint32_t(body.size())).Append(body);
    }
};

}  // namespace action_test
