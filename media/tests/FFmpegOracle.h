#pragma once
// FFmpeg's decoders as the test oracle of the built-in encoders.

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes one SWF ADPCM stream with FFmpeg's adpcm_swf decoder; interleaved samples.
std::vector<int16_t> DecodeSwfADPCM(const std::vector<uint8_t>& data, int channels, int rate);

// Decodes MPEG audio with FFmpeg's mp3 decoder; interleaved samples and their channels.
std::vector<int16_t> DecodeMP3(const std::vector<uint8_t>& data, int& channels, int& rate);

// A decoded picture: the luma and the two chroma planes, cropped to width x height.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, cb, cr;
};

// Decodes Sorenson H.263 frames in order with FFmpeg's flv decoder; a frame that fails
// to decode ends the list.
class SorensonDecoder {
public:
    SorensonDecoder();
    ~SorensonDecoder();
    SorensonDecoder(const SorensonDecoder&) = delete;
    SorensonDecoder& operator=(const SorensonDecoder&) = delete;
    // False when FFmpeg refuses the frame or gives no picture.
    bool Decode(const uint8_t* data, size_t size, DecodedPicture& out);

private:
    struct Context;
    Context* m_context;
};

double PlanePSNR(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
