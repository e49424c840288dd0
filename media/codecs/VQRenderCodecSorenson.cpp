/*
 * Names FFmpeg's FLV1 decoder for the shared base class.
 */
#include "media/codecs/VQRenderCodecSorenson.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

int VQRenderCodecSorenson::GetCodecId() const { return AV_CODEC_ID_FLV1; }
