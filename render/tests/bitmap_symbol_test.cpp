// Bitmaps as symbols: the wrapper sprite and shape an image symbol is shown through (and
// its smaller copy for a small target), image symbols of the dictionary, and DefineBits
// made self-contained and written after their JPEG tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "foundation/collections/VQLitePtrList.h"
#include "foundation/image/VQMemoryDIB.h"
#include "render/bitmap/VQBitmapCodec.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/tests/RenderTestSupport.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

// A reference-counted dictionary with a one-frame root sprite.
struct Dictionary {
    Dictionary() {
        d = new VQRenderDictionary;
        d->SetRefCounted();
        d->AddRef();
        auto* root = new VQRenderSpriteDef(-1, 1, d);
        root->SetRefCounted();
        d->SetDefinition(-1, root);
    }
    ~Dictionary() { d->Release(); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    VQRenderDictionary* d;
};

// A 32-bit picture, red on its left half and blue on its right; one translucent pixel
// at the top left when asked.
void PaintPicture(VQMemoryDIB& dib, int32_t w, int32_t h, bool translucent = false) {
    ASSERT_TRUE(dib.Create(w, h, 32));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = dib.GetRow(y) + 4 * x;
            const bool left = x < w / 2;
            p[0] = left ? 0 : 255, p[1] = 0, p[2] = left ? 255 : 0, p[3] = 255;
        }
    if (translucent) dib.GetRow(0)[3] = 128;
    dib.UpdateAlphaFlag();
}

VQRenderBitmapDef* AddPicture(VQRenderDictionary* dictionary, int32_t id, int32_t w, int32_t h,
                              bool translucent = false) {
    VQMemoryDIB dib;
    PaintPicture(dib, w, h, translucent);
    auto* bitmap = new VQRenderBitmapDef(id, dictionary, dib, true, false);
    bitmap->SetRefCounted();
    dictionary->SetDefinition(id, bitmap);
    return bitmap;
}

const VQRenderPlaceObject* FirstPlacement(VQRenderSpriteDef* sprite) {
    const VQRenderFrame* frame = sprite ? sprite->PeekFrame(0) : nullptr;
    return frame && frame->GetTagCount() == 1 ? VQDynamicCast<VQRenderPlaceObject>(frame->GetTag(0)) : nullptr;
}

// The id of the bitmap a wrapper shape fills with.
int32_t FilledBitmap(VQRenderDefinition* definition) {
    auto* shape = VQDynamicCast<VQRenderShapeDef>(definition);
    if (!shape) return -1;
    shape->Lock();
    int32_t id = -1;
    if (shape->GetFillStyles().size() == 1 && shape->GetFillStyles()[0] && shape->GetFillStyles()[0]->IsBitmap())
        id = int32_t(static_cast<VQFillStyleBitmap*>(shape->GetFillStyles()[0].get())->GetBitmapId());
    shape->Unlock();
    return id;
}

// A JPEG of 8 x 8 pixels, red above blue, split into its tables and its image stream as a
// DefineBits and its movie's JPEGTables hold them.
void SplitJPEG(Bytes& tables, Bytes& image) {
    VQRenderBitmap picture;
    picture.Resize(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture.GetRow(y)[x] = y < 4 ? VQPixel(0, 0, 255, 255) : VQPixel(255, 0, 0, 255);
    Bytes body;
    ASSERT_TRUE(VQEncodeJPEG(picture, body));
    for (size_t i = 2; i + 1 < body.size(); ++i)
        if (body[i] == 0xFF && body[i + 1] == 0xD9) {
            tables.assign(body.begin(), body.begin() + int64_t(i + 2));
            image.assign(body.begin() + int64_t(i + 2), body.end());
            return;
        }
    FAIL() << "no tables stream";
}

// A DefineBits of the split JPEG under the id, with the tables in the dictionary.
VQRenderBitmapDef* AddDefineBits(VQRenderDictionary* dictionary, int32_t id) {
    Bytes tables, image;
    SplitJPEG(tables, image);
    if (!dictionary->GetJPEGTables()) {
        auto* tableDef = new VQRenderJPEGTableDef;
        tableDef->SetTagBody(tables.data(), uint32_t(tables.size()));
        dictionary->SetJPEGTables(tableDef);
    }
    auto* bits = new VQRenderBitmapDef(id, dictionary, VQRenderBitmapDef::kTagDefineBits, uint32_t(image.size()));
    bits->SetTagBody(image.data(), uint32_t(image.size()));
    bits->SetRefCounted();
    dictionary->SetDefinition(id, bits);
    return bits;
}

void ExpectRedAboveBlue(VQRenderBitmapDef& bitmap) {
    bitmap.Lock();
    const VQRenderBitmap* pixels = bitmap.GetBitmap();
    ASSERT_TRUE(pixels && !pixels->IsEmpty());
    EXPECT_GT(pixels->GetRow(0)[3].r, 240);
    EXPECT_GT(pixels->GetRow(7)[3].b, 240);
    bitmap.Unlock();
}

class ChangeLog : public VQChangeListener {
public:
    void OnChange(VQChangeObject*, int code, void* parameter) override {
        codes.push_back(code);
        if (code == 10200 && parameter) names.push_back(static_cast<VQString*>(parameter)->ToUtf8());
    }
    std::vector<int> codes;
    std::vector<std::string> names;
};

}  // namespace

