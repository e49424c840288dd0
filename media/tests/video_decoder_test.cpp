// The video decoders against the ffmpeg command's decode of the same frames: movies
// with Sorenson H.263 video made by the engine's import, the corpus's VP6 movies, and
// screen video made by ffmpeg.

#include <gtest/gtest.h>

#include "foundation/text/VQPath.h"
#include "media/codecs/VQRenderCodecScreenVideo.h"
#include "media/codecs/VQRenderCodecSorenson.h"
#include "media/codecs/VQRenderCodecVP6.h"
#include "media/codecs/VQVideoFrameSource.h"
#include "media/import/VQRenderCodecVideoConverter.h"
#include "media/tests/PlaybackFixtures.h"
#include "render/surface/VQRenderBitmap.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {
// The top-left width x height of a BGRA picture of the given row length, premultiplied
// when asked.
std::vector<uint8_t> Crop(const std::vector<uint8_t>& picture, int pictureWidth, int width, int height,
                          bool premultiply) {
    // The output is packed at the cropped width, so two pictures with different row lengths can be
    // compared as plain vectors. The size asked for must lie within the picture, since the loop
    // doesn't check it.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stepped by the picture's own width, not the cropped one: with rows of 96
            // pixels, pixel x = 2 of row y = 1 starts at byte (96 + 2) * 4 = 392.
            const uint8_t* p = &picture[(size_t(y) * size_t(pictureWidth) + size_t(x)) * 4];
            VQPixel pixel(p[0], p[1], p[2], p[3]);
            if (premultiply) PremultiplyPixel(pixel);
            bytes.insert(bytes.end(), {uint8_t(pixel.b), uint8_t(pixel.g), uint8_t(pixel.r), uint8_t(pixel.a)});
        }
    return bytes;
}

// ffprobe's key-frame flags of the first video stream of a file.
std::vector<bool> KeyFrames(const std::string& path) {
    // If ffprobe prints nothing, the result is an empty vector, which fails a comparison with the
    // flags of a movie that has frames.
    std::string output;
    MediaSources::Run("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 '" + path + "'",
                      &output);
    std::vector<bool> keys;
    // One flag is printed per frame. Newlines and separators are passed over, so the n-th digit is
    // the flag of the n-th frame.
    for (char c : output)
        if (c == '0' || c == '1') keys.push_back(c == '1');
    return keys;
}

// A movie with Sorenson H.263 video of ffmpeg's test picture, made by the engine's import.
std::string ImportedH263Movie(const MediaSources& sources, int frames) {
    return ImportVideoMovie(
        sources, sources.FFmpeg("source.avi", "-f lavfi -i testsrc=size=96x64:rate=10 -frames:v " + std::to_string(frames)),
        "h263.swf");
}

// What DecodeMovie collected before it stopped. A frame's flag is stored before it is decoded, so
// after a failed decode keyFrames is one longer than pictures. The transparent field describes the
// last picture decoded.
struct DecodedMovie {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<bool> keyFrames;
    bool transparent = false;
};

// Decodes every frame of the movie's first video stream into a bitmap of the stream's size.
DecodedMovie DecodeMovie(const std::string& path) {
    // Every early return hands back this empty result, so callers check the number of pictures
    // before they index into them.
    DecodedMovie decoded;
    PlaybackMovie movie;
    if (!movie.Load(path)) return decoded;
    VQRenderVideoStreamDef* video = movie.FindVideo();
    if (!video) return decoded;
    auto decoder = VQRenderCodecVideo::Create(video->GetCodec());
    VQRenderBitmap bitmap;
    if (!decoder || !bitmap.Resize(video->GetWidth(), video->GetHeight())) return decoded;
    // The decoder draws into this one bitmap for the whole movie. Inter frames change the picture
    // left by the frame before, so the bitmap is neither cleared nor replaced between frames.
    decoder->SetTargetBitmap(&bitmap);
    decoder->Open();
    for (int i = 0; i < video->GetFrameCount(); ++i) {
        const VQRenderVideoFrame* frame = video->GetFrame(i);
        // A missing frame adds neither a flag nor a picture, so the positions in both vectors
        // count frames that exist, not stream indices.
        if (!frame) continue;
        decoded.keyFrames.push_back(VQRenderCodecVideo::IsKeyFrame(video->GetCodec(), frame->GetData(),
                                                                   frame->GetEncodedSize()));
        VQRect changed = decoder->DecodeFrame(frame, i);
        // A good decode reports the whole picture as changed, even for an inter frame. Any other
        // rectangle ends the loop, because later frames would build on a wrong picture.
        if (changed != VQRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight())) break;
        // The bytes are copied out now because the next decode overwrites the bitmap.
        decoded.pictures.push_back(BitmapBytes(bitmap));
        decoded.transparent = bitmap.HasTransparency();
    }
    decoder->Close();
    return decoded;
}
}  // namespace

