#pragma once
// VQPresentationDefinition: the bytecode builder of published presentations. It writes
// SWF action records into an archive (SWF tag mode, over a memory file): the constant
// pool, Push records of the value kinds below, register stores, function definitions and
// forward If branches. The scene classes, the point actions and their data all write
// their code through it.
//
// Names are pushed as constant-pool references: the pool is filled first (every name the
// code will use), written as the first record, and each reference is one byte for the
// first 256 names and two bytes from then on. Texts are UTF-8.
//
// Nothing is ever written that does not fit its field: a pool that would pass 65,535
// entries or bytes keeps the names that fit and the others are pushed as inline strings;
// a function body over 65,535 bytes, a record over 65,535 bytes or a branch beyond
// 32,767 bytes raises the archive exception (cause 11), which reaches the publisher. A
// name pushed as a pool reference that was never added to the pool is a fault of the
// generator and raises std::logic_error.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/collections/VQMap.h"
#include "foundation/text/VQString.h"

class VQArchive;

// One value of a Push record.
struct VQPushValue {
    enum Type : uint8_t {
        kString = 0,  // inline text
        kFloat = 1,
        kNull = 2,
        kUndefined = 3,
        kRegister = 4,
        kBoolean = 5,
        kDouble = 6,
        kInteger = 7,
        kConstant = 8,  // a pool reference; written as type 8 or 9 by its index
    };
    Type type = kUndefined;
    double number = 0;
    int32_t integer = 0;
    VQString text;

    static VQPushValue Constant(const VQString& name) { return {kConstant, 0, 0, name}; }
    static VQPushValue String(const VQString& text) { return {kString, 0, 0, text}; }
    static VQPushValue Double(double value) { return {kDouble, value, 0, {}}; }
    static VQPushValue Float(float value) { return {kFloat, value, 0, {}}; }
    static VQPushValue Int(int32_t value) { return {kInteger, 0, value, {}}; }
    static VQPushValue Bool(bool value) { return {kBoolean, 0, value ? 1 : 0, {}}; }
    static VQPushValue Register(uint8_t index) { return {kRegister, 0, index, {}}; }
    static VQPushValue Null() { return {kNull, 0, 0, {}}; }
    static VQPushValue Undefined() { return {kUndefined, 0, 0, {}}; }
};

class VQPresentationDefinition {
public:
    // Action codes the generator writes.
    enum ActionCode : uint8_t {
        kEnd = 0x00,
        kNot = 0x12,
        kPop = 0x17,
        kGetVariable = 0x1C,
        kTrace = 0x26,
        kCallFunction = 0x3D,
        kDelete = 0x3A,
        kReturn = 0x3E,
        kNewObject = 0x40,
        kGetMember = 0x4E,
        kSetMember = 0x4F,
        kCallMethod = 0x52,
        kExtends = 0x69,
        kStoreRegister = 0x87,
        kConstantPool = 0x88,
        kDefineFunction2 = 0x8E,
        kPush = 0x96,
        kIf = 0x9D,
    };
    // Function flags: scene constructors (this in register 1, super in 2, no arguments)
    // and the functions of the definition class (this in register 1, no arguments or super).
    static constexpr uint16_t kSceneConstructorFlags = 0x0019;
    static constexpr uint16_t kDefinitionFunctionFlags = 0x0029;
    static constexpr uint32_t kMaxPoolEntries = 0xFFFF;
    static constexpr uint32_t kMaxRecordBytes = 0xFFFF;

    VQPresentationDefinition() = default;
    virtual ~VQPresentationDefinition() = default;
    VQPresentationDefinition(const VQPresentationDefinition&) = delete;
    VQPresentationDefinition& operator=(const VQPresentationDefinition&) = delete;

    void SetArchive(VQArchive* archive) { m_archive = archive; }
    VQArchive* GetArchive() const { return m_archive; }

    // ---- the constant pool ----
    // The names by index; indices run from 0 in order of first entry.
    VQMapStringToDWord& GetPool() { return m_pool; }
    const VQMapStringToDWord& GetPool() const { return m_pool; }
    // Adds a name when it is not yet in the pool.
    void AddName(const VQString& name);
    // Forgets every name (a new class begins).
    void ClearPool();
    // The ConstantPool record of the names that fit (in index order); later names are
    // pushed inline.
    void WriteConstantPool();
    // The number of names the written pool record holds.
    uint32_t GetWrittenPoolCount() const { return m_poolLimit; }

    // ---- records ----
    // A record without payload (codes below 0x80).
    void Action(uint8_t code);
    // DefineFunction2 with an empty name, no parameters and the code size left open.
    void BeginFunction(uint8_t registerCount, uint16_t flags);
    // Writes the size of the body written since BeginFunction.
    void EndFunction();
    // A forward If whose offset EndIf fills in; returns the mark to hand to EndIf.
    int64_t BeginIf();
    // The If at the mark branches to the current position.
    void EndIf(int64_t mark);
    // Whether an If at the mark can reach the current position.
    bool BranchFits(int64_t mark) const;

    // One pool reference, opening and closing the Push record when asked.
    void PushConstant(const VQString& name, bool open, bool close);
    // Values into a Push record, opening and closing it when asked; several calls may
    // fill one record.
    void Push(bool open, bool close, std::initializer_list<VQPushValue> values);
    void Push(std::initializer_list<VQPushValue> values) { Push(true, true, values); }
    // StoreRegister, then Pop when asked.
    void StoreRegister(uint8_t index, bool pop);
    // Push of a single undefined or null, StoreRegister, Pop.
    void ClearRegister(uint8_t index, VQPushValue::Type type);
    // register.name = value: one Push record of the register, the name and the value,
    // then SetMember.
    void SetMemberOfRegister(uint8_t index, const VQString& name, const VQPushValue& value);

    // The bytes of a memory archive's file (the archive is flushed first).
    static std::vector<uint8_t> TakeBytes(VQArchive& archive);

private:
    // The pool index of a name; a name never added raises std::logic_error.
    uint32_t IndexOf(const VQString& name) const;
    void WriteValue(const VQPushValue& value);
    void WriteInlineText(const VQString& text);
    [[noreturn]] static void TooLarge(const char16_t* what);

    VQArchive* m_archive = nullptr;  // not owned
    VQMapStringToDWord m_pool;
    uint32_t m_poolLimit = UINT32_MAX;  // names from this index on are pushed inline
    int64_t m_functionSizeAt = 0;      // the open function's code-size field, 0 when none
    bool m_pushOpen = false;
};

// The UTF-8 form of a text up to its first NUL, as a player reads a SWF string.
std::string VQPublishText(const VQString& text);
