/*
 * Turns picture header fields, motion differences and quantised blocks into H.263 bits. The Put
 * methods end in PutBits, which gathers bits in a 64-bit word and calls WritePending once 32 are
 * waiting; Flush hands over the rest. The bit count grows as bits are put, so it includes those
 * still waiting.
 */
#include "media/h263/VQH263BitWriter.h"

#include <cstdlib>

#include "foundation/archive/VQArchive.h"
#include "media/h263/VQH263Transform.h"

void VQH263BitWriter::WritePending() {
    m_pendingBits -= 32;
    // Bits already written stay above m_pendingBits; narrowing to 32 bits drops them here, and
    // later shifts push them out.
    const uint32_t word = uint32_t(m_pending >> m_pendingBits);
    const uint8_t bytes[4] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
    m_archive.Write(bytes, 4);
}

void VQH263BitWriter::Flush() {
    while (m_pendingBits >= 8) {
        m_pendingBits -= 8;
        const uint8_t byte = uint8_t(m_pending >> m_pendingBits);
        m_archive.Write(&byte, 1);
    }
    if (m_pendingBits > 0) m_archive.WriteBits(int32_t(m_pending & ((1u << m_pendingBits) - 1)), m_pendingBits);
    m_pending = 0;
    m_pendingBits = 0;
}

void VQH263BitWriter::PutPictureHeader(int temporalReference, int width, int height, int pictureType,
                                       int quantizer) {
    PutBits(1, 17);  // sixteen zero bits, then a one
    PutBits(1, 5);   // version 1: the escape with its 7- and 11-bit levels
    PutBits(uint32_t(temporalReference), 8);
    PutBits(1, 3);  // the size as 16-bit width and height
    PutBits(uint32_t(width), 16);
    PutBits(uint32_t(height), 16);
    PutBits(uint32_t(pictureType), 2);
    PutBits(0, 1);  // deblocking
    PutBits(uint32_t(quantizer), 5);
    PutBits(0, 1);  // no extra information
}

void VQH263BitWriter::PutQuantizerChange(int change) {
    // The index is change + 2, so -2 gives 1 and +2 gives 3; a change of 0 would write the code of
    // -1.
    static const uint32_t kCodes[5] = {1, 0, 0, 2, 3};  // -2, -1, (0), +1, +2
    PutBits(kCodes[change + 2], 2);
}

void VQH263BitWriter::PutMotionDifference(int difference) {
    if (difference < -32) difference += 64;
    if (difference >= 32) difference -= 64;
    // Negative values wrap: -5 becomes index 59, magnitude 5 and sign 1; -32 becomes index 32,
    // magnitude 32 and sign 1.
    int index = difference >= 0 ? difference : 64 + difference;
    int magnitude = index <= 32 ? index : 64 - index;
    PutCode(kH263MotionVector[magnitude]);
    if (index != 0) PutBits(index > 31 ? 1 : 0, 1);
}

void VQH263BitWriter::PutBlock(const int* levels, bool intra) {
    uint64_t coded = VQH263NonZeroMask(levels);
    int previous = -1;
    if (intra) {
        // H.263 does not allow 128 as a DC code; 255 stands for it.
        PutBits(levels[0] == 128 ? 255 : uint32_t(levels[0]), 8);
        coded &= ~uint64_t(1);
        previous = 0;
    }
    // Each level not 0, with the zeros before it as its run; the last one says so.
    while (coded != 0) {
        const int at = __builtin_ctzll(coded);
        // Clears the lowest set bit, so a mask now empty marks this level as the last.
        coded &= coded - 1;
        PutCoefficient(coded == 0 ? 1 : 0, at - previous - 1, levels[at]);
        previous = at;
    }
}

void VQH263BitWriter::PutCoefficient(int last, int run, int level) {
    int magnitude = std::abs(level);
    int index = VQH263FindCoefficientCode(last, run, magnitude);
    if (index >= 0) {
        PutCode(kH263Coefficients[index].code);
        PutBits(level < 0 ? 1 : 0, 1);
        return;
    }
    PutCode(kH263Escape);
    // Seven bits hold -64..63, but the test is on the magnitude, so -64 takes the 11-bit form.
    bool wide = magnitude > 63;
    PutBits(wide ? 1 : 0, 1);
    PutBits(uint32_t(last), 1);
    PutBits(uint32_t(run), 6);
    // Two's complement in 7 or 11 bits.
    PutBits(uint32_t(level) & (wide ? 0x7FF : 0x7F), wide ? 11 : 7);
}
