#pragma once
// Hand-made bytes of text records: a most-significant-bit-first bit writer for RECTs,
// glyph entries and SHAPE records.

#include <cstdint>
#include <initializer_list>

#include "swf/tests/SwfTestSupport.h"

class BitBytes {
public:
    explicit BitBytes(Bytes& out) : m_out(out) {}
    ~BitBytes() { Flush(); }
    void Put(int64_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_used == 0) m_out.push_back(0);
            if ((value >> i) & 1) m_out.back() = uint8_t(m_out.back() | (0x80 >> m_used));
            m_used = (m_used + 1) % 8;
        }
    }
    void Flush() { m_used = 0; }

private:
    Bytes& m_out;
    int m_used = 0;
};

// A RECT (x min, x max, y min, y max) with the given field size.
inline void PutRect(Bytes& b, int bits, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
    BitBytes w(b);
    w.Put(bits, 5);
    for (int32_t v : {xMin, xMax, yMin, yMax}) w.Put(v, bits);
}

// The SHAPE record of a glyph: a closed square of side size from (x, y), fill 1 on its
// inside, four straight edges of 'bits' bits.
inline Bytes SquareGlyph(int32_t x, int32_t y, int32_t size, int bits) {
    Bytes b;
    BitBytes w(b);
    w.Put(1, 4);  // fill bits
    w.Put(0, 4);  // line bits
    w.Put(0, 1);
    w.Put(0x05, 5);  // move to, fill 1
    w.Put(bits, 5);
    w.Put(x, bits);
    w.Put(y, bits);
    w.Put(1, 1);
    const int32_t steps[4][2] = {{size, 0}, {0, size}, {-size, 0}, {0, -size}};
    for (const auto& step : steps) {
        w.Put(0x3, 2);  // edge, straight
        w.Put(bits - 2, 4);
        w.Put(1, 1);  // general line
        w.Put(step[0], bits);
        w.Put(step[1], bits);
    }
    w.Put(0, 6);
    return b;
}
