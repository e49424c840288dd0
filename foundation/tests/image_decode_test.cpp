// Decoding and encoding real image files through the image library, and what the
// loader refuses. The fixtures in data/image are 16 x 16 pictures of four 8 x 8
// quadrants (see data/image/README.md for how each was made).

#include <gtest/gtest.h>
#include <magick/MagickCore.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "foundation/image/VQImageLibrary.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/text/VQStringTable.h"
#include "foundation/tests/image_test_util.h"

namespace fs = std::filesystem;
using vqtest::ReadFileBytes;

namespace {

fs::path ImageData(const char* name) { return vqtest::DataDir() / "image" / name; }

// The channels stand in the order a bitmap pixel stores them, blue at byte 0 and alpha at byte 3.
// They are ints so that the comparisons and failure messages treat them as numbers and not as
// characters.
struct Bgra {
    int b, g, r, a;
};

// The colour pattern gives each quadrant its own mix of channels, so swapped channels or a flipped
// picture show up. The grey pattern has equal channels and tells the quadrants apart by brightness
// alone.
enum class Pattern { colour, grey };
enum class Alpha { none, binary, half };  // binary: top-right clear; half: bottom-right 129

// Expected B, G, R, A at the centre of each quadrant: top-left, top-right,
// bottom-left, bottom-right.
void Expected(Pattern pattern, Alpha alpha, Bgra out[4]) {
    if (pattern == Pattern::colour) {
        out[0] = {0, 0, 255, 255};      // red
        out[1] = {0, 255, 0, 255};      // lime
        out[2] = {255, 0, 0, 255};      // blue
        out[3] = {255, 255, 255, 255};  // white
    } else {
        // The levels are 255 / 3 = 85 apart, which spreads the four quadrants evenly from black to
        // white.
        const int v[] = {0, 85, 170, 255};
        for (int i = 0; i < 4; ++i) out[i] = {v[i], v[i], v[i], 255};
    }
    if (alpha == Alpha::binary) out[1].a = 0;
    // With the colour pattern this gives alphas of 255, 0, 255 and 129, so one picture covers
    // opaque, clear and partial pixels. With the grey pattern the top-right quadrant stays opaque
    // and only the 129 differs.
    if (alpha == Alpha::half) {
        out[3].a = 129;
        if (pattern == Pattern::colour) out[1].a = 0;
    }
}

// One row ties a file to the format name handed to the loader and to the result expected. The name
// is the loader's input and not a copy of the extension: some rows use "JPG", "TIF" or a
// lower-case "png" to cover those spellings.
struct Fixture {
    const char* file;
    const char* format;
    // The depth after decoding, not the depth in the file. Rows without alpha expect 24 and rows
    // with binary or half alpha expect 32, so palette, grey and 16-bit sources are all widened or
    // narrowed to one of these two.
    int depth;
    Pattern pattern;
    Alpha alpha;
    // The largest difference allowed in each colour channel. It is 8 for the JPEG rows, whose
    // compression is lossy, and 0 for the rest. Alpha is compared exactly in each case.
    int tolerance;
};

const Fixture kFixtures[] = {
    {"png_rgb.png", "PNG", 24, Pattern::colour, Alpha::none, 0},
    {"png_rgba.png", "PNG", 32, Pattern::colour, Alpha::half, 0},
    {"png_grey.png", "PNG", 24, Pattern::grey, Alpha::none, 0},
    {"png_grey_alpha.png", "PNG", 32, Pattern::grey, Alpha::half, 0},
    {"png_palette.png", "PNG", 24, Pattern::colour, Alpha::none, 0},
    {"png_palette_trns.png", "PNG", 32, Pattern::colour, Alpha::binary, 0},
    {"png_grey_trns.png", "PNG", 32, Pattern::grey, Alpha::binary, 0},
    {"png_rgb_trns.png", "PNG", 32, Pattern::colour, Alpha::binary, 0},
    {"png_rgb16.png", "PNG", 24, Pattern::colour, Alpha::none, 0},
    {"png_rgba16.png", "png", 32, Pattern::colour, Alpha::half, 0},
    {"jpeg_baseline.jpg", "JPEG", 24, Pattern::colour, Alpha::none, 8},
    {"jpeg_progressive.jpg", "JPG", 24, Pattern::colour, Alpha::none, 8},
    {"jpeg_cmyk.jpg", "JPEG", 24, Pattern::colour, Alpha::none, 8},
    {"gif_transparent.gif", "GIF", 32, Pattern::colour, Alpha::binary, 0},
    {"tga_rle_alpha.tga", "TGA", 32, Pattern::colour, Alpha::half, 0},
    {"tga_truecolor.tga", "TGA", 24, Pattern::colour, Alpha::none, 0},
    {"tga_colormap.tga", "TGA", 24, Pattern::colour, Alpha::none, 0},
    {"bmp_os2.bmp", "BMP", 24, Pattern::colour, Alpha::none, 0},
    {"bmp_os2_24bit.bmp", "BMP", 24, Pattern::colour, Alpha::none, 0},
    {"bmp_v3_4bit.bmp", "BMP", 24, Pattern::colour, Alpha::none, 0},
    {"bmp_v3_24bit.bmp", "BMP", 24, Pattern::colour, Alpha::none, 0},
    {"bmp_v5_16bit.bmp", "BMP", 24, Pattern::colour, Alpha::none, 0},
    {"bmp_v5_alpha.bmp", "BMP", 32, Pattern::colour, Alpha::half, 0},
    {"dib_v3.dib", "DIB", 24, Pattern::colour, Alpha::none, 0},
    {"tiff_lzw_rgb.tif", "TIFF", 24, Pattern::colour, Alpha::none, 0},
    {"tiff_lzw_palette.tif", "TIF", 24, Pattern::colour, Alpha::none, 0},
    {"tiff_zip_alpha.tif", "TIFF", 32, Pattern::colour, Alpha::half, 0},
};

// Compares one pixel from the middle of each quadrant with the table built by Expected. The bitmap
// must already be known to be 16 x 16 with 24 or 32 bits per pixel, because the rows are read
// through raw pointers with no bounds check here.
void CheckQuadrants(const VQMemoryDIB& dib, Pattern pattern, Alpha alpha, int tolerance, const char* what) {
    Bgra expected[4];
    Expected(pattern, alpha, expected);
    // Each pair is x, then y. The points lie well inside their quadrants, so blurring at the edges
    // of a lossy picture hardly reaches them.
    const int centres[4][2] = {{4, 4}, {12, 4}, {4, 12}, {12, 12}};
    int step = dib.GetBitsPerPixel() / 8;
    for (int q = 0; q < 4; ++q) {
        // For quadrant 1 of a 32-bit bitmap this is row 4, byte 4 * 12 = 48; in a 24-bit one it is
        // byte 3 * 12 = 36.
        const uint8_t* p = dib.GetRow(centres[q][1]) + step * centres[q][0];
        const Bgra& e = expected[q];
        // A 24-bit pixel has no fourth byte, so it counts as opaque. That matches the 255 that
        // Expected gives when there is no alpha.
        int a = step == 4 ? p[3] : 255;
        EXPECT_EQ(a, e.a) << what << " quadrant " << q;
        if (e.a == 0) continue;  // the colour of a clear pixel is not kept by every format
        EXPECT_NEAR(p[0], e.b, tolerance) << what << " quadrant " << q;
        EXPECT_NEAR(p[1], e.g, tolerance) << what << " quadrant " << q;
        EXPECT_NEAR(p[2], e.r, tolerance) << what << " quadrant " << q;
    }
}

// Shortens the refusal tests: the caller asks only for the outputs it wants, and the description
// is dropped.
bool Decode(VQMemoryDIB& dib, const std::vector<uint8_t>& bytes, const char16_t* format, int32_t* severityOut = nullptr,
            VQString* reasonOut = nullptr) {
    // Starting at -1 means that a loader which fails without setting a severity is caught by the
    // callers' check for 400 or more.
    int32_t severity = -1;
    VQString reason, description;
    bool ok = dib.LoadFromMemory(bytes.data(), bytes.size(), VQString(format), severity, reason, description);
    if (severityOut) *severityOut = severity;
    if (reasonOut) *reasonOut = reason;
    return ok;
}

}  // namespace

