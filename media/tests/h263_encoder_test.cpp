#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/text/VQString.h"
#include "media/h263/VQRenderCodecH263Encoder.h"
#include "media/tests/FFmpegOracle.h"
#include "media/tests/H263TestPictures.h"

namespace {
using Encoder = VQRenderCodecH263Encoder;

std::unique_ptr<Encoder> MakeEncoder(int width, int height, int quantizer, int keyInterval, int bitRate = 0) {
    auto encoder = std::make_unique<Encoder>(25);
    encoder->SetQuantizer(quantizer);
    encoder->SetKeyFrameInterval(keyInterval);
    encoder->SetBitRate(bitRate);
    encoder->SetSourceSize(width, height);
    EXPECT_TRUE(encoder->Initialize(VQString()));
    return encoder;
}

std::vector<uint8_t> Encode(Encoder& encoder, const TestPicture& picture) {
    VQMemoryFile output(0x10000);
    EXPECT_TRUE(encoder.EncodePlanes(picture.Plane(0), picture.Plane(1), picture.Plane(2), &output));
    return std::vector<uint8_t>(output.GetData(), output.GetData() + output.GetLength());
}

std::vector<uint8_t> Plane(const uint8_t* data, int width, int height, int stride) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) out.insert(out.end(), data + y * stride, data + y * stride + width);
    return out;
}

uint32_t Bits(const std::vector<uint8_t>& data, int from, int count) {
    uint32_t value = 0;
    for (int i = from; i < from + count; ++i) value = value << 1 | ((data[size_t(i / 8)] >> (7 - i % 8)) & 1);
    return value;
}

constexpr int kHeaderBits = 74;
constexpr int kTemporalReferenceBit = 22;
constexpr int kPictureTypeBit = 65;
}  // namespace

TEST(VQRenderCodecH263Encoder, DecodesThroughFFmpegAtEveryQualityStep) {
    // The converter's quality table: key-frame interval, quantiser, bit rate.
    struct Step {
        int keyInterval, quantizer, bitRate;
        double minPSNR;
    } steps[] = {{32, 16, 300000, 37}, {24, 12, 600000, 38.5}, {18, 8, 900000, 39}, {12, 3, 1250000, 40},
                 {6, 1, 2500000, 41.5}};
    const int width = 320, height = 240, frames = 16;
    double previous = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "quantiser " << step.quantizer);
        auto encoder = MakeEncoder(width, height, step.quantizer, step.keyInterval, step.bitRate);
        SorensonDecoder decoder;
        double sum = 0;
        for (int t = 0; t < frames; ++t) {
            TestPicture source = TestPicture::Scene(width, height, t);
            std::vector<uint8_t> frame = Encode(*encoder, source);
            DecodedPicture decoded;
            ASSERT_TRUE(decoder.Decode(frame.data(), frame.size(), decoded)) << "frame " << t;
            ASSERT_EQ(decoded.width, width);
            ASSERT_EQ(decoded.height, height);
            // FFmpeg's picture is ours but for its integer inverse transform.
            std::vector<uint8_t> ours = Plane(encoder->GetReconstructedPlane(0), width, height, width);
            EXPECT_GT(PlanePSNR(decoded.y, ours), 40.0) << "frame " << t;
            EXPECT_GT(PlanePSNR(decoded.cb, Plane(encoder->GetReconstructedPlane(1), width / 2, height / 2, width / 2)),
                      40.0)
                << "frame " << t;
            sum += PlanePSNR(decoded.y, source.planes[0]);
        }
        EXPECT_GT(sum / frames, step.minPSNR);
        EXPECT_GT(sum / frames, previous);  // every step is better than the one below
        previous = sum / frames;
    }
}

TEST(VQRenderCodecH263Encoder, PictureIdenticalToItsReferenceIsAllSkipped) {
    // A 320 x 240 picture is 20 x 15 macroblocks; a flat one is rebuilt exactly.
    auto encoder = MakeEncoder(320, 240, 4, 30, 600000);
    TestPicture flat = TestPicture::Flat(320, 240, 90, 100, 150);
    std::vector<uint8_t> intra = Encode(*encoder, flat);
    std::vector<uint8_t> inter = Encode(*encoder, flat);
    EXPECT_EQ(Bits(inter, 33, 16), 320u);
    EXPECT_EQ(Bits(inter, 49, 16), 240u);
    // The header and one COD bit a macroblock.
    ASSERT_EQ(inter.size(), size_t((kHeaderBits + 300 + 7) / 8));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(Bits(inter, kHeaderBits + i, 1), 1u) << i;
    SorensonDecoder decoder;
    DecodedPicture picture;
    ASSERT_TRUE(decoder.Decode(intra.data(), intra.size(), picture));
    ASSERT_TRUE(decoder.Decode(inter.data(), inter.size(), picture));
    EXPECT_EQ(picture.y, flat.planes[0]);
}

