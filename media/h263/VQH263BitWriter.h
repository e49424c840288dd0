#pragma once
// VQH263BitWriter: writes the layers of a Sorenson H.263 picture through an archive in
// store mode (most significant bit first) and counts the bits it writes, which the
// rate control reads. Bits gather in a word and reach the archive a word at a time: call
// Flush before the archive is closed.

#include <cstdint>

#include "media/h263/VQH263Tables.h"

class VQArchive;

class VQH263BitWriter {
public:
    explicit VQH263BitWriter(VQArchive& archive) : m_archive(archive) {}

    // The Sorenson picture header: start code, version 1, temporal reference, the 16-bit
    // size form, picture type (0 I, 1 P), no deblocking, quantiser, no extra information.
    void PutPictureHeader(int temporalReference, int width, int height, int pictureType, int quantizer);
    void PutCode(const VQH263Code& code) { PutBits(code.code, code.bits); }
    // DQUANT of -2..2 (not 0) in its 2-bit form.
    void PutQuantizerChange(int change);
    // One component of a vector difference in half pixels, brought into -32..31.
    void PutMotionDifference(int difference);
    // A block's 64 levels in zigzag order: an intra block's DC as 8 bits (128 as 255),
    // then every non-zero level as a (last, run, level) event.
    void PutBlock(const int* levels, bool intra);
    void PutBits(uint32_t value, int count) {
        m_pending = m_pending << count | (value & ((uint64_t(1) << count) - 1));
        m_pendingBits += count;
        m_bits += count;
        if (m_pendingBits >= 32) WritePending();
    }
    // Hands the bits gathered to the archive (the last byte's rest is the archive's to pad).
    void Flush();

    int64_t GetBitCount() const { return m_bits; }

private:
    void PutCoefficient(int last, int run, int level);
    // Writes the oldest 32 of the gathered bits.
    void WritePending();

    VQArchive& m_archive;
    int64_t m_bits = 0;
    // The bits not yet written, the oldest highest (at most 63 of them after a put).
    uint64_t m_pending = 0;
    int m_pendingBits = 0;
};
