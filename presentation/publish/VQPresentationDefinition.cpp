/*
 * Builds SWF bytecode record by record in the archive it is given. Names go into a map from name
 * to index, the pool record is written from that map, and later pushes turn a name back into its
 * index or into inline text. Function sizes and branch offsets start as placeholders and are
 * filled in by seeking back. Calls that would break the nesting of an open Push record or function
 * throw std::logic_error.
 */
#include "presentation/publish/VQPresentationDefinition.h"

#include <cstring>
#include <stdexcept>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"

std::string VQPublishText(const VQString& text) {
    std::string utf8 = text.ToUtf8();
    // The cut leaves no NUL inside the text, so size() + 1 is its exact terminated length, which
    // WriteConstantPool counts on.
    const size_t nul = utf8.find('\0');
    if (nul != std::string::npos) utf8.resize(nul);
    return utf8;
}

void VQPresentationDefinition::TooLarge(const char16_t* what) {
    VQThrowArchiveException(VQArchiveException::badFormat, VQString(what));
}

void VQPresentationDefinition::AddName(const VQString& name) {
    uint32_t index = 0;
    if (m_pool.Lookup(name, index)) return;
    // Counted before the insertion below, so the first name gets 0 and the indices have no gaps.
    const uint32_t next = uint32_t(m_pool.GetCount());
    m_pool[name] = next;
}

void VQPresentationDefinition::ClearPool() {
    m_pool.RemoveAll();
    m_poolLimit = UINT32_MAX;
}

uint32_t VQPresentationDefinition::IndexOf(const VQString& name) const {
    uint32_t index = 0;
    if (!m_pool.Lookup(name, index))
        throw std::logic_error("published code names \"" + VQPublishText(name) + "\", which is not in its constant pool");
    return index;
}

void VQPresentationDefinition::WriteConstantPool() {
    // Turns the map round into a list by index: the record stores no indices, a name's place in it
    // is its index.
    std::vector<const VQString*> names(size_t(m_pool.GetCount()), nullptr);
    m_pool.ForEach([&](const VQString& name, uint32_t index) {
        if (index < names.size()) names[index] = &name;
    });
    // The names that fit the record's 16-bit count and length; the rest go inline.
    std::vector<std::string> texts;
    // Starts at 2 for the count field; each text adds its bytes and a NUL. The names mX and mPrev
    // give 2 + 3 + 6 = 11.
    uint32_t payload = 2;
    for (const VQString* name : names) {
        // Stops at the first name that does not fit instead of skipping it, since a gap would
        // shift the index of the names after it.
        if (!name || texts.size() >= kMaxPoolEntries) break;
        std::string text = VQPublishText(*name);
        if (payload + text.size() + 1 > kMaxRecordBytes) break;
        payload += uint32_t(text.size() + 1);
        texts.push_back(std::move(text));
    }
    m_poolLimit = uint32_t(texts.size());
    m_archive->BeginAction(kConstantPool);
    m_archive->WriteU16(uint16_t(texts.size()));
    for (const std::string& text : texts) m_archive->WriteCString(text);
    m_archive->EndAction();
}

void VQPresentationDefinition::Action(uint8_t code) {
    if (m_pushOpen) throw std::logic_error("an action record inside an open Push record");
    m_archive->BeginAction(code);
    // Codes from 0x80 up carry a length field, which EndAction closes.
    if (code >= 0x80) m_archive->EndAction();
}

void VQPresentationDefinition::BeginFunction(uint8_t registerCount, uint16_t flags) {
    if (m_pushOpen || m_functionSizeAt != 0) throw std::logic_error("a function begun inside another record");
    m_archive->BeginAction(kDefineFunction2);
    m_archive->WriteU8(0);   // no name
    m_archive->WriteU16(0);  // no parameters
    m_archive->WriteU8(registerCount);
    m_archive->WriteU16(flags);
    // The size is the record's last field, so the body starts two bytes after this position.
    // Earlier fields lie before it, so it cannot be 0, which is free to mean that no function is
    // open.
    m_functionSizeAt = m_archive->GetPosition();
    m_archive->WriteU16(0xFFFF);
    m_archive->EndAction();
}

void VQPresentationDefinition::EndFunction() {
    if (m_pushOpen || m_functionSizeAt == 0) throw std::logic_error("no function to end");
    m_archive->Flush();
    const int64_t end = m_archive->GetPosition();
    // With the field at 100 and the end at 150, the body starts at 102 and is 48 bytes long.
    const int64_t size = end - m_functionSizeAt - 2;
    const int64_t at = m_functionSizeAt;
    m_functionSizeAt = 0;
    if (size > int64_t(kMaxRecordBytes)) TooLarge(u"a published function body is longer than 65535 bytes");
    m_archive->Seek(at, 0);
    m_archive->WriteU16(uint16_t(size));
    // Back to the end, or the next record would overwrite the body.
    m_archive->Seek(0, 2);
}

