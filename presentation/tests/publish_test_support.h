#pragma once
// Helpers of the publish tests: code written through a VQPresentationDefinition into
// memory, hand-written action records, and playback points with chosen ids.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/publish/VQPresentationDefinition.h"

namespace publish_test {

using Bytes = std::vector<uint8_t>;

// Bytes from hexadecimal pairs; any other character separates them.
inline Bytes Hex(const char* text) {
    Bytes out;
    int nibbles = 0, value = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) continue;
        value = value * 16 + digit;
        if (++nibbles == 2) {
            out.push_back(uint8_t(value));
            nibbles = value = 0;
        }
    }
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Push entries as a player reads them.
inline Bytes I(int32_t v) {
    const uint32_t u = uint32_t(v);
    return {7, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
inline Bytes D(double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const uint32_t hi = uint32_t(bits >> 32), lo = uint32_t(bits);
    return {6, uint8_t(hi), uint8_t(hi >> 8), uint8_t(hi >> 16), uint8_t(hi >> 24),
            uint8_t(lo), uint8_t(lo >> 8), uint8_t(lo >> 16), uint8_t(lo >> 24)};
}
inline Bytes B(bool v) { return {5, uint8_t(v ? 1 : 0)}; }
inline Bytes R(uint8_t r) { return {4, r}; }
inline Bytes C(uint32_t index) {
    return index < 256 ? Bytes{8, uint8_t(index)} : Bytes{9, uint8_t(index), uint8_t(index >> 8)};
}
inline Bytes Null() { return {2}; }
inline Bytes Undef() { return {3}; }

// A Push record of the entries.
inline Bytes PushRec(std::initializer_list<Bytes> entries) {
    Bytes payload = Cat(entries);
    // Built in one sized buffer: GCC 12 misreads an insert after a three-byte list as overflowing.
    Bytes out(3 + payload.size());
    out[0] = 0x96;
    out[1] = uint8_t(payload.size());
    out[2] = uint8_t(payload.size() >> 8);
    std::copy(payload.begin(), payload.end(), out.begin() + 3);
    return out;
}
inline Bytes Op(uint8_t code) { return {code}; }
inline Bytes Store(uint8_t r) { return {0x87, 1, 0, r}; }
// register.name = value
inline Bytes SetOn(uint8_t r, uint32_t name, const Bytes& value) { return Cat({PushRec({R(r), C(name), value}), Op(0x4F)}); }

// Code written by the function into a SWF-mode memory archive.
inline Bytes Write(VQPresentationDefinition& definition, const std::function<void(VQPresentationDefinition&)>& code) {
    VQMemoryFile file(4096);
    VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode | VQArchive::noFlushOnDelete);
    definition.SetArchive(&archive);
    code(definition);
    Bytes bytes = VQPresentationDefinition::TakeBytes(archive);
    definition.SetArchive(nullptr);
    return bytes;
}

// The pool index of a name (the test fails when it is missing).
inline uint32_t Index(const VQPresentationDefinition& definition, const char16_t* name) {
    uint32_t index = 0;
    EXPECT_TRUE(definition.GetPool().Lookup(VQString(name), index)) << VQString(name).ToUtf8();
    return index;
}

inline bool Contains(const Bytes& haystack, const Bytes& needle) {
    if (needle.empty() || needle.size() > haystack.size()) return needle.empty();
    for (size_t i = 0; i + needle.size() <= haystack.size(); ++i)
        if (std::memcmp(haystack.data() + i, needle.data(), needle.size()) == 0) return true;
    return false;
}

// A point whose id text is "%08x-%04x-%04x" of (high, low >> 16, low & 0xFFFF).
inline VQPresentationPlaybackPoint* PointWithId(uint32_t high, uint32_t low,
                                                VQPresentationPlaybackPoint* previous = nullptr) {
    uint8_t bytes[VQUniqueID::kSize] = {};
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = uint8_t(low >> (8 * i));
        bytes[20 + i] = uint8_t(high >> (8 * i));
    }
    VQUniqueID id;
    id.SetBytes(bytes, sizeof bytes);
    return VQPresentationPlaybackPoint::ConstructWithId(id, previous);
}

inline std::string HexText(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

}  // namespace publish_test
