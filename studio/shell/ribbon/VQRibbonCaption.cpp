/*
 * Holds the sums and the button bookkeeping behind a caption movie, written against plain numbers
 * and a clip interface. The free functions keep no state. The button table ties a row index to a
 * command id and a clip name, and a row takes part only once SetClip has given it a clip.
 * UpdateCommands then asks a callback for each such row's state and hands it to Enable and
 * SetCheck, while DisableAll stops these updates until EnableAll.
 */
#include "studio/shell/ribbon/VQRibbonCaption.h"

#include <algorithm>
#include <cmath>

#include "studio/shell/commands/VQCommandIds.h"

VQRibbonCaptionScale VQRibbonComputeCaptionScale(int32_t categoryHeight, int32_t movieViewHeight) {
    VQRibbonCaptionScale result;
    const int32_t movieCategoryHeight = movieViewHeight - kRibbonCaptionHeight;
    // A movie no taller than its caption strip has no category bar to fit: dividing by
    // its height would give an infinite or negative scale.
    if (categoryHeight <= 0 || movieCategoryHeight <= 0) return result;
    const double scale = static_cast<double>(categoryHeight) / movieCategoryHeight;
    if (scale > 1.0 && std::fabs(1.0 - scale) > 0.1) {
        result.scale = scale;
        result.captionHeight = static_cast<int32_t>(scale * kRibbonCaptionHeight);
        result.scaled = true;
    }
    return result;
}

VQRect VQRibbonScaleRect(double factor, const VQRect& rect) {
    if (rect.IsEmpty()) return rect;
    // Casting a double outside the int32_t range is undefined, so the product is clamped first.
    // With factor 1.5, 21 becomes 31 and -3 becomes -4.
    auto scale = [factor](int32_t value) {
        const double scaled = std::trunc(value * factor);
        return static_cast<int32_t>(std::clamp(scaled, -1e9, 1e9));
    };
    return VQRect(scale(rect.left), scale(rect.top), scale(rect.right), scale(rect.bottom));
}

bool VQRibbonRectIsUsable(const VQRect& rect) {
    return !rect.IsEmpty() && rect.right > rect.left && rect.bottom > rect.top;
}

