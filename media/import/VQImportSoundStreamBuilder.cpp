#include "media/import/VQImportSoundStreamBuilder.h"

#include <algorithm>
#include <cstring>

#include "media/adpcm/VQRenderCodecADPCMEncoder.h"
#include "media/import/VQImportProgress.h"
#include "media/import/VQRenderCodecMP3Encoder.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/sound/VQRenderSoundStreamHead.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
constexpr uint8_t kCodecADPCM = 0x10;
constexpr uint8_t kCodecMP3 = 0x20;
}  // namespace

VQImportSoundStreamBuilder::VQImportSoundStreamBuilder(VQImportProgress& progress, const VQImportSoundFormat& format,
                                                       double frameRate)
    : m_progress(progress), m_format(format), m_frameRate(frameRate) {}

bool VQImportSoundStreamBuilder::Fail(const std::string& error) {
    m_error = error;
    return false;
}

bool VQImportSoundStreamBuilder::Begin(VQRenderSpriteDef* sprite) {
    m_error.clear();
    m_output.clear();
    if (!sprite) return Fail("no sprite");
    // A block's sample count is 16 bits: a frame may not take more than that.
    if (m_frameRate <= 0 || double(m_format.Rate()) / m_frameRate > 65535.0 - 1152.0)
        return Fail("the sound cannot be streamed at this frame rate");
    return true;
}

bool VQImportSoundStreamBuilder::ReportBlock(int index, int count) {
    // The sound work spans 95 to 100 percent, so cancelling stays possible throughout.
    if (m_progress.Update((0.95 + 0.05 * double(index) / double(std::max(count, 1))) * 100.0)) return true;
    return Fail("cancelled");
}

void VQImportSoundStreamBuilder::Store(const uint8_t* bytes, uint32_t size, Record& record) {
    record.offset = uint32_t(m_output.size());
    record.length = size;
    m_output.insert(m_output.end(), bytes, bytes + size);
}

std::vector<VQImportSoundStreamBuilder::FrameBlock> VQImportSoundStreamBuilder::DistributeMP3Blocks(
    const std::vector<int>& blockSamples, int samplesPerBlock, int rate, double frameRate, int frameCount) {
    std::vector<FrameBlock> frames(size_t(std::max(frameCount, 0)));
    double exact = 0;
    int64_t emitted = 0;
    size_t next = 0;
    for (FrameBlock& frame : frames) {
        exact += double(rate) / frameRate;
        while (double(emitted + samplesPerBlock) < exact && next < blockSamples.size()) {
            if (frame.firstBlock < 0) frame.firstBlock = int(next);
            ++frame.blockCount;
            frame.samples += blockSamples[next];
            emitted += blockSamples[next];
            frame.seekSamples = int(exact - double(emitted));
            ++next;
        }
    }
    return frames;
}

std::vector<int> VQImportSoundStreamBuilder::ADPCMFrameSamples(int rate, double frameRate, int frameCount) {
    std::vector<int> samples(size_t(std::max(frameCount, 0)));
    double exact = 0;
    int64_t consumed = 0;
    for (int& n : samples) {
        exact += double(rate) / frameRate;
        n = int(int64_t(exact) - consumed);
        consumed += n;
    }
    return samples;
}

bool VQImportSoundStreamBuilder::BuildMP3SoundStream(VQRenderSpriteDef* sprite, const uint8_t* pcm,
                                                     uint32_t length) {
    if (!Begin(sprite)) return false;
    const int rate = m_format.Rate();
    const int samplesPerBlock = MP3SamplesPerBlock(m_format.Selector());
    const uint32_t blockBytes = uint32_t(samplesPerBlock * m_format.FrameBytes());
    const int blockCount = int(length / blockBytes) + 1;

    VQRenderCodecMP3Encoder encoder;
    if (!encoder.Open(rate, m_format.channels, m_format.Selector() / 1000 * m_format.channels))
        return Fail("the MP3 encoder does not take this sound");
    const int samplesPerFrame = VQRenderCodecMP3Encoder::SamplesPerFrame(rate);

    std::vector<Record> records;
    std::vector<int16_t> input(size_t(samplesPerBlock * m_format.channels));
    std::vector<uint8_t> output;
    auto keep = [&]() {
        int frames = VQRenderCodecMP3Encoder::CountFrames(output.data(), output.size());
        if (frames < 0) return Fail("the MP3 encoder gave a broken frame");
        Record record;
        record.samples = frames * samplesPerFrame;
        Store(output.data(), uint32_t(output.size()), record);
        records.push_back(record);
        output.clear();
        return true;
    };
    for (int i = 0; i < blockCount; ++i) {
        // The last block is padded with silence.
        uint64_t start = uint64_t(i) * blockBytes;
        uint32_t take = start < length ? uint32_t(std::min<uint64_t>(blockBytes, length - start)) : 0;
        std::fill(input.begin(), input.end(), int16_t(0));
        if (take) std::memcpy(input.data(), pcm + start, take);
        if (!encoder.Encode(input.data(), samplesPerBlock, output)) return Fail("the MP3 encoder failed");
        if (!keep() || !ReportBlock(i, blockCount)) return false;
    }
    // The frames the encoder still holds end the stream, so its last samples are heard.
    if (!encoder.Flush(output)) return Fail("the MP3 encoder failed");
    if (!output.empty() && !keep()) return false;

    std::vector<int> blockSamples;
    for (const Record& record : records) blockSamples.push_back(record.length ? record.samples : 0);
    std::vector<FrameBlock> frames =
        DistributeMP3Blocks(blockSamples, samplesPerBlock, rate, m_frameRate, sprite->GetFrameCount());
    for (const FrameBlock& frame : frames) {
        uint64_t bytes = 0;
        for (int b = 0; b < frame.blockCount; ++b) bytes += records[size_t(frame.firstBlock + b)].length;
        if (bytes > VQRenderSoundStreamBlock::kMaxDataSize || frame.samples > 65535)
            return Fail("a sound block is too long for the frame rate");
    }
    // The head's share of a frame is the exact share, which the blocks keep pace with
    // while the sound lasts: an average over every frame would count the empty blocks
    // after a sound shorter than the video. The player skips the encoder's delay at the
    // stream's start.
    Attach(sprite, kCodecMP3, int64_t(double(rate) / m_frameRate), 1, encoder.GetDelay(), frames, records);
    return true;
}

