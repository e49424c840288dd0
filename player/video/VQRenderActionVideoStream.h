#pragma once
// VQRenderActionVideoStream: a placed embedded video stream (DefineVideoStream). The
// timeline drives it through the placement's ratio, which is the index of the video
// frame to show: placing it decodes the frame of its ratio, and every later placement
// that changes the ratio decodes the new frame and redraws the instance. The stream
// definition draws the decoded picture as a rectangle of the video's size.
//
// The picture and its decoder are a video source of the decoder library
// (VQRenderMediaHooks); without that library linked in the instance shows nothing.
// A new definition closes the old decoder first; a new picture starts transparent; a
// jump or seek decodes from the key frame before the frame shown.

#include <memory>

#include "player/display/VQPlayerDisplayObject.h"

class VQRenderVideoSourceServices;

class VQRenderActionVideoStream final : public VQPlayerDisplayObject {
public:
    static VQRenderActionVideoStream* Create(VQRenderer* player, VQRenderActionButton* parent,
                                             const VQRenderPlaceObject& placement, VQRenderDictionary* dictionary);
    ~VQRenderActionVideoStream() override;
    void Clear() override;

    // Attaches the stream and shows the frame of the current ratio; false when it is the
    // definition already (the decoder stays).
    bool SetDefinition(VQRenderDefinition* definition) override;
    // A placement that changes the ratio shows that frame.
    void ApplyPlaceObject(const VQRenderPlaceObject& placement, VQRenderDefinition* replacement) override;
    // The decoded picture, or null while there is none.
    const VQRenderBitmap* GetVideoFrame() override;

    // The frame the picture shows (-1 before the first), and whether the stream's codec
    // has a decoder here.
    int GetFrameShown() const;
    bool HasDecoder() const;

private:
    explicit VQRenderActionVideoStream(VQRenderer* player);
    // Shows the frame of the ratio; true when the picture changed.
    bool ShowRatioFrame();

    std::unique_ptr<VQRenderVideoSourceServices> m_source;
};
