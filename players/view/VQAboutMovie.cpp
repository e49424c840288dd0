/*
 * Loads a movie into a private player, fills in two text fields and renders one picture, which
 * CopyPixels hands out afterwards. Without a successful Load there is no player, so field texts
 * come back empty and the pixels grey. Setting and reading a text both find the field by name on
 * level 0.
 */
#include "players/view/VQAboutMovie.h"

#include <algorithm>

#include "player/core/VQRenderer.h"
#include "player/text/VQRenderActionTextField.h"
#include "players/view/VQPlaybackView.h"
#include "players/view/VQPlayerResourceIds.h"

namespace {

VQRenderActionTextField* AboutMovieField(VQRenderer& player, const char16_t* name) {
    VQPlayerDisplayObject* root = player.GetLevelInstance(0);
    VQRenderActionObject value;
    if (!root || !root->GetMember(name, value)) return nullptr;
    return VQRenderActionTextField::From(&value);
}

}  // namespace

VQAboutMovie::VQAboutMovie() = default;
VQAboutMovie::~VQAboutMovie() = default;

bool VQAboutMovie::Load(const VQPlayerVersion& version) {
    m_player = std::make_unique<VQRenderer>(0);
    m_player->m_version = VQString::FromUtf8(version.HostVersionText());
    VQRect frame;
    if (!m_player->LoadMovieFromMemory(&frame, kResourceId, VQPlayerResourceIds::kMovieType, 0, nullptr, true) ||
        frame.IsEmpty()) {
        // Dropping the player makes the other methods treat a failed load like no load.
        m_player.reset();
        return false;
    }
    // Bounds are in twentieths of a pixel: 11000 gives 550, and anything under 20 still gives 1.
    m_width = std::max(1, (frame.right - frame.left) / 20);
    m_height = std::max(1, (frame.bottom - frame.top) / 20);
    m_player->SetViewRect(VQRect(0, 0, m_width, m_height), false);
    m_player->Tick(0, false);
    if (VQRenderActionTextField* field = AboutMovieField(*m_player, u"mMajorVersion"))
        field->SetText(VQString::FromUtf8(VQPlayerTexts::kVersionPrefix + version.ProductMajorText()));
    if (VQRenderActionTextField* field = AboutMovieField(*m_player, u"mBuild"))
        field->SetText(VQString::FromUtf8(VQPlayerTexts::kBuildPrefix + version.BuildText()));
    // Ticking again after the texts are set, and before RenderAll, lets the picture show them.
    m_player->Tick(1, false);
    m_player->RenderAll();
    return true;
}

VQString VQAboutMovie::GetFieldText(const char16_t* name) const {
    VQRenderActionTextField* field = m_player ? AboutMovieField(*m_player, name) : nullptr;
    return field ? field->GetText() : VQString();
}

bool VQAboutMovie::CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const {
    return VQCopyViewPixels(m_player ? &m_player->GetMainRasterizer() : nullptr, rect, rgb, stride);
}
