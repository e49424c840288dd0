/*
 * Picks FFmpeg's VP6 decoder with or without alpha from the option bit, and gives the target
 * bitmap's size as its settings.
 */
#include "media/codecs/VQRenderCodecVP6.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

int VQRenderCodecVP6::GetCodecId() const { return UsesAlpha() ? AV_CODEC_ID_VP6A : AV_CODEC_ID_VP6F; }

VQAVDecoder::Settings VQRenderCodecVP6::GetSettings() const {
    VQAVDecoder::Settings settings;
    settings.width = m_width;
    settings.height = m_height;
    return settings;
}