TEST(VQRenderCodecH263Encoder, IntraDCOf128IsWrittenAsAllOnes) {
    auto encoder = MakeEncoder(16, 16, 5, 5);
    std::vector<uint8_t> frame = Encode(*encoder, TestPicture::Flat(16, 16, 128));
    // MCBPC intra with no chroma bits "1", CBPY "0011", then six DC levels of 128.
    ASSERT_EQ(frame.size(), size_t((kHeaderBits + 1 + 4 + 48 + 7) / 8));
    EXPECT_EQ(Bits(frame, kHeaderBits, 5), 0b10011u);
    for (int block = 0; block < 6; ++block) EXPECT_EQ(Bits(frame, kHeaderBits + 5 + 8 * block, 8), 0xFFu) << block;
}

TEST(VQRenderCodecH263Encoder, PicturesAreCodedInWholeMacroblocksWithBlackBeyondTheSource) {
    // 100 x 50 from a 24-bit image: coded as 112 x 64, the header carries 100 x 50.
    auto encoder = MakeEncoder(100, 50, 2, 5);
    EXPECT_EQ(encoder->GetCodedWidth(), 112);
    EXPECT_EQ(encoder->GetCodedHeight(), 64);
    VQMemoryDIB image;
    ASSERT_TRUE(image.Create(100, 50, 24));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            uint8_t* pixel = image.GetRow(y) + 3 * x;
            pixel[0] = uint8_t(2 * x), pixel[1] = uint8_t(4 * y), pixel[2] = 200;  // B, G, R
        }
    VQMemoryFile output(0x10000);
    ASSERT_TRUE(encoder->EncodeFrame(&image, &output));
    std::vector<uint8_t> frame(output.GetData(), output.GetData() + output.GetLength());
    EXPECT_EQ(Bits(frame, 33, 16), 100u);
    EXPECT_EQ(Bits(frame, 49, 16), 50u);
    // Studio-range black beyond the source: luma 16, chroma 128.
    EXPECT_EQ(encoder->GetSourcePlane(0)[63 * 112 + 111], 16);
    EXPECT_EQ(encoder->GetSourcePlane(0)[10 * 112 + 105], 16);
    EXPECT_EQ(encoder->GetSourcePlane(1)[31 * 56 + 55], 128);
    // The top-left pixel (B 0, G 0, R 200) in BT.601 studio range: Y = 16 + 65.481 x 200 / 255.
    EXPECT_NEAR(encoder->GetSourcePlane(0)[0], 67, 1);

    SorensonDecoder decoder;
    DecodedPicture picture;
    ASSERT_TRUE(decoder.Decode(frame.data(), frame.size(), picture));
    EXPECT_EQ(picture.width, 100);
    EXPECT_EQ(picture.height, 50);
    EXPECT_GT(PlanePSNR(picture.y, Plane(encoder->GetSourcePlane(0), 100, 50, 112)), 45.0);
    // A missing image changes nothing.
    EXPECT_FALSE(encoder->EncodeFrame(nullptr, &output));
    EXPECT_EQ(encoder->GetFrameCounter(), 1);
}

TEST(VQRenderCodecH263Encoder, KeyFramesAndTheTemporalReference) {
    auto encoder = MakeEncoder(16, 16, 8, 18);
    for (int t = 0; t < 258; ++t) {
        std::vector<uint8_t> frame = Encode(*encoder, TestPicture::Scene(16, 16, t));
        EXPECT_EQ(Bits(frame, kTemporalReferenceBit, 8), uint32_t(t <= 255 ? t : 0)) << t;
        EXPECT_EQ(Bits(frame, kPictureTypeBit, 2), t % 18 == 0 ? 0u : 1u) << t;
    }
}

