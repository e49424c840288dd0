#include "swf/action/VQRenderDoAction.h"

#include <cstring>

#include "foundation/archive/VQArchive.h"
#include "swf/action/VQActionScan.h"
#include "swf/action/VQRenderActionRunner.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderIds.h"

VQ_IMPLEMENT_CLASS(VQRenderDoAction, VQRenderControlTag, VQRenderDoAction::kTagCode, VQSchemaDefault)

namespace {
VQRenderActionRunner* g_runner = nullptr;
}

void VQRenderDoAction::SetActionRunner(VQRenderActionRunner* runner) { g_runner = runner; }
VQRenderActionRunner* VQRenderDoAction::GetActionRunner() { return g_runner; }

VQRenderDoAction::VQRenderDoAction() : VQRenderControlTag(kTagCode) {}

VQRenderDoAction::VQRenderDoAction(const VQRenderDoAction& other)
    : VQRenderControlTag(other.m_tagCode),
      m_flags(other.m_flags),
      m_swfVersion(other.m_swfVersion),
      m_bytes(other.m_bytes),
      m_next(other.m_next) {}

VQRenderDoAction& VQRenderDoAction::operator=(const VQRenderDoAction& other) {
    if (this == &other) return *this;
    m_flags = other.m_flags;
    m_swfVersion = other.m_swfVersion;
    m_bytes = other.m_bytes;  // immutable once set: sharing is a copy
    m_next = other.m_next;
    DropPool();
    return *this;
}

VQRenderDoAction::~VQRenderDoAction() = default;

void VQRenderDoAction::ReplaceBytes(ByteBlock&& bytes) {
    DropPool();
    if (bytes.empty())
        m_bytes.reset();
    else
        m_bytes = std::make_shared<ByteBlock>(std::move(bytes));
}

void VQRenderDoAction::SetActionBytes(const uint8_t* bytes, int32_t length) {
    ByteBlock copy;
    if (bytes && length > 0) copy.assign(bytes, bytes + length);
    ReplaceBytes(std::move(copy));
    m_next.reset();
}

void VQRenderDoAction::AppendActions(const VQRenderDoAction& other) {
    if (this == &other || other.IsEmpty()) return;
    if (IsEmpty()) {
        m_bytes = other.m_bytes;
        m_flags |= other.m_flags;
        m_swfVersion = other.m_swfVersion;
        DropPool();
        return;
    }
    ByteBlock joined(*m_bytes);
    if (!joined.empty() && joined.back() == 0) joined.pop_back();
    joined.insert(joined.end(), other.m_bytes->begin(), other.m_bytes->end());
    m_flags |= other.m_flags;
    ReplaceBytes(std::move(joined));
}

void VQRenderDoAction::ChainActions(const VQRenderDoAction& other) {
    if (this == &other || other.IsEmpty()) return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    // The chain is shared by copies: a new link copies the part of the tail it extends
    // that another copy still holds (a chain being read holds its links alone, so adding
    // record after record copies nothing).
    VQRenderDoAction* last = this;
    std::shared_ptr<VQRenderDoAction>* link = &m_next;
    while (*link) {
        if (link->use_count() > 1) *link = std::make_shared<VQRenderDoAction>(**link);
        last = link->get();
        link = &last->m_next;
    }
    *link = std::make_shared<VQRenderDoAction>(other);
}

void VQRenderDoAction::DropPool() {
    m_pool.clear();
    m_poolLoaded = false;
}

void VQRenderDoAction::LoadPool(uint32_t offset, uint32_t length) {
    if (m_poolLoaded || !m_bytes) return;
    const ByteBlock& bytes = *m_bytes;
    uint64_t end = std::min<uint64_t>(uint64_t(offset) + length, bytes.size());
    m_pool.clear();
    m_poolLoaded = true;
    if (uint64_t(offset) + 2 > end) return;
    uint32_t count = uint32_t(bytes[offset] | bytes[offset + 1] << 8);
    uint64_t at = offset + 2;
    m_pool.reserve(std::min<uint32_t>(count, uint32_t(end - at)));
    for (uint32_t i = 0; i < count && at < end; ++i) {
        const void* nul = std::memchr(bytes.data() + at, 0, size_t(end - at));
        if (!nul) break;
        m_pool.push_back(reinterpret_cast<const char*>(bytes.data() + at));
        at = uint64_t(static_cast<const uint8_t*>(nul) - bytes.data()) + 1;
    }
}

