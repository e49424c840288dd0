// The interface font's face: UTF-16 code points, the glyph cache, laying a line, and
// faces opened on several threads at once over the one font-engine library.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/fonts/VQInterfaceFace.h"

namespace {

constexpr const char* kBook = "DejaVu Sans:style=Book";

TEST(InterfaceFace, CodePointsOfUtf16) {
    struct Case {
        std::u16string text;
        std::vector<uint32_t> codes;
    };
    const Case cases[] = {
        {u"", {}},
        {u"Ab", {0x41, 0x62}},
        {u"\xD83D\xDE00", {0x1F600}},  // a surrogate pair
        {u"\xD83Dx", {0xFFFD, 0x78}},  // a high surrogate without its low half
        {u"x\xDE00", {0x78, 0xFFFD}},  // a lone low surrogate
        {u"\xD83D", {0xFFFD}},         // a high surrogate at the end
        {u"\xD83D\xD83D\xDE00", {0xFFFD, 0x1F600}},
    };
    for (const Case& c : cases) EXPECT_EQ(VQInterfaceFace::CodePoints(c.text), c.codes);
}

TEST(InterfaceFace, MeasuresWithCachedGlyphs) {
    VQInterfaceFace face(kBook, 11);
    ASSERT_TRUE(face.HasFace());
    EXPECT_GT(face.LineHeight(), face.Ascent());
    EXPECT_GT(face.Ascent(), 0);
    const VQInterfaceFace::Glyph& a = face.GlyphOf('a');
    EXPECT_GT(a.advance, 0);
    EXPECT_FALSE(a.coverage.empty());
    EXPECT_EQ(a.coverage.size(), size_t(a.width) * size_t(a.height));
    EXPECT_EQ(&face.GlyphOf('a'), &a);  // made once, then kept
    EXPECT_EQ(face.Measure({'a', 'a', ' '}), 2 * a.advance + face.GlyphOf(' ').advance);
}

TEST(InterfaceFace, LaysGlyphsUntilTheStop) {
    VQInterfaceFace face(kBook, 11);
    ASSERT_TRUE(face.HasFace());
    const int32_t advance = face.GlyphOf('H').advance;
    std::vector<int32_t> lefts;
    auto collect = [&](const VQInterfaceFace::Glyph&, int32_t left, int32_t) { lefts.push_back(left); };
    face.Lay({'H', ' ', 'H', 'H'}, 10, 0, INT32_MAX, collect);
    ASSERT_EQ(lefts.size(), 3u);  // a space has no coverage to draw
    EXPECT_EQ(lefts[2] - lefts[1], advance);
    lefts.clear();
    face.Lay({'H', 'H', 'H'}, 10, 0, 10 + advance, collect);
    EXPECT_EQ(lefts.size(), 1u);
}

TEST(InterfaceFace, FacesOpenedOnSeveralThreadsDrawAlike) {
    VQInterfaceFace reference(kBook, 11);
    ASSERT_TRUE(reference.HasFace());
    const std::vector<uint8_t> expected = reference.GlyphOf('g').coverage;
    std::vector<std::vector<uint8_t>> drawn(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < drawn.size(); ++t)
        threads.emplace_back([&drawn, t] {
            for (int round = 0; round < 5; ++round) {
                VQInterfaceFace face(kBook, 11);
                if (face.HasFace()) drawn[t] = face.GlyphOf('g').coverage;
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::vector<uint8_t>& coverage : drawn) EXPECT_EQ(coverage, expected);
}

}  // namespace
