/*
 * Builds action bytecode by appending records to one byte vector, with chained calls that each
 * return the assembler. Branches are written with a zero offset and noted as fixups; Body patches
 * them in a copy once the label positions are known, and Bytes adds the closing zero. Function,
 * with and try blocks take the resolved Body of another assembler and place it behind a header
 * that holds its size. VQBuildTestMovie then wraps finished blocks in SWF tags and a file header.
 */
#include "script/testing/VQActionAssembler.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace {
void AppendText(std::vector<uint8_t>& out, const std::string& text) {
    // The zero byte marks the end of the text, so a text that itself contains a zero would be read
    // as ending there.
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Low byte first, as SWF stores integers: 0x1234 becomes 34 12. Only the low 16 bits are kept,
// which also gives negative offsets their two's complement form.
void AppendU16To(std::vector<uint8_t>& out, int value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

void AppendU32To(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
}  // namespace

void VQActionAssembler::AppendU16(int value) { AppendU16To(m_bytes, value); }

VQActionAssembler& VQActionAssembler::Op(uint8_t code) {
    Append(code);
    if (code >= 0x80) AppendU16(0);  // a long record with an empty payload
    return *this;
}

VQActionAssembler& VQActionAssembler::Record(uint8_t code, const std::vector<uint8_t>& payload) {
    // Checked before anything is appended, so a throw leaves the assembler's bytes as they were.
    if (payload.size() > 0xFFFF) throw std::length_error("action payload longer than a record holds");
    Append(code);
    // Codes below 0x80 have no length field in the format, so for them the payload is not written.
    if (code >= 0x80) {
        AppendU16(int(payload.size()));
        m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    }
    return *this;
}

// Nested bodies arrive here with their branches already resolved. Offsets are relative, so they
// stay right wherever the block lands.
VQActionAssembler& VQActionAssembler::Raw(const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// Puts all items into one record, each as a type byte followed by its value. Push({"x", true})
// yields 96 05 00, then 00 78 00 for the text and 05 01 for the bool.
VQActionAssembler& VQActionAssembler::Push(std::initializer_list<Item> items) {
    std::vector<uint8_t> payload;
    for (const Item& item : items) {
        if (auto* s = std::get_if<std::string>(&item)) {
            payload.push_back(0);
            AppendText(payload, *s);
        } else if (auto* c = std::get_if<const char*>(&item)) {
            payload.push_back(0);
            AppendText(payload, *c);
        } else if (auto* d = std::get_if<double>(&item)) {
            payload.push_back(6);
            uint64_t bits = std::bit_cast<uint64_t>(*d);
            // The format stores the high half of a double first, with each half low byte first:
            // 1.5 becomes 00 00 F8 3F 00 00 00 00.
            AppendU32To(payload, uint32_t(bits >> 32));
            AppendU32To(payload, uint32_t(bits));
        } else if (auto* n = std::get_if<int32_t>(&item)) {
            payload.push_back(7);
            AppendU32To(payload, uint32_t(*n));
        } else if (auto* b = std::get_if<bool>(&item)) {
            payload.push_back(5);
            payload.push_back(*b ? 1 : 0);
        } else if (std::holds_alternative<std::nullptr_t>(item)) {
            payload.push_back(2);
        } else if (std::holds_alternative<Undefined>(item)) {
            payload.push_back(3);
        } else if (auto* r = std::get_if<Register>(&item)) {
            payload.push_back(4);
            payload.push_back(uint8_t(r->index));
        } else if (auto* p = std::get_if<Pool>(&item)) {
            // One index byte reaches up to 255, so 255 is written as 08 FF and 256 as 09 00 01.
            if (p->index < 256) {
                payload.push_back(8);
                payload.push_back(uint8_t(p->index));
            } else {
                payload.push_back(9);
                AppendU16To(payload, p->index);
            }
        }
    }
    return Record(0x96, payload);
}

VQActionAssembler& VQActionAssembler::ConstantPool(const std::vector<std::string>& texts) {
    std::vector<uint8_t> payload;
    // The count comes first; Pool items then refer to the texts by their position in this list,
    // from 0.
    AppendU16To(payload, int(texts.size()));
    for (const std::string& text : texts) AppendText(payload, text);
    return Record(0x88, payload);
}

VQActionAssembler& VQActionAssembler::Label(const std::string& name) {
    // Stores the position of the next byte to be written. Reusing a name moves the label, and
    // every branch to it, earlier ones included, goes to the last position.
    m_labels[name] = m_bytes.size();
    return *this;
}

VQActionAssembler& VQActionAssembler::Branch(uint8_t code, const std::string& label) {
    Append(code);
    AppendU16(2);
    // Remembers where the placeholder sits and where the record ends. A jump written at byte 0 is
    // 99 02 00 00 00, with at 3 and recordEnd 5.
    size_t at = m_bytes.size();
    AppendU16(0);
    m_fixups.push_back({at, m_bytes.size(), label});
    return *this;
}

VQActionAssembler& VQActionAssembler::Jump(const std::string& label) { return Branch(0x99, label); }
VQActionAssembler& VQActionAssembler::If(const std::string& label) { return Branch(0x9D, label); }

VQActionAssembler& VQActionAssembler::DefineFunction(const std::string& name, const std::vector<std::string>& parameters,
                                                     const VQActionAssembler& body) {
    std::vector<uint8_t> code = body.Body();
    std::vector<uint8_t> payload;
    AppendText(payload, name);
    AppendU16To(payload, int(parameters.size()));
    for (const std::string& p : parameters) AppendText(payload, p);
    // The size of the body is part of the payload, but the body itself follows the record and is
    // not counted in the record length.
    AppendU16To(payload, int(code.size()));
    Record(0x9B, payload);
    return Raw(code);
}

VQActionAssembler& VQActionAssembler::DefineFunction2(const std::string& name, int registerCount, uint16_t flags,
                                                      const std::vector<Parameter>& parameters,
                                                      const VQActionAssembler& body) {
    std::vector<uint8_t> code = body.Body();
    std::vector<uint8_t> payload;
    AppendText(payload, name);
    AppendU16To(payload, int(parameters.size()));
    payload.push_back(uint8_t(registerCount));
    AppendU16To(payload, flags);
    for (const Parameter& p : parameters) {
        // Here each parameter carries its register byte in front of its name, which DefineFunction
        // does not write.
        payload.push_back(uint8_t(p.reg));
        AppendText(payload, p.name);
    }
    AppendU16To(payload, int(code.size()));
    Record(0x8E, payload);
    return Raw(code);
}

VQActionAssembler& VQActionAssembler::With(const VQActionAssembler& body) {
    std::vector<uint8_t> code = body.Body();
    std::vector<uint8_t> payload;
    AppendU16To(payload, int(code.size()));
    Record(0x94, payload);
    return Raw(code);
}

VQActionAssembler& VQActionAssembler::Try(const VQActionAssembler& tryBody, bool hasCatch, const std::string& catchName,
                                          const VQActionAssembler& catchBody, bool hasFinally,
                                          const VQActionAssembler& finallyBody, int catchRegister) {
    std::vector<uint8_t> tryCode = tryBody.Body(), catchCode = catchBody.Body(), finallyCode = finallyBody.Body();
    // The jump must be added before the sizes are written, since it counts as part of the try
    // block. With 3 bytes of try code and 4 of catch code it is 99 02 00 04 00, and the try size
    // becomes 8.
    if (!catchCode.empty()) {
        tryCode.push_back(0x99);
        AppendU16To(tryCode, 2);
        AppendU16To(tryCode, int(catchCode.size()));
    }
    std::vector<uint8_t> payload;
    // Bit 4 tells the reader that a register number stands where the catch name would be. A catch
    // into register 2 without finally gives flags 5.
    uint8_t flags = (hasCatch ? 1 : 0) | (hasFinally ? 2 : 0) | (catchRegister >= 0 ? 4 : 0);
    payload.push_back(flags);
    AppendU16To(payload, int(tryCode.size()));
    AppendU16To(payload, int(catchCode.size()));
    AppendU16To(payload, int(finallyCode.size()));
    if (catchRegister >= 0) payload.push_back(uint8_t(catchRegister));
    else AppendText(payload, catchName);
    Record(0x8F, payload);
    Raw(tryCode);
    Raw(catchCode);
    return Raw(finallyCode);
}

VQActionAssembler& VQActionAssembler::GotoFrame(int frame) {
    std::vector<uint8_t> payload;
    AppendU16To(payload, frame);
    return Record(0x81, payload);
}

VQActionAssembler& VQActionAssembler::GoToLabel(const std::string& label) {
    std::vector<uint8_t> payload;
    AppendText(payload, label);
    return Record(0x8C, payload);
}

VQActionAssembler& VQActionAssembler::SetTarget(const std::string& target) {
    std::vector<uint8_t> payload;
    AppendText(payload, target);
    return Record(0x8B, payload);
}

VQActionAssembler& VQActionAssembler::GetURL(const std::string& url, const std::string& target) {
    std::vector<uint8_t> payload;
    AppendText(payload, url);
    AppendText(payload, target);
    return Record(0x83, payload);
}

// In these calls the braces make a payload of one byte with the given value, not a vector of that
// length.
VQActionAssembler& VQActionAssembler::GetURL2(uint8_t flags) { return Record(0x9A, {flags}); }
VQActionAssembler& VQActionAssembler::GotoFrame2(uint8_t flags) { return Record(0x9F, {flags}); }
VQActionAssembler& VQActionAssembler::StoreRegister(int index) { return Record(0x87, {uint8_t(index)}); }

VQActionAssembler& VQActionAssembler::WaitForFrame(int frame, int skip) {
    std::vector<uint8_t> payload;
    AppendU16To(payload, frame);
    payload.push_back(uint8_t(skip));
    return Record(0x8A, payload);
}

std::vector<uint8_t> VQActionAssembler::Body() const {
    // Works on a copy, so the assembler can be extended and its bytes taken again, with fixups
    // resolved anew each time.
    std::vector<uint8_t> bytes = m_bytes;
    for (const Fixup& fixup : m_fixups) {
        auto label = m_labels.find(fixup.label);
        if (label == m_labels.end()) throw std::invalid_argument("unknown label " + fixup.label);
        // Measured from the end of the branch record: a 5-byte jump at byte 0 back to a label at 0
        // gets -5, stored as FB FF.
        int offset = int(label->second) - int(fixup.recordEnd);
        bytes[fixup.at] = uint8_t(offset & 0xFF);
        bytes[fixup.at + 1] = uint8_t((offset >> 8) & 0xFF);
    }
    return bytes;
}

std::vector<uint8_t> VQActionAssembler::Bytes() const {
    std::vector<uint8_t> bytes = Body();
    // The End action is added only here, so nested blocks taken through Body do not cut the
    // enclosing code short.
    bytes.push_back(0);
    return bytes;
}

namespace {
// Writes bit fields most significant bit first.
struct BitWriter {
    std::vector<uint8_t>& out;
    uint8_t current = 0;
    int used = 0;
    void Write(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            // Fills each byte from bit 7 downwards; the byte goes out once eight bits are in.
            current = uint8_t(current | (((value >> i) & 1) << (7 - used)));
            if (++used == 8) {
                out.push_back(current);
                current = 0;
                used = 0;
            }
        }
    }
    // Pads the last byte with zero bits, and adds nothing when the fields end on a byte boundary.
    // It has to run before whole bytes are appended to the same vector, or the leftover bits would
    // land behind them.
    void Flush() {
        if (used) out.push_back(current);
        current = 0;
        used = 0;
    }
};

void AppendTag(std::vector<uint8_t>& out, int code, const std::vector<uint8_t>& body) {
    // The low six bits of the header hold the length, and 0x3F there announces a 32-bit length
    // instead, so 62 bytes is the longest short form. A DoAction of 10 bytes gets (12 << 6) | 10 =
    // 0x30A, written 0A 03.
    if (body.size() < 0x3F) {
        AppendU16To(out, (code << 6) | int(body.size()));
    } else {
        AppendU16To(out, (code << 6) | 0x3F);
        AppendU32To(out, uint32_t(body.size()));
    }
    out.insert(out.end(), body.begin(), body.end());
}
}  // namespace

std::vector<uint8_t> VQBuildTestMovie(const std::vector<std::vector<uint8_t>>& frames, int swfVersion) {
    std::vector<uint8_t> body;
    BitWriter bits{body};
    // The stage rectangle: a field width of 15 bits, then x min, x max, y min and y max in twips,
    // 20 to the pixel, so 11000 is 550 pixels. The 65 bits take 9 bytes after padding.
    bits.Write(15, 5);
    bits.Write(0, 15);
    bits.Write(11000, 15);
    bits.Write(0, 15);
    bits.Write(8000, 15);
    bits.Flush();
    // The frame rate is 8.8 fixed point, so 24 is written as 00 18.
    AppendU16To(body, 24 << 8);
    AppendU16To(body, int(frames.size()));
    for (const std::vector<uint8_t>& actions : frames) {
        // A frame without actions gets no DoAction tag but still its ShowFrame, which keeps the
        // tags in step with the frame count above.
        if (!actions.empty()) AppendTag(body, 12, actions);
        AppendTag(body, 1, {});
    }
    AppendTag(body, 0, {});
    std::vector<uint8_t> movie = {'F', 'W', 'S', uint8_t(swfVersion)};
    // The length field covers the whole file, including the 8 bytes of signature, version and the
    // field itself.
    AppendU32To(movie, uint32_t(8 + body.size()));
    movie.insert(movie.end(), body.begin(), body.end());
    return movie;
}