TEST(VQRenderCodecH263Encoder, SearchFindsTheMotionAndKeepsVectorsInsideThePicture) {
    // A texture moves by (dx, dy) after the intra picture: with no vector before to start
    // from, each macroblock whose match lies inside the picture finds it at (-dx, -dy).
    const int width = 128, height = 96;
    for (auto [dx, dy] : {std::pair{3, -2}, {-9, 6}, {14, -1}, {0, 13}}) {
        SCOPED_TRACE(testing::Message() << "moved " << dx << ", " << dy);
        auto encoder = MakeEncoder(width, height, 1, 100);
        Encode(*encoder, TestPicture::Texture(width, height, 0, 0));
        std::vector<uint8_t> frame = Encode(*encoder, TestPicture::Texture(width, height, dx, dy));
        for (int row = 0; row < height / 16; ++row) {
            for (int column = 0; column < width / 16; ++column) {
                SCOPED_TRACE(testing::Message() << "macroblock " << column << ", " << row);
                const Encoder::MotionRecord& r = encoder->GetMotionRecord(column, row);
                // Half-pel positions, all within the picture.
                int left = 2 * (16 * column + r.x) + r.halfX, top = 2 * (16 * row + r.y) + r.halfY;
                EXPECT_GE(left, 0);
                EXPECT_GE(top, 0);
                EXPECT_LE(left, 2 * (width - 16));
                EXPECT_LE(top, 2 * (height - 16));
                const int matchX = 16 * column - dx, matchY = 16 * row - dy;
                if (matchX >= 0 && matchY >= 0 && matchX <= width - 16 && matchY <= height - 16) {
                    EXPECT_EQ(r.mode, Encoder::modeInter);
                    EXPECT_EQ(std::tuple(r.x, r.y, r.halfX, r.halfY), std::tuple(-dx, -dy, 0, 0));
                }
            }
        }
        // The same pictures again give the same bytes, and the oracle decodes them to the
        // encoder's own reconstruction.
        SorensonDecoder decoder;
        DecodedPicture picture;
        auto replay = MakeEncoder(width, height, 1, 100);
        std::vector<uint8_t> first = Encode(*replay, TestPicture::Texture(width, height, 0, 0));
        std::vector<uint8_t> second = Encode(*replay, TestPicture::Texture(width, height, dx, dy));
        EXPECT_EQ(second, frame);
        ASSERT_TRUE(decoder.Decode(first.data(), first.size(), picture));
        ASSERT_TRUE(decoder.Decode(second.data(), second.size(), picture));
        EXPECT_GT(PlanePSNR(picture.y, Plane(replay->GetReconstructedPlane(0), width, height, width)), 45.0);
    }
}

TEST(VQRenderCodecH263Encoder, SearchFollowsSteadyMotionPictureAfterPicture) {
    // From the second inter picture on the vectors of the picture before lead straight
    // to the match; every macroblock whose match lies inside keeps finding it.
    const int width = 160, height = 112, dx = 7, dy = -5;
    auto encoder = MakeEncoder(width, height, 2, 100);
    for (int t = 0; t < 6; ++t) {
        Encode(*encoder, TestPicture::Texture(width, height, dx * t, dy * t));
        if (t == 0) continue;
        for (int row = 0; row < height / 16; ++row)
            for (int column = 0; column < width / 16; ++column) {
                const int matchX = 16 * column - dx, matchY = 16 * row - dy;
                if (matchX < 0 || matchY < 0 || matchX > width - 16 || matchY > height - 16) continue;
                const Encoder::MotionRecord& r = encoder->GetMotionRecord(column, row);
                ASSERT_EQ(std::tuple(r.mode, r.x, r.y, r.halfX, r.halfY), std::tuple(Encoder::modeInter, -dx, -dy, 0, 0))
                    << "picture " << t << " at " << column << ", " << row;
            }
    }
}