// Imports 12 generated frames, then decodes the same file twice, with the engine's decoder and
// with ffmpeg, and requires equal bytes for each frame. An error in one inter frame would carry
// into those after it, so the first frame number reported is the one to look at.
TEST(VQRenderCodecSorenson, FramesOfAMovieEqualFFmpegsDecodeOfThem) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    VQ_REQUIRE_COMMAND("ffprobe");
    MediaSources sources;
    std::string movie = ImportedH263Movie(sources, 12);
    ASSERT_FALSE(movie.empty());
    DecodedMovie decoded = DecodeMovie(movie);
    auto expected = FFmpegDecodePictures(sources, movie, 96, 64);
    ASSERT_EQ(expected.size(), 12u);
    // Must hold before the loop, which indexes both vectors with the same i.
    ASSERT_EQ(decoded.pictures.size(), 12u);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(decoded.pictures[i], expected[i]) << "frame " << i;
    EXPECT_FALSE(decoded.transparent);
    // Inter frames are among them, and the headers say which are which as ffprobe does.
    EXPECT_EQ(decoded.keyFrames, KeyFrames(movie));
    // Without at least one inter frame, the comparisons above would pass without testing
    // prediction from an earlier picture.
    EXPECT_NE(std::count(decoded.keyFrames.begin(), decoded.keyFrames.end(), false), 0);
}

// Compares the first picture of each movie with ffmpeg's. The sizes can differ, so ffmpeg's
// picture is cut down to the stream's size, and for the movies with alpha its colours are
// premultiplied to match the bitmap's.
TEST(VQRenderCodecVP6, CorpusFramesEqualFFmpegsDecodeOfThem) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    struct Case {
        const char* movie;
        bool alpha;
    };
    const Case cases[] = {{"visual/video/colorconversion/vp6", false},
                          {"visual/video/vp6_dispsize", false},
                          {"visual/video/colorconversion/vp6a", true},
                          {"visual/video/vp6_alphaoffset", true}};
    for (const Case& c : cases) {
        std::string path = CorpusPath(std::string(c.movie) + "/test.swf");
        PlaybackMovie movie;
        // Skipping leaves the whole test, not just this case, so one movie that does not load ends
        // the loop.
        if (!movie.Load(path)) GTEST_SKIP() << "no corpus";
        VQRenderVideoStreamDef* video = movie.FindVideo();
        ASSERT_NE(video, nullptr) << c.movie;
        EXPECT_EQ(video->GetCodec(), c.alpha ? 5 : 4) << c.movie;
        DecodedMovie decoded = DecodeMovie(path);
        ASSERT_FALSE(decoded.pictures.empty()) << c.movie;
        std::string output;
        // The coded size can exceed the size the movie declares, because VP6 codes whole 16 x 16
        // blocks: a picture 40 wide is coded 48 wide. ffmpeg's output has the coded size, so that
        // size is asked for here.
        MediaSources::Run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" +
                              path + "'",
                          &output);
        int codedWidth = 0, codedHeight = 0;
        ASSERT_EQ(std::sscanf(output.c_str(), "%d,%d", &codedWidth, &codedHeight), 2);
        auto expected = FFmpegDecodePictures(sources, path, codedWidth, codedHeight);
        ASSERT_FALSE(expected.empty()) << c.movie;
        EXPECT_EQ(decoded.pictures[0], Crop(expected[0], codedWidth, video->GetWidth(), video->GetHeight(), c.alpha))
            << c.movie;
        EXPECT_EQ(decoded.transparent, c.alpha) << c.movie;
    }
}

