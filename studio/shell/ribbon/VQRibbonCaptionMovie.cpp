/*
 * Plays the caption movie in its own player and connects it to the ribbon in both directions. Load
 * starts the movie, measures its hit areas in pixels and wraps its button clips for m_buttons;
 * FitToCategoryHeight then derives the scaled areas that OnMouse tests. A button press travels
 * from the movie's script through a native function to OnButtonPressed, which posts the matching
 * command. Time enters only through Load and Tick, and DrawOnto copies the player's current
 * picture to a surface.
 */
#include "studio/shell/ribbon/VQRibbonCaptionMovie.h"

#include <algorithm>

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/text/VQRenderActionTextField.h"
#include "render/raster/VQRasterizer.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQRenderActionContext.h"

// The caption movie's player knows the movie it plays for: the native the root gets
// finds it through the player that runs it, never through a value the movie could forge.
class VQRibbonCaptionMovie::Player : public VQRenderer {
public:
    Player(VQRibbonCaptionMovie& owner, int64_t timeBase) : VQRenderer(timeBase), m_owner(owner) {}

    // The root's "OnButtonPressed": the pressed clip is the first argument.
    static void NativeButtonPressed(VQRenderActionContext& context, int argumentCount) {
        // The arguments are consumed before any check, so the early return below leaves none
        // behind.
        VQActionArguments arguments(context, argumentCount);
        VQRenderActionObject button;
        const bool given = arguments.Next(button);
        arguments.DropRest();
        // The cast finds the owning player from the running context and gives null for any other
        // kind of owner, in which case the call is ignored.
        auto* player = dynamic_cast<Player*>(context.GetThisOwner());
        VQRenderActionObject* self = context.GetThis();
        if (!player || !given || !self || self->Dereference()->GetType() != kActionMovieClip) return;
        VQRenderActionObject* pressed = button.Dereference();
        auto* clip = pressed && pressed->GetType() == kActionMovieClip ? dynamic_cast<VQPlayerDisplayObject*>(pressed)
                                                                      : nullptr;
        if (clip) player->m_owner.OnButtonPressed(clip->GetName().ToUtf8());
    }

private:
    // A plain reference: the caption movie must outlive its player, which its destructor resets.
    VQRibbonCaptionMovie& m_owner;
};

// A button clip of the movie, held for the movie's life.
class VQRibbonCaptionMovie::Clip : public VQRibbonCaptionClip {
public:
    Clip(VQRenderActionObject* clip, size_t& calls) : m_clip(clip), m_calls(calls) {}
    // On false, value is left untouched, both for a missing member and for one that is not a
    // boolean.
    bool GetBoolean(const char* member, bool& value) const override {
        VQRenderActionObject found;
        if (!m_clip.Dereference()->GetMember(VQRenderActionObject(VQString::FromUtf8(member)), found)) return false;
        if (found.GetType() != kActionBoolean) return false;
        value = found.GetBoolean();
        return true;
    }
    void SetBoolean(const char* member, bool value) override {
        m_clip.Dereference()->SetMember(VQRenderActionObject(VQString::FromUtf8(member)), VQRenderActionObject(value));
    }
    void Call(const char* method, bool argument) override {
        ++m_calls;
        const VQRenderActionObject arguments[1] = {VQRenderActionObject(argument)};
        CallMethodWithArguments(VQString::FromUtf8(method), m_clip.Dereference(), arguments, 1, nullptr);
    }

private:
    // Mutable because GetBoolean is const but still has to dereference it.
    mutable VQRenderActionObject m_clip;  // a reference that holds the clip
    size_t& m_calls;
};