TEST(VQMemoryDIBImage, RealFilesDecodeWithSizeDepthAndPixels) {
    for (const Fixture& f : kFixtures) {
        auto bytes = ReadFileBytes(ImageData(f.file));
        // Stops here if the fixture could not be read, so a missing file is not mistaken for a
        // decoding failure.
        ASSERT_FALSE(bytes.empty()) << f.file;
        VQMemoryDIB dib;
        int32_t severity = -1;
        VQString reason, description;
        ASSERT_TRUE(dib.LoadFromMemory(bytes.data(), bytes.size(), VQString::FromAscii(f.format), severity, reason,
                                       description))
            << f.file << ": " << reason.ToUtf8() << " " << description.ToUtf8();
        // MagickCore numbers its warnings from 300 and its errors from 400. A file may therefore
        // decode with a warning, but not with an error.
        EXPECT_LT(severity, 400) << f.file;
        EXPECT_EQ(dib.GetWidth(), 16) << f.file;
        EXPECT_EQ(dib.GetHeight(), 16) << f.file;
        EXPECT_EQ(dib.GetBitsPerPixel(), f.depth) << f.file;
        EXPECT_EQ(dib.HasAlpha(), f.alpha != Alpha::none) << f.file;
        CheckQuadrants(dib, f.pattern, f.alpha, f.tolerance, f.file);
    }
}