// Feeds the decoder straight from FLV tags, with no movie around them. All six frames go through
// one decoder and one bitmap in file order, since an inter frame carries only the blocks that
// changed.
TEST(VQRenderCodecScreenVideo, FramesEqualFFmpegsDecodeAndEmptyBlocksMarkInterFrames) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    VQ_REQUIRE_COMMAND("ffprobe");
    MediaSources sources;
    // With -g 3 a key frame comes at least every third frame, so the decoder has to start over
    // from a key frame within the six.
    std::string flv = sources.FFmpeg("screen.flv", "-f lavfi -i testsrc=size=80x48:rate=10 -frames:v 6 -g 3 -c:v flashsv");
    ASSERT_FALSE(flv.empty());
    auto expected = FFmpegDecodePictures(sources, flv, 80, 48);
    ASSERT_EQ(expected.size(), 6u);
    std::vector<FlvTag> tags = ReadFlv(flv);
    VQRenderBitmap bitmap;
    ASSERT_TRUE(bitmap.Resize(80, 48));
    auto decoder = VQRenderCodecVideo::Create(3);
    ASSERT_NE(dynamic_cast<VQRenderCodecScreenVideo*>(decoder.get()), nullptr);
    decoder->SetTargetBitmap(&bitmap);
    ASSERT_TRUE(decoder->Open());
    std::vector<bool> keys;
    size_t index = 0;
    for (const FlvTag& tag : tags) {
        // Type 9 is a video tag in FLV. A tag under two bytes would have nothing left once its
        // first byte is taken off.
        if (tag.type != 9 || tag.data.size() < 2) continue;
        // The tag's first byte is the frame type and codec; the frame follows.
        VQRenderVideoFrame frame(tag.data.data() + 1, uint32_t(tag.data.size() - 1), 1, int32_t(index));
        keys.push_back(VQRenderCodecVideo::IsKeyFrame(3, frame.GetData(), frame.GetEncodedSize()));
        EXPECT_EQ(decoder->DecodeFrame(&frame, int32_t(index)), VQRect(0, 0, 80, 48));
        // Stops the test before expected is read past its end, should the file hold more video
        // tags than ffmpeg decoded pictures.
        ASSERT_LT(index, expected.size());
        EXPECT_EQ(BitmapBytes(bitmap), expected[index]) << "frame " << index;
        ++index;
    }
    // Catches the opposite case, too few tags, which the loop alone would let pass.
    EXPECT_EQ(index, 6u);
    EXPECT_EQ(keys, KeyFrames(flv));
}