namespace {

// A movie clip member of an object, or null.
VQPlayerDisplayObject* CaptionClipMember(VQRenderActionObject* object, const VQString& name) {
    // Accepting null lets Load chain lookups without testing the root first.
    if (!object) return nullptr;
    VQRenderActionObject value;
    if (!object->Dereference()->GetMember(VQRenderActionObject(name), value) || !value.IsReference()) return nullptr;
    VQRenderActionObject* target = value.Dereference();
    // A reference that resolves to itself has no clip behind it.
    if (target == &value || target->GetType() != kActionMovieClip) return nullptr;
    return dynamic_cast<VQPlayerDisplayObject*>(target);
}

// A clip's bounds on the stage in pixels; unset when it has none.
VQRect CaptionClipPixels(VQPlayerDisplayObject& clip) {
    // Stage coordinates are in twentieths of a pixel, so 2100 becomes 105. Taking the minimum and
    // maximum of the two corners keeps the rectangle ordered when the clip is mirrored.
    const VQRect local = clip.GetBounds();
    if (local.IsEmpty() || local.right <= local.left || local.bottom <= local.top) return VQRect();
    const VQPoint topLeft = clip.LocalToGlobal(VQPoint(local.left, local.top));
    const VQPoint bottomRight = clip.LocalToGlobal(VQPoint(local.right, local.bottom));
    return VQRect(std::min(topLeft.x, bottomRight.x) / 20, std::min(topLeft.y, bottomRight.y) / 20,
                  std::max(topLeft.x, bottomRight.x) / 20, std::max(topLeft.y, bottomRight.y) / 20);
}

}  // namespace

VQRibbonCaptionMovie::VQRibbonCaptionMovie(std::function<void(int32_t)> postCommand)
    : m_postCommand(std::move(postCommand)) {}

// The buttons keep raw pointers to the objects in m_clips, so the rows are emptied before those
// objects are destroyed.
VQRibbonCaptionMovie::~VQRibbonCaptionMovie() {
    // The clips hold script objects of the player: they go first.
    for (size_t row = 0; row < VQRibbonCaptionButtons::kRowCount; ++row) m_buttons.SetClip(row, nullptr);
    m_clips.clear();
    m_player.reset();
}

bool VQRibbonCaptionMovie::IsLoaded() const { return m_player != nullptr; }

bool VQRibbonCaptionMovie::Load(uint32_t resourceId, const char16_t* resourceType, int64_t nowMilliseconds) {
    m_now = nowMilliseconds;
    auto player = std::make_unique<Player>(*this, nowMilliseconds);
    // The player reads m_now instead of a system clock, so its time stands still between calls to
    // Load and Tick.
    player->m_host.time = [this] { return m_now; };
    // Transparent: the ribbon shows through where the movie draws nothing.
    player->SetBackgroundColor(0x00000000, true);
    VQRect frame;
    // The new player is still local here, so a failed load leaves m_player as it was.
    if (!player->LoadMovieFromMemory(&frame, resourceId, resourceType, 0, nullptr, false)) return false;
    m_player = std::move(player);
    // The frame is converted from twentieths of a pixel, 16000 giving 800, and held to at least
    // one pixel so that the view is never empty.
    const int32_t width = std::max(1, (frame.right - frame.left) / 20);
    const int32_t height = std::max(1, (frame.bottom - frame.top) / 20);
    m_player->SetViewRect(VQRect(0, 0, width, height), false);
    VQPlayerDisplayObject* root = m_player->GetLevelInstance(0);
    // The native is installed before playback resumes, so the movie's first scripts can already
    // call it.
    if (root) root->SetMember(VQRenderActionObject(u"OnButtonPressed"), VQRenderActionObject(&Player::NativeButtonPressed),
                              kMemberHidden | kMemberReadOnly);
    m_player->ResumePlayback();
    m_player->Tick(m_now, true);

    m_view = m_player->GetViewRect();
    // The fallback caption area is the whole view. A usable "mExtents" clip narrows its top and
    // right edges, while left and bottom still come from the view.
    m_captionHit = VQRect(m_view.left, m_view.top, width, m_view.bottom);
    if (VQPlayerDisplayObject* bar = CaptionClipMember(root, VQString(u"mCaptionBar"))) {
        if (VQPlayerDisplayObject* extents = CaptionClipMember(bar, VQString(u"mExtents"))) {
            const VQRect bounds = CaptionClipPixels(*extents);
            // The clip serves only as a measure, so it is hidden even when its bounds turn out
            // unusable.
            extents->SetVisible(false);
            if (VQRibbonRectIsUsable(bounds)) {
                m_captionHit = VQRect(m_view.left, bounds.top, bounds.right, m_view.bottom);
            }
        }
    }
    m_categoryHit = VQRect();
    if (VQPlayerDisplayObject* categoryBar = CaptionClipMember(root, VQString(u"mCategoryBar"))) {
        const VQRect bounds = CaptionClipPixels(*categoryBar);
        if (VQRibbonRectIsUsable(bounds)) {
            // Only the clip's size counts, not its place: bounds from (100, 21) to (500, 121) give
            // an area from (0, 0) to (1000, 100).
            m_categoryHit = VQRect(0, 0, bounds.right - bounds.left + 600, bounds.bottom - bounds.top);
        }
    }
    const auto& rows = VQRibbonCaptionButtons::Rows();
    for (size_t row = 0; row < rows.size(); ++row) {
        VQPlayerDisplayObject* clip = CaptionClipMember(root, VQString::FromUtf8(rows[row].clipName));
        if (!clip) continue;
        // Each wrapper is allocated separately, so the pointer given to m_buttons stays valid when
        // the vector grows. A name the movie lacks leaves its row without a clip.
        m_clips.push_back(std::make_unique<Clip>(clip, m_scriptCalls));
        m_buttons.SetClip(row, m_clips.back().get());
    }
    // The scaled areas start as copies, so OnMouse works before FitToCategoryHeight is first
    // called.
    m_scaledCaptionHit = m_captionHit;
    m_scaledView = m_view;
    m_scaledCategoryHit = m_categoryHit;
    m_player->Tick(m_now, true);
    return true;
}

