/*
 * Names FFmpeg's screen video decoder, FLASHSV, for the shared base class.
 */
#include "media/codecs/VQRenderCodecScreenVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

int VQRenderCodecScreenVideo::GetCodecId() const { return AV_CODEC_ID_FLASHSV; }