TEST(BitmapSymbol, WrapperFitsThePictureIntoTheTarget) {
    struct Case {
        const char* what;
        int32_t w, h;
        VQRect target;
        int32_t scale;  // 16.16, of the placement
    };
    const Case cases[] = {
        {"400 x 300 into 200 x 200 fits the width", 400, 300, VQRect(0, 0, 4000, 4000), 0x8000},
        {"300 x 400 into 200 x 200 fits the height", 300, 400, VQRect(0, 0, 4000, 4000), 0x8000},
        {"smaller than the target", 400, 300, VQRect(0, 0, 8000, 8000), 0x10000},
        {"no target", 400, 300, VQRect(), 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dictionary movie;
        VQRenderBitmapDef* bitmap = AddPicture(movie.d, 1, c.w, c.h);
        bitmap->SetAssetKey(3);
        VQRenderSpriteDef* sprite =
            bitmap->CreateWrapperSprite(movie.d, 10, u"Pic", VQString(), bitmap->GetBoundsField(), c.target, true);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(movie.d->GetDefinition(10), sprite);
        EXPECT_EQ(sprite->GetLinkageName(), u"Pic");
        EXPECT_EQ(sprite->GetAssetKey(), 3 | VQRenderDefinition::kDerivedAssetBit);
        EXPECT_EQ(sprite->GetFrameCount(), 1);
        VQRenderDefinition* shape = movie.d->GetDefinition(11);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetAssetKey(), 3 | VQRenderDefinition::kDerivedAssetBit);
        EXPECT_EQ(shape->GetBoundsField(), VQRect(-10 * c.w, -10 * c.h, 10 * c.w, 10 * c.h));
        EXPECT_EQ(FilledBitmap(shape), 1);
        const VQRenderPlaceObject* place = FirstPlacement(sprite);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->GetPlaceFlags() & 0x7FFF, 0x26u);
        EXPECT_EQ(place->GetCharacterId(), 11);
        EXPECT_EQ(place->GetDepth(), 1);
        EXPECT_EQ(place->GetInstanceName(), u"Pic");
        EXPECT_EQ(place->GetClipDepth(), -16385);
        EXPECT_EQ(place->GetMatrix(), VQRenderMatrix(c.scale, 0, 0, c.scale, 0, 0));
        const int32_t halfW = int32_t(int64_t(10 * c.w) * c.scale >> 16);
        const int32_t halfH = int32_t(int64_t(10 * c.h) * c.scale >> 16);
        EXPECT_EQ(sprite->GetBoundsField(), VQRect(-halfW, -halfH, halfW, halfH));
        EXPECT_EQ(sprite->IsSingleImage(), c.scale == 0x10000);  // a scaled placement is not plain
        EXPECT_EQ(movie.d->GetDefinitionCount(), 4);  // root, bitmap, sprite, shape
        EXPECT_EQ(bitmap->GetUseCount(), 0);
    }
}

