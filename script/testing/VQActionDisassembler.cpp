#include "script/testing/VQActionDisassembler.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <map>

namespace {
// Appends the pieces in order (one += each, no temporaries).
template <typename... Pieces>
void Put(std::string& out, const Pieces&... pieces) {
    ((out += pieces), ...);
}

const std::map<int, const char*>& Names() {
    static const std::map<int, const char*> names = {
        {0x00, "End"}, {0x04, "NextFrame"}, {0x05, "PreviousFrame"}, {0x06, "Play"}, {0x07, "Stop"},
        {0x08, "ToggleQuality"}, {0x09, "StopSounds"}, {0x0A, "Add"}, {0x0B, "Subtract"}, {0x0C, "Multiply"},
        {0x0D, "Divide"}, {0x0E, "Equals"}, {0x0F, "Less"}, {0x10, "And"}, {0x11, "Or"}, {0x12, "Not"},
        {0x13, "StringEquals"}, {0x14, "StringLength"}, {0x15, "StringExtract"}, {0x17, "Pop"}, {0x18, "ToInteger"},
        {0x1C, "GetVariable"}, {0x1D, "SetVariable"}, {0x20, "SetTarget2"}, {0x21, "StringAdd"}, {0x22, "GetProperty"},
        {0x23, "SetProperty"}, {0x24, "CloneSprite"}, {0x25, "RemoveSprite"}, {0x26, "Trace"}, {0x27, "StartDrag"},
        {0x28, "EndDrag"}, {0x29, "StringLess"}, {0x2A, "Throw"}, {0x2B, "CastOp"}, {0x2C, "ImplementsOp"},
        {0x2D, "FSCommand2"}, {0x30, "RandomNumber"}, {0x31, "MBStringLength"}, {0x32, "CharToAscii"},
        {0x33, "AsciiToChar"}, {0x34, "GetTime"}, {0x35, "MBStringExtract"}, {0x36, "MBCharToAscii"},
        {0x37, "MBAsciiToChar"}, {0x3A, "Delete"}, {0x3B, "Delete2"}, {0x3C, "DefineLocal"}, {0x3D, "CallFunction"},
        {0x3E, "Return"}, {0x3F, "Modulo"}, {0x40, "NewObject"}, {0x41, "DefineLocal2"}, {0x42, "InitArray"},
        {0x43, "InitObject"}, {0x44, "TypeOf"}, {0x45, "TargetPath"}, {0x46, "Enumerate"}, {0x47, "Add2"},
        {0x48, "Less2"}, {0x49, "Equals2"}, {0x4A, "ToNumber"}, {0x4B, "ToString"}, {0x4C, "PushDuplicate"},
        {0x4D, "StackSwap"}, {0x4E, "GetMember"}, {0x4F, "SetMember"}, {0x50, "Increment"}, {0x51, "Decrement"},
        {0x52, "CallMethod"}, {0x53, "NewMethod"}, {0x54, "InstanceOf"}, {0x55, "Enumerate2"}, {0x60, "BitAnd"},
        {0x61, "BitOr"}, {0x62, "BitXor"}, {0x63, "BitLShift"}, {0x64, "BitRShift"}, {0x65, "BitURShift"},
        {0x66, "StrictEquals"}, {0x67, "Greater"}, {0x68, "StringGreater"}, {0x69, "Extends"}, {0x81, "GotoFrame"},
        {0x83, "GetURL"}, {0x87, "StoreRegister"}, {0x88, "ConstantPool"}, {0x8A, "WaitForFrame"},
        {0x8B, "SetTarget"}, {0x8C, "GoToLabel"}, {0x8D, "WaitForFrame2"}, {0x8E, "DefineFunction2"}, {0x8F, "Try"},
        {0x94, "With"}, {0x96, "Push"}, {0x99, "Jump"}, {0x9A, "GetURL2"}, {0x9B, "DefineFunction"}, {0x9D, "If"},
        {0x9E, "Call"}, {0x9F, "GotoFrame2"},
    };
    return names;
}

struct Reader {
    const uint8_t* p;
    int n;
    int pos = 0;
    bool ok = true;
    int U8() { return pos < n ? p[pos++] : (ok = false, 0); }
    int U16() {
        if (pos + 2 > n) return ok = false, 0;
        int v = p[pos] | p[pos + 1] << 8;
        pos += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i);
        return v;
    }
    std::string Text() {
        std::string s;
        while (pos < n && p[pos]) s.push_back(char(p[pos++]));
        if (pos < n) ++pos;
        else ok = false;
        return s;
    }
};

