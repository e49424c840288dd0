#include "script/exec/VQActionBodyScan.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "foundation/text/VQString.h"
#include "script/builtins/VQRenderActionFunction.h"
#include "script/exec/VQActionBlock.h"
#include "script/exec/VQActionTargets.h"

namespace {
// Records that look no name up in the scope chain and move the program counter at most
// by a branch or to the end: stack and arithmetic work, registers, members of objects,
// method calls (whose callees get homes of their own), Trace, Return and End.
bool LooksNoNameUp(uint8_t code) {
    switch (code) {
    case 0x00:  // End
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F:
    case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15:
    case 0x17: case 0x18: case 0x21: case 0x26: case 0x29:
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
    case 0x3E: case 0x3F:
    case 0x42: case 0x43: case 0x44: case 0x47: case 0x48: case 0x49: case 0x4A: case 0x4B:
    case 0x4C: case 0x4D: case 0x4E: case 0x4F:
    case 0x50: case 0x51: case 0x52: case 0x53: case 0x54:
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x66: case 0x67: case 0x68:
    case 0x87:  // StoreRegister
    case 0x88:  // ConstantPool
    case 0x96:  // Push
    case 0x99:  // Jump
    case 0x9D:  // If
        return true;
    default:
        return false;
    }
}

// The text of the last entry of a Push payload, when that entry is a text constant or
// an entry of the loaded pool.
bool LastPushedText(const uint8_t* payload, int size, const VQActionBlock* pool, VQString& text) {
    bool isText = false;
    int at = 0;
    while (at < size) {
        const uint8_t type = payload[at++];
        int width = 0;
        isText = false;
        switch (type) {
        case 0: {  // a text, ended by a zero
            int end = at;
            while (end < size && payload[end]) ++end;
            if (end >= size) return false;
            text = VQString::FromUtf8(
                std::string_view(reinterpret_cast<const char*>(payload + at), std::size_t(end - at)));
            isText = true;
            width = end - at + 1;
            break;
        }
        case 1: case 7: width = 4; break;
        case 2: case 3: width = 0; break;
        case 4: case 5: width = 1; break;
        case 6: width = 8; break;
        case 8: case 9: {  // a pool entry: its text, when the pool is loaded and holds it
            width = type == 8 ? 1 : 2;
            if (at + width > size) return false;
            const int index = type == 8 ? payload[at] : payload[at] | (payload[at + 1] << 8);
            const VQString* entry = pool ? pool->GetPoolEntry(index) : nullptr;
            if (entry) text = *entry;
            isText = entry != nullptr;
            break;
        }
        default: return false;
        }
        if (at + width > size) return false;
        at += width;
    }
    return isText;
}

// A variable name looked up by a constant text that can never mean "super" or the
// call's "arguments": a plain variable name other than "arguments" in any case, or "this".
bool IsHarmlessName(const VQString& name) {
    if (name == u"this") return true;
    if (!IsPlainVariableName(name)) return false;
    static constexpr std::u16string_view kArguments = u"arguments";
    std::u16string_view text = name.View();
    if (text.size() != kArguments.size()) return true;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] | 0x20) != kArguments[i]) return true;
    return false;
}

// What a walk of a run makes of one record (WalkRun).
enum class RecordUse { kRefused, kLanding, kNoLanding };

// Walks the records of a run from its start. visit(code, payload, size) tells what each
// record is (payload null for one cut off by the end of the run, which ends the walk):
// a refused one ends the walk with false. Every Jump and If must then land on the start
// of a record accepted as a landing, or outside the run (which ends it).
template <class Visit>
bool WalkRun(const uint8_t* bytes, int length, Visit&& visit) {
    if (!bytes || length <= 0) return true;
    std::vector<bool> landings(std::size_t(length) + 1, false);
    std::vector<int> targets;
    int pc = 0;
    while (pc < length) {
        const uint8_t code = bytes[pc];
        const uint8_t* payload = nullptr;
        int size = 0;
        int next = pc + 1;
        if (code >= 0x80 && pc + 3 <= length) {
            size = bytes[pc + 1] | (bytes[pc + 2] << 8);
            next = pc + 3 + size;
            if (next <= length) payload = bytes + pc + 3;
        }
        const RecordUse use = visit(code, payload, size);
        if (use == RecordUse::kRefused) return false;
        landings[std::size_t(pc)] = use == RecordUse::kLanding;
        if (code >= 0x80 && !payload) break;  // cut off: the run ends here
        if (code == 0x99 || code == 0x9D) {
            if (size < 2) return false;
            targets.push_back(next + int16_t(uint16_t(payload[0] | (payload[1] << 8))));
        }
        pc = next;
    }
    landings[std::size_t(length)] = true;
    for (int target : targets) {
        if (target >= 0 && target <= length && !landings[std::size_t(target)]) return false;
    }
    return true;
}