TEST(BitmapSymbol, APictureMuchLargerThanItsTargetIsShownThroughASmallerCopy) {
    for (bool translucent : {false, true}) {
        SCOPED_TRACE(translucent);
        Dictionary movie;
        VQRenderBitmapDef* large = AddPicture(movie.d, 1, 400, 300, translucent);
        large->SetAssetKey(3);
        // 100 x 100 pixels: twice that, 200 x 200, is below 400 x 300 both ways.
        VQRenderSpriteDef* sprite = large->CreateWrapperSprite(movie.d, 10, u"Pic", u"PicImage",
                                                               large->GetBoundsField(), VQRect(0, 0, 2000, 2000), true);
        ASSERT_NE(sprite, nullptr);
        // The copy, fitted into 200 x 200 keeping the aspect: 200 x 150, under the first
        // free id after the sprite, named by the linkage name.
        auto* smaller = VQDynamicCast<VQRenderBitmapDef>(movie.d->GetDefinition(11));
        ASSERT_NE(smaller, nullptr);
        EXPECT_EQ(smaller->GetTagCode(), translucent ? VQRenderBitmapDef::kTagJPEG3 : VQRenderBitmapDef::kTagJPEG2);
        EXPECT_EQ(smaller->GetAssetKey(), 3);
        EXPECT_EQ(movie.d->FindByName(u"PicImage"), smaller);
        EXPECT_TRUE(smaller->HasFlag(VQRenderDefinition::flagNamed));
        smaller->Lock();
        const VQRenderBitmap* pixels = smaller->GetBitmap();
        ASSERT_TRUE(pixels && !pixels->IsEmpty());
        EXPECT_EQ(pixels->GetWidth(), 200);
        EXPECT_EQ(pixels->GetHeight(), 150);
        EXPECT_GT(pixels->GetRow(75)[20].r, 230);  // red stays left, blue right
        EXPECT_GT(pixels->GetRow(75)[180].b, 230);
        EXPECT_EQ(pixels->HasTransparency(), translucent);
        smaller->Unlock();
        // The wrapper shows the copy at half its size, through a shape under the next id.
        EXPECT_EQ(FilledBitmap(movie.d->GetDefinition(12)), 11);
        const VQRenderPlaceObject* place = FirstPlacement(sprite);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->GetCharacterId(), 12);
        EXPECT_EQ(place->GetMatrix(), VQRenderMatrix(0x8000, 0, 0, 0x8000, 0, 0));
        EXPECT_EQ(sprite->GetLinkageName(), u"Pic");
        EXPECT_EQ(movie.d->GetDefinitionCount(), 5);
        EXPECT_EQ(large->GetUseCount(), 0);
        EXPECT_EQ(smaller->GetUseCount(), 0);
    }
    // Without downscale, or with a target more than half the picture's size, the picture
    // itself is shown.
    const std::pair<VQRect, bool> plain[] = {{VQRect(0, 0, 2000, 2000), false}, {VQRect(0, 0, 4000, 2000), true}};
    for (auto [target, downscale] : plain) {
        Dictionary movie;
        VQRenderBitmapDef* large = AddPicture(movie.d, 1, 400, 300);
        large->CreateWrapperSprite(movie.d, 10, u"Pic", u"PicImage", large->GetBoundsField(), target, downscale);
        EXPECT_EQ(FilledBitmap(movie.d->GetDefinition(11)), 1);
        EXPECT_EQ(movie.d->FindByName(u"PicImage"), nullptr);
        EXPECT_EQ(movie.d->GetDefinitionCount(), 4);
    }
}

TEST(BitmapSymbol, AddImageSymbolMakesANamedSpriteInTheHighRange) {
    Dictionary movie;
    ChangeLog log;
    movie.d->AddListener(&log);
    VQMemoryDIB dib;
    PaintPicture(dib, 4, 2);
    movie.d->AddImageSymbol(dib, u"Logo");
    auto* bitmap = VQDynamicCast<VQRenderBitmapDef>(movie.d->GetDefinition(0x8001));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetTagCode(), VQRenderBitmapDef::kTagJPEG2);
    EXPECT_EQ(bitmap->GetBoundsField(), VQRect(-40, -20, 40, 20));
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(movie.d->GetDefinition(0x8002));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(movie.d->FindByName(u"logo"), sprite);
    EXPECT_EQ(sprite->GetExportName(), u"Logo");
    EXPECT_TRUE(sprite->HasFlag(VQRenderDefinition::flagNamed));
    EXPECT_TRUE(sprite->HasFlag(VQRenderDefinition::flagExportedEarly));
    EXPECT_EQ(FilledBitmap(movie.d->GetDefinition(0x8003)), 0x8001);
    ASSERT_NE(FirstPlacement(sprite), nullptr);
    EXPECT_EQ(FirstPlacement(sprite)->GetCharacterId(), 0x8003);
    EXPECT_TRUE(sprite->IsSingleImage());
    EXPECT_EQ(movie.d->GetDefinitionCount(), 4);
    EXPECT_EQ(bitmap->GetUseCount(), 0);
    EXPECT_EQ(log.codes, std::vector<int>{10200});
    EXPECT_EQ(log.names, std::vector<std::string>{"Logo"});
    // An empty picture makes nothing and tells nobody.
    VQMemoryDIB empty;
    movie.d->AddImageSymbol(empty, u"None");
    EXPECT_EQ(movie.d->GetDefinitionCount(), 4);
    EXPECT_EQ(log.codes.size(), 1u);
    movie.d->RemoveListener(&log);

    // Publishing marks a named single-image symbol with what it shows: marked alone, it was
    // copied without its shape and bitmap.
    movie.d->MarkUsedByName(u"Nothing");
    EXPECT_TRUE(sprite->IsMarked());
    EXPECT_TRUE(movie.d->GetDefinition(0x8003)->IsMarked());
    EXPECT_TRUE(bitmap->IsMarked());
}

