#include "VQAs2ActionWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void VQAs2PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void VQAs2PutText(std::vector<uint8_t>& out, const std::string& text) {
    // A text ends at its first NUL, as the player reads it.
    out.insert(out.end(), text.begin(), std::find(text.begin(), text.end(), '\0'));
    out.push_back(0);
}

int VQAs2ConstantPool::Index(const std::string& whole) {
    // Entries end at their first NUL: a NUL inside one would shift every later entry.
    std::string text = whole.substr(0, whole.find('\0'));
    auto it = m_index.find(text);
    if (it != m_index.end()) return it->second;
    if (m_entries.size() >= 0xFFFF || m_payload + text.size() + 1 > 0xFFFF) return -1;
    int index = int(m_entries.size());
    m_entries.push_back(text);
    m_index.emplace(text, index);
    m_payload += text.size() + 1;
    return index;
}

std::vector<uint8_t> VQAs2ConstantPool::Record() const {
    if (m_entries.empty()) return {};
    std::vector<uint8_t> record{0x88};
    VQAs2PutU16(record, uint32_t(m_payload));
    VQAs2PutU16(record, uint32_t(m_entries.size()));
    for (const std::string& text : m_entries) VQAs2PutText(record, text);
    return record;
}

void VQAs2ActionWriter::TooLarge(const char* what) const {
    throw VQAs2Error(m_where, std::string("The script is too large: ") + what + ".");
}

void VQAs2ActionWriter::PushEntry(const std::vector<uint8_t>& entry) {
    if (m_openPush != SIZE_MAX) {
        size_t length = size_t(m_bytes[m_openPush + 1] | m_bytes[m_openPush + 2] << 8);
        if (length + entry.size() <= 0xFFFF) {
            m_bytes.insert(m_bytes.end(), entry.begin(), entry.end());
            length += entry.size();
            m_bytes[m_openPush + 1] = uint8_t(length);
            m_bytes[m_openPush + 2] = uint8_t(length >> 8);
            return;
        }
    }
    size_t start = m_bytes.size();
    m_recordStarts.push_back(start);
    m_bytes.push_back(0x96);
    VQAs2PutU16(m_bytes, uint32_t(entry.size()));
    m_bytes.insert(m_bytes.end(), entry.begin(), entry.end());
    m_openPush = start;
}

void VQAs2ActionWriter::PushString(const std::string& text, bool pooled) {
    int index = pooled && m_pool ? m_pool->Index(text) : -1;
    if (index >= 0 && index < 256) {
        PushEntry({8, uint8_t(index)});
    } else if (index >= 256) {
        PushEntry({9, uint8_t(index), uint8_t(index >> 8)});
    } else {
        if (text.size() + 2 > 0xFFFF) TooLarge("a text is longer than a record can hold");
        std::vector<uint8_t> entry{0};
        VQAs2PutText(entry, text);
        PushEntry(entry);
    }
}