TEST(VQMemoryDIBImage, LoadFromFileTakesTheFormatFromTheExtension) {
    VQMemoryDIB dib;
    int32_t severity = -1;
    VQString reason, description;
    ASSERT_TRUE(dib.LoadFromFile(VQString::FromUtf8(ImageData("tga_rle_alpha.tga").string()), severity, reason,
                                 description));
    CheckQuadrants(dib, Pattern::colour, Alpha::half, 0, "tga from file");
    EXPECT_FALSE(dib.LoadFromFile(VQString::FromUtf8(ImageData("missing.png").string()), severity, reason,
                                  description));
    EXPECT_GE(severity, 400);
}

TEST(VQMemoryDIBImage, LoadFromResourceFindsTheFirstModuleThatHoldsIt) {
    // The resource tables below hold pointers into these vectors, and the module list holds
    // pointers to the tables. All of them are static so that the pointers outlive the test body,
    // even when an ASSERT leaves it early.
    static const std::vector<uint8_t> png = ReadFileBytes(ImageData("png_rgba.png"));
    static const std::vector<uint8_t> tga = ReadFileBytes(ImageData("tga_truecolor.tga"));
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(tga.empty());
    static const VQResourceData mainResources[] = {{7, u"PNG", png.data(), uint32_t(png.size())},
                                                   {8, u"PNG", png.data(), uint32_t(png.size())}};
    // Id 7 exists in both modules but under different types, so a lookup has to match id and type
    // together. Id 8 has the same id and type in both, with good PNG bytes only in the main
    // module. The failed load of 8 below thus shows that the added module is searched first and
    // that the search does not go on to the main one after a bad decode.
    static const VQResourceData addedResources[] = {{7, u"TGA", tga.data(), uint32_t(tga.size())},
                                                    {8, u"PNG", tga.data(), uint32_t(tga.size())}};
    static const VQResourceModule mainModule = {"image test main", nullptr, 0, mainResources, 2};
    static const VQResourceModule added = {"image test added", nullptr, 0, addedResources, 2};
    // The instance handle and the module list are shared by the whole process, so the old handle
    // is kept and both are put back at the end.
    const VQResourceModule* oldMain = VQGetInstanceHandle();
    VQSetInstanceHandle(&mainModule);
    VQAddResourceModule(&added);
    EXPECT_EQ(VQFindResourceModule(7, u"TGA"), &added);
    EXPECT_EQ(VQFindResourceModule(7, u"PNG"), &mainModule);
    EXPECT_EQ(VQFindResource(9, u"PNG"), nullptr);

    VQMemoryDIB dib;
    ASSERT_TRUE(dib.LoadFromResource(7, u"PNG"));
    CheckQuadrants(dib, Pattern::colour, Alpha::half, 0, "resource 7 PNG");
    ASSERT_TRUE(dib.LoadFromResource(7, u"TGA"));
    CheckQuadrants(dib, Pattern::colour, Alpha::none, 0, "resource 7 TGA");
    // The type names the format: TGA bytes filed as a PNG are refused.
    EXPECT_FALSE(dib.LoadFromResource(8, u"PNG"));
    EXPECT_FALSE(dib.LoadFromResource(9, u"PNG"));
    // Id 7 is present, but not under this type, so it fails in the same way as the unknown id 9.
    EXPECT_FALSE(dib.LoadFromResource(7, u"SVG"));

    VQRemoveResourceModule(&added);
    VQSetInstanceHandle(oldMain);
}