void Disassemble(const uint8_t* bytes, int length, int indent, std::string& out, int base) {
    int pc = 0;
    char line[256];
    while (pc < length) {
        int at = pc;
        uint8_t code = bytes[pc++];
        std::string name = VQActionCodeName(code);
        int len = 0;
        const uint8_t* payload = bytes + pc;
        if (code >= 0x80) {
            if (pc + 2 > length) {
                out += std::string(size_t(indent), ' ') + "<cut record header>\n";
                return;
            }
            len = bytes[pc] | bytes[pc + 1] << 8;
            pc += 2;
            payload = bytes + pc;
            if (pc + len > length) {
                out += std::string(size_t(indent), ' ') + "<payload runs past the block>\n";
                return;
            }
            pc += len;
        }
        std::snprintf(line, sizeof line, "%5d ", base + at);
        std::string text = line + std::string(size_t(indent), ' ') + name;
        Reader r{payload, len};
        switch (code) {
        case 0x96:
            while (r.pos < r.n && r.ok) {
                int type = r.U8();
                char item[96];
                switch (type) {
                case 0: Put(text, " \"", r.Text(), "\""); continue;
                case 1: std::snprintf(item, sizeof item, " %g", double(std::bit_cast<float>(r.U32()))); break;
                case 2: std::snprintf(item, sizeof item, " null"); break;
                case 3: std::snprintf(item, sizeof item, " undefined"); break;
                case 4: std::snprintf(item, sizeof item, " r:%d", r.U8()); break;
                case 5: std::snprintf(item, sizeof item, " %s", r.U8() ? "true" : "false"); break;
                case 6: {
                    uint64_t high = r.U32(), low = r.U32();
                    std::snprintf(item, sizeof item, " %.15g", std::bit_cast<double>(high << 32 | low));
                    break;
                }
                case 7: std::snprintf(item, sizeof item, " %d", int32_t(r.U32())); break;
                case 8: std::snprintf(item, sizeof item, " c:%d", r.U8()); break;
                case 9: std::snprintf(item, sizeof item, " c:%d", r.U16()); break;
                default: std::snprintf(item, sizeof item, " ?%d", type); break;
                }
                text += item;
            }
            break;
        case 0x88: {
            int count = r.U16();
            for (int i = 0; i < count && r.ok; ++i) Put(text, ' ', std::to_string(i), ":\"", r.Text(), '"');
            break;
        }
        case 0x99:
        case 0x9D: {
            int offset = int16_t(uint16_t(r.U16()));
            Put(text, " -> ", std::to_string(base + pc + offset));
            break;
        }
        case 0x81: Put(text, " ", std::to_string(r.U16())); break;
        case 0x87: Put(text, " r:", std::to_string(r.U8())); break;
        case 0x8B:
        case 0x8C: Put(text, " \"", r.Text(), "\""); break;
        case 0x83: {
            std::string url = r.Text();
            std::string target = r.Text();
            Put(text, " \"", url, "\" \"", target, "\"");
            break;
        }
        case 0x9A:
        case 0x9F: Put(text, " flags ", std::to_string(r.U8())); break;
        case 0x9B:
        case 0x8E: {
            bool two = code == 0x8E;
            Put(text, " ", r.Text(), "(");
            int params = r.U16();
            int regs = two ? r.U8() : 0;
            int flags = two ? r.U16() : 0;
            for (int i = 0; i < params && r.ok; ++i) {
                if (i) text += ", ";
                if (two) Put(text, "r", std::to_string(r.U8()), ":");
                text += r.Text();
            }
            text += ")";
            if (two) Put(text, " regs ", std::to_string(regs), " flags ", std::to_string(flags));
            int size = r.U16();
            out += text + "\n";
            if (size > length - pc) size = length - pc;
            Disassemble(bytes + pc, size, indent + 4, out, base + pc);
            pc += size;
            continue;
        }
        case 0x94: {
            int size = r.U16();
            out += text + "\n";
            if (size > length - pc) size = length - pc;
            Disassemble(bytes + pc, size, indent + 4, out, base + pc);
            pc += size;
            continue;
        }
        case 0x8F: {
            int flags = r.U8(), t = r.U16(), c = r.U16(), f = r.U16();
            Put(text, " flags ", std::to_string(flags), " try ", std::to_string(t), " catch ", std::to_string(c),
                " finally ", std::to_string(f));
            if (flags & 4) Put(text, " r:", std::to_string(r.U8()));
            else Put(text, " \"", r.Text(), "\"");
            break;
        }
        default:
            break;
        }
        out += text + "\n";
    }
}
}  // namespace

std::string VQActionCodeName(uint8_t code) {
    auto it = Names().find(code);
    if (it != Names().end()) return it->second;
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", code);
    return name;
}

std::string VQDisassembleActions(const uint8_t* bytes, int length) {
    std::string out;
    if (bytes && length > 0) Disassemble(bytes, length, 0, out, 0);
    return out;
}