TEST(BitmapSymbol, DefineBitsBecomesSelfContained) {
    Dictionary movie;
    VQRenderBitmapDef* bits = AddDefineBits(movie.d, 1);
    ExpectRedAboveBlue(*bits);
    // A clone is a DefineBitsJPEG2 that needs no tables, upright.
    // Making it locked and unlocked the new copy, which nothing referenced yet, and so
    // freed it before it was returned.
    VQRenderDefinition* clone = bits->Clone();
    clone->AddRef();
    auto* copy = VQDynamicCast<VQRenderBitmapDef>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTagCode(), VQRenderBitmapDef::kTagJPEG2);
    EXPECT_EQ(copy->GetDictionary(), nullptr);
    EXPECT_EQ(copy->GetAlphaOffset(), uint32_t(copy->GetTagBody().size()));
    ExpectRedAboveBlue(*copy);
    EXPECT_EQ(bits->GetTagCode(), VQRenderBitmapDef::kTagDefineBits);
    clone->Release();
    // Converted in place, the same.
    EXPECT_TRUE(bits->ConvertToJPEG2());
    EXPECT_EQ(bits->GetTagCode(), VQRenderBitmapDef::kTagJPEG2);
    EXPECT_EQ(bits->GetUseCount(), 0);
    movie.d->SetJPEGTables(nullptr);
    ExpectRedAboveBlue(*bits);
    // Only a DefineBits converts.
    const Bytes body = bits->GetTagBody();
    EXPECT_FALSE(bits->ConvertToJPEG2());
    EXPECT_EQ(bits->GetTagBody(), body);

    // Merged into another movie (which has no tables), a DefineBits arrives whole.
    Dictionary library, imported;
    AddDefineBits(imported.d, 1);
    VQMapDWordToDWord idMap;
    ASSERT_TRUE(library.d->Merge(imported.d, nullptr, idMap, false, false));
    uint32_t moved = 0;
    ASSERT_TRUE(idMap.Lookup(1, moved));
    auto* arrived = VQDynamicCast<VQRenderBitmapDef>(library.d->GetDefinition(int32_t(moved)));
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->GetTagCode(), VQRenderBitmapDef::kTagJPEG2);
    EXPECT_EQ(library.d->GetJPEGTables(), nullptr);
    ExpectRedAboveBlue(*arrived);
}

TEST(BitmapSymbol, DefineBitsCollectsItsTablesFirst) {
    Dictionary movie;
    VQRenderBitmapDef* first = AddDefineBits(movie.d, 1);
    VQRenderBitmapDef* second = AddDefineBits(movie.d, 2);
    VQRenderDefinition* tables = movie.d->GetJPEGTables();
    VQLitePtrList walk;
    first->CollectDependencies(walk, nullptr);
    second->CollectDependencies(walk, nullptr);
    first->CollectDependencies(walk, nullptr);  // visited: nothing more
    std::vector<void*> order;
    for (void* entry : walk) order.push_back(entry);
    EXPECT_EQ(order, (std::vector<void*>{tables, second, tables, first}));
    EXPECT_FALSE(tables->HasFlag(VQRenderDefinition::flagVisited));

    // Written, the tables come once, before the first DefineBits.
    VQMemoryFile file(4096);
    {
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
        VQRenderSWFFilter writer;
        writer.SaveToArchive(archive, movie.d, 0xFFFFFFFF, VQRect(0, 0, 2000, 2000), false, false);
        archive.Close();
    }
    const uint8_t* d = file.GetData();
    std::vector<int32_t> codes;
    for (size_t at = 8 + ((5 + 4 * (d[8] >> 3) + 7) / 8) + 4; at + 2 <= size_t(file.GetLength());) {
        uint32_t head = uint32_t(d[at] | d[at + 1] << 8), length = head & 0x3F;
        at += 2;
        if (length == 0x3F) {
            length = uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24);
            at += 4;
        }
        if (head >> 6 == 6 || head >> 6 == 8) codes.push_back(int32_t(head >> 6));
        at += length;
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{8, 6, 6}));
}
