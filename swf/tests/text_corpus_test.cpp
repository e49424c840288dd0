// The fonts and static texts of the corpus movies: every one decodes, its glyph indexes
// fall inside its font, and what the writer makes of the decoded model reads back as the
// same model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "swf/tests/MovieFixture.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"

namespace {

namespace fs = std::filesystem;

std::string CompareFonts(VQRenderFontDef& a, VQRenderFontDef& b) {
    if (a.GetGlyphCount() != b.GetGlyphCount()) return "glyph count";
    for (int32_t i = 0; i < a.GetGlyphCount(); ++i) {
        if (a.PeekGlyph(i)->GetTagBody() != b.PeekGlyph(i)->GetTagBody()) return "glyph " + std::to_string(i);
        VQRect ra, rb;
        if (a.GetGlyphBounds(ra, i) != b.GetGlyphBounds(rb, i)) return "bounds of glyph " + std::to_string(i);
    }
    if (a.GetCodeTable() != b.GetCodeTable()) return "codes";
    if (a.GetFontName() != b.GetFontName()) return "name";
    if (a.HasLayout() != b.HasLayout() || a.GetAdvances() != b.GetAdvances() || a.GetAscent() != b.GetAscent() ||
        a.GetDescent() != b.GetDescent() || a.GetLeading() != b.GetLeading() || a.GetKerning() != b.GetKerning())
        return "layout";
    return "";
}

}  // namespace

TEST(SwfCorpus, FontsAndTextsDecodeAndEncodeAgain) {
    fs::path root(VQ_CORPUS_DIR);
    std::error_code error;
    if (!fs::is_directory(root, error)) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    int fonts = 0, texts = 0, records = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".swf") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), {});
        LoadedMovie movie;
        if (!movie.Load(file)) continue;
        const std::string name = entry.path().lexically_relative(root).string();
        movie.dictionary->ForEachDefinition([&](int32_t id, VQRenderDefinition* d) {
            const std::string where = name + " character " + std::to_string(id);
            if (auto* font = VQDynamicCast<VQRenderFontDef>(d)) {
                ++fonts;
                font->Lock();
                auto* copy = new VQRenderFontDef(id, nullptr, font->GetTagCode());
                const Bytes original = font->GetTagBody();
                font->SetTagBody(nullptr, 0);
                EXPECT_TRUE(font->EncodeTagBody()) << where;
                copy->SetTagBody(font->GetTagBody().data(), uint32_t(font->GetTagBody().size()));
                copy->Lock();
                const std::string difference = CompareFonts(*font, *copy);
                EXPECT_EQ(difference, "") << where;
                copy->Unlock();
                delete copy;
                font->Unlock();
                font->SetTagBody(original.data(), uint32_t(original.size()));
            }
            if (auto* text = VQDynamicCast<VQRenderTextDef>(d)) {
                ++texts;
                text->Lock();
                for (const VQTextRecord& record : text->GetRecords()) {
                    ++records;
                    ASSERT_TRUE(record.font) << where << ": no font " << record.fontId;
                    for (int32_t glyph : record.glyphs) EXPECT_LT(glyph, record.font->GetGlyphCount()) << where;
                }
                VQRenderTextDef copy;
                copy.SetHasAlpha(text->HasAlpha());
                const std::deque<VQTextRecord> decoded = text->GetRecords();
                const Bytes original = text->GetTagBody();
                text->SetTagBody(nullptr, 0);
                EXPECT_TRUE(text->EncodeTagBody()) << where;
                copy.SetTagBody(text->GetTagBody().data(), uint32_t(text->GetTagBody().size()));
                copy.Lock();
                EXPECT_EQ(copy.GetTextMatrix(), text->GetTextMatrix()) << where;
                ASSERT_EQ(copy.GetRecords().size(), decoded.size()) << where;
                // A DefineText colour has no alpha: a first record without a colour (0) is
                // written as opaque black.
                const uint32_t alphaMask = text->HasAlpha() ? 0 : 0xFF;
                for (size_t i = 0; i < decoded.size(); ++i) {
                    const VQTextRecord &a = decoded[i], &b = copy.GetRecords()[i];
                    EXPECT_TRUE(a.fontId == b.fontId && (a.color | alphaMask) == b.color && a.x == b.x && a.y == b.y &&
                                a.height == b.height && a.glyphs == b.glyphs && a.advances == b.advances)
                        << where << " record " << i << ": font " << a.fontId << "/" << b.fontId << " colour " << a.color
                        << "/" << b.color << " x " << a.x << "/" << b.x << " y " << a.y << "/" << b.y << " height "
                        << a.height << "/" << b.height;
                }
                copy.Unlock();
                text->Unlock();
                text->SetTagBody(original.data(), uint32_t(original.size()));
            }
        });
    }
    std::printf("corpus: %d fonts, %d static texts of %d records\n", fonts, texts, records);
    EXPECT_GT(fonts, 50);
    EXPECT_GT(records, 50);
}