bool VQImportSoundStreamBuilder::BuildADPCMSoundStream(VQRenderSpriteDef* sprite, const uint8_t* pcm,
                                                       uint32_t length) {
    if (!Begin(sprite)) return false;
    const int frameBytes = m_format.FrameBytes();
    const int64_t available = length / uint32_t(frameBytes);
    VQRenderCodecADPCMEncoder encoder(m_format.channels == 2, false, m_format.rateIndex + 2);
    std::vector<int> shares = ADPCMFrameSamples(m_format.Rate(), m_frameRate, sprite->GetFrameCount());
    std::vector<Record> records(shares.size());
    std::vector<FrameBlock> frames(shares.size());
    std::vector<int16_t> silence;
    int64_t consumed = 0;
    for (size_t f = 0; f < shares.size() && consumed < available; ++f) {
        // The frame in which the sound ends is filled up with silence; the frames after
        // it get no block.
        int n = shares[f];
        int64_t fromSource = std::min<int64_t>(available - consumed, n);
        encoder.Encode(pcm + consumed * frameBytes, int(fromSource), true);
        if (n > fromSource) {
            silence.assign(size_t(n - fromSource) * size_t(m_format.channels), 0);
            encoder.Encode(silence.data(), int(n - fromSource), true);
        }
        consumed += fromSource;
        uint32_t size = 0;
        const uint8_t* bytes = encoder.GetData(size);
        if (size > VQRenderSoundStreamBlock::kMaxDataSize) return Fail("a sound block is too long for the frame rate");
        Store(bytes, size, records[f]);
        records[f].samples = n;
        frames[f] = FrameBlock{int(f), 1, n, 0};
        // Every frame's block is an ADPCM stream of its own.
        encoder.Reset();
        if (!ReportBlock(int(f), int(shares.size()))) return false;
    }
    // The stream's pace: every frame's share, also of the frames after the sound.
    int64_t total = 0;
    for (int n : shares) total += n;
    Attach(sprite, kCodecADPCM, total, int(shares.size()), 0, frames, records);
    return true;
}

void VQImportSoundStreamBuilder::Attach(VQRenderSpriteDef* sprite, uint8_t codec, int64_t totalSamples,
                                        int averageFrames, int latencySeek, const std::vector<FrameBlock>& frames,
                                        const std::vector<Record>& records) {
    auto* head = new VQRenderSoundStreamHead;
    head->SetRefCounted();
    uint8_t playback = m_format.FormatBits();
    // The head gives the average samples a frame.
    int64_t average = totalSamples / std::max(averageFrames, 1);
    head->SetFormats(playback, uint8_t(playback | codec), uint16_t(std::min<int64_t>(average, 65535)), latencySeek);
    sprite->SetCurrentFrame(0);
    sprite->AddControlTag(head);
    for (size_t f = 0; f < frames.size(); ++f) {
        const FrameBlock& frame = frames[f];
        // An ADPCM block holds the head's share of samples whatever its length, so the
        // frames after the sound carry none (the clip then follows its frame clock);
        // an empty MP3 block says it holds no samples.
        if (codec == kCodecADPCM && f > 0 && frame.firstBlock < 0) continue;
        auto* block = new VQRenderSoundStreamBlock;
        if (frame.firstBlock >= 0 && frame.blockCount > 0) {
            // Joined blocks lie one after another in the buffer.
            const Record& first = records[size_t(frame.firstBlock)];
            uint32_t size = 0;
            for (int b = 0; b < frame.blockCount; ++b) size += records[size_t(frame.firstBlock + b)].length;
            block->SetData(m_output.data() + first.offset, size);
            block->SetSamples(uint16_t(frame.samples), int16_t(std::clamp(frame.seekSamples, -32768, 32767)));
        }
        if (f == 0) block->SetFlags(VQRenderSoundStreamBlock::kFlagFirstBlock);
        sprite->SetCurrentFrame(int(f));
        sprite->AddSoundStreamBlock(block);
    }
}
