// The asset list's image export and its column widths' settings, without a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/assets/VQThemeAssetColumnWidths.h"
#include "designer/assets/VQThemeAssetImageExport.h"
#include "designer/document/VQDesignerDoc.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/io/VQMemoryFile.h"
#include "platform/files/VQReplacementFile.h"
#include "platform/settings/VQSettingsStore.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;

namespace {

const VQString kProfile(u"Software\\Velquar\\Corvantide\\2011\\Designer");

// A temporary folder of its own for each test, deleted with its contents when the object goes out
// of scope.
struct ExportFolder {
    std::filesystem::path path;
    ExportFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vq-asset-export-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer it is given, so the pattern must be a writable
        // string.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ExportFolder() {
        // The error_code overload reports a failed removal instead of throwing from the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// An opaque 6 x 4 picture: red on the left half, blue on the right.
bool WritePicture(const std::string& path) {
    // Four 16-bit lanes a pixel in the order blue, green, red, alpha, with values up to 255: a
    // left pixel is 0, 0, 255, 255.
    std::vector<uint16_t> lanes;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool left = x < 3;
            lanes.insert(lanes.end(), {uint16_t(left ? 0 : 255), 0, uint16_t(left ? 255 : 0), 255});
        }
    VQMemoryDIB picture;
    VQMemoryFile png;
    // The && chain stops at the first failure, so a file is written only from a picture that was
    // built and encoded.
    return picture.CreateFromPixels(lanes.data(), 6, 4, false, false) &&
           picture.SaveToMemory(&png, VQString(u"PNG"), false) &&
           VQReplaceFileContents(path, png.GetData(), size_t(png.GetLength()));
}

struct ExportFixture {
    // The host is declared before the document because the document is constructed with it.
    RecordingHost host;
    VQDesignerDoc doc{host};
    ExportFolder folder;
    ExportFixture() { EXPECT_TRUE(doc.OnNewDocument()); }
    // Null when writing, importing or finding fails. The lookup relies on the import naming the
    // asset after the file, extension included.
    VQCAsset* Import(const std::string& name) {
        if (!WritePicture(folder / name)) return nullptr;
        if (!doc.ImportAssetFile(folder / name, VQAppThemeDoc::kImportMedia, nullptr)) return nullptr;
        return doc.GetTheme()->FindByName(VQString::FromUtf8(name));
    }
};

}  // namespace

TEST(AssetImageExport, AnImportedPictureIsWrittenBackAsPng) {
    ExportFixture f;
    VQCAsset* picture = f.Import("flag.png");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(VQThemeAssetImageExport::HasBitmap(*picture));
    std::string error;
    const std::string target = f.folder / "exported.png";
    ASSERT_TRUE(VQThemeAssetImageExport::Export(*picture, target, error)) << error;

    VQMemoryDIB read;
    int32_t severity = 0;
    VQString reason, description;
    ASSERT_TRUE(read.LoadFromFile(VQString::FromUtf8(target), severity, reason, description)) << reason.ToUtf8();
    ASSERT_EQ(read.GetWidth(), 6);
    ASSERT_EQ(read.GetHeight(), 4);
    // The colours as imported (rows of 24 or 32 bits, blue first); an opaque picture is
    // kept as JPEG by the import, so near, not exact.
    const int32_t bytes = read.GetBitsPerPixel() / 8;
    // The rows are alike, so it does not matter which edge row 0 is. At 24 bits a pixel has 3
    // bytes, so the last pixel's blue is at 15 and its red at 17; at 32 bits they are at 20 and
    // 22.
    const uint8_t* row = read.GetRow(0);
    EXPECT_NEAR(row[2], 255, 8);  // red at the left
    EXPECT_NEAR(row[0], 0, 8);
    EXPECT_NEAR(row[5 * bytes + 0], 255, 8);  // blue at the right
    EXPECT_NEAR(row[5 * bytes + 2], 0, 8);
}

TEST(AssetImageExport, WhatHasNoBitmapOrCannotBeWrittenExportsNothing) {
    ExportFixture f;
    // A new design already holds this actor, which serves as an asset without a bitmap.
    VQCAsset* placeholder = f.doc.GetTheme()->FindBySymbolName(VQString(u"VQPlaceholderActor"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(VQThemeAssetImageExport::HasBitmap(*placeholder));
    std::string error;
    EXPECT_FALSE(VQThemeAssetImageExport::Export(*placeholder, f.folder / "none.png", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(f.folder / "none.png"));

    VQCAsset* picture = f.Import("flag.png");
    ASSERT_NE(picture, nullptr);
    // Emptied so that the text checked below can only come from the second failure.
    error.clear();
    // The picture itself can be exported; it is the missing parent folders that make the write
    // fail.
    EXPECT_FALSE(VQThemeAssetImageExport::Export(*picture, f.folder / "missing/folder/out.png", error));
    EXPECT_FALSE(error.empty());
}

TEST(AssetColumnWidths, WidthsComeBackAfterARestartAndBadValuesFallBack) {
    ExportFolder folder;
    const std::string file = folder / "settings";
    {
        // The first store is gone before the second one reads the file, which stands for a
        // restart. With nothing stored yet, Load answers the defaults 200, 200, 100.
        VQSettingsStore store(file);
        EXPECT_EQ(VQThemeAssetColumnWidths::Load(store, kProfile), (std::array<int32_t, 3>{200, 200, 100}));
        VQThemeAssetColumnWidths::Save(store, kProfile, {200, 340, 100});
        ASSERT_TRUE(store.Save());
    }
    VQSettingsStore store(file);
    store.Load();
    EXPECT_EQ(VQThemeAssetColumnWidths::Load(store, kProfile), (std::array<int32_t, 3>{200, 340, 100}));
    // Read by its literal key and value name, so that renaming either, which would lose the widths
    // users have saved, fails here.
    EXPECT_EQ(store.GetNumber(VQString(u"Software\\Velquar\\Corvantide\\2011\\Designer\\Theme Asset Toolbar"),
                              VQString(u"Unique Name Width"), 0),
              340u);
    // A width of 0 or wider than any screen is no width.
    store.SetNumber(VQThemeAssetColumnWidths::KeyOf(kProfile), VQString(u"Type Name Width"), 0);
    // 4000000000 fits an unsigned 32-bit number but not int32_t. Each width falls back alone: the
    // first and third return to 200 and 100 while the stored 340 stays.
    store.SetNumber(VQThemeAssetColumnWidths::KeyOf(kProfile), VQString(u"Display Name Width"), 4000000000u);
    EXPECT_EQ(VQThemeAssetColumnWidths::Load(store, kProfile), (std::array<int32_t, 3>{200, 340, 100}));
}