// The records that compute on the stack and the registers alone: their handlers read no
// name, no this and no pool, and call no script (a handler that comes to call one, a
// conversion calling valueOf, must leave this list).
bool RecordOnlyComputes(uint8_t code) {
    switch (code) {
    // Of those that look no name up: Trace, the random source and the clock, the making
    // of objects and arrays, members, method calls, instanceof and the loading of a pool.
    case 0x26: case 0x30: case 0x34: case 0x42: case 0x43: case 0x4E: case 0x4F:
    case 0x52: case 0x53: case 0x54: case 0x88:
        return false;
    default:
        return LooksNoNameUp(code);
    }
}
}  // namespace

bool VQActionBodyResolvesNoNames(const uint8_t* bytes, int length, const VQActionBlock* pool) {
    bool harmlessNameOnTop = false;  // the record before pushes a harmless name last
    return WalkRun(bytes, length, [&](uint8_t code, const uint8_t* payload, int size) {
        // GetVariable and CallFunction of a constant harmless name, reached only from
        // the Push before them (a branch to them would find another name on top).
        if (code == 0x1C || code == 0x3D) {
            if (!harmlessNameOnTop) return RecordUse::kRefused;
            harmlessNameOnTop = false;
            return RecordUse::kNoLanding;
        }
        if (!LooksNoNameUp(code)) return RecordUse::kRefused;
        harmlessNameOnTop = false;
        VQString text;
        if (code == 0x96 && payload && LastPushedText(payload, size, pool, text)) harmlessNameOnTop = IsHarmlessName(text);
        return RecordUse::kLanding;
    });
}

int VQActionBodyRegisterStoreLimit(const uint8_t* bytes, int length) {
    if (!bytes || length <= 0) return 0;
    std::vector<bool> starts(std::size_t(length) + 1, false);
    std::vector<int> landings;  // where the program counter can go other than the next record
    int limit = 0;
    int pc = 0;
    while (pc < length) {
        starts[std::size_t(pc)] = true;
        const uint8_t code = bytes[pc];
        int next = pc + 1;
        if (code >= 0x80) {
            if (pc + 3 > length) break;  // cut off: the run ends here
            const int size = bytes[pc + 1] | (bytes[pc + 2] << 8);
            next = pc + 3 + size;
            if (next > length) break;
            const uint8_t* payload = bytes + pc + 3;
            switch (code) {
            case 0x87:  // StoreRegister
                if (size < 1) return kAnyRegister;
                limit = std::max(limit, payload[0] + 1);
                break;
            case 0x8F:  // Try, whose catch may go to a register
                return kAnyRegister;
            case 0x99:  // Jump
            case 0x9D:  // If
                if (size < 2) return kAnyRegister;
                landings.push_back(next + int16_t(uint16_t(payload[0] | (payload[1] << 8))));
                break;
            case 0x94:  // With: an absent object skips the body
                if (size >= 2) landings.push_back(std::min(next + (payload[0] | (payload[1] << 8)), length));
                break;
            case 0x9B:    // DefineFunction
            case 0x8E: {  // DefineFunction2: the body is skipped
                VQActionFunctionRecord record;
                if (VQActionFunctionRecord::Read(payload, size, code == 0x8E, 0, length - next, record))
                    landings.push_back(next + record.bodySize);
                break;
            }
            default:
                break;
            }
        }
        pc = next;
    }
    starts[std::size_t(length)] = true;
    for (int landing : landings) {
        // One outside the run ends it.
        if (landing >= 0 && landing <= length && !starts[std::size_t(landing)]) return kAnyRegister;
    }
    return limit;
}

bool VQActionBodyOnlyComputes(const uint8_t* bytes, int length) {
    return WalkRun(bytes, length, [](uint8_t code, const uint8_t*, int) {
        return RecordOnlyComputes(code) ? RecordUse::kLanding : RecordUse::kRefused;
    });
}
