#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <tuple>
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
    const int width = 96, height = 80;
    auto encoder = MakeEncoder(width, height, 1, 100);
    Encode(*encoder, TestPicture::Noise(width, height, 0, 0));
    // The picture moves 3 right and 2 up: each macroblock is found 3 left, 2 down.
    std::vector<uint8_t> frame = Encode(*encoder, TestPicture::Noise(width, height, 3, -2));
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
            // Where the true match lies inside, it is found.
            if (column > 0 && row < height / 16 - 1) {
                EXPECT_EQ(r.mode, Encoder::modeInter);
                EXPECT_EQ(r.x, -3);
                EXPECT_EQ(r.y, 2);
                EXPECT_EQ(r.halfX, 0);
                EXPECT_EQ(r.halfY, 0);
            }
        }
    }
    // The same pictures again, for the oracle, which needs the intra picture first.
    SorensonDecoder decoder;
    DecodedPicture picture;
    auto replay = MakeEncoder(width, height, 1, 100);
    std::vector<uint8_t> first = Encode(*replay, TestPicture::Noise(width, height, 0, 0));
    std::vector<uint8_t> second = Encode(*replay, TestPicture::Noise(width, height, 3, -2));
    EXPECT_EQ(second, frame);
    ASSERT_TRUE(decoder.Decode(first.data(), first.size(), picture));
    ASSERT_TRUE(decoder.Decode(second.data(), second.size(), picture));
    EXPECT_GT(PlanePSNR(picture.y, Plane(replay->GetReconstructedPlane(0), width, height, width)), 45.0);
}

namespace {
// The motion search as plainly written: the zero vector with its bonus, the spiral over
// every position of the window, the mode choice, the nine half-pel candidates on the
// interleaved half-pel image.
Encoder::MotionRecord PlainSearch(const std::vector<uint8_t>& current, const uint8_t* reference, int width,
                                  int height, int x, int y) {
    auto sad = [&](int px, int py) {
        int sum = 0;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                sum += std::abs(current[size_t((y + j) * width + x + i)] - reference[(py + j) * width + px + i]);
        return sum;
    };
    auto half = [&](int hx, int hy) {  // a sample of the 2W x 2H half-pel image
        int x0 = hx / 2, y0 = hy / 2, x1 = std::min(x0 + (hx & 1), width - 1), y1 = std::min(y0 + (hy & 1), height - 1);
        int a = reference[y0 * width + x0], b = reference[y0 * width + x1], c = reference[y1 * width + x0],
            d = reference[y1 * width + x1];
        if ((hx & 1) && (hy & 1)) return (a + b + c + d + 2) >> 2;
        if (hx & 1) return (a + b + 1) >> 1;
        if (hy & 1) return (a + c + 1) >> 1;
        return a;
    };
    Encoder::MotionRecord r;
    int zero = sad(x, y) - 100, best = zero;
    for (int ring = 1; ring <= 15; ++ring) {
        int px = x - ring, py = y - ring;
        for (int step = 0; step < 8 * ring; ++step) {
            if (px >= std::max(0, x - 15) && px <= std::min(width - 16, x + 15) && py >= std::max(0, y - 15) &&
                py <= std::min(height - 16, y + 15)) {
                int s = sad(px, py);
                if (s < best) best = s, r.x = px - x, r.y = py - y;
            }
            if (step < 2 * ring) ++px;
            else if (step < 4 * ring) ++py;
            else if (step < 6 * ring) --px;
            else --py;
        }
    }
    int sum = 0, deviation = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) sum += current[size_t((y + j) * width + x + i)];
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) deviation += std::abs(current[size_t((y + j) * width + x + i)] - sum / 256);
    if (deviation < best - 500) {
        r = Encoder::MotionRecord();
        r.mode = Encoder::modeIntra;
        return r;
    }
    const int order[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    int bestHalf = INT_MAX, bx = x + r.x, by = y + r.y;
    for (const auto& c : order) {
        int hx = (c[0] < 0 && bx <= 0) || (c[0] > 0 && bx >= width - 16) ? 0 : c[0];
        int hy = (c[1] < 0 && by <= 0) || (c[1] > 0 && by >= height - 16) ? 0 : c[1];
        int s = 0;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                s += std::abs(current[size_t((y + j) * width + x + i)] - half(2 * (bx + i) + hx, 2 * (by + j) + hy));
        if (s < bestHalf) bestHalf = s, r.halfX = hx, r.halfY = hy;
    }
    if (zero < bestHalf) r.x = r.y = r.halfX = r.halfY = 0;
    return r;
}
}  // namespace

