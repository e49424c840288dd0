#pragma once
// VQRenderCodecCapabilities: what the import can encode, found once per process and
// read by both import converters. There is no VP6 encoder here, so every imported
// video is made Sorenson H.263; MP3 is encoded with LAME when it opens, and never at
// 5512 Hz, a rate that MPEG layer 3 does not have.

class VQRenderCodecCapabilities {
public:
    // Probes the codecs; later calls return at once. Safe from any thread.
    static void InitializeCodecs();

    static bool IsVP6EncodingAvailable() { return false; }
    // An MP3 encoder exists, and it opens for 16-bit stereo at 44100 Hz.
    static bool IsMP3CodecPresent();
    static bool IsMP3EncodingPossible();
    // MP3 encoding is possible and the sound's rate and channels can be encoded.
    static bool CanEncodeMP3(int rate, int channels);
};
