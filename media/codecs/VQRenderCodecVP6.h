#pragma once
// VQRenderCodecVP6: VP6 video (codec id 4), and VP6 with an alpha plane (codec id 5,
// option bit 0), whose frames start with the 24-bit offset of the alpha data. Only the
// top-left width x height of a picture coded in whole macroblocks is shown.

#include "media/codecs/VQRenderCodecAVVideo.h"

class VQRenderCodecVP6 : public VQRenderCodecAVVideo {
protected:
    int GetCodecId() const override;
    VQAVDecoder::Settings GetSettings() const override;
    bool UsesAlpha() const override { return (m_options & kOptionAlpha) != 0; }
};