// Scaling starts from the unscaled areas each time, so repeated calls do not multiply up. A scale
// of 1.5 turns a view height of 121 into 181. Without a loaded view the height passed is 0, which
// yields no scaling.
VQRibbonCaptionScale VQRibbonCaptionMovie::FitToCategoryHeight(int32_t categoryHeight) {
    m_scaledCaptionHit = m_captionHit;
    m_scaledView = m_view;
    m_scaledCategoryHit = m_categoryHit;
    const VQRibbonCaptionScale scale =
        VQRibbonComputeCaptionScale(categoryHeight, m_view.IsEmpty() ? 0 : m_view.bottom - m_view.top);
    if (scale.scaled) {
        m_scaledCaptionHit = VQRibbonScaleRect(scale.scale, m_captionHit);
        m_scaledView = VQRibbonScaleRect(scale.scale, m_view);
        m_scaledCategoryHit = VQRibbonScaleRect(scale.scale, m_categoryHit);
    }
    if (m_player) {
        // The player gets the scaled view too, which is why OnMouse can pass it points
        // unconverted; rendering at once brings the picture to the new size.
        m_player->SetViewRect(m_scaledView, true);
        m_player->RenderAll();
    }
    return scale;
}

VQRibbonCaptionMovie::MouseAnswer VQRibbonCaptionMovie::OnMouse(int32_t x, int32_t y, int event, bool leftDown,
                                                                bool onQuickAccessToolbar) {
    MouseAnswer answer;
    if (!m_player || m_buttons.IsDisabled()) return answer;
    const bool inMovie =
        VQRibbonRectContains(m_scaledCaptionHit, x, y) || VQRibbonRectContains(m_scaledCategoryHit, x, y);
    VQRect dirty;
    // This event is forwarded wherever the point lies, so the movie also learns that the mouse has
    // left a button.
    if (event == 3) {
        answer.cursor = m_player->OnMouse(VQPoint(x, y), 3, leftDown, false, &dirty);
        return answer;  // the ribbon follows the mouse too
    }
    if (event == 4 && inMovie) {
        answer.cursor = m_player->OnMouse(VQPoint(x, y), 4, leftDown, false, &dirty);
        // A nonzero cursor from the player is taken to mean that something lies under the mouse.
        const bool hasObject = answer.cursor != 0;
        m_captured = hasObject;
        answer.toBase = VQRibbonBaseGetsPress(true, hasObject, onQuickAccessToolbar);
    } else if (event == 5 && (inMovie || m_captured)) {
        // After a press that hit an object, this event reaches the movie even outside its areas,
        // so a button dragged off is not left waiting. The answer depends on m_captured, which
        // must therefore be cleared last.
        answer.cursor = m_player->OnMouse(VQPoint(x, y), 5, leftDown, false, &dirty);
        answer.toBase = VQRibbonBaseGetsPress(true, m_captured, onQuickAccessToolbar);
        m_captured = false;
    }
    return answer;
}

