#pragma once
// VQImportSoundStreamBuilder: the last step of a video import. The sound of the file,
// gathered as 16-bit PCM in one buffer, is compressed to MP3 or SWF ADPCM and cut into
// a SWF streaming sound that plays in step with the video's wrapper sprite: one
// SoundStreamHead2 in the sprite's first frame and one SoundStreamBlock in every frame.
//
// The compressed blocks are gathered in one buffer of their own (a fifth of the PCM at
// most) and copied into the blocks at the end. Nothing is put into the sprite until
// every block is made, so a cancelled or failed build leaves it as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "media/import/VQImportSoundFormat.h"

class VQImportProgress;
class VQRenderSpriteDef;

class VQImportSoundStreamBuilder {
public:
    // One sprite frame's share of an MP3 stream: a run of consecutive blocks.
    struct FrameBlock {
        int firstBlock = -1;  // -1: an empty block
        int blockCount = 0;
        int samples = 0;
        int seekSamples = 0;
    };

    VQImportSoundStreamBuilder(VQImportProgress& progress, const VQImportSoundFormat& format, double frameRate);

    // Both answer true when the stream was built; false when the progress callback
    // cancelled or the stream cannot be made (GetError says why). The PCM holds length
    // bytes.
    bool BuildMP3SoundStream(VQRenderSpriteDef* sprite, const uint8_t* pcm, uint32_t length);
    bool BuildADPCMSoundStream(VQRenderSpriteDef* sprite, const uint8_t* pcm, uint32_t length);
    const std::string& GetError() const { return m_error; }

    // Samples that MP3 compression takes a block: 576 for selectors up to 24000, else 1152.
    static int MP3SamplesPerBlock(int selector) { return selector <= 24000 ? 576 : 1152; }
    // Gives the blocks (each with the samples it produced) to the frames: each frame's
    // exact share is rate / frame rate, and a frame takes the next blocks while the
    // samples given out stay a block short of the exact position.
    static std::vector<FrameBlock> DistributeMP3Blocks(const std::vector<int>& blockSamples, int samplesPerBlock,
                                                       int rate, double frameRate, int frameCount);
    // The samples of each frame of an ADPCM stream: the whole part of the exact position
    // less what earlier frames took.
    static std::vector<int> ADPCMFrameSamples(int rate, double frameRate, int frameCount);

private:
    struct Record {
        uint32_t offset = 0;
        uint32_t length = 0;
        int samples = 0;
    };
    // Clears the last build; false when there is no sprite or its frames are too long.
    bool Begin(VQRenderSpriteDef* sprite);
    bool Fail(const std::string& error);
    bool ReportBlock(int index, int count);
    // Appends compressed bytes to the output and records where they lie.
    void Store(const uint8_t* bytes, uint32_t size, Record& record);
    // The head's samples a frame are the total over averageFrames frames.
    void Attach(VQRenderSpriteDef* sprite, uint8_t codec, int64_t totalSamples, int averageFrames, int latencySeek,
                const std::vector<FrameBlock>& frames, const std::vector<Record>& records);

    VQImportProgress& m_progress;
    VQImportSoundFormat m_format;
    double m_frameRate;
    std::vector<uint8_t> m_output;
    std::string m_error;
};
