/*
 * Keeps a bitmap in step with the requested frame of a video stream. SetStream replaces the
 * decoder and resets the frame shown; ShowFrame then finds where decoding has to begin and runs
 * the frames from there to the requested one through that decoder, since inter frames build on the
 * pictures before them.
 */
#include "media/codecs/VQVideoFrameSource.h"

#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"

VQVideoFrameSource::~VQVideoFrameSource() { SetStream(nullptr); }

bool VQVideoFrameSource::SetStream(VQRenderVideoStreamDef* stream) {
    if (stream == m_stream) return false;
    // The old decoder goes first, whatever the new codec: it holds the bitmap.
    if (m_decoder) m_decoder->Close();
    m_decoder.reset();
    m_shown = -1;
    if (stream) stream->AddRef();
    if (m_stream) m_stream->Release();
    m_stream = stream;
    if (!stream || !m_bitmap.Resize(stream->GetWidth(), stream->GetHeight())) {
        m_bitmap.Free();
        return true;
    }
    m_bitmap.Clear();
    m_bitmap.SetTransparency(true);
    m_decoder = VQRenderCodecVideo::Create(stream->GetCodec());
    if (!m_decoder) return true;
    m_decoder->SetTargetBitmap(&m_bitmap);
    if (!m_decoder->Open()) m_decoder.reset();
    return true;
}

int VQVideoFrameSource::FindKeyFrame(int index) const {
    const int codec = m_stream->GetCodec();
    for (int i = index; i > 0; --i) {
        const VQRenderVideoFrame* frame = m_stream->GetFrame(i);
        if (frame && VQRenderCodecVideo::IsKeyFrame(codec, frame->GetData(), frame->GetEncodedSize())) return i;
    }
    return 0;
}

bool VQVideoFrameSource::Decode(int index) {
    const VQRenderVideoFrame* frame = m_stream->GetFrame(index);
    return frame && !m_decoder->DecodeFrame(frame, index).IsEmpty();
}

VQRect VQVideoFrameSource::ShowFrame(int index) {
    if (!m_stream || !m_decoder || index == m_shown || !m_stream->GetFrame(index)) return VQRect();
    // Frames after the one shown continue from it unless a key frame lies between.
    int from = FindKeyFrame(index);
    // With key frame 5 and frame 7 shown, asking for 9 decodes 8 and 9; asking for 6 goes back to
    // 5.
    if (m_shown >= from && m_shown < index) from = m_shown + 1;
    bool changed = false;
    // Decode stands first in the or, so a change already seen does not make the loop skip decoding
    // later frames.
    for (int i = from; i <= index; ++i) changed = Decode(i) || changed;
    m_shown = index;
    return changed ? VQRect(0, 0, m_bitmap.GetWidth(), m_bitmap.GetHeight()) : VQRect();
}