// The last argument of LoadFromMemory asks for the inversion, which turns an alpha of a into 255 -
// a. Both loads pass true, and only the BMP may change.
TEST(VQMemoryDIBImage, InvertBMPAlphaAppliesToBMPOnly) {
    VQMemoryDIB bmp, png;
    int32_t severity;
    VQString reason, description;
    auto bmpBytes = ReadFileBytes(ImageData("bmp_v5_alpha.bmp"));
    auto pngBytes = ReadFileBytes(ImageData("png_rgba.png"));
    ASSERT_TRUE(bmp.LoadFromMemory(bmpBytes.data(), bmpBytes.size(), u"BMP", severity, reason, description, true));
    ASSERT_TRUE(png.LoadFromMemory(pngBytes.data(), pngBytes.size(), u"PNG", severity, reason, description, true));
    // Row 4, pixel 4: the index is 4 * 4 + 3 = 19, the alpha byte of the top-left quadrant's
    // centre.
    EXPECT_EQ(bmp.GetRow(4)[4 * 4 + 3], 0);     // opaque red stored as 0
    EXPECT_EQ(bmp.GetRow(12)[4 * 12 + 3], 126);  // 129 stored as 126
    EXPECT_EQ(png.GetRow(4)[4 * 4 + 3], 255);
}

TEST(VQMemoryDIBImage, TheNamedFormatDecidesNotTheBytes) {
    // A PNG handed over as GIF (or TGA) is not recognised from its signature.
    auto png = ReadFileBytes(ImageData("png_rgb.png"));
    for (const char16_t* format : {u"GIF", u"JPEG", u"BMP", u"TIFF"}) {
        VQMemoryDIB dib;
        int32_t severity;
        EXPECT_FALSE(Decode(dib, png, format, &severity)) << VQString(format).ToUtf8();
        EXPECT_GE(severity, 400);
        // A refused load must leave the bitmap without a picture. It is a fresh object each round,
        // so this speaks for the format just tried.
        EXPECT_FALSE(dib.IsValid());
    }
}

