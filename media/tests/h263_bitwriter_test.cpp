#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "media/h263/VQH263BitWriter.h"

namespace {
// The bits a writer puts out, as a text of 0 and 1 (padding dropped).
std::string Written(const std::function<void(VQH263BitWriter&)>& write) {
    VQMemoryFile file(1024);
    int64_t bits = 0;
    {
        VQArchive archive(&file, VQArchive::store);
        VQH263BitWriter writer(archive);
        write(writer);
        bits = writer.GetBitCount();
        writer.Flush();
        archive.Close();
    }
    std::string text;
    for (int64_t i = 0; i < bits; ++i) text += char('0' + ((file.GetData()[i / 8] >> (7 - i % 8)) & 1));
    return text;
}

std::string Block(std::initializer_list<std::pair<int, int>> levels, bool intra, int dc = 64) {
    int block[64] = {};
    block[0] = intra ? dc : 0;
    for (auto [position, level] : levels) block[position] = level;
    return Written([&](VQH263BitWriter& w) { w.PutBlock(block, intra); });
}
}  // namespace

TEST(VQH263BitWriter, PictureHeaderIsTheSorensonOne) {
    EXPECT_EQ(Written([](VQH263BitWriter& w) { w.PutPictureHeader(255, 100, 50, 1, 31); }),
              "00000000000000001"  // start code
              "00001"              // version 1
              "11111111"           // temporal reference
              "001"                // 16-bit size
              "0000000001100100"   // 100
              "0000000000110010"   // 50
              "01"                 // P picture
              "0"                  // no deblocking
              "11111"              // quantiser
              "0");
}

TEST(VQH263BitWriter, BlocksAndTheirEscapes) {
    struct Case {
        std::string name, written, expected;
    } cases[] = {
        // An intra DC of 128 would read as the forbidden 10000000: it is written 11111111.
        {"intra DC 128", Block({}, true, 128), "11111111"},
        {"intra DC 1", Block({}, true, 1), "00000001"},
        // (last 1, run 0, level 1) and its sign.
        {"one level", Block({{0, -1}}, false), "0111" "1"},
        // (0, 0, 2) then (1, 2, 1): a run of zeros before the last level.
        {"two events", Block({{0, 2}, {3, 1}}, false), "1111" "0" "001110" "0"},
        // Level 63 has no code of its own: the 7-bit escape.
        {"escape 7", Block({{0, 63}}, false), "0000011" "0" "1" "000000" "0111111"},
        {"escape 7 negative", Block({{2, -63}}, false), "0000011" "0" "1" "000010" "1000001"},
        // Level 64 does not fit 7 bits: the 11-bit escape.
        {"escape 11", Block({{0, 64}}, false), "0000011" "1" "1" "000000" "00001000000"},
        {"escape 11 negative", Block({{63, -1023}}, false), "0000011" "1" "1" "111111" "10000000001"},
        // Level 13 and a run of 27 at level 1 (last 0) are outside the table.
        {"escape level 13", Block({{0, 13}, {1, 1}}, false), "0000011" "0" "0" "000000" "0001101" "0111" "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.name;
}

TEST(VQH263BitWriter, MotionDifferencesWrapIntoTheirRange) {
    struct Case {
        int difference;
        std::string expected;
    } cases[] = {
        {0, "1"},           {1, "01" "0"},          {-1, "01" "1"},   {2, "001" "0"},
        {4, "000011" "0"},  {-32, "000000000010" "1"}, {31, "000000000011" "0"},
        {32, "000000000010" "1"},  // 32 is -32 after the wrap
        {-33, "000000000011" "0"},  // -33 is 31
        {62, "001" "1"},           // 62 is -2
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written([&](VQH263BitWriter& w) { w.PutMotionDifference(c.difference); }), c.expected)
            << c.difference;
}