void VQRibbonCaptionMovie::OnMouseLeave() {
    if (!m_player) return;
    VQRect dirty;
    // A point outside the view makes the movie drop any hover state. Clearing the capture means a
    // later event 5 outside the areas is no longer sent to it.
    m_player->OnMouse(VQPoint(-100, -100), 3, false, false, &dirty);
    m_captured = false;
}

VQRect VQRibbonCaptionMovie::Tick(int64_t nowMilliseconds) {
    if (!m_player) return VQRect();
    // The time is stored first because the player's clock hook reads it during the tick.
    m_now = nowMilliseconds;
    return m_player->Tick(m_now, true);
}

void VQRibbonCaptionMovie::SetCaptionTitle(const std::string& title) {
    if (!m_player) return;
    // For "Demo" this keeps "[Demo]", even if the movie has no title field, while the field itself
    // receives the name in double quotes.
    m_captionTitle = VQRibbonCaptionTitle(title);
    VQRenderActionObject field;
    VQPlayerDisplayObject* root = m_player->GetLevelInstance(0);
    if (!root || !root->GetMember(VQRenderActionObject(u"mTitle"), field)) return;
    if (VQRenderActionTextField* text = VQRenderActionTextField::From(&field)) {
        text->SetText(VQString::FromUtf8(VQRibbonMovieTitleText(title)));
        // Ticking with the unchanged time applies the new text without moving the movie's clock
        // on.
        m_player->Tick(m_now, true);
    }
}

std::string VQRibbonCaptionMovie::GetMovieTitleText() const {
    VQRenderActionObject field;
    VQPlayerDisplayObject* root = m_player ? m_player->GetLevelInstance(0) : nullptr;
    if (!root || !root->GetMember(VQRenderActionObject(u"mTitle"), field)) return {};
    VQRenderActionTextField* text = VQRenderActionTextField::From(&field);
    return text ? text->GetText().ToUtf8() : std::string();
}

void VQRibbonCaptionMovie::OnButtonPressed(const std::string& clipName) {
    const int32_t command = VQRibbonCaptionButtons::FindCommand(clipName);
    // This runs inside the movie's script call, so the callback must not destroy this object or
    // its player. A clip name outside the table gives 0 and posts nothing.
    if (command != 0 && m_postCommand) m_postCommand(command);
}

void VQRibbonCaptionMovie::DrawOnto(VQLookSurface& surface, int32_t x, int32_t y) const {
    if (!m_player) return;
    const VQRasterizer& raster = m_player->GetMainRasterizer();
    // Clipping bounds both loops, and subtracting x and y leads back to the raster: drawn at x =
    // -10, surface column 0 reads raster column 10.
    const VQRect r =
        surface.Clip(VQRect(x, y, x + raster.GetWidth(), y + raster.GetHeight()));
    for (int32_t sy = r.top; sy < r.bottom; ++sy) {
        const uint8_t* row = raster.GetTargetRow(sy - y);
        for (int32_t sx = r.left; sx < r.right; ++sx) {
            const uint8_t* in = row + size_t(sx - x) * 4;  // premultiplied B, G, R, A
            // Fully transparent pixels are skipped, leaving the surface pixel with its own alpha;
            // the others are blended and forced opaque.
            if (in[3] == 0) continue;
            uint32_t& out = surface.PixelRef(sx, sy);
            const uint32_t pixel = uint32_t(in[3]) << 24 | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
            out = 0xFF000000u | VQBlendPremultiplied(pixel, out);
        }
    }
}
