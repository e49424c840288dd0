// Opens untrusted bytes as an executable with appended resources and reads every
// resource. An accepted file is then rewritten in memory with one resource replaced, one
// added and one removed; the result must open again and hold exactly what was asked.
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/resources/VQAppendedResources.h"

namespace {

bool IsFuzzAdded(const VQAppendedResources::Resource& r) {
    return strcasecmp(r.type.c_str(), "fuzz") == 0 && strcasecmp(r.name.c_str(), "added") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VQAppendedResources source;
    auto status = source.OpenBytes(data, size);
    if (status != VQAppendedResources::Status::ok && status != VQAppendedResources::Status::none) return 0;
    std::vector<std::vector<uint8_t>> contents;
    for (const auto& r : source.GetResources()) {
        if (r.offset < source.GetImageSize() || r.offset + r.size > size) __builtin_trap();
        std::vector<uint8_t> bytes;
        if (!source.Read(r, bytes) || bytes.size() != r.size) __builtin_trap();
        contents.push_back(std::move(bytes));
    }

    std::vector<VQAppendedResources::Change> changes;
    const auto& resources = source.GetResources();
    if (!resources.empty()) changes.push_back(VQAppendedResources::Put(resources[0].type, resources[0].name, {1, 2, 3}));
    if (resources.size() > 1) changes.push_back(VQAppendedResources::Remove(resources.back().type, resources.back().name));
    changes.push_back(VQAppendedResources::Put("fuzz", "added", std::vector<uint8_t>(size % 97, 0x5A)));
    std::vector<uint8_t> out;
    bool composed = source.Compose(changes, [&](const void* p, size_t n) {
        out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return true;
    });
    // Only a set beyond the count bound may be refused.
    if (!composed) {
        if (resources.size() + 1 <= VQAppendedResources::kMaxResources) __builtin_trap();
        return 0;
    }

    VQAppendedResources again;
    if (again.OpenBytes(out.data(), out.size()) != VQAppendedResources::Status::ok) __builtin_trap();
    if (again.GetImageSize() != source.GetImageSize() ||
        (source.GetImageSize() > 0 && std::memcmp(out.data(), data, size_t(source.GetImageSize())) != 0))
        __builtin_trap();
    std::vector<uint8_t> bytes;
    if (!again.Read("fuzz", "added", bytes) || bytes != std::vector<uint8_t>(size % 97, 0x5A)) __builtin_trap();
    if (!resources.empty()) {
        const auto& first = resources[0];
        if (!IsFuzzAdded(first) && (!again.Read(first.type, first.name, bytes) || bytes != std::vector<uint8_t>{1, 2, 3}))
            __builtin_trap();
    }
    for (size_t i = 1; i + 1 < resources.size(); ++i) {
        if (IsFuzzAdded(resources[i])) continue;
        if (!again.Read(resources[i].type, resources[i].name, bytes) || bytes != contents[i]) __builtin_trap();
    }
    return 0;
}