bool VQRibbonRectContains(const VQRect& rect, int32_t x, int32_t y) {
    return VQRibbonRectIsUsable(rect) && x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Heights of 90, 40, 21 and 24 give 90 + 42 + 24 = 156; with the categories hidden the sum is 66,
// which the loaded movie raises to 135.
int32_t VQRibbonBarHeight(int32_t categoryHeight, bool categoriesHidden, int32_t applicationButtonHeight,
                          int32_t captionHeight, int32_t tabRowHeight, bool captionMovieLoaded) {
    const int32_t height = (categoriesHidden ? 0 : categoryHeight) +
                           std::max(applicationButtonHeight + 2, captionHeight) + tabRowHeight;
    return captionMovieLoaded ? std::max(height, kRibbonMinimumBarHeight) : height;
}

bool VQRibbonBaseGetsPress(bool pressedInMovie, bool movieHasObject, bool onQuickAccessToolbar) {
    if (!pressedInMovie) return true;
    return !movieHasObject || onQuickAccessToolbar;
}

std::string VQRibbonCaptionTitle(const std::string& title) { return title.empty() ? title : "[" + title + "]"; }

std::string VQRibbonMovieTitleText(const std::string& title) { return title.empty() ? title : "\"" + title + "\""; }

const std::array<VQRibbonCaptionButtonRow, VQRibbonCaptionButtons::kRowCount>& VQRibbonCaptionButtons::Rows() {
    // The position in this table is also the index into m_rows. An entry short of kRowCount would
    // still compile and leave a null clipName for FindCommand to compare.
    static constexpr std::array<VQRibbonCaptionButtonRow, kRowCount> kRows{{
        {VQWorkspaceIds::kPresentations, "mPresentationsButton"},
        {VQWorkspaceIds::kAuthoring, "mAuthoringButton"},
        {VQWorkspaceIds::kResources, "mResourcesButton"},
        {VQStepCommands::kRecentPresentations, "mRecentPresentationsButton"},
        {VQStepCommands::kSelectTheme, "mSelectThemeButton"},
        {VQStepCommands::kPresentation, "mPresentationButton"},
        {VQStepCommands::kPublish, "mPublishButton"},
        {VQWebCommands::kSupport, "mSupportButton"},
        {VQWebCommands::kTutorials, "mTutorialsButton"},
        {VQWebCommands::kCustomerSite, "mCustomerSiteButton"},
        {VQHelpCommands::kAbout, "mCaptionBar"},
    }};
    return kRows;
}

void VQRibbonCaptionButtons::SetClip(size_t row, VQRibbonCaptionClip* clip) {
    if (row >= kRowCount) return;
    // Forgetting the sent states makes the first update reach a new clip that cannot report its
    // own state.
    m_rows[row] = Row{clip, std::nullopt, std::nullopt};
}

int32_t VQRibbonCaptionButtons::FindCommand(const std::string& clipName) {
    for (const VQRibbonCaptionButtonRow& row : Rows()) {
        if (clipName == row.clipName) return row.commandId;
    }
    return 0;
}

void VQRibbonCaptionButtons::Enable(size_t row, bool enabled) {
    if (row >= kRowCount || !m_rows[row].clip) return;
    Row& entry = m_rows[row];
    bool disabled = false;
    // The clip's own value wins over the remembered one because the movie's script may have
    // changed it. An empty sentEnabled equals neither true nor false, so a first state is sent.
    if (entry.clip->GetBoolean("mDisabled", disabled)) {
        if (disabled == !enabled) return;
    } else if (entry.sentEnabled == enabled) {
        return;
    }
    entry.clip->Call("Enable", enabled);
    entry.sentEnabled = enabled;
}

void VQRibbonCaptionButtons::SetCheck(size_t row, bool checked) {
    if (row >= kRowCount || !m_rows[row].clip) return;
    Row& entry = m_rows[row];
    bool shown = false;
    // "mPressed" is read only when the clip has no boolean "mToggled".
    if (entry.clip->GetBoolean("mToggled", shown) || entry.clip->GetBoolean("mPressed", shown)) {
        if (shown == checked) return;
    } else if (entry.sentChecked == checked) {
        return;
    }
    entry.clip->Call("SetCheck", checked);
    entry.sentChecked = checked;
}

void VQRibbonCaptionButtons::UpdateCommands(
    const std::function<std::optional<std::pair<bool, bool>>(int32_t)>& state) {
    if (m_disabled) return;
    for (size_t row = 0; row < kRowCount; ++row) {
        if (!m_rows[row].clip) continue;
        const auto current = state(Rows()[row].commandId);
        if (!current) continue;
        Enable(row, current->first);
        SetCheck(row, current->second);
    }
}

void VQRibbonCaptionButtons::DisableAll() {
    m_disabled = true;
    for (Row& row : m_rows) {
        if (!row.clip) continue;
        row.clip->Call("Enable", false);
        bool disabled = false;
        // The read only tests that the member exists; its value is ignored, and a clip without it
        // gains none.
        if (row.clip->GetBoolean("mDisabled", disabled)) row.clip->SetBoolean("mDisabled", true);
        row.sentEnabled = false;
    }
}

void VQRibbonCaptionButtons::EnableAll() {
    m_disabled = false;
    for (Row& row : m_rows) {
        if (!row.clip) continue;
        row.clip->Call("Enable", true);
        bool disabled = false;
        if (row.clip->GetBoolean("mDisabled", disabled)) row.clip->SetBoolean("mDisabled", false);
        // Every clip is enabled here whatever its command's state; recording that lets the next
        // update disable one again.
        row.sentEnabled = true;
    }
}
