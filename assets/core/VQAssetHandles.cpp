/*
 * Gives each registered asset a number and finds it again from that number, alone or inside an
 * eight-byte payload. Register fills the table and Unregister empties it, while ResolvePayload
 * checks size and process before it hands the number to Find.
 */
#include "assets/core/VQAssetHandles.h"

#include <unistd.h>

#include <unordered_map>

#include "assets/core/VQCAsset.h"

namespace {
// Assets live on the user-interface thread only, so the table needs no lock.
struct HandleTable {
    // The pointers are not owned: an asset has to be unregistered before it is destroyed, or Find
    // would return a dangling address.
    std::unordered_map<uint32_t, VQCAsset*> assets;
    uint32_t next = 1;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    // Low byte first whatever the machine's byte order: 0x1234 is written as 34 12 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}
}  // namespace

uint32_t VQAssetHandles::Register(VQCAsset* asset) {
    HandleTable& table = Table();
    uint32_t handle = table.next++;
    // After 2^32 - 1 assets the counter would wrap onto old handles: skip 0 and any
    // handle still live.
    while (handle == 0 || table.assets.count(handle)) handle = table.next++;
    table.assets[handle] = asset;
    return handle;
}

void VQAssetHandles::Unregister(uint32_t handle) { Table().assets.erase(handle); }

VQCAsset* VQAssetHandles::Find(uint32_t handle) {
    const HandleTable& table = Table();
    auto found = table.assets.find(handle);
    return found == table.assets.end() ? nullptr : found->second;
}

std::vector<uint8_t> VQAssetHandles::MakePayload(const VQCAsset& asset) {
    std::vector<uint8_t> payload;
    PutU32(payload, uint32_t(getpid()));
    PutU32(payload, asset.GetHandle());
    return payload;
}

VQCAsset* VQAssetHandles::ResolvePayload(const uint8_t* bytes, size_t size) {
    if (!bytes || size != 8) return nullptr;
    // Each process counts from 1, so the same handle could name an unrelated asset here.
    if (GetU32(bytes) != uint32_t(getpid())) return nullptr;
    return Find(GetU32(bytes + 4));
}