void VQAs2ActionWriter::PushNumber(double value) {
    if (value == std::trunc(value) && value >= -2147483648.0 && value <= 2147483647.0 &&
        !(value == 0 && std::signbit(value))) {
        uint32_t n = uint32_t(int32_t(value));
        PushEntry({7, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
        return;
    }
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    uint32_t high = uint32_t(bits >> 32), low = uint32_t(bits);
    // The high half comes first, each half little-endian.
    PushEntry({6, uint8_t(high), uint8_t(high >> 8), uint8_t(high >> 16), uint8_t(high >> 24), uint8_t(low),
               uint8_t(low >> 8), uint8_t(low >> 16), uint8_t(low >> 24)});
}

void VQAs2ActionWriter::PushBool(bool value) { PushEntry({5, uint8_t(value ? 1 : 0)}); }
void VQAs2ActionWriter::PushNull() { PushEntry({2}); }
void VQAs2ActionWriter::PushUndefined() { PushEntry({3}); }
void VQAs2ActionWriter::PushRegister(int index) { PushEntry({4, uint8_t(index)}); }

void VQAs2ActionWriter::Op(uint8_t code) {
    Close();
    m_recordStarts.push_back(m_bytes.size());
    m_bytes.push_back(code);
    if (code >= 0x80) VQAs2PutU16(m_bytes, 0);
}

void VQAs2ActionWriter::Record(uint8_t code, const std::vector<uint8_t>& payload) { BeginRecord(code, payload); }

size_t VQAs2ActionWriter::BeginRecord(uint8_t code, const std::vector<uint8_t>& payload) {
    if (payload.size() > 0xFFFF) TooLarge("a record is longer than 65535 bytes");
    Close();
    m_recordStarts.push_back(m_bytes.size());
    m_bytes.push_back(code);
    VQAs2PutU16(m_bytes, uint32_t(payload.size()));
    size_t start = m_bytes.size();
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    Close();
    return start;
}

void VQAs2ActionWriter::Append(const std::vector<uint8_t>& code) {
    Close();
    m_bytes.insert(m_bytes.end(), code.begin(), code.end());
}

void VQAs2ActionWriter::StoreRegister(int index) { Record(0x87, {uint8_t(index)}); }

int VQAs2ActionWriter::NewLabel() {
    m_labels.push_back(SIZE_MAX);
    return int(m_labels.size()) - 1;
}

void VQAs2ActionWriter::Bind(int label) {
    m_labels[size_t(label)] = m_bytes.size();
    Close();
}

void VQAs2ActionWriter::Branch(uint8_t code, int label, bool chained) {
    size_t at = BeginRecord(code, {0, 0});
    m_fixups.push_back({at, m_bytes.size(), label, chained});
}

void VQAs2ActionWriter::Jump(int label) { Branch(0x99, label, false); }
void VQAs2ActionWriter::JumpChained(int label) { Branch(0x99, label, true); }
void VQAs2ActionWriter::If(int label) { Branch(0x9D, label, false); }

void VQAs2ActionWriter::PatchSize(size_t at, size_t start) {
    size_t size = m_bytes.size() - start;
    if (size > 0xFFFF) TooLarge("a body is longer than 65535 bytes");
    m_bytes[at] = uint8_t(size);
    m_bytes[at + 1] = uint8_t(size >> 8);
    Close();
}

int VQAs2ActionWriter::CountRecords(size_t start) const {
    int count = 0;
    for (size_t s : m_recordStarts)
        if (s >= start) ++count;
    return count;
}

std::vector<uint8_t> VQAs2ActionWriter::Finish() {
    // Later branches first: a chained jump too far from its label goes to a later chained
    // jump to the same label within reach (the exits of a long "else if" chain hop from
    // one to the next).
    for (size_t k = m_fixups.size(); k-- > 0;) {
        const Fixup& f = m_fixups[k];
        size_t target = m_labels[size_t(f.label)];
        int64_t offset = int64_t(target) - int64_t(f.recordEnd);
        if (offset > 32767 && f.chained) {
            for (size_t h = k + 1; h < m_fixups.size() && m_fixups[h].at - 3 <= f.recordEnd + 32767; ++h)
                if (m_fixups[h].chained && m_fixups[h].label == f.label) target = m_fixups[h].at - 3;
            offset = int64_t(target) - int64_t(f.recordEnd);
        }
        if (offset < -32768 || offset > 32767) TooLarge("a branch spans more than 32 KB");
        uint16_t value = uint16_t(int16_t(offset));
        m_bytes[f.at] = uint8_t(value);
        m_bytes[f.at + 1] = uint8_t(value >> 8);
    }
    m_fixups.clear();
    return m_bytes;
}

std::vector<uint8_t> VQAs2ActionWriter::FinishBlock() {
    std::vector<uint8_t> code = Finish();
    std::vector<uint8_t> block = m_pool ? m_pool->Record() : std::vector<uint8_t>();
    block.insert(block.end(), code.begin(), code.end());
    block.push_back(0);
    return block;
}
