#pragma once
// The ribbon's caption movie played without a window: it is loaded from the built-in
// resources, its button clips are bound to the caption-button table, a pressed button
// posts its command, mouse input inside its rectangles reaches the movie, and its
// pixels are laid over the ribbon's surface. The window drives it with the mouse, a
// 50 ms tick and the command states.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "studio/shell/looks/VQLookSurface.h"
#include "studio/shell/ribbon/VQRibbonCaption.h"

class VQRenderer;
class VQRenderActionObject;

class VQRibbonCaptionMovie {
public:
    static constexpr uint32_t kResourceId = 487;
    static constexpr uint32_t kTickMilliseconds = 50;

    // postCommand receives the command of a pressed caption button.
    explicit VQRibbonCaptionMovie(std::function<void(int32_t)> postCommand);
    ~VQRibbonCaptionMovie();
    VQRibbonCaptionMovie(const VQRibbonCaptionMovie&) = delete;
    VQRibbonCaptionMovie& operator=(const VQRibbonCaptionMovie&) = delete;

    // Loads the movie and takes its rectangles and button clips; false when it is no movie.
    bool Load(uint32_t resourceId, const char16_t* resourceType, int64_t nowMilliseconds);
    bool IsLoaded() const;

    // The rectangles as loaded and as scaled for the categories' height (pixels).
    const VQRect& GetCaptionHitRect() const { return m_scaledCaptionHit; }
    const VQRect& GetMovieViewRect() const { return m_scaledView; }
    const VQRect& GetCategoryBarHitRect() const { return m_scaledCategoryHit; }
    // Enlarges the movie for the categories' height (never shrinks it).
    VQRibbonCaptionScale FitToCategoryHeight(int32_t categoryHeight);

    // Mouse input in movie pixels (3 move, 4 down, 5 up). The answer: whether the
    // ribbon's own handling runs too, and the pointer kind the movie wants (0 arrow,
    // 1 hand, 2 open hand, 3 text).
    struct MouseAnswer {
        bool toBase = true;
        int cursor = 0;
    };
    MouseAnswer OnMouse(int32_t x, int32_t y, int event, bool leftDown, bool onQuickAccessToolbar);
    // The pointer left the bar: the movie sees it far outside.
    void OnMouseLeave();
    // Advances the movie; the dirty rectangle (empty when nothing changed).
    VQRect Tick(int64_t nowMilliseconds);

    // The caption title ("[title]") and the movie's "mTitle" text ("\"title\"").
    void SetCaptionTitle(const std::string& title);
    const std::string& GetCaptionTitle() const { return m_captionTitle; }
    std::string GetMovieTitleText() const;

    VQRibbonCaptionButtons& GetButtons() { return m_buttons; }
    void DisableCaptionButtons() { m_buttons.DisableAll(); }
    void EnableCaptionButtons() { m_buttons.EnableAll(); }
    // Script calls the bar made into the movie's clips so far.
    size_t GetScriptCallCount() const { return m_scriptCalls; }

    // Blends the movie's pixels (its transparent background shows the surface) with its
    // top left at x, y.
    void DrawOnto(VQLookSurface& surface, int32_t x, int32_t y) const;

    // Called by the movie's native OnButtonPressed with the pressed clip's name.
    void OnButtonPressed(const std::string& clipName);

private:
    class Player;
    class Clip;

    std::function<void(int32_t)> m_postCommand;
    std::unique_ptr<Player> m_player;
    std::vector<std::unique_ptr<Clip>> m_clips;
    VQRibbonCaptionButtons m_buttons;
    VQRect m_captionHit, m_view, m_categoryHit;
    VQRect m_scaledCaptionHit, m_scaledView, m_scaledCategoryHit;
    std::string m_captionTitle;
    size_t m_scriptCalls = 0;
    bool m_captured = false;
    int64_t m_now = 0;
};