namespace {
// The error of a vector (whole and half pixels) as plainly written: the SAD between the
// macroblock and the 2W x 2H half-pel image of the reference at that position.
int PlainError(const std::vector<uint8_t>& current, const uint8_t* reference, int width, int height, int x, int y,
               const Encoder::MotionRecord& r) {
    auto half = [&](int hx, int hy) {  // a sample of the 2W x 2H half-pel image
        int x0 = hx / 2, y0 = hy / 2, x1 = std::min(x0 + (hx & 1), width - 1), y1 = std::min(y0 + (hy & 1), height - 1);
        int a = reference[y0 * width + x0], b = reference[y0 * width + x1], c = reference[y1 * width + x0],
            d = reference[y1 * width + x1];
        if ((hx & 1) && (hy & 1)) return (a + b + c + d + 2) >> 2;
        if (hx & 1) return (a + b + 1) >> 1;
        if (hy & 1) return (a + c + 1) >> 1;
        return a;
    };
    const int bx = x + r.x, by = y + r.y;
    int sum = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            sum += std::abs(current[size_t((y + j) * width + x + i)] - half(2 * (bx + i) + r.halfX, 2 * (by + j) + r.halfY));
    return sum;
}

// The motion search at its most thorough: every position of the window, then the nine
// half-pel candidates around the best, the zero vector favoured by 100 throughout.
Encoder::MotionRecord FullSearch(const std::vector<uint8_t>& current, const uint8_t* reference, int width, int height,
                                 int x, int y) {
    Encoder::MotionRecord best;
    const int zero = PlainError(current, reference, width, height, x, y, best) - 100;
    int bestError = zero;
    for (int py = std::max(0, y - 15); py <= std::min(height - 16, y + 15); ++py)
        for (int px = std::max(0, x - 15); px <= std::min(width - 16, x + 15); ++px) {
            Encoder::MotionRecord r;
            r.x = px - x, r.y = py - y;
            const int error = PlainError(current, reference, width, height, x, y, r);
            if (error < bestError) bestError = error, best = r;
        }
    const Encoder::MotionRecord whole = best;
    bestError = PlainError(current, reference, width, height, x, y, whole);
    for (int hy = -1; hy <= 1; ++hy)
        for (int hx = -1; hx <= 1; ++hx) {
            Encoder::MotionRecord r = whole;
            r.halfX = (hx < 0 && x + r.x <= 0) || (hx > 0 && x + r.x >= width - 16) ? 0 : hx;
            r.halfY = (hy < 0 && y + r.y <= 0) || (hy > 0 && y + r.y >= height - 16) ? 0 : hy;
            const int error = PlainError(current, reference, width, height, x, y, r);
            if (error < bestError) bestError = error, best = r;
        }
    if (zero < bestError) best = Encoder::MotionRecord();
    return best;
}
}  // namespace