int64_t VQPresentationDefinition::BeginIf() {
    if (m_pushOpen) throw std::logic_error("an If inside an open Push record");
    m_archive->BeginAction(kIf);
    m_archive->WriteU16(0);
    m_archive->EndAction();
    // This position serves twice: SWF counts the branch offset from the end of the If record, and
    // the offset field is the two bytes before it.
    return m_archive->GetPosition();
}

bool VQPresentationDefinition::BranchFits(int64_t mark) const {
    const int64_t offset = m_archive->GetPosition() - mark;
    return offset >= 0 && offset <= 32767;
}

void VQPresentationDefinition::EndIf(int64_t mark) {
    if (m_pushOpen) throw std::logic_error("an If ended inside an open Push record");
    m_archive->Flush();
    const int64_t end = m_archive->GetPosition();
    const int64_t offset = end - mark;
    if (offset < 0 || offset > 32767) TooLarge(u"a published branch spans more than 32767 bytes");
    m_archive->Seek(mark - 2, 0);
    m_archive->WriteS16(int16_t(offset));
    m_archive->Seek(0, 2);
}

void VQPresentationDefinition::WriteInlineText(const VQString& text) {
    m_archive->WriteU8(VQPushValue::kString);
    m_archive->WriteCString(VQPublishText(text));
}

void VQPresentationDefinition::WriteValue(const VQPushValue& value) {
    switch (value.type) {
    case VQPushValue::kString: WriteInlineText(value.text); return;
    case VQPushValue::kFloat:
        m_archive->WriteU8(value.type);
        m_archive->WriteFloat(float(value.number));
        return;
    case VQPushValue::kNull:
    case VQPushValue::kUndefined: m_archive->WriteU8(value.type); return;
    case VQPushValue::kRegister:
    case VQPushValue::kBoolean:
        m_archive->WriteU8(value.type);
        m_archive->WriteU8(uint8_t(value.integer));
        return;
    case VQPushValue::kDouble: {
        // Two little-endian words, the high word first.
        uint64_t bits = 0;
        std::memcpy(&bits, &value.number, sizeof bits);
        m_archive->WriteU8(value.type);
        // For 1.0 the bits are 0x3FF0000000000000, so 0x3FF00000 is written first, then 0.
        m_archive->WriteU32(uint32_t(bits >> 32));
        m_archive->WriteU32(uint32_t(bits));
        return;
    }
    case VQPushValue::kInteger:
        m_archive->WriteU8(value.type);
        m_archive->WriteS32(value.integer);
        return;
    case VQPushValue::kConstant: {
        // The lookup comes first, so an unknown name throws even when the pool was cut short.
        // Index 255 is written as type 8 with one byte, 256 as type 9 with two.
        const uint32_t index = IndexOf(value.text);
        if (index >= m_poolLimit) {
            WriteInlineText(value.text);
        } else if (index < 256) {
            m_archive->WriteU8(8);
            m_archive->WriteU8(uint8_t(index));
        } else {
            m_archive->WriteU8(9);
            m_archive->WriteU16(uint16_t(index));
        }
        return;
    }
    }
    throw std::logic_error("an unknown Push value type");
}

void VQPresentationDefinition::Push(bool open, bool close, std::initializer_list<VQPushValue> values) {
    if (open) {
        if (m_pushOpen) throw std::logic_error("a Push record opened twice");
        m_archive->BeginAction(kPush);
        // While this is set the other record writers throw, as their bytes would land among the
        // pushed values.
        m_pushOpen = true;
    } else if (!m_pushOpen) {
        throw std::logic_error("Push values without an open Push record");
    }
    for (const VQPushValue& value : values) WriteValue(value);
    if (close) {
        m_pushOpen = false;
        m_archive->EndAction();
    }
}

void VQPresentationDefinition::PushConstant(const VQString& name, bool open, bool close) {
    Push(open, close, {VQPushValue::Constant(name)});
}

void VQPresentationDefinition::StoreRegister(uint8_t index, bool pop) {
    if (m_pushOpen) throw std::logic_error("StoreRegister inside an open Push record");
    m_archive->BeginAction(kStoreRegister);
    m_archive->WriteU8(index);
    m_archive->EndAction();
    // StoreRegister leaves the value on the stack; the Pop is for callers that have no further use
    // for it.
    if (pop) Action(kPop);
}

void VQPresentationDefinition::ClearRegister(uint8_t index, VQPushValue::Type type) {
    Push({type == VQPushValue::kNull ? VQPushValue::Null() : VQPushValue::Undefined()});
    StoreRegister(index, true);
}

void VQPresentationDefinition::SetMemberOfRegister(uint8_t index, const VQString& name, const VQPushValue& value) {
    // SetMember takes the value from the top of the stack, then the name, then the object, hence
    // this order.
    Push({VQPushValue::Register(index), VQPushValue::Constant(name), value});
    Action(kSetMember);
}

std::vector<uint8_t> VQPresentationDefinition::TakeBytes(VQArchive& archive) {
    archive.Flush();
    auto* file = dynamic_cast<VQMemoryFile*>(archive.GetFile());
    if (!file || !file->GetData()) return {};
    return std::vector<uint8_t>(file->GetData(), file->GetData() + file->GetLength());
}
