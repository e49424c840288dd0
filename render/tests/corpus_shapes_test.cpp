// The corpus's shapes and bitmaps: every shape parses, encodes and parses again with the
// same geometry; every bitmap decodes without fault.

#include <gtest/gtest.h>

#include <string>

#include "CorpusSupport.h"
#include "ShapeGeometry.h"
#include "render/bitmap/VQRenderBitmapDef.h"

TEST(CorpusShapes, EncodeAndParseAgainKeepsTheGeometry) {
    const auto movies = CorpusMovies();
    // Without this skip, a checkout with no corpus would fail the minimum counts at the end.
    if (movies.empty()) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    int shapes = 0, morphs = 0, bitmaps = 0;
    for (const auto& path : movies) {
        ForEachCorpusDefinition(path, [&](VQRenderDefinition* definition) {
            // Morphs pass this cast too, so they count as shapes as well as morphs.
            if (auto* shape = VQDynamicCast<VQRenderShapeDef>(definition)) {
                ++shapes;
                std::unique_ptr<VQRenderShapeDef> parsed(static_cast<VQRenderShapeDef*>(shape->Clone()));
                // A fatal assertion returns from the lambda only, so the walk goes on with the
                // next definition.
                ASSERT_NO_THROW(parsed->ParseTagBody()) << path << " shape " << shape->GetId();
                std::unique_ptr<VQRenderShapeDef> copy(static_cast<VQRenderShapeDef*>(shape->Clone()));
                copy->ParseTagBody();
                // Emptying the body first means the second parse can't succeed on the original
                // bytes; it has to read what the encoder wrote.
                copy->SetTagBody(nullptr, 0);
                ASSERT_TRUE(copy->EncodeTagBody());
                copy->ParseTagBody();
                EXPECT_EQ(Geometry(*copy), Geometry(*parsed)) << path << " shape " << shape->GetId();
                // Both clones come from one definition, so if the copy is a morph, the cast of the
                // parsed clone below holds too.
                if (auto* morph = VQDynamicCast<VQRenderMorphDef>(copy.get())) {
                    ++morphs;
                    // Start and end edges stay paired, one for one, in the same order.
                    const auto before = PairedGeometry(*static_cast<VQRenderMorphDef*>(parsed.get()));
                    EXPECT_EQ(PairedGeometry(*morph), before) << path << " morph " << shape->GetId();
                    EXPECT_EQ(morph->GetEdges().GetCount(), morph->GetEndEdges().GetCount()) << path;
                }
            } else if (auto* bitmap = VQDynamicCast<VQRenderBitmapDef>(definition)) {
                ++bitmaps;
                bitmap->Lock();
                VQRenderBitmap* pixels = bitmap->GetBitmap();
                // Not fatal on purpose: an ASSERT would return before the Unlock that balances the
                // Lock.
                EXPECT_TRUE(pixels && !pixels->IsEmpty()) << path << " bitmap " << bitmap->GetId();
                bitmap->Unlock();
            }
        });
    }
    // Minimum counts keep the test from passing when the walk finds nothing; bitmaps are only
    // recorded.
    EXPECT_GT(shapes, 100);
    RecordProperty("shapes", shapes);
    EXPECT_GT(morphs, 0);
    RecordProperty("morphs", morphs);
    RecordProperty("bitmaps", bitmaps);
}