bool VQRenderDoAction::LoadPoolForScan() {
    if (m_poolLoaded || !m_bytes || m_bytes->size() < 3 || (*m_bytes)[0] != 0x88) return false;
    uint32_t length = uint32_t((*m_bytes)[1] | (*m_bytes)[2] << 8);
    LoadPool(3, length);
    return true;
}

void VQRenderDoAction::Serialize(VQArchive& archive) {
    if (archive.IsLoading()) {
        m_tagCode = archive.GetTagId() >= 0 ? archive.GetTagId() : m_tagCode;
        m_swfVersion = uint8_t(archive.GetSWFVersion());
        ReplaceBytes(archive.ReadTagRemainder());
    } else if (m_bytes) {
        archive.Write(m_bytes->data(), uint32_t(m_bytes->size()));
    }
}

VQRenderControlTag* VQRenderDoAction::Clone() const {
    auto* copy = new VQRenderDoAction(*this);
    copy->SetRefCounted();
    return copy;
}

bool VQRenderDoAction::Execute(VQRenderDisplayServices* displayObject, int, int) {
    if (!g_runner || !displayObject) return true;
    // The chain is held while it runs: a script may drop the placement that owns it.
    const std::shared_ptr<VQRenderDoAction> rest = m_next;
    if (!IsEmpty()) g_runner->RunFrameActions(*this, displayObject);
    for (const VQRenderDoAction* block = rest.get(); block; block = block->m_next.get())
        if (!block->IsEmpty()) g_runner->RunFrameActions(*const_cast<VQRenderDoAction*>(block), displayObject);
    return true;
}

namespace {

// Rewrites "__VQ" in one text of the code in place when the replacement keeps its byte
// length; true when it changed.
bool ReplacePrefixInText(uint8_t* text, size_t length, const VQString& prefix) {
    const VQString original = VQString::FromUtf8(std::string_view(reinterpret_cast<const char*>(text), length));
    if (original.IsEmpty() || original.Find(u"__VQ") < 0) return false;
    VQString replaced = original;
    replaced.Replace(u"__VQ", prefix.c_str());
    const std::string utf8 = replaced.ToUtf8();
    if (replaced.GetLength() != original.GetLength() || utf8.size() != length) return false;
    std::memcpy(text, utf8.data(), length);
    return true;
}

}  // namespace

void VQRenderDoAction::ReplaceClassPrefix(const char* narrowPrefix, const VQString&) {
    if (!narrowPrefix || !m_bytes) return;
    // The pool points into the shared bytes: rewrite a private copy, then swap it in. Class
    // definitions name their classes inline and through the pool, so both are rewritten.
    ByteBlock copy(*m_bytes);
    const VQString prefix = VQString::FromUtf8(narrowPrefix);
    bool changed = false;
    VQActionScan::ForEachText(copy.data(), copy.size(), [&](size_t offset, size_t length) {
        changed |= ReplacePrefixInText(copy.data() + offset, length, prefix);
    });
    if (!changed) return;
    const bool wasLoaded = m_poolLoaded;
    ReplaceBytes(std::move(copy));
    if (wasLoaded) LoadPoolForScan();
}

void VQRenderDoAction::CollectDependencies(VQRenderDictionary* dictionary, VQLitePtrList& ids) {
    CollectReferencedSymbols(dictionary, ids);
}

void VQRenderDoAction::CollectReferencedSymbols(VQRenderDictionary* dictionary, VQLitePtrList& ids) {
    if (!dictionary) return;
    for (const VQRenderDoAction* block = this; block; block = block->m_next.get()) {
        if (!block->m_bytes) continue;
        const uint8_t* code = block->m_bytes->data();
        VQActionScan::ForEachText(code, block->m_bytes->size(), [&](size_t offset, size_t length) {
            const std::string_view bytes(reinterpret_cast<const char*>(code + offset), length);
            const VQString text = block->HasAnsiTexts() ? VQString::FromAnsi(bytes) : VQString::FromUtf8(bytes);
            if (text.IsEmpty()) return;
            VQRenderDefinition* found = dictionary->FindByName(text);
            if (!found) found = dictionary->FindByName(u"__Packages." + text);
            if (found) VQAddIdToList(ids, found->GetId());
        });
    }
}
