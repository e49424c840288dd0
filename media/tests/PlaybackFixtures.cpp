/*
 * Turns test media from one form into another, so that the engine's output and the ffmpeg
 * command's can be compared byte by byte. WriteFlv wraps encoded payloads in a container ffmpeg
 * can open, ReadFlv takes payloads back out of one, and the two decode helpers load the raw output
 * ffmpeg leaves in the sources' folder. On the engine's side PlaybackMovie reads a movie into a
 * dictionary of its own, while ImportVideoMovie goes from a media file through the converter to a
 * written movie. A failed ffmpeg run or import comes back empty, so callers must check for that.
 */
#include "media/tests/PlaybackFixtures.h"

#include <fstream>
#include <iterator>

#include "foundation/text/VQPath.h"
#include "foundation/text/VQString.h"
#include "media/import/VQRenderCodecVideoConverter.h"
#include "render/surface/VQRenderBitmap.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::unique_ptr<VQRenderSoundDef> MakeSound(uint8_t format, uint32_t sampleCount, const std::vector<uint8_t>& bytes,
                                            uint16_t seekSamples) {
    auto sound = std::make_unique<VQRenderSoundDef>(1, nullptr, format, sampleCount, seekSamples);
    sound->SetTagBody(bytes.data(), uint32_t(bytes.size()));
    return sound;
}

namespace {
void Put24(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    Put24(out, v);
}
uint32_t Get24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
}  // namespace

void WriteFlv(const std::string& path, const std::vector<FlvTag>& tags) {
    bool audio = false, video = false;
    // The header's flags byte must be known before the first tag is written, hence this pass of
    // its own: 4 for sound, 1 for video, 5 for both.
    for (const FlvTag& tag : tags) (tag.type == 8 ? audio : video) = true;
    std::vector<uint8_t> out = {'F', 'L', 'V', 1, uint8_t((audio ? 4 : 0) | (video ? 1 : 0))};
    // The header's own length, then the size of the tag before the first one, which is 0. Together
    // with the five bytes above this makes the 13 bytes that ReadFlv skips.
    Put32(out, 9);
    Put32(out, 0);
    uint32_t time = 0;
    for (const FlvTag& tag : tags) {
        out.push_back(uint8_t(tag.type));
        Put24(out, uint32_t(tag.data.size()));
        // Time is in milliseconds and moves on by 40 with each tag, whatever its type, so sound
        // and video tags share one clock. The zero byte after it holds the upper eight bits of the
        // time.
        Put24(out, time);
        out.push_back(0);
        Put24(out, 0);
        out.insert(out.end(), tag.data.begin(), tag.data.end());
        Put32(out, uint32_t(11 + tag.data.size()));
        time += 40;
    }
    WriteBytes(path, out);
}

std::vector<FlvTag> ReadFlv(const std::string& path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<FlvTag> tags;
    size_t at = 13;
    while (at + 11 <= bytes.size()) {
        uint32_t size = Get24(&bytes[at + 1]);
        // A last tag whose data is cut short is dropped whole, and the tags before it are kept.
        if (at + 11 + size > bytes.size()) break;
        FlvTag tag;
        tag.type = bytes[at];
        tag.data.assign(bytes.begin() + ptrdiff_t(at + 11), bytes.begin() + ptrdiff_t(at + 11 + size));
        if (tag.type == 8 || tag.type == 9) tags.push_back(std::move(tag));
        // Steps over the 11-byte tag header, the data and the 4-byte size behind it. This is done
        // for script tags too, which are passed over but not returned.
        at += 11 + size + 4;
    }
    return tags;
}

