#include "swf/action/VQActionScan.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kEnd = 0x00;
constexpr uint8_t kPop = 0x17;
constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kPushDuplicate = 0x4C;
constexpr uint8_t kGetMember = 0x4E;
constexpr uint8_t kCallMethod = 0x52;
constexpr uint8_t kExtends = 0x69;
constexpr uint8_t kStoreRegister = 0x87;
constexpr uint8_t kConstantPool = 0x88;
constexpr uint8_t kPush = 0x96;

// One record: its code and, for codes from 0x80, where its payload lies.
struct Record {
    uint8_t code = 0;
    size_t payload = 0;
    size_t length = 0;
};

// The records of the code in order; Next is false at End, at the end of the code and at
// a record whose payload runs past the code.
class RecordReader {
public:
    RecordReader(const uint8_t* code, size_t size) : m_code(code), m_size(code ? size : 0) {}
    bool Next(Record& record) {
        if (m_at >= m_size || m_code[m_at] == kEnd) return false;
        record.code = m_code[m_at];
        if (record.code < 0x80) {
            record.payload = ++m_at;
            record.length = 0;
            return true;
        }
        if (m_size - m_at < 3) return false;
        record.length = size_t(m_code[m_at + 1] | (m_code[m_at + 2] << 8));
        record.payload = m_at + 3;
        if (record.length > m_size - record.payload) return false;
        m_at = record.payload + record.length;
        return true;
    }

private:
    const uint8_t* m_code;
    size_t m_size;
    size_t m_at = 0;
};

// The length of the NUL-terminated text at offset, within end; false without a NUL.
bool TextLength(const uint8_t* code, size_t offset, size_t end, size_t& length) {
    const void* nul = std::memchr(code + offset, 0, end - offset);
    if (!nul) return false;
    length = size_t(static_cast<const uint8_t*>(nul) - (code + offset));
    return true;
}

