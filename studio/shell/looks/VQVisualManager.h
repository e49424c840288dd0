#pragma once
// The Studio's looks. Six are its own (Blue Solid and Stainless, Black Solid and
// Stainless, Aqua, Silver), drawn here into look surfaces; the framework looks
// (VQLookIds::kFirst to kLastFramework, and any other id up to kLast) are one look that
// follows the system colours.
//
// A look paints the bars the Studio draws itself (the ribbon strip, the status bar and
// toolbars), the background of the Studio's own windows and the progress bar. The Blue
// and Black looks lay their gradients over the brushed-steel picture, fixed to the
// frame so that it runs on across neighbouring bars; Aqua and Silver paint docked bars
// in their own colours.

#include <cstdint>
#include <memory>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/looks/VQLookPicture.h"
#include "studio/shell/looks/VQLookSurface.h"

enum class VQLookKind { system, blue, black, aqua, silver };

// The system colours the framework look and some members follow.
struct VQLookSystemColors {
    uint32_t barFace = 0xF0F0F0;
    uint32_t barShadow = 0xA0A0A0;
    uint32_t barLight = 0xFFFFFF;
    uint32_t activeCaption = 0x99B4D1;
    uint32_t inactiveCaption = 0xBFCDDB;
};

// The colour table of an own look.
struct VQLookColors {
    uint32_t menuBarButtonBorder = 0x3986CE;
    uint32_t grayText = 0xA0A0A0;
    uint32_t lightText = 0xE0E0E0;
    uint32_t checkedText = 0xE0E0E0;
    uint32_t toolbarHighlight = 0xFFFFFF;
    uint32_t menuBarText[4] = {0xA0A0A0, 0xFFFFFF, 0x000000, 0x808080};  // disabled, regular, pressed, highlighted
    uint32_t toolbarText[4] = {0xA0A0A0, 0xFFFFFF, 0x000000, 0x808080};
    uint32_t statusText = 0xE8F3FD;
    uint32_t separator[3] = {0x77A2D3, 0xFFFFFF, 0x5588C6};
    uint32_t comboBorder = 0x4E7AAB;
    uint32_t face = 0x8EB355;
    uint32_t darkShadow = 0x183050;
    uint32_t shadow = 0x6A942C;
    uint32_t progress[4] = {0xD9E5C7, 0x8EB355, 0x69922C, 0x6A942C};  // upper top, upper bottom, lower top, lower bottom
    uint32_t background = 0x305084;
    uint32_t backgroundBottom = 0x183060;
    uint32_t barBand[3] = {0x3A66C8, 0x31558F, 0x111D35};
    uint32_t statusBand[3] = {0x315599, 0x182B4D, 0x0A111F};
    uint32_t ribbonBand[3] = {0x273878, 0x192B60, 0x090F24};
    int shade = 20;
};

// The look-wide state that outlives the looks: the stainless option (on at start; only
// the Blue and Black look commands change it) and the picture.
struct VQLookState {
    bool stainless = true;
    std::shared_ptr<VQLookPicture> picture;
};

class VQVisualManager {
public:
    // The bars a look paints.
    enum class Bar { ribbon, status, toolbar };
    // A bar's place: its rectangle on the surface and where that lies in the frame.
    struct Place {
        VQRect rect;
        int32_t frameX = 0, frameY = 0;
        bool floating = false;
    };

    // The look of a command id (VQLookIds::kFirst to kLast); the Blue and Black ids set
    // the state's stainless option.
    static std::unique_ptr<VQVisualManager> Create(int32_t lookId, VQLookState& state,
                                                   const VQLookSystemColors& system = {});
    static bool IsLookId(int32_t id) { return id >= VQLookIds::kFirst && id <= VQLookIds::kLast; }

    int32_t GetLookId() const { return m_lookId; }
    VQLookKind GetKind() const { return m_kind; }
    bool IsOwnLook() const { return m_kind != VQLookKind::system; }
    const VQLookColors& GetColors() const { return m_colors; }
    // The width and height of the picture buffer (1920 x 1200, or the picture's own
    // 1920 x 241 in Aqua and Silver).
    int32_t BufferWidth() const { return 1920; }
    int32_t BufferHeight() const { return m_kind == VQLookKind::aqua || m_kind == VQLookKind::silver ? 241 : 1200; }

    // Paints a bar.
    void FillBar(VQLookSurface& surface, Bar bar, const Place& place) const;
    // The background of the Studio's own windows: the picture (stainless) or the look's
    // background gradient (solid), then the shade laid over with the blend colour; edge
    // shades the first, second and last rows more.
    void FillBackground(VQLookSurface& surface, const Place& place, int shade, bool edge, uint32_t blendRgb) const;
    // The status-bar progress bar: the chunk's right edge at inner left + inner width *
    // (position - minimum) / (maximum - minimum), nothing when maximum equals minimum.
    void DrawProgressBar(VQLookSurface& surface, const VQRect& bar, int32_t minimum, int32_t maximum,
                         int32_t position, bool infinite) const;
    // The chunk of a progress bar (empty: left == right).
    static VQRect ProgressChunk(const VQRect& bar, int32_t minimum, int32_t maximum, int32_t position);
    uint32_t GetStatusTextColor() const;
    uint32_t GetBackgroundColor() const;

private:
    VQVisualManager(int32_t lookId, VQLookKind kind, VQLookState& state, const VQLookSystemColors& system);
    void CopyPicture(VQLookSurface& surface, const Place& place) const;
    void FillOwnBar(VQLookSurface& surface, Bar bar, const Place& place) const;
    void FillStyledBar(VQLookSurface& surface, Bar bar, const Place& place) const;

    int32_t m_lookId;
    VQLookKind m_kind;
    VQLookState& m_state;
    VQLookSystemColors m_system;
    VQLookColors m_colors;
};