// These formats can name other files to read or write, so decoding one could touch the disk. The
// test covers three ways in: the format name, the file extension, and a direct call to the
// library.
TEST(VQMemoryDIBImage, ScriptedAndVectorFormatsAreRefused) {
    const std::string svg =
        "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
        "<image href=\"file:///etc/passwd\" width=\"8\" height=\"8\"/><rect width=\"8\" height=\"8\"/></svg>";
    const std::string mvg =
        "push graphic-context\nviewbox 0 0 8 8\nimage over 0,0 8,8 'text:/etc/passwd'\npop graphic-context\n";
    const std::string msl =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><image><read filename=\"/etc/passwd\"/>"
        "<write filename=\"/tmp/vq-msl-out.png\"/></image>";
    struct Crafted {
        const char* name;
        const std::string* text;
    } crafted[] = {{"svg", &svg}, {"mvg", &mvg}, {"msl", &msl}};
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // directory.
    fs::path dir = fs::temp_directory_path() / ("vq-image-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Crafted& c : crafted) {
        std::vector<uint8_t> bytes(c.text->begin(), c.text->end());
        VQString upper = VQString::FromAscii(c.name);
        upper.MakeUpper();
        VQMemoryDIB dib;
        int32_t severity;
        // Named as what it is: not a format of the loader.
        EXPECT_FALSE(Decode(dib, bytes, upper.c_str(), &severity)) << c.name;
        EXPECT_GE(severity, 400);
        // Named as an allowed format: that coder refuses it.
        for (const char16_t* format : {u"PNG", u"BMP", u"GIF", u"TGA", u"TIFF", u"JPEG"})
            EXPECT_FALSE(Decode(dib, bytes, format)) << c.name;
        // As files, by their own extension and disguised as a PNG.
        for (std::string file : {std::string("crafted.") + c.name, std::string("crafted-") + c.name + ".png"}) {
            fs::path path = dir / file;
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before LoadFromFile opens the path.
            std::ofstream(path, std::ios::binary) << *c.text;
            VQString reason, description;
            EXPECT_FALSE(dib.LoadFromFile(VQString::FromUtf8(path.string()), severity, reason, description)) << file;
            EXPECT_GE(severity, 400);
        }
        EXPECT_FALSE(dib.IsValid());
    }
    // The MSL text above asks for this file to be written, so its absence shows that the script
    // was not run.
    EXPECT_FALSE(fs::exists("/tmp/vq-msl-out.png"));
    fs::remove_all(dir);

    // The library's own policy refuses these coders too, whatever a caller names.
    ASSERT_TRUE(VQInitImageLibrary());
    for (const char* coder : {"SVG", "MVG", "MSL", "TEXT", "LABEL", "EPHEMERAL", "URL", "PS", "PDF"})
        EXPECT_EQ(IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, coder), MagickFalse) << coder;
    ImageInfo* info = AcquireImageInfo();
    // Setting the format by name picks the SVG coder directly and bypasses the loader's own list
    // of formats. The refusal must then come from the policy, which the PolicyError severity
    // confirms.
    CopyMagickString(info->magick, "SVG", MaxTextExtent);
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = BlobToImage(info, svg.data(), svg.size(), exception);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(exception->severity, PolicyError);
    if (image) DestroyImageList(image);
    DestroyExceptionInfo(exception);
    DestroyImageInfo(info);
}