TEST(VQRenderCodecH263Encoder, SearchMatchesThePlainFullSearch) {
    // Moving scenes and shifted noise; the pruned, vector-form search must choose what
    // the plain search chooses, macroblock for macroblock.
    struct Case {
        int width, height;
        bool noise;
        int dx, dy, quantizer;
    } cases[] = {{96, 80, true, 5, -7, 4}, {160, 112, false, 0, 0, 10}, {64, 48, true, -12, 3, 20}, {112, 96, false, 0, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto encoder = MakeEncoder(c.width, c.height, c.quantizer, 100);
        TestPicture first = c.noise ? TestPicture::Noise(c.width, c.height, 0, 0) : TestPicture::Scene(c.width, c.height, 0);
        TestPicture second =
            c.noise ? TestPicture::Noise(c.width, c.height, c.dx, c.dy) : TestPicture::Scene(c.width, c.height, 3);
        Encode(*encoder, first);
        std::vector<uint8_t> reference(encoder->GetReconstructedPlane(0),
                                       encoder->GetReconstructedPlane(0) + c.width * c.height);
        Encode(*encoder, second);
        for (int row = 0; row < c.height / 16; ++row) {
            for (int column = 0; column < c.width / 16; ++column) {
                Encoder::MotionRecord plain =
                    PlainSearch(second.planes[0], reference.data(), c.width, c.height, column * 16, row * 16);
                const Encoder::MotionRecord& fast = encoder->GetMotionRecord(column, row);
                EXPECT_EQ(fast.mode, plain.mode) << column << ", " << row;
                EXPECT_EQ(std::tuple(fast.x, fast.y, fast.halfX, fast.halfY),
                          std::tuple(plain.x, plain.y, plain.halfX, plain.halfY))
                    << column << ", " << row;
            }
        }
    }
}

TEST(VQRenderCodecH263Encoder, SearchStartingFromEarlierVectorsMatchesThePlainFullSearch) {
    // The search first tries the vectors of the picture before and of the left
    // neighbour; from the third picture on those are real, and the choice (ties in the
    // walk's order included) must stay the plain search's. Noise moving steadily, a
    // scene whose disc travels, and stripes that repeat, where many vectors tie.
    for (int content : {0, 1, 2}) {
        SCOPED_TRACE(content);
        const int width = 128, height = 96;
        auto encoder = MakeEncoder(width, height, 6, 100);
        auto picture = [&](int t) {
            if (content == 0) return TestPicture::Noise(width, height, 3 * t, -2 * t);
            if (content == 1) return TestPicture::Scene(width, height, 3 * t);
            TestPicture stripes(width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    stripes.Y(x, y) = uint8_t(60 + ((x + t) % 4 == 0 ? 90 : 0) + ((y + t) % 3 == 0 ? 40 : 0));
            return stripes;
        };
        std::vector<uint8_t> reference;
        for (int t = 0; t < 4; ++t) {
            TestPicture current = picture(t);
            Encode(*encoder, current);
            if (t >= 2) {
                for (int row = 0; row < height / 16; ++row) {
                    for (int column = 0; column < width / 16; ++column) {
                        Encoder::MotionRecord plain =
                            PlainSearch(current.planes[0], reference.data(), width, height, column * 16, row * 16);
                        const Encoder::MotionRecord& fast = encoder->GetMotionRecord(column, row);
                        ASSERT_EQ(std::tuple(fast.mode, fast.x, fast.y, fast.halfX, fast.halfY),
                                  std::tuple(plain.mode, plain.x, plain.y, plain.halfX, plain.halfY))
                            << "picture " << t << " at " << column << ", " << row;
                    }
                }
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

TEST(VQRenderCodecH263Encoder, FirstInterPictureStartsFromTheIntraPicture) {
    auto encoder = MakeEncoder(64, 64, 6, 10, 200000);
    std::vector<uint8_t> intra = Encode(*encoder, TestPicture::Scene(64, 64, 0));
    // The intra picture reports its byte length plus its macroblock bits plus 11.
    int64_t macroblockBits = int64_t(intra.size()) * 8 - kHeaderBits;
    EXPECT_LE(encoder->GetPreviousBits(), int64_t(intra.size()) + macroblockBits + 11);
    EXPECT_GT(encoder->GetPreviousBits(), int64_t(intra.size()) + macroblockBits + 11 - 8);
    EXPECT_EQ(encoder->GetMeanQuantizer(), 6.0);
    // Row 0 of the next picture: (global adjustment + 1) x the intra quantiser.
    double target = 200000.0 / 25.0;
    double adjustment = (double(encoder->GetPreviousBits()) - target) / (2 * target);
    Encode(*encoder, TestPicture::Scene(64, 64, 1));
    EXPECT_EQ(encoder->GetPictureQuantizer(), std::clamp(int((adjustment + 1.0) * 6.0 + 0.5), 1, 31));
}

TEST(VQRenderCodecH263Encoder, RefusesSizesBeyondTheVectorTable) {
    for (auto [width, height, ok] : {std::tuple{1408, 1152, true}, {1409, 16, false}, {16, 1153, false}, {0, 16, false}}) {
        Encoder encoder(25);
        encoder.SetSourceSize(width, height);
        EXPECT_EQ(encoder.Initialize(VQString()), ok) << width << " x " << height;
    }
}
