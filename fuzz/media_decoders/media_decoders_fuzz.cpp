// The sound decompressors, the mixer's block work and the video decoders on random
// payloads and random codec bytes. The first byte chooses what is fed:
//   0: a sound decompressor: format byte, skip count, payload;
//   1: a sound through the offline mixer: format byte, output format, SOUNDINFO record,
//      payload;
//   2: video frames: codec id, width, height, then frames each led by a 16-bit length.
// Every input must decode, play or be refused without a crash, a read outside its bytes
// or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "media/codecs/VQRenderCodecVideo.h"
#include "media/codecs/VQSoundDecompressor.h"
#include "media/sound/VQRenderOfflineSoundMixer.h"
#include "media/sound/VQRenderSoundChannel.h"
#include "render/surface/VQRenderBitmap.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/video/VQRenderVideoFrame.h"

namespace {
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    std::vector<uint8_t> Bytes(size_t count) {
        count = std::min(count, m_size - m_at);
        std::vector<uint8_t> bytes(m_data + m_at, m_data + m_at + count);
        m_at += count;
        return bytes;
    }
    std::vector<uint8_t> Rest() { return Bytes(m_size - m_at); }
    bool Empty() const { return m_at >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

VQRenderSoundDef* MakeSound(uint8_t format, const std::vector<uint8_t>& payload, uint32_t sampleCount) {
    auto* sound = new VQRenderSoundDef(1, nullptr, format, sampleCount, 0);
    sound->SetTagBody(payload.data(), uint32_t(payload.size()));
    return sound;
}

void FuzzDecompressor(Input& in) {
    const uint8_t format = in.Byte();
    const int32_t skip = in.Word();
    std::vector<uint8_t> payload = in.Rest();
    auto decompressor = CreateSoundDecompressor(format);
    if (!decompressor) return;
    VQRenderSoundDef* sound = MakeSound(format, payload, uint32_t(payload.size() * 8));
    decompressor->Init(sound, true, skip);
    // Room for the largest frames (16-bit stereo); bounded work per input.
    std::vector<int16_t> out(2 * 4096);
    for (int32_t total = 0, chunk = 1; total < 200000; chunk = chunk * 3 % 4093 + 1) {
        int32_t got = decompressor->Decompress(out.data(), chunk);
        if (got <= 0) break;
        total += got;
    }
    // A stream's next block continues the codec's state.
    decompressor->Init(sound, false, 0);
    decompressor->Decompress(nullptr, 5000);
    decompressor.reset();
    delete sound;
}

void FuzzMixer(Input& in) {
    const uint8_t format = in.Byte();
    static constexpr uint8_t kOutputs[] = {0x0B, 0x0A, 0x05, 0x04, 0x0F};
    const uint8_t output = kOutputs[in.Byte() % 5];
    VQRenderStartSound record;
    {
        std::vector<uint8_t> info = in.Bytes(in.Byte());
        VQMemoryFile file;
        file.Write(info.data(), uint32_t(info.size()));
        file.Seek(0, VQFile::begin);
        VQArchive archive(&file, VQArchive::load);
        try {
            record.ReadSoundInfo(archive);
        } catch (...) {
            // A record cut short keeps what was read.
        }
    }
    std::vector<uint8_t> payload = in.Rest();
    VQRenderSoundDef* sound = MakeSound(format, payload, uint32_t(payload.size() * 2));
    {
        VQRenderOfflineSoundMixer mixer(output);
        auto* channel = new VQRenderSoundChannel;
        channel->SetSoundDef(sound);
        channel->AssignStartSound(record);
        channel->SetVolume(int8_t(format) * 3);
        channel->SetPan(int8_t(output));
        mixer.StartChannel(channel);
        channel->Release();
        mixer.Render(12);
        mixer.StopAll();
        mixer.RetireFinishedChannels();
    }
    delete sound;
}

void FuzzVideo(Input& in) {
    const int codec = in.Byte() % 6;
    const int width = in.Byte() % 97 + 1;
    const int height = in.Byte() % 97 + 1;
    VQRenderBitmap bitmap;
    if (!bitmap.Resize(width, height)) return;
    auto decoder = VQRenderCodecVideo::Create(codec);
    if (!decoder) return;
    decoder->SetTargetBitmap(&bitmap);
    decoder->Open();
    for (int frame = 0; !in.Empty() && frame < 16; ++frame) {
        std::vector<uint8_t> bytes = in.Bytes(in.Word());
        VQRenderVideoFrame tag(bytes.data(), uint32_t(bytes.size()), 1, frame);
        VQRenderCodecVideo::IsKeyFrame(codec, tag.GetData(), tag.GetEncodedSize());
        decoder->DecodeFrame(&tag, frame);
    }
    decoder->Close();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    switch (in.Byte() % 3) {
        case 0:
            FuzzDecompressor(in);
            break;
        case 1:
            FuzzMixer(in);
            break;
        default:
            FuzzVideo(in);
            break;
    }
    return 0;
}
