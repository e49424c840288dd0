#pragma once
// VQAs2ActionWriter: writes action records for one block (a frame script or a class's
// init actions). Consecutive pushes share one Push record; texts go through the block's
// constant pool (8-bit indices below 256, 16-bit above) while it has room, else inline.
// Branches go to labels resolved at the end; bodies of functions, with, try and the
// like are written in place, their sizes patched once they are complete.
//
// The pool record is written in front of the code when the block is finished, so that
// pool indices can be handed out while the code is written.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "VQAs2Source.h"

class VQAs2ConstantPool {
public:
    // The index of the text, added when new; -1 when the pool is full.
    int Index(const std::string& text);
    int Count() const { return int(m_entries.size()); }
    // The ConstantPool record; empty when the pool has no entries.
    std::vector<uint8_t> Record() const;

private:
    std::unordered_map<std::string, int> m_index;
    std::vector<std::string> m_entries;
    size_t m_payload = 2;  // u16 count
};

class VQAs2ActionWriter {
public:
    explicit VQAs2ActionWriter(VQAs2ConstantPool* pool) : m_pool(pool) {}

    // Where errors of the writer (a branch or body too far) are reported.
    void SetLocation(const VQAs2Location& where) { m_where = where; }

    // Push entries.
    void PushString(const std::string& text, bool pooled = true);
    void PushNumber(double value);
    void PushBool(bool value);
    void PushNull();
    void PushUndefined();
    void PushRegister(int index);

    // A record without payload (code below 0x80) or with one.
    void Op(uint8_t code);
    void Record(uint8_t code, const std::vector<uint8_t>& payload);
    void StoreRegister(int index);

    // Labels and branches.
    int NewLabel();
    void Bind(int label);
    void Jump(int label);
    // A jump that, when its label is too far, goes through a later chained jump to the same
    // label (for jumps that stand side by side, as the exits of an "else if" chain).
    void JumpChained(int label);
    void If(int label);

    // A record whose payload ends with size fields patched later: writes the record with
    // the payload as given and returns the offset of the payload's first byte.
    size_t BeginRecord(uint8_t code, const std::vector<uint8_t>& payload);
    size_t Position() const { return m_bytes.size(); }
    // Writes a u16 at an offset: the size of the code from `start` to here.
    void PatchSize(size_t at, size_t start);
    void PatchU8(size_t at, uint8_t value) { m_bytes[at] = value; }
    // Number of records from `start` to here (for skip counts).
    int CountRecords(size_t start) const;

    VQAs2ConstantPool* Pool() const { return m_pool; }
    // Appends finished code (from another writer of the same pool).
    void Append(const std::vector<uint8_t>& code);

    // The code with branches resolved (no pool record, no End).
    std::vector<uint8_t> Finish();
    // Pool record, code and End: a whole block.
    std::vector<uint8_t> FinishBlock();

private:
    void PushEntry(const std::vector<uint8_t>& entry);
    void Branch(uint8_t code, int label, bool chained);
    void Close() { m_openPush = SIZE_MAX; }
    [[noreturn]] void TooLarge(const char* what) const;

    struct Fixup {
        size_t at;         // the signed 16-bit offset
        size_t recordEnd;  // offsets count from the end of the branch record
        int label;
        bool chained;      // a Jump that may pass through a later chained one to its label
    };
    VQAs2ConstantPool* m_pool;
    std::vector<uint8_t> m_bytes;
    std::vector<size_t> m_labels;  // SIZE_MAX while unbound
    std::vector<Fixup> m_fixups;
    std::vector<size_t> m_recordStarts;
    size_t m_openPush = SIZE_MAX;  // the Push record that the next entry may join
    VQAs2Location m_where;
};

// Little-endian appenders for payloads.
void VQAs2PutU16(std::vector<uint8_t>& out, uint32_t value);
void VQAs2PutText(std::vector<uint8_t>& out, const std::string& text);
