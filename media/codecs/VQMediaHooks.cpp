// The decoder library's offer to the player: a video source (a frame bitmap and the
// decoder of the stream's codec) for every placed video stream. Installed when the
// library is loaded.

#include "media/codecs/VQVideoFrameSource.h"
#include "swf/core/VQRenderServices.h"

namespace {
class MediaHooks final : public VQRenderMediaHooks {
public:
    std::unique_ptr<VQRenderVideoSourceServices> CreateVideoSource() override {
        return std::make_unique<VQVideoFrameSource>();
    }
};

MediaHooks g_mediaHooks;

struct Installer {
    Installer() { VQRenderMediaHooks::Install(&g_mediaHooks); }
};
const Installer g_installer;
}  // namespace