TEST(VQMemoryDIBImage, CorruptFilesFailWithTheLibrarysError) {
    auto png = ReadFileBytes(ImageData("png_rgb.png"));
    auto bmp = ReadFileBytes(ImageData("bmp_v3_24bit.bmp"));
    auto jpeg = ReadFileBytes(ImageData("jpeg_baseline.jpg"));
    auto tga = ReadFileBytes(ImageData("tga_rle_alpha.tga"));
    auto gif = ReadFileBytes(ImageData("gif_transparent.gif"));
    auto tiff = ReadFileBytes(ImageData("tiff_lzw_rgb.tif"));

    // A PNG whose header claims 100000 x 100000 pixels (with a valid checksum).
    auto hugePng = png;
    // PutLe32 stores the low byte first, so 0xA0860100 lands as 00 01 86 A0, which PNG reads as
    // 100000. Offsets 16 and 20 are the width and height in the IHDR chunk.
    vqtest::PutLe32(hugePng, 16, 0xA0860100);  // big-endian 100000
    vqtest::PutLe32(hugePng, 20, 0xA0860100);
    // The checksum covers the 4-byte chunk type and the 13 data bytes, 17 in all from offset 12,
    // and is stored high byte first at offset 29. With the old checksum the file would be refused
    // as damaged and its size would never be tested.
    uint32_t crc = uint32_t(crc32(0, hugePng.data() + 12, 17));
    for (int i = 0; i < 4; ++i) hugePng[29 + i] = uint8_t(crc >> (24 - 8 * i));
    // A BMP claiming 16000 x 16000 (inside the width limit, over the area limit).
    auto hugeBmp = bmp;
    // Offsets 18 and 22 are the width and height fields of the BMP header. The claimed area is
    // 16000 * 16000 = 256,000,000 pixels.
    vqtest::PutLe32(hugeBmp, 18, 16000);
    vqtest::PutLe32(hugeBmp, 22, 16000);
    // A TGA claiming 65535 x 65535, and a baseline JPEG whose frame header does.
    auto hugeTga = tga;
    // Bytes 12 to 15 of a TGA header are the width and the height, 16 bits each.
    hugeTga[12] = hugeTga[13] = hugeTga[14] = hugeTga[15] = 0xFF;
    auto hugeJpeg = jpeg;
    // Looks for the baseline frame marker FF C0. After the marker come a 2-byte length and a
    // 1-byte precision, so height and width fill bytes 5 to 8. The loop bound keeps i + 8 inside
    // the buffer.
    for (size_t i = 0; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            for (size_t k = 5; k < 9; ++k) hugeJpeg[i + k] = 0xFF;
            break;
        }
    // If no such marker was found, the copy would still be a good JPEG and the "jpeg huge" case
    // would mean nothing.
    ASSERT_NE(hugeJpeg, jpeg);
    // A BMP whose sizes disagree with its data.
    auto wrongBmp = bmp;
    // A 24-bit row of 400 pixels takes 1200 bytes, while the rows in the file were written for 16
    // pixels, 48 bytes each.
    vqtest::PutLe32(wrongBmp, 18, 400);

    // The cuts fall at different depths: 10 bytes are less than the 18-byte TGA header, while 40
    // bytes of PNG go past the signature and header chunk, which end at byte 33.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char16_t* format;
    } cases[] = {
        {"png cut", {png.begin(), png.begin() + 40}, u"PNG"},
        {"png huge", hugePng, u"PNG"},
        {"bmp cut", {bmp.begin(), bmp.begin() + 60}, u"BMP"},
        {"bmp huge", hugeBmp, u"BMP"},
        {"bmp wrong size", wrongBmp, u"BMP"},
        {"jpeg cut", {jpeg.begin(), jpeg.begin() + 20}, u"JPEG"},
        {"tga cut", {tga.begin(), tga.begin() + 10}, u"TGA"},
        {"tga huge", hugeTga, u"TGA"},
        {"jpeg huge", hugeJpeg, u"JPEG"},
        {"gif cut", {gif.begin(), gif.begin() + 12}, u"GIF"},
        {"tiff cut", {tiff.begin(), tiff.begin() + 16}, u"TIFF"},
        {"one byte", {0x42}, u"BMP"},
    };
    for (const Case& c : cases) {
        VQMemoryDIB dib;
        int32_t severity = 0;
        VQString reason;
        EXPECT_FALSE(Decode(dib, c.bytes, c.format, &severity, &reason)) << c.what;
        EXPECT_GE(severity, 400) << c.what;
        EXPECT_FALSE(reason.IsEmpty()) << c.what;
        EXPECT_FALSE(dib.IsValid()) << c.what;
    }
    VQMemoryDIB dib;
    int32_t severity;
    // Empty input must be reported as an error like the rest, although there is no byte to decode.
    EXPECT_FALSE(Decode(dib, {}, u"PNG", &severity));
    EXPECT_GE(severity, 400);
}

