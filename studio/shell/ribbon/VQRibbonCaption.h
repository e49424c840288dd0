#pragma once
// The ribbon bar's caption movie without the window: the scale rule that enlarges the
// movie to the categories' height, the bar's height, the rectangles the movie hands
// the mouse to, the caption title and the table of caption buttons whose states are
// written into the movie's clips.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/geometry/VQRect.h"

// The caption strip the movie is designed with, and the smallest bar that shows it.
inline constexpr int32_t kRibbonCaptionHeight = 21;
inline constexpr int32_t kRibbonMinimumBarHeight = 135;

struct VQRibbonCaptionScale {
    double scale = 1.0;
    int32_t captionHeight = kRibbonCaptionHeight;
    bool scaled = false;  // the rectangles and the movie view are multiplied by scale
};

// The movie is enlarged (never shrunk) when the categories are more than 10 % taller than
// the movie's category bar (its view height less the caption strip). A movie whose view
// is no taller than the caption strip keeps its size.
VQRibbonCaptionScale VQRibbonComputeCaptionScale(int32_t categoryHeight, int32_t movieViewHeight);

// Each coordinate multiplied by the factor and truncated toward zero; an invalid
// rectangle stays invalid.
VQRect VQRibbonScaleRect(double factor, const VQRect& rect);
// Set, with its right and bottom beyond its left and top.
bool VQRibbonRectIsUsable(const VQRect& rect);
bool VQRibbonRectContains(const VQRect& rect, int32_t x, int32_t y);

// The bar's height: the categories (unless hidden), the taller of the application
// button (+ 2) and the caption, and the tab row; at least 135 with the caption movie.
int32_t VQRibbonBarHeight(int32_t categoryHeight, bool categoriesHidden, int32_t applicationButtonHeight,
                          int32_t captionHeight, int32_t tabRowHeight, bool captionMovieLoaded);

// A button press inside the caption's rectangles goes to the movie; the ribbon's own
// handling runs too when the movie had nothing under the mouse or the point is on the
// quick access toolbar.
bool VQRibbonBaseGetsPress(bool pressedInMovie, bool movieHasObject, bool onQuickAccessToolbar);

// "[title]" for the caption, empty for an empty title.
std::string VQRibbonCaptionTitle(const std::string& title);
// The movie's "mTitle" text: the title in double quotes, empty for an empty title.
std::string VQRibbonMovieTitleText(const std::string& title);

// A button clip of the caption movie, as the bar talks to it.
class VQRibbonCaptionClip {
public:
    virtual ~VQRibbonCaptionClip() = default;
    // False when the clip has no such boolean member.
    virtual bool GetBoolean(const char* member, bool& value) const = 0;
    virtual void SetBoolean(const char* member, bool value) = 0;
    // Calls a script method of the clip with one boolean argument.
    virtual void Call(const char* method, bool argument) = 0;
};

struct VQRibbonCaptionButtonRow {
    int32_t commandId;
    const char* clipName;
};

class VQRibbonCaptionButtons {
public:
    static constexpr size_t kRowCount = 11;
    static const std::array<VQRibbonCaptionButtonRow, kRowCount>& Rows();

    // The clip of a row (null for none: the row is skipped by every operation).
    void SetClip(size_t row, VQRibbonCaptionClip* clip);
    VQRibbonCaptionClip* GetClip(size_t row) const { return m_rows[row].clip; }
    // The command of a pressed clip's instance name; 0 when it names no row.
    static int32_t FindCommand(const std::string& clipName);

    // The state a command update gives a row. A state reaches the clip only when it
    // differs from what the clip shows (its "mDisabled", "mToggled" or "mPressed"
    // value) or, for a clip without those members, from what was sent to it last.
    void Enable(size_t row, bool enabled);
    void SetCheck(size_t row, bool checked);
    // Runs a command update for every row with a clip: state(commandId) gives
    // (enabled, checked), or nothing when the command has no handler (left alone).
    // Nothing happens while the buttons are disabled.
    void UpdateCommands(const std::function<std::optional<std::pair<bool, bool>>(int32_t)>& state);

    void DisableAll();
    void EnableAll();
    bool IsDisabled() const { return m_disabled; }

private:
    struct Row {
        VQRibbonCaptionClip* clip = nullptr;
        std::optional<bool> sentEnabled, sentChecked;
    };
    std::array<Row, kRowCount> m_rows{};
    bool m_disabled = false;
};