TEST(VQRenderCodecH263Encoder, SearchMatchesAlmostAsWellAsTheFullSearch) {
    // The search tries a few vectors where the match is likely; over a picture its
    // prediction errors stay within a few percent of those of every vector of the window.
    // A travelling disc over a still sky, moving texture, and stripes where many vectors tie.
    struct Case {
        const char* name;
        std::function<TestPicture(int)> picture;
    };
    const int width = 128, height = 96;
    const Case cases[] = {
        {"scene", [&](int t) { return TestPicture::Scene(width, height, 3 * t); }},
        {"texture", [&](int t) { return TestPicture::Texture(width, height, 4 * t + (t * t) % 5, -3 * t); }},
        {"stripes", [&](int t) {
             TestPicture stripes(width, height);
             for (int y = 0; y < height; ++y)
                 for (int x = 0; x < width; ++x)
                     stripes.Y(x, y) = uint8_t(60 + ((x + t) % 4 == 0 ? 90 : 0) + ((y + t) % 3 == 0 ? 40 : 0));
             return stripes;
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoder = MakeEncoder(width, height, 6, 100);
        std::vector<uint8_t> reference;
        for (int t = 0; t < 5; ++t) {
            TestPicture current = c.picture(t);
            Encode(*encoder, current);
            if (t >= 1) {
                int64_t ours = 0, full = 0;
                for (int row = 0; row < height / 16; ++row)
                    for (int column = 0; column < width / 16; ++column) {
                        const int x = column * 16, y = row * 16;
                        const Encoder::MotionRecord& fast = encoder->GetMotionRecord(column, row);
                        if (fast.mode == Encoder::modeIntra) continue;
                        ours += PlainError(current.planes[0], reference.data(), width, height, x, y, fast);
                        full += PlainError(current.planes[0], reference.data(), width, height, x, y,
                                           FullSearch(current.planes[0], reference.data(), width, height, x, y));
                    }
                EXPECT_LE(double(ours), 1.05 * double(full) + 256) << "picture " << t;
            }
            reference.assign(encoder->GetReconstructedPlane(0), encoder->GetReconstructedPlane(0) + width * height);
        }
    }
}

TEST(VQRenderCodecH263Encoder, FlatMacroblocksOverABadMatchAreCodedIntra) {
    auto encoder = MakeEncoder(48, 48, 2, 10);
    Encode(*encoder, TestPicture::Noise(48, 48, 0, 0));
    std::vector<uint8_t> frame = Encode(*encoder, TestPicture::Flat(48, 48, 120));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const Encoder::MotionRecord& r = encoder->GetMotionRecord(column, row);
            EXPECT_EQ(r.mode, Encoder::modeIntra);
            EXPECT_EQ(r.x | r.y | r.halfX | r.halfY, 0);
        }
    std::vector<uint8_t> rebuilt = Plane(encoder->GetReconstructedPlane(0), 48, 48, 48);
    EXPECT_EQ(rebuilt, TestPicture::Flat(48, 48, 120).planes[0]);
}

TEST(VQRenderCodecH263Encoder, RateControlKeepsTheBitRateOverTheSequence) {
    // Four groups of a key frame and 17 inter pictures of a moving scene whose noise
    // changes in every picture. The intra pictures cost many times an inter one: the
    // inter pictures after them pay that back, so that the sequence keeps to the rate
    // however the first quantiser guessed.
    const int width = 176, height = 144, pictures = 72;
    for (int bitRate : {120000, 300000, 900000}) {
        SCOPED_TRACE(testing::Message() << bitRate << " bits a second");
        auto encoder = MakeEncoder(width, height, 8, 18, bitRate);
        SorensonDecoder decoder;
        int64_t bits = 0, groupBits = 0;
        for (int t = 0; t < pictures; ++t) {
            std::vector<uint8_t> frame = Encode(*encoder, TestPicture::Scene(width, height, t % 36));
            DecodedPicture decoded;
            ASSERT_TRUE(decoder.Decode(frame.data(), frame.size(), decoded)) << "picture " << t;
            EXPECT_EQ(encoder->GetPreviousBits(), int64_t(frame.size()) * 8);
            EXPECT_GE(encoder->GetPictureQuantizer(), 1);
            EXPECT_LE(encoder->GetPictureQuantizer(), 31);
            bits += int64_t(frame.size()) * 8;
            groupBits += int64_t(frame.size()) * 8;
            if (t % 18 == 17) {
                // No group strays far from its share either.
                EXPECT_NEAR(double(groupBits) * 25.0 / 18.0, bitRate, 0.3 * bitRate) << "group " << t / 18;
                groupBits = 0;
            }
        }
        EXPECT_NEAR(double(bits) * 25.0 / pictures, bitRate, 0.1 * bitRate);
    }
}

TEST(VQRenderCodecH263Encoder, SavingsOfStillPicturesDoNotBurstTheRateLater) {
    // Five groups of a still picture spend far less than their share even at the lowest
    // quantiser; the moving pictures after them may use one group's saving, not all five.
    const int width = 176, height = 144, bitRate = 150000;
    auto encoder = MakeEncoder(width, height, 8, 18, bitRate);
    const TestPicture still = TestPicture::Flat(width, height, 90);
    for (int t = 0; t < 90; ++t) Encode(*encoder, still);
    int64_t bits = 0;
    for (int t = 0; t < 18; ++t) bits += int64_t(Encode(*encoder, TestPicture::Scene(width, height, t)).size()) * 8;
    // Its own share and one group's saving, with room for the picture guesses.
    EXPECT_LT(double(bits), 2.5 * bitRate * 18.0 / 25.0);
}

TEST(VQRenderCodecH263Encoder, WithoutABitRateEveryPictureKeepsTheQuantizer) {
    auto encoder = MakeEncoder(64, 64, 6, 10, 0);
    for (int t = 0; t < 12; ++t) {
        Encode(*encoder, TestPicture::Scene(64, 64, t));
        EXPECT_EQ(encoder->GetPictureQuantizer(), 6) << "picture " << t;
        EXPECT_EQ(encoder->GetMeanQuantizer(), 6.0) << "picture " << t;
    }
}

TEST(VQRenderCodecH263Encoder, RefusesSizesBeyondTheVectorTable) {
    for (auto [width, height, ok] : {std::tuple{1408, 1152, true}, {1409, 16, false}, {16, 1153, false}, {0, 16, false}}) {
        Encoder encoder(25);
        encoder.SetSourceSize(width, height);
        EXPECT_EQ(encoder.Initialize(VQString()), ok) << width << " x " << height;
    }
}