std::vector<int16_t> SamplesOf(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    // The low byte comes first: 0x34, 0x12 gives 0x1234. An odd byte at the end is left out by the
    // halving above.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

std::vector<int16_t> FFmpegDecodeSamples(const MediaSources& sources, const std::string& input) {
    std::string output = sources.FFmpeg("decoded.s16", "-i '" + input + "' -f s16le");
    return output.empty() ? std::vector<int16_t>() : SamplesOf(ReadBytes(output));
}

std::vector<std::vector<uint8_t>> FFmpegDecodePictures(const MediaSources& sources, const std::string& input,
                                                       int width, int height) {
    std::vector<std::vector<uint8_t>> pictures;
    std::string output = sources.FFmpeg("decoded.bgra", "-i '" + input + "' -map 0:v:0 -f rawvideo -pix_fmt bgra");
    if (output.empty()) return pictures;
    std::vector<uint8_t> bytes = ReadBytes(output);
    // Raw video has no picture boundaries, so width and height must be the stream's own, or the
    // cuts fall in the wrong places. A 64x48 picture takes 12288 bytes.
    size_t size = size_t(width) * size_t(height) * 4;
    // The test for size > 0 keeps a zero width or height from looping forever; an incomplete last
    // picture is dropped.
    for (size_t at = 0; size > 0 && at + size <= bytes.size(); at += size)
        pictures.emplace_back(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + size));
    return pictures;
}

PlaybackMovie::PlaybackMovie() {
    dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    // This is the reference the destructor gives back. The root sprite is reached through the
    // dictionary under id -1, the same id Load passes to the reader.
    dictionary->AddRef();
    root = new VQRenderSpriteDef(-1, 0, dictionary);
    root->SetRefCounted();
    dictionary->SetDefinition(-1, root);
}

PlaybackMovie::~PlaybackMovie() { dictionary->Release(); }

bool PlaybackMovie::Load(const std::string& path) {
    VQRenderSWFFilter filter;
    return filter.LoadFile(VQString::FromUtf8(path.c_str()), -1, nullptr, dictionary, root, false);
}

VQRenderVideoStreamDef* PlaybackMovie::FindVideo() const {
    // Starts at 0, so the root under -1 is not looked at, and the lowest id wins when there are
    // several videos.
    for (int32_t id = 0; id <= dictionary->GetMaxId(); ++id)
        if (auto* video = VQDynamicCast<VQRenderVideoStreamDef>(dictionary->GetDefinition(id))) return video;
    return nullptr;
}

std::string CorpusPath(const std::string& relative) { return std::string(VQ_CORPUS_DIR) + "/" + relative; }

std::vector<uint8_t> BitmapBytes(const VQRenderBitmap& bitmap) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const VQPixel& p = bitmap.GetRow(y)[x];
            // The same byte order as FFmpegDecodePictures asks of ffmpeg, so the two results can
            // be compared directly.
            bytes.insert(bytes.end(), {uint8_t(p.b), uint8_t(p.g), uint8_t(p.r), uint8_t(p.a)});
        }
    return bytes;
}

std::string ImportVideoMovie(const MediaSources& sources, const std::string& source, const std::string& name,
                             int soundCodec) {
    // Lets a caller pass on the result of a failed FFmpeg call without checking it first.
    if (source.empty()) return {};
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    VQRenderCodecVideoConverter converter;
    converter.SetSource(VQPathFromNative(source), VQRenderCodecVideoConverter::videoH263, 2,
                        soundCodec, 2);
    converter.SetTarget(dictionary, -1, 1, -1);
    const std::string movie = sources.PathOf(name);
    VQRenderSWFFilter writer;
    bool ok = converter.Convert();
    if (ok) {
        const VQRenderVideoStreamDef* video = converter.GetVideo();
        // The movie's frame is given in twips, 20 to the pixel: a video 64 pixels wide makes a
        // frame 1280 wide.
        ok = writer.SaveFile(VQPathFromNative(movie), dictionary, 0xFFFFFFFF,
                             VQRect(0, 0, video->GetWidth() * 20, video->GetHeight() * 20), false, false);
    }
    // Released after the writer is done with it, and on failure as well as on success.
    dictionary->Release();
    return ok ? movie : std::string();
}