uint32_t ReadU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Calls visit(offset, length) for each entry of a ConstantPool record (u16 count, then
// NUL-terminated texts); an entry without its NUL inside the record ends the pool.
template <typename Visit>
void ForEachPoolEntry(const uint8_t* code, const Record& record, Visit&& visit) {
    if (record.length < 2) return;
    const size_t end = record.payload + record.length;
    const uint32_t count = uint32_t(code[record.payload] | code[record.payload + 1] << 8);
    size_t at = record.payload + 2;
    for (uint32_t i = 0; i < count && at < end; ++i) {
        size_t length = 0;
        if (!TextLength(code, at, end, length)) return;
        visit(at, length);
        at += length + 1;
    }
}

// One value a Push record pushes: a text (inline, type 0, or a constant, types 8 and 9,
// as its pool index), a number (types 1, 6 and 7) or something else.
struct PushedValue {
    enum Kind { kText, kConstant, kNumber, kOther } kind = kOther;
    size_t offset = 0, length = 0;  // kText
    uint32_t index = 0;             // kConstant
    double number = 0;              // kNumber
};

// Calls take(value) for every value of the Push record; stops at a value that runs past
// the record.
template <typename Take>
void ForEachPushedValue(const uint8_t* code, const Record& record, Take&& take) {
    size_t at = record.payload;
    const size_t end = record.payload + record.length;
    while (at < end) {
        const uint8_t type = code[at++];
        PushedValue value;
        size_t size = 0;
        switch (type) {
        case 0:
            if (!TextLength(code, at, end, value.length)) return;
            value.kind = PushedValue::kText;
            value.offset = at;
            size = value.length + 1;
            break;
        case 1:
        case 7: size = 4; break;
        case 6: size = 8; break;
        case 4:
        case 5:
        case 8: size = 1; break;
        case 9: size = 2; break;
        case 2:
        case 3: break;
        default: return;
        }
        if (size > end - at) return;
        if (type == 7) {
            value.kind = PushedValue::kNumber;
            value.number = double(int32_t(ReadU32(code + at)));
        } else if (type == 1) {
            const uint32_t bits = ReadU32(code + at);
            float single = 0;
            std::memcpy(&single, &bits, 4);
            value.kind = PushedValue::kNumber;
            value.number = double(single);
        } else if (type == 6) {
            // A double keeps its high word first.
            const uint64_t bits = uint64_t(ReadU32(code + at)) << 32 | ReadU32(code + at + 4);
            value.kind = PushedValue::kNumber;
            std::memcpy(&value.number, &bits, 8);
        } else if (type == 8 || type == 9) {
            value.kind = PushedValue::kConstant;
            value.index = type == 8 ? code[at] : uint32_t(code[at] | code[at + 1] << 8);
        }
        take(value);
        at += size;
    }
}

// ASCII letters folded, as script names compare.
bool SameName(const std::string& a, const char* b) {
    const size_t length = std::strlen(b);
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// What the scan knows of a value on the operand stack: a text, a path of names that
// GetVariable and GetMember made (the class a name refers to), a number, or nothing.
struct StackValue {
    enum Kind { kUnknown, kText, kPath, kNumber } kind = kUnknown;
    std::string text;
    double number = 0;
};

class DependencyScan {
public:
    DependencyScan(const uint8_t* code, size_t size) : m_code(code), m_size(size) {}

    std::string Run() {
        RecordReader reader(m_code, m_size);
        Record record;
        while (reader.Next(record)) {
            switch (record.code) {
            case kConstantPool: ReadPool(record); break;
            case kPush: Push(record); break;
            case kGetVariable: GetVariable(); break;
            case kGetMember: GetMember(); break;
            case kPop: Pop(); break;
            case kPushDuplicate: m_stack.push_back(m_stack.empty() ? StackValue() : m_stack.back()); break;
            case kStoreRegister: break;
            case kExtends: {
                const StackValue superclass = Pop();
                Pop();
                if (superclass.kind == StackValue::kPath) return superclass.text;
                break;
            }
            case kCallMethod: CallMethod(); break;
            // Anything else (a function definition, whose body follows, among them) leaves
            // the stack unknown.
            default: m_stack.clear(); break;
            }
        }
        return m_registered;
    }

private:
    StackValue Pop() {
        if (m_stack.empty()) return StackValue();
        StackValue value = std::move(m_stack.back());
        m_stack.pop_back();
        return value;
    }
    std::string Text(size_t offset, size_t length) const {
        return std::string(reinterpret_cast<const char*>(m_code + offset), length);
    }
    void ReadPool(const Record& record) {
        m_pool.clear();
        ForEachPoolEntry(m_code, record, [&](size_t offset, size_t length) { m_pool.push_back(Text(offset, length)); });
    }
    void Push(const Record& record) {
        ForEachPushedValue(m_code, record, [&](const PushedValue& pushed) {
            StackValue value;
            if (pushed.kind == PushedValue::kText) {
                value.kind = StackValue::kText;
                value.text = Text(pushed.offset, pushed.length);
            } else if (pushed.kind == PushedValue::kConstant && pushed.index < m_pool.size()) {
                value.kind = StackValue::kText;
                value.text = m_pool[pushed.index];
            } else if (pushed.kind == PushedValue::kNumber) {
                value.kind = StackValue::kNumber;
                value.number = pushed.number;
            }
            m_stack.push_back(std::move(value));
        });
    }
    void GetVariable() {
        StackValue name = Pop();
        StackValue value;
        if (name.kind == StackValue::kText && !name.text.empty()) {
            value.kind = StackValue::kPath;
            value.text = name.text.rfind("_global.", 0) == 0 ? name.text.substr(8) : name.text;
        }
        m_stack.push_back(std::move(value));
    }
    void GetMember() {
        const StackValue name = Pop();
        const StackValue object = Pop();
        StackValue value;
        if (object.kind == StackValue::kPath && name.kind == StackValue::kText && !name.text.empty()) {
            value.kind = StackValue::kPath;
            value.text = SameName(object.text, "_global") ? name.text : object.text + "." + name.text;
        }
        m_stack.push_back(std::move(value));
    }
    void CallMethod() {
        const StackValue method = Pop();
        const StackValue object = Pop();
        const StackValue count = Pop();
        std::vector<StackValue> arguments;
        if (count.kind == StackValue::kNumber && count.number >= 0 && count.number <= 2) {
            for (int i = 0; i < int(count.number); ++i) arguments.push_back(Pop());
        } else {
            m_stack.clear();
        }
        if (m_registered.empty() && arguments.size() == 2 && method.kind == StackValue::kText &&
            SameName(method.text, "registerClass") && object.kind == StackValue::kPath &&
            SameName(object.text, "Object") && arguments[1].kind == StackValue::kPath)
            m_registered = arguments[1].text;
        m_stack.emplace_back();
    }

    const uint8_t* m_code;
    size_t m_size;
    std::vector<std::string> m_pool;
    std::vector<StackValue> m_stack;
    std::string m_registered;
};

}  // namespace

void VQActionScan::ForEachText(const uint8_t* code, size_t size,
                               const std::function<void(size_t offset, size_t length)>& visit) {
    RecordReader reader(code, size);
    Record record;
    while (reader.Next(record)) {
        if (record.code == kPush) {
            ForEachPushedValue(code, record, [&](const PushedValue& value) {
                if (value.kind == PushedValue::kText) visit(value.offset, value.length);
            });
        } else if (record.code == kConstantPool) {
            ForEachPoolEntry(code, record, visit);
        }
    }
}

std::string VQActionScan::FindClassDependency(const uint8_t* code, size_t size) {
    if (!code) return std::string();
    return DependencyScan(code, size).Run();
}
