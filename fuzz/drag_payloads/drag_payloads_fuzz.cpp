// Reads untrusted bytes as the payload of each of the Studio's drag formats while objects
// of every format are live (and one has gone). Bit 0 of the first byte puts this process's
// id and random number in place of the payload's own, so that the serial, the length and
// the format are explored as well as a foreign process's bytes. Whatever the bytes, a
// reader names an object only for exactly the token of a live entry of its format, and
// then that entry's object.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "studio/document/drag/VQAssetDrag.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/drag/VQDragToken.h"

namespace {

// Objects the drags name: never dereferenced by a reader, only handed back.
std::array<int, 6> g_objects;

struct Live {
    std::string_view format;
    std::unique_ptr<VQDragTokenEntry> entry;
    void* object;
};

std::vector<Live>& Entries() {
    static std::vector<Live> entries = [] {
        std::vector<Live> made;
        const std::string_view formats[] = {VQDragPayloads::kThemeAssetFormat, VQDragPayloads::kSectionFormat,
                                            VQDragPayloads::kLayoutFormat};
        // A drag that ended: its serial stays unknown.
        { VQDragTokenEntry gone(formats[0], &g_objects[5]); }
        for (size_t i = 0; i < 5; ++i) {
            const std::string_view format = formats[i % 3];
            made.push_back({format, std::make_unique<VQDragTokenEntry>(format, &g_objects[i]), &g_objects[i]});
        }
        return made;
    }();
    return entries;
}

// The object a payload may name in the format: a live entry's exact bytes.
void* Expected(std::string_view format, const uint8_t* bytes, size_t size) {
    if (size != VQDragToken::kSize) return nullptr;
    for (const Live& live : Entries()) {
        const VQDragToken::Bytes token = live.entry->Bytes();
        if (live.format == format && std::memcmp(token.data(), bytes, token.size()) == 0) return live.object;
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Entries();
    // The exact bytes, so that a read past them is caught.
    std::vector<uint8_t> payload(data + 1, data + size);
    if ((data[0] & 1) != 0) {
        const VQDragToken self{VQDragTokenTable::ProcessId(), VQDragTokenTable::ProcessRandom(), 0};
        const VQDragToken::Bytes own = self.ToBytes();
        std::copy_n(own.begin(), std::min<size_t>(12, payload.size()), payload.begin());
    }
    const void* bytes = payload.empty() ? nullptr : payload.data();
    const size_t count = payload.size();
    if (VQDragPayloads::ReadThemeAsset(bytes, count) !=
        Expected(VQDragPayloads::kThemeAssetFormat, payload.data(), count))
        __builtin_trap();
    if (VQAssetDrag::Resolve(bytes, count) != Expected(VQDragPayloads::kThemeAssetFormat, payload.data(), count))
        __builtin_trap();
    if (VQDragPayloads::ReadSection(bytes, count) != Expected(VQDragPayloads::kSectionFormat, payload.data(), count))
        __builtin_trap();
    if (VQDragPayloads::ReadLayout(bytes, count) != Expected(VQDragPayloads::kLayoutFormat, payload.data(), count))
        __builtin_trap();
    // A token parses only for this process, and writes back to the same bytes.
    if (const auto token = VQDragToken::Parse(bytes, count)) {
        const VQDragToken::Bytes back = token->ToBytes();
        if (token->processId != VQDragTokenTable::ProcessId() ||
            token->processRandom != VQDragTokenTable::ProcessRandom() || token->serial == 0 ||
            std::memcmp(back.data(), payload.data(), back.size()) != 0)
            __builtin_trap();
    }
    return 0;
}
