/*
 * Draws the splash movie into a plain RGB picture without a window. A local renderer loads the
 * movie from a resource, is sized from the screen's width, gets the version texts, and its pixels
 * are copied out before it is destroyed on return. The order matters: the fields are filled after
 * the movie's first ticks and before the last one, so that the rendered frame carries the texts.
 */
#include "studio/shell/splash/VQSplashPicture.h"

#include <algorithm>

#include "player/core/VQRenderer.h"
#include "player/text/VQRenderActionTextField.h"
#include "players/view/VQPlaybackView.h"

namespace {

void SetSplashField(VQRenderer& player, const char16_t* name, const std::string& text) {
    VQPlayerDisplayObject* root = player.GetLevelInstance(0);
    VQRenderActionObject value;
    // A movie without this field is still drawn, just without the text.
    if (!root || !root->GetMember(name, value)) return;
    if (VQRenderActionTextField* field = VQRenderActionTextField::From(&value)) field->SetText(VQString::FromUtf8(text));
}

}  // namespace

void VQSplashPictureSize(int32_t screenWidth, int32_t movieWidth, int32_t movieHeight, int32_t& width,
                         int32_t& height) {
    width = movieWidth;
    height = movieHeight;
    if (movieHeight == 0 || movieWidth == 0) return;
    // A 1920 pixel screen gives 498.7, so an 800 x 600 movie becomes 498 x 374. The height comes
    // from the unrounded width.
    const double w = double(screenWidth) / 3.85;
    width = int32_t(w);
    height = int32_t(w / (double(movieWidth) / double(movieHeight)));
}

bool VQRenderSplashPicture(uint32_t resourceId, const char16_t* resourceType, int32_t screenWidth,
                           const VQStudioVersion& version, VQSplashPicture& out) {
    VQRenderer player(0);
    VQRect frame;
    if (!player.LoadMovieFromMemory(&frame, resourceId, resourceType, 0, nullptr, false)) return false;
    player.Tick(0, false);
    int32_t width = 0, height = 0;
    // The frame is in twips, 20 to a pixel.
    VQSplashPictureSize(screenWidth, (frame.right - frame.left) / 20, (frame.bottom - frame.top) / 20, width, height);
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    player.SetViewRect(VQRect(0, 0, width, height), true);
    player.Tick(1, false);
    SetSplashField(player, u"mMajorVersion", "Version " + version.ProductMajorText());
    SetSplashField(player, u"mBuild", "Build " + version.BuildText());
    player.Tick(2, false);
    player.RenderAll();
    out.width = width;
    out.height = height;
    out.rgb.assign(size_t(width) * size_t(height) * 3, 0);
    VQCopyViewPixels(&player.GetMainRasterizer(), VQRect(0, 0, width, height), out.rgb.data(), size_t(width) * 3);
    return true;
}