TEST(VQRenderCodecVideo, AFrameThatDoesNotDecodeLeavesTheBitmapAlone) {
    VQRenderBitmap bitmap;
    ASSERT_TRUE(bitmap.Resize(32, 16));
    bitmap.Fill(VQPixel(1, 2, 3, 255));
    const std::vector<uint8_t> before = BitmapBytes(bitmap);
    const uint8_t garbage[] = {0x00, 0x00, 0x84, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
    VQRenderVideoFrame frame(garbage, sizeof garbage, 1, 0);
    // The same bitmap serves all four codecs, so each one is checked against the fill made before
    // the loop.
    for (int codec : {2, 3, 4, 5}) {
        auto decoder = VQRenderCodecVideo::Create(codec);
        ASSERT_NE(decoder, nullptr) << codec;
        // Asked before a target is set or the decoder opened: the call must return an empty
        // rectangle.
        EXPECT_TRUE(decoder->DecodeFrame(&frame, 0).IsEmpty()) << "no bitmap, codec " << codec;
        decoder->SetTargetBitmap(&bitmap);
        ASSERT_TRUE(decoder->Open()) << codec;
        EXPECT_TRUE(decoder->DecodeFrame(&frame, 0).IsEmpty()) << codec;
        EXPECT_TRUE(decoder->DecodeFrame(nullptr, 0).IsEmpty()) << codec;
        EXPECT_EQ(BitmapBytes(bitmap), before) << codec;
        decoder->Close();
    }
}

TEST(VQRenderCodecVideo, OnlyTheFourVideoCodecsHaveDecoders) {
    for (int codec = 0; codec < 10; ++codec) {
        auto decoder = VQRenderCodecVideo::Create(codec);
        EXPECT_EQ(decoder != nullptr, codec >= 2 && codec <= 5) << codec;
    }
    EXPECT_NE(dynamic_cast<VQRenderCodecSorenson*>(VQRenderCodecVideo::Create(2).get()), nullptr);
    EXPECT_EQ(VQRenderCodecVideo::Create(4)->GetOptions(), 0);
    EXPECT_EQ(VQRenderCodecVideo::Create(5)->GetOptions(), VQRenderCodecVideo::kOptionAlpha);
}

TEST(VQRenderCodecVideo, KeyFramesAreReadFromHeadersWithinTheirBytes) {
    struct Case {
        int codec;
        std::vector<uint8_t> bytes;
        bool key;
    };
    // VP6 keeps the flag in the top bit of the frame's first byte, 0 for a key frame; codec 5 puts
    // a 3-byte alpha offset in front, so there it is the fourth byte. In Sorenson headers 17 + 5 +
    // 8 bits precede the 3-bit size code, so the 2-bit type starts at bit 33: 0x20 in the fifth
    // byte makes it 1, an inter frame. Size code 0 adds 16 bits and moves the type to bit 49, in
    // the seventh byte.
    const Case cases[] = {
        {4, {0x00, 0x10}, true},
        {4, {0x80, 0x10}, false},
        {5, {0x00, 0x00, 0x10, 0x00}, true},
        {5, {0x00, 0x00, 0x10, 0x80}, false},
        {5, {0x00, 0x00, 0x10}, false},  // no frame after the alpha offset
        // Start code, version 0, temporal reference, size code 2, picture type.
        {2, {0x00, 0x00, 0x80, 0x01, 0x00, 0x00}, true},
        {2, {0x00, 0x00, 0x80, 0x01, 0x20, 0x00}, false},
        {2, {0x00, 0x00, 0x80, 0x01}, false},              // cut before the type
        {2, {0x00, 0x01, 0x80, 0x01, 0x00, 0x00}, false},  // no start code
        // Size code 0: an 8-bit width and height come before the type.
        {2, {0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00}, true},
        {2, {0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x20, 0x00}, false},
        // Screen video: 16 x 16 blocks, a 16 x 16 picture, one block of 1 byte or empty.
        {3, {0x00, 0x10, 0x00, 0x10, 0x00, 0x01, 0xAA}, true},
        {3, {0x00, 0x10, 0x00, 0x10, 0x00, 0x00}, false},
        {3, {0x00, 0x10, 0x00, 0x10, 0x00, 0x05, 0xAA}, false},  // the block runs past the end
        {6, {0x00, 0x00, 0x00, 0x00}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VQRenderCodecVideo::IsKeyFrame(c.codec, c.bytes.data(), int32_t(c.bytes.size())), c.key)
            << "codec " << c.codec << ", " << c.bytes.size() << " bytes";
}

TEST(VQVideoFrameSource, ASeekOntoAnInterFrameDecodesFromTheKeyFrameBeforeIt) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    std::string path = ImportedH263Movie(sources, 12);
    ASSERT_FALSE(path.empty());
    auto expected = FFmpegDecodePictures(sources, path, 96, 64);
    ASSERT_EQ(expected.size(), 12u);
    PlaybackMovie movie;
    ASSERT_TRUE(movie.Load(path));
    VQRenderVideoStreamDef* video = movie.FindVideo();
    ASSERT_NE(video, nullptr);
    // The seek below proves something only if frame 7 depends on earlier frames.
    ASSERT_FALSE(VQRenderCodecVideo::IsKeyFrame(2, video->GetFrame(7)->GetData(), video->GetFrame(7)->GetEncodedSize()));

    VQVideoFrameSource source;
    ASSERT_TRUE(source.SetStream(video));
    // Decoding frame 7 alone would draw its changes over a blank picture.
    EXPECT_EQ(source.ShowFrame(7), VQRect(0, 0, 96, 64));
    EXPECT_EQ(BitmapBytes(source.GetBitmap()), expected[7]);
    // Going back cannot build on the picture of frame 7, so frame 3 too has to be reached from a
    // key frame at or before it.
    EXPECT_EQ(source.ShowFrame(3), VQRect(0, 0, 96, 64));  // back
    EXPECT_EQ(BitmapBytes(source.GetBitmap()), expected[3]);
    EXPECT_EQ(source.ShowFrame(4), VQRect(0, 0, 96, 64));  // on from there
    EXPECT_EQ(BitmapBytes(source.GetBitmap()), expected[4]);
    // The frame shown already, and a frame past the last, change nothing.
    EXPECT_TRUE(source.ShowFrame(4).IsEmpty());
    EXPECT_TRUE(source.ShowFrame(40).IsEmpty());
    EXPECT_EQ(BitmapBytes(source.GetBitmap()), expected[4]);
    // The request for frame 40 must not move the position either.
    EXPECT_EQ(source.GetFrameShown(), 4);
}

TEST(VQVideoFrameSource, ANewStreamClosesTheOldDecoderAndStartsTransparent) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    std::string path = ImportedH263Movie(sources, 3);
    ASSERT_FALSE(path.empty());
    PlaybackMovie movie;
    ASSERT_TRUE(movie.Load(path));
    VQRenderVideoStreamDef* video = movie.FindVideo();
    ASSERT_NE(video, nullptr);
    VQVideoFrameSource source;
    ASSERT_TRUE(source.SetStream(video));
    // False means that nothing changed, not that the call failed.
    EXPECT_FALSE(source.SetStream(video));  // the same stream: the decoder stays
    ASSERT_NE(source.GetDecoder(), nullptr);
    // Draws a picture first, so that pixels left over from the old stream would show in the check
    // for zeros below.
    source.ShowFrame(2);
    // A stream whose codec has no decoder: the H.263 decoder is gone, and the bitmap,
    // at the new size, shows nothing but transparency.
    auto* other = new VQRenderVideoStreamDef(9, movie.dictionary, 4, 40, 30);
    other->SetRefCounted();
    movie.dictionary->SetDefinition(9, other);
    other->SetCodec(6);
    // True reports a change of stream, even though codec 6 has no decoder.
    ASSERT_TRUE(source.SetStream(other));
    EXPECT_EQ(source.GetDecoder(), nullptr);
    EXPECT_EQ(source.GetBitmap().GetWidth(), 40);
    EXPECT_EQ(source.GetBitmap().GetHeight(), 30);
    // 40 * 30 pixels of 4 bytes are 4800 zeros: colour as well as alpha is cleared.
    EXPECT_EQ(BitmapBytes(source.GetBitmap()), std::vector<uint8_t>(40 * 30 * 4, 0));
    EXPECT_TRUE(source.GetBitmap().HasTransparency());
    EXPECT_TRUE(source.ShowFrame(1).IsEmpty());
    // Taking the stream away counts as a change too, and leaves a bitmap without a size.
    ASSERT_TRUE(source.SetStream(nullptr));
    EXPECT_TRUE(source.GetBitmap().IsEmpty());
}