TEST(VQMemoryDIBImage, EncodesAndDecodesBack) {
    VQMemoryDIB source;
    ASSERT_TRUE(source.Create(5, 3, 32));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = source.GetRow(y) + 4 * x;
            // Blue depends on x and green on y, so each pixel has its own pair and a shifted,
            // mirrored or flipped result cannot match.
            p[0] = uint8_t(40 * x);
            p[1] = uint8_t(80 * y);
            p[2] = uint8_t(10 + x + y);
            // Column 0 is fully clear; elsewhere the alpha is 255, 235 and 215 for rows 0, 1 and
            // 2.
            p[3] = uint8_t(x == 0 ? 0 : 255 - 20 * y);
        }
    // The pixels were written through row pointers, which the bitmap cannot notice, so its alpha
    // flag has to be brought up to date before saving.
    source.UpdateAlphaFlag();
    for (const char16_t* format : {u"PNG", u"TGA", u"TIFF", u"BMP"}) {
        VQMemoryFile sink;
        ASSERT_TRUE(source.SaveToMemory(&sink, VQString(format), false)) << VQString(format).ToUtf8();
        ASSERT_GT(sink.GetLength(), 0);
        VQMemoryDIB back;
        int32_t severity;
        VQString reason, description;
        // The final true inverts alpha for BMP only. For the BMP round to match, SaveToMemory has
        // to store the inverted value: 235 goes out as 20 and comes back as 255 - 20 = 235.
        ASSERT_TRUE(back.LoadFromMemory(sink.GetData(), size_t(sink.GetLength()), VQString(format), severity, reason,
                                        description, true))
            << VQString(format).ToUtf8() << reason.ToUtf8();
        ASSERT_EQ(back.GetBitsPerPixel(), 32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint8_t* a = source.GetRow(y) + 4 * x;
                const uint8_t* b = back.GetRow(y) + 4 * x;
                EXPECT_EQ(b[3], a[3]) << VQString(format).ToUtf8() << x << "," << y;
                // Colour is compared only where the pixel is opaque, which here means row 0 from x
                // = 1 to 4. Clear and partly clear pixels are held to their alpha alone.
                if (a[3] == 255) {
                    EXPECT_EQ(std::memcmp(a, b, 3), 0) << VQString(format).ToUtf8();
                }
            }
    }
    // Flipped and lossy.
    VQMemoryFile jpeg;
    VQMemoryDIB rgb;
    ASSERT_TRUE(rgb.Create(16, 16, 24));
    // Only rows 0 to 7 are set to white. Rows 8 to 15 stay as Create left them, and the check on
    // row 2 below relies on that being black.
    for (int y = 0; y < 8; ++y) std::memset(rgb.GetRow(y), 0xFF, rgb.GetStride());
    ASSERT_TRUE(rgb.SaveToMemory(&jpeg, u"jpg", true));
    VQMemoryDIB back;
    int32_t severity;
    VQString reason, description;
    ASSERT_TRUE(back.LoadFromMemory(jpeg.GetData(), size_t(jpeg.GetLength()), u"JPEG", severity, reason, description));
    // After the flip, row 2 comes from source row 13 and row 13 from source row 2. The margins of
    // 10 leave room for JPEG loss.
    EXPECT_LT(back.GetRow(2)[0], 10);   // the white top half is now at the bottom
    EXPECT_GT(back.GetRow(13)[0], 245);
}

TEST(VQMemoryDIBImage, EncodingFailureReportsFailureAndLeavesTheSink) {
    // Without the mend, a failed encoding still reported success.
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(2, 2, 32));
    // The same sink goes through each failing call, so one check of its length at the end shows
    // that none of them wrote to it.
    VQMemoryFile sink;
    for (const char16_t* format : {u"SVG", u"XYZ", u"", u"MSL"}) EXPECT_FALSE(dib.SaveToMemory(&sink, format, false));
    VQMemoryDIB grey;
    ASSERT_TRUE(grey.Create(2, 2, 8));  // no image can be made of other depths
    EXPECT_FALSE(grey.SaveToMemory(&sink, u"PNG", false));
    VQMemoryDIB empty;
    EXPECT_FALSE(empty.SaveToMemory(&sink, u"PNG", false));
    EXPECT_EQ(sink.GetLength(), 0);
}

TEST(VQMemoryDIBImage, PicturesOverTheLibrarysLimitsFailWithoutStopping) {
    // Without the mend, a picture wider than the library allows stopped the process on
    // an assertion inside the library as soon as an image was made of it.
    VQMemoryDIB wide;
    // Create itself accepts this width; the limit applies only once a library image has to be made
    // from the bitmap.
    ASSERT_TRUE(wide.Create(20000, 4, 24));
    VQMemoryFile sink;
    EXPECT_FALSE(wide.SaveToMemory(&sink, u"PNG", false));
    EXPECT_EQ(sink.GetLength(), 0);
    // The result would be 10000 wide, which is under the limit, so it is the source's own width
    // that makes this fail.
    EXPECT_EQ(wide.CreateScaled(0.5, false), nullptr);
    VQMemoryDIB fitted;
    EXPECT_FALSE(fitted.FitFrom(wide, 100, 10, true, false, true, 0, 3));
    // Within the width limit but over a lowered area limit.
    VQImageLimits limits;
    // 40 x 40 is 1600 pixels, over this limit of 1000.
    limits.maxArea = 1000;
    VQSetImageLimits(limits);
    VQMemoryDIB square;
    ASSERT_TRUE(square.Create(40, 40, 32));
    EXPECT_FALSE(square.SaveToMemory(&sink, u"PNG", false));
    // The limits hold for the whole process, so the defaults must come back before other tests
    // run. Saving the same bitmap again then shows that the area limit alone caused the refusal.
    VQSetImageLimits(VQImageLimits{});
    EXPECT_TRUE(square.SaveToMemory(&sink, u"PNG", false));
}

