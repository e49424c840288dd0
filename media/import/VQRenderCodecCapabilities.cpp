/*
 * Opens a LAME encoder once per process to learn whether MP3 can be made, and answers later
 * questions from the stored result.
 */
#include "media/import/VQRenderCodecCapabilities.h"

#include <mutex>

#include "media/import/VQRenderCodecMP3Encoder.h"

namespace {
std::once_flag g_probed;
bool g_mp3Present = false;
bool g_mp3Possible = false;
}  // namespace

void VQRenderCodecCapabilities::InitializeCodecs() {
    // Threads that arrive during the probe wait for it, so both flags are set before a query reads
    // them.
    std::call_once(g_probed, [] {
        VQRenderCodecMP3Encoder probe;
        g_mp3Present = g_mp3Possible = probe.Open(44100, 2, 128);
    });
}

bool VQRenderCodecCapabilities::IsMP3CodecPresent() {
    InitializeCodecs();
    return g_mp3Present;
}

bool VQRenderCodecCapabilities::IsMP3EncodingPossible() {
    InitializeCodecs();
    return g_mp3Possible;
}

bool VQRenderCodecCapabilities::CanEncodeMP3(int rate, int channels) {
    return IsMP3EncodingPossible() && VQRenderCodecMP3Encoder::IsEncodableRate(rate) && (channels == 1 || channels == 2);
}
