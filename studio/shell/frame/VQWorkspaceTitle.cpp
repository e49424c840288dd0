/*
 * Plays a title movie in a private player and copies its rendered text onto another surface. Load
 * creates the player and sizes it to the movie; SetTitle writes the text field, moves the clock on
 * and renders; DrawOnto then only reads the pixels of that last render. After a failed load there
 * is no player, so setting reports false, reading gives an empty string and drawing does nothing.
 */
#include "studio/shell/frame/VQWorkspaceTitle.h"

#include <algorithm>

#include "player/core/VQRenderer.h"
#include "player/text/VQRenderActionTextField.h"
#include "render/raster/VQRasterizer.h"

namespace {

// The text field mTextClip.mText of the movie's root.
VQRenderActionTextField* TitleField(VQRenderer* player) {
    VQPlayerDisplayObject* root = player ? player->GetLevelInstance(0) : nullptr;
    VQRenderActionObject clip, text;
    if (!root || !root->GetMember(u"mTextClip", clip)) return nullptr;
    VQRenderActionObject* target = clip.Dereference();
    if (!target || !target->GetMember(u"mText", text)) return nullptr;
    return VQRenderActionTextField::From(&text);
}

}  // namespace

VQWorkspaceTitle::VQWorkspaceTitle() = default;
VQWorkspaceTitle::~VQWorkspaceTitle() = default;

bool VQWorkspaceTitle::Load(uint32_t resourceId, const char16_t* resourceType, const std::string& versionText) {
    m_player = std::make_unique<VQRenderer>(0);
    m_player->m_version = VQString::FromUtf8(versionText);
    // The player reads m_time through this object's address, so the object must stay where it is
    // while the player lives; m_time moves only in SetTitle.
    m_player->m_host.time = [this] { return m_time; };
    // Black, whatever the movie says: the title's brightness is its coverage.
    m_player->SetBackgroundColor(0x000000FF, true);
    VQRect frame;
    if (!m_player->LoadMovieFromMemory(&frame, resourceId, resourceType, 0, nullptr, false)) {
        m_player.reset();
        return false;
    }
    // Movie frames are measured in twips, 20 to a pixel: 4000 wide gives 200. At least 1 keeps the
    // view from being empty.
    m_width = std::max(1, (frame.right - frame.left) / 20);
    m_height = std::max(1, (frame.bottom - frame.top) / 20);
    m_player->SetViewRect(VQRect(0, 0, m_width, m_height), false);
    m_player->Tick(m_time, true);
    return true;
}

bool VQWorkspaceTitle::SetTitle(const std::string& title) {
    VQRenderActionTextField* field = TitleField(m_player.get());
    if (!field) return false;
    field->SetText(VQString::FromUtf8(title));
    m_time += 100;
    m_player->Tick(m_time, true);
    // Rendered at once, because DrawOnto takes whatever the rasterizer last held.
    m_player->RenderAll();
    return true;
}

std::string VQWorkspaceTitle::GetTitle() const {
    VQRenderActionTextField* field = TitleField(m_player.get());
    return field ? field->GetText().ToUtf8() : std::string();
}

void VQWorkspaceTitle::DrawOnto(VQLookSurface& surface, int32_t x, int32_t y, uint32_t rgb) const {
    if (!m_player) return;
    const VQRasterizer& raster = m_player->GetMainRasterizer();
    const VQRect r = surface.Clip(VQRect(x, y, x + std::min(m_width, raster.GetWidth()),
                                         y + std::min(m_height, raster.GetHeight())));
    for (int32_t sy = r.top; sy < r.bottom; ++sy) {
        // Surface coordinates less the origin give the movie's own row, also when the top was
        // clipped off.
        const uint8_t* row = raster.GetTargetRow(sy - y);
        for (int32_t sx = r.left; sx < r.right; ++sx) {
            // The player draws the movie on an opaque stage: its white title on the black
            // background gives each pixel's brightness as the text's coverage, laid over
            // the strip in the colour asked for.
            const uint8_t* in = row + size_t(sx - x) * 4;  // B, G, R, A
            const uint32_t coverage = std::max({in[0], in[1], in[2]});
            uint32_t& out = surface.PixelRef(sx, sy);
            // Each channel is scaled by the coverage, as the blend expects: 0xFF0000 at coverage
            // 128 becomes 0x80800000.
            const uint32_t premultiplied = (coverage << 24) | ((((rgb >> 16) & 0xFF) * coverage / 255) << 16) |
                                           ((((rgb >> 8) & 0xFF) * coverage / 255) << 8) |
                                           ((rgb & 0xFF) * coverage / 255);
            out = 0xFF000000u | VQBlendPremultiplied(premultiplied, out);
        }
    }
}
