#pragma once
// VQActionAssembler: builds action bytes for tests and tools. It writes record headers
// and lengths, resolves branch labels into offsets, nests function, with and try bodies
// with their sizes, and wraps blocks into a minimal SWF movie.
//
//   VQActionAssembler a;
//   a.Push("x").Push(1.5).SetVariable();
//   a.Label("loop").Push("x").GetVariable().Trace().Jump("loop");
//   std::vector<uint8_t> bytes = a.Bytes();   // ends with End

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class VQActionAssembler {
public:
    // One entry of a Push record.
    struct Register {
        int index;
    };
    struct Pool {
        int index;
    };
    struct Undefined {};
    using Item = std::variant<std::string, const char*, double, int32_t, bool, std::nullptr_t, Undefined, Register, Pool>;

    // Raw records (a code of 0x80 or above gets an empty payload).
    VQActionAssembler& Op(uint8_t code);
    VQActionAssembler& Record(uint8_t code, const std::vector<uint8_t>& payload);
    VQActionAssembler& Raw(const std::vector<uint8_t>& bytes);

    // Push with one or more entries (texts as UTF-8; numbers as doubles unless int32_t).
    VQActionAssembler& Push(std::initializer_list<Item> items);
    template <typename T>
    VQActionAssembler& Push(T item) {
        return Push({Item(item)});
    }
    VQActionAssembler& PushInt(int32_t n) { return Push({Item(n)}); }
    VQActionAssembler& ConstantPool(const std::vector<std::string>& texts);

    // Branches to labels (resolved when the bytes are taken).
    VQActionAssembler& Label(const std::string& name);
    VQActionAssembler& Jump(const std::string& label);
    VQActionAssembler& If(const std::string& label);

    // Function definitions; the body is a separate assembler (no End is added to it).
    VQActionAssembler& DefineFunction(const std::string& name, const std::vector<std::string>& parameters,
                                      const VQActionAssembler& body);
    struct Parameter {
        int reg;
        std::string name;
    };
    VQActionAssembler& DefineFunction2(const std::string& name, int registerCount, uint16_t flags,
                                       const std::vector<Parameter>& parameters, const VQActionAssembler& body);
    VQActionAssembler& With(const VQActionAssembler& body);
    // Try: catch into a variable (name) or a register (catchRegister >= 0); an empty
    // catch body with hasCatch false leaves the catch out. As compilers do, a try body
    // ends with a jump over the catch body when there is one.
    VQActionAssembler& Try(const VQActionAssembler& tryBody, bool hasCatch, const std::string& catchName,
                           const VQActionAssembler& catchBody, bool hasFinally, const VQActionAssembler& finallyBody,
                           int catchRegister = -1);

    // Records with a payload.
    VQActionAssembler& GotoFrame(int frame);
    VQActionAssembler& GoToLabel(const std::string& label);
    VQActionAssembler& SetTarget(const std::string& target);
    VQActionAssembler& GetURL(const std::string& url, const std::string& target);
    VQActionAssembler& GetURL2(uint8_t flags);
    VQActionAssembler& GotoFrame2(uint8_t flags);
    VQActionAssembler& StoreRegister(int index);
    VQActionAssembler& WaitForFrame(int frame, int skip);

    // Short actions by name.
    VQActionAssembler& End() { return Op(0x00); }
    VQActionAssembler& NextFrame() { return Op(0x04); }
    VQActionAssembler& PrevFrame() { return Op(0x05); }
    VQActionAssembler& Play() { return Op(0x06); }
    VQActionAssembler& Stop() { return Op(0x07); }
    VQActionAssembler& Add() { return Op(0x0A); }
    VQActionAssembler& Subtract() { return Op(0x0B); }
    VQActionAssembler& Multiply() { return Op(0x0C); }
    VQActionAssembler& Divide() { return Op(0x0D); }
    VQActionAssembler& Equals() { return Op(0x0E); }
    VQActionAssembler& Less() { return Op(0x0F); }
    VQActionAssembler& And() { return Op(0x10); }
    VQActionAssembler& Or() { return Op(0x11); }
    VQActionAssembler& Not() { return Op(0x12); }
    VQActionAssembler& StringEquals() { return Op(0x13); }
    VQActionAssembler& StringLength() { return Op(0x14); }
    VQActionAssembler& StringExtract() { return Op(0x15); }
    VQActionAssembler& Pop() { return Op(0x17); }
    VQActionAssembler& ToInteger() { return Op(0x18); }
    VQActionAssembler& GetVariable() { return Op(0x1C); }
    VQActionAssembler& SetVariable() { return Op(0x1D); }
    VQActionAssembler& SetTarget2() { return Op(0x20); }
    VQActionAssembler& StringAdd() { return Op(0x21); }
    VQActionAssembler& GetProperty() { return Op(0x22); }
    VQActionAssembler& SetProperty() { return Op(0x23); }
    VQActionAssembler& CloneSprite() { return Op(0x24); }
    VQActionAssembler& RemoveSprite() { return Op(0x25); }
    VQActionAssembler& Trace() { return Op(0x26); }
    VQActionAssembler& StartDrag() { return Op(0x27); }
    VQActionAssembler& EndDrag() { return Op(0x28); }
    VQActionAssembler& StringLess() { return Op(0x29); }
    VQActionAssembler& Throw() { return Op(0x2A); }
    VQActionAssembler& CastOp() { return Op(0x2B); }
    VQActionAssembler& ImplementsOp() { return Op(0x2C); }
    VQActionAssembler& RandomNumber() { return Op(0x30); }
    VQActionAssembler& MBStringLength() { return Op(0x31); }
    VQActionAssembler& CharToAscii() { return Op(0x32); }
    VQActionAssembler& AsciiToChar() { return Op(0x33); }
    VQActionAssembler& GetTime() { return Op(0x34); }
    VQActionAssembler& MBStringExtract() { return Op(0x35); }
    VQActionAssembler& MBCharToAscii() { return Op(0x36); }
    VQActionAssembler& MBAsciiToChar() { return Op(0x37); }
    VQActionAssembler& Delete() { return Op(0x3A); }
    VQActionAssembler& Delete2() { return Op(0x3B); }
    VQActionAssembler& DefineLocal() { return Op(0x3C); }
    VQActionAssembler& CallFunction() { return Op(0x3D); }
    VQActionAssembler& Return() { return Op(0x3E); }
    VQActionAssembler& Modulo() { return Op(0x3F); }
    VQActionAssembler& NewObject() { return Op(0x40); }
    VQActionAssembler& DefineLocal2() { return Op(0x41); }
    VQActionAssembler& InitArray() { return Op(0x42); }
    VQActionAssembler& InitObject() { return Op(0x43); }
    VQActionAssembler& TypeOf() { return Op(0x44); }
    VQActionAssembler& TargetPath() { return Op(0x45); }
    VQActionAssembler& Enumerate() { return Op(0x46); }
    VQActionAssembler& Add2() { return Op(0x47); }
    VQActionAssembler& Less2() { return Op(0x48); }
    VQActionAssembler& Equals2() { return Op(0x49); }
    VQActionAssembler& ToNumber() { return Op(0x4A); }
    VQActionAssembler& ToString() { return Op(0x4B); }
    VQActionAssembler& PushDuplicate() { return Op(0x4C); }
    VQActionAssembler& StackSwap() { return Op(0x4D); }
    VQActionAssembler& GetMember() { return Op(0x4E); }
    VQActionAssembler& SetMember() { return Op(0x4F); }
    VQActionAssembler& Increment() { return Op(0x50); }
    VQActionAssembler& Decrement() { return Op(0x51); }
    VQActionAssembler& CallMethod() { return Op(0x52); }
    VQActionAssembler& NewMethod() { return Op(0x53); }
    VQActionAssembler& InstanceOf() { return Op(0x54); }
    VQActionAssembler& Enumerate2() { return Op(0x55); }
    VQActionAssembler& BitAnd() { return Op(0x60); }
    VQActionAssembler& BitOr() { return Op(0x61); }
    VQActionAssembler& BitXor() { return Op(0x62); }
    VQActionAssembler& BitLShift() { return Op(0x63); }
    VQActionAssembler& BitRShift() { return Op(0x64); }
    VQActionAssembler& BitURShift() { return Op(0x65); }
    VQActionAssembler& StrictEquals() { return Op(0x66); }
    VQActionAssembler& Greater() { return Op(0x67); }
    VQActionAssembler& StringGreater() { return Op(0x68); }
    VQActionAssembler& Extends() { return Op(0x69); }
    VQActionAssembler& Call() { return Op(0x9E); }

    // Common sequences: trace(value), name = value, a call of a global function.
    template <typename T>
    VQActionAssembler& TraceValue(T value) {
        return Push(value).Trace();
    }
    VQActionAssembler& TraceVariable(const std::string& name) { return Push(name).GetVariable().Trace(); }

    // The bytes with labels resolved: Bytes() ends with End, Body() does not.
    std::vector<uint8_t> Bytes() const;
    std::vector<uint8_t> Body() const;
    bool IsEmpty() const { return m_bytes.empty(); }

private:
    struct Fixup {
        size_t at;         // where the signed 16-bit offset goes
        size_t recordEnd;  // the offset is relative to the end of the record
        std::string label;
    };
    void Append(uint8_t byte) { m_bytes.push_back(byte); }
    void AppendU16(int value);
    VQActionAssembler& Branch(uint8_t code, const std::string& label);

    std::vector<uint8_t> m_bytes;
    std::map<std::string, size_t> m_labels;
    std::vector<Fixup> m_fixups;
};

// A minimal SWF movie (uncompressed "FWS"): one DoAction tag per frame followed by
// ShowFrame. The stage is 550 x 400 pixels at 24 frames a second.
std::vector<uint8_t> VQBuildTestMovie(const std::vector<std::vector<uint8_t>>& frames, int swfVersion = 8);
