// The corpus's shapes and bitmaps: every shape parses, encodes and parses again with the
// same geometry; every bitmap decodes without fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ShapeGeometry.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

std::vector<std::filesystem::path> CorpusMovies() {
    std::vector<std::filesystem::path> movies;
    const std::filesystem::path root(VQ_CORPUS_DIR);
    if (!std::filesystem::exists(root)) return movies;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".swf") movies.push_back(entry.path());
    }
    std::sort(movies.begin(), movies.end());
    return movies;
}

}  // namespace

TEST(CorpusShapes, EncodeAndParseAgainKeepsTheGeometry) {
    const auto movies = CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    int shapes = 0, morphs = 0, bitmaps = 0;
    for (const auto& path : movies) {
        auto* dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        auto* root = new VQRenderSpriteDef(-1, 0, dictionary);
        root->SetRefCounted();
        dictionary->SetDefinition(-1, root);
        auto* filter = new VQRenderSWFFilter;
        filter->LoadFile(VQString::FromUtf8(path.string()), 1, nullptr, dictionary, root, true);
        dictionary->ForEachDefinition([&](int32_t, VQRenderDefinition* definition) {
            if (auto* shape = VQDynamicCast<VQRenderShapeDef>(definition)) {
                ++shapes;
                std::unique_ptr<VQRenderShapeDef> parsed(static_cast<VQRenderShapeDef*>(shape->Clone()));
                ASSERT_NO_THROW(parsed->ParseTagBody()) << path << " shape " << shape->GetId();
                std::unique_ptr<VQRenderShapeDef> copy(static_cast<VQRenderShapeDef*>(shape->Clone()));
                copy->ParseTagBody();
                copy->SetTagBody(nullptr, 0);
                ASSERT_TRUE(copy->EncodeTagBody());
                copy->ParseTagBody();
                EXPECT_EQ(Geometry(*copy), Geometry(*parsed)) << path << " shape " << shape->GetId();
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
                EXPECT_TRUE(pixels && !pixels->IsEmpty()) << path << " bitmap " << bitmap->GetId();
                bitmap->Unlock();
            }
        });
        dictionary->Release();
    }
    EXPECT_GT(shapes, 100);
    RecordProperty("shapes", shapes);
    EXPECT_GT(morphs, 0);
    RecordProperty("morphs", morphs);
    RecordProperty("bitmaps", bitmaps);
}
