/*
 * Keeps action bytes behind a pointer the constructors never leave null, and builds the pool, the
 * interned texts and the decoded runs on top of them on demand. LoadPool passes each entry through
 * DecodeText and InternText, so the text encoding must be settled first. GetCode returns
 * references to objects that LoadPool moves aside rather than destroys, so they stay valid as long
 * as the block.
 */
#include "script/exec/VQActionBlock.h"

#include <cstring>
#include <string_view>

VQActionBlock::VQActionBlock(const uint8_t* bytes, int length)
    : m_bytes(std::make_shared<const Bytes>(bytes && length > 0 ? Bytes(bytes, bytes + length) : Bytes())) {}

VQActionBlock::VQActionBlock(std::vector<uint8_t> bytes) : m_bytes(std::make_shared<const Bytes>(std::move(bytes))) {}

VQActionBlock::VQActionBlock(std::shared_ptr<const Bytes> bytes)
    : m_bytes(bytes ? std::move(bytes) : std::make_shared<const Bytes>()) {}

bool VQActionBlock::SameBytes(const uint8_t* bytes, int length) const {
    if (length != GetLength()) return false;
    // Two empty runs match without memcmp, so bytes may be null when length is 0.
    return length == 0 || std::memcmp(bytes, m_bytes->data(), size_t(length)) == 0;
}

void VQActionBlock::LoadPool(const uint8_t* payload, int length) {
    if (m_poolLoaded) return;
    m_poolLoaded = true;
    for (auto it = m_code.begin(); it != m_code.end();) {
        if (it->second->PushesPoolEntries()) {
            m_setAside.push_back(std::move(it->second));
            it = m_code.erase(it);
        } else {
            ++it;
        }
    }
    // The pool already counts as loaded here, so a payload too short for its count leaves it empty
    // for good.
    if (!payload || length < 2) return;
    // Low byte first: 03 01 gives 3 + 256 = 259 entries.
    int count = payload[0] | (payload[1] << 8);
    int pos = 2;
    m_pool.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const void* end = pos < length ? std::memchr(payload + pos, 0, size_t(length - pos)) : nullptr;
        // Without a terminator the text is dropped and the pool ends up shorter than count.
        if (!end) break;
        int textLength = int(static_cast<const uint8_t*>(end) - (payload + pos));
        m_pool.push_back(
            InternText(DecodeText(std::string_view(reinterpret_cast<const char*>(payload + pos), size_t(textLength)))));
        // Steps over the terminator: "ab" at 2 puts the next text at 5.
        pos += textLength + 1;
    }
}

const VQString& VQActionBlock::InternText(VQString text) {
    auto found = m_interned.find(text.View());
    if (found != m_interned.end()) return found->second;
    std::u16string_view key = text.View();  // the map's string keeps the buffer alive
    return m_interned.emplace(key, std::move(text)).first->second;
}

VQActionCode& VQActionBlock::GetCode(int start, int length) {
    // Runs with the same start but different lengths get separate entries; a new key starts out
    // null.
    std::unique_ptr<VQActionCode>& code = m_code[{start, length}];
    if (!code) code = std::make_unique<VQActionCode>(*this, start, length);
    return *code;
}