TEST(VQMemoryDIBImage, ResizeScaleAndFit) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(100, 100, 32));
    // The value reads as alpha, red, green, blue from the high byte down, so green (byte 1 of a
    // pixel) is 0x40. With a single colour throughout, resampling has nothing to blend and exact
    // checks are possible.
    dib.Fill(0xFF2040A0);
    // The caller owns the returned bitmap, and a null pointer means failure.
    std::unique_ptr<VQMemoryDIB> half(dib.CreateScaled(0.5, false));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->GetWidth(), 50);
    EXPECT_EQ(half->GetRow(25)[1], 0x40);
    EXPECT_EQ(half->GetRow(25)[3], 0xFF);

    int32_t width = 200, height = 100;
    // The 100 x 100 picture already fits the height, so it keeps its size and is centred: (200 -
    // 100) / 2 = 50, which puts it in columns 50 to 149. The checks below sit on both sides of
    // each edge.
    std::unique_ptr<VQMemoryDIB> fitted(dib.CreateFitted(width, height, true, false, true, 0, 3));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->GetWidth(), 200);
    EXPECT_EQ(fitted->GetHeight(), 100);
    EXPECT_TRUE(fitted->HasAlpha());
    EXPECT_EQ(fitted->GetRow(50)[4 * 49 + 3], 0);  // transparent black on both sides
    EXPECT_EQ(fitted->GetRow(50)[4 * 50 + 3], 0xFF);
    EXPECT_EQ(fitted->GetRow(50)[4 * 149 + 3], 0xFF);
    EXPECT_EQ(fitted->GetRow(50)[4 * 150 + 3], 0);

    // Asking for a width only keeps the aspect and reports the height chosen.
    width = 30;
    // Zero leaves this side open. The argument is also an output, and it comes back as 30 because
    // the source is square.
    height = 0;
    fitted.reset(dib.CreateFitted(width, height, true, false, false, 0, 3));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(fitted->GetHeight(), 30);

    VQMemoryDIB target;
    // Fitting 100 x 100 into 40 x 20 gives a 20 x 20 picture with bars 10 wide, in columns 10 to
    // 29. Column 5 is therefore bar and column 20 picture. The bars are opaque black, so the
    // result has no alpha to report.
    ASSERT_TRUE(target.FitFrom(dib, 40, 20, true, false, true, 0xFF000000, 3));
    EXPECT_EQ(target.GetWidth(), 40);
    EXPECT_EQ(target.GetRow(10)[4 * 5 + 3], 0xFF);  // opaque letterbox
    EXPECT_EQ(target.GetRow(10)[4 * 5 + 2], 0);
    EXPECT_EQ(target.GetRow(10)[4 * 20 + 1], 0x40);
    EXPECT_FALSE(target.HasAlpha());

    // Resize changes the bitmap in place and does not keep the aspect here: a square becomes 10 x
    // 5.
    ASSERT_TRUE(dib.Resize(10, 5, false, 3));
    EXPECT_EQ(dib.GetWidth(), 10);
    EXPECT_EQ(dib.GetHeight(), 5);
    // Bad sizes and filters are refused.
    EXPECT_EQ(dib.CreateResized(0, 5, false, 3), nullptr);
    EXPECT_EQ(dib.CreateResized(5, 5, false, 999), nullptr);
    // 100 * 1e9 is far beyond what a 32-bit width can hold, so the size has to be refused before
    // it is converted.
    EXPECT_EQ(dib.CreateScaled(1e9, false), nullptr);
}
