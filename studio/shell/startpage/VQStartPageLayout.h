#pragma once
// Where the start page puts its buttons: the recent documents as large buttons filled
// column by column from the top, centred across the page, and the two wide buttons
// ("New Presentation", "Open Presentation") side by side along the bottom 60 pixels.
//
// A page too low for one row of full-height buttons still shows one row: the buttons
// shrink down to kMinButtonHeight, and below that the page is taller than the window
// (GetContentHeight) and scrolls.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct VQLayoutRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const VQLayoutRect&) const = default;
};

class VQStartPageLayout {
public:
    static constexpr int32_t kTopMargin = 6;
    static constexpr int32_t kGap = 6;
    static constexpr int32_t kButtonWidth = 658;
    static constexpr int32_t kButtonHeight = 200;
    static constexpr int32_t kRowStep = kButtonHeight + kGap;
    // The wide buttons' strip and the space kept above it.
    static constexpr int32_t kWideButtonHeight = 60;
    static constexpr int32_t kBottomReserve = 80;
    static constexpr int32_t kMinButtonHeight = 48;

    // Lays out entryCount (0 to 8) buttons in a client area of width by height.
    VQStartPageLayout(int32_t clientWidth, int32_t clientHeight, int32_t entryCount);

    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetButtonWidth() const { return m_buttonWidth; }
    int32_t GetButtonHeight() const { return m_buttonHeight; }
    // The recent-document buttons in entry order.
    const std::vector<VQLayoutRect>& GetButtons() const { return m_buttons; }
    VQLayoutRect GetNewButton() const { return m_newButton; }
    VQLayoutRect GetOpenButton() const { return m_openButton; }
    // The height the page needs; more than the client height when it must scroll.
    int32_t GetContentHeight() const { return m_contentHeight; }

    // The preview window inside a recent-document button of that height: at (4, 4), its
    // height the button's less 8 and its width that height x 220 / 170.
    static VQLayoutRect PreviewRect(int32_t buttonHeight);

    // A folder shortened until fits says yes: its start, "/.../" and its last folder,
    // cutting folders off the start's end one by one; the folder itself when it fits or
    // when nothing more can be cut.
    static std::string ShortenFolder(const std::string& folder, const std::function<bool(const std::string&)>& fits);

private:
    int32_t m_rows = 0, m_columns = 0;
    int32_t m_buttonWidth = kButtonWidth, m_buttonHeight = kButtonHeight;
    std::vector<VQLayoutRect> m_buttons;
    VQLayoutRect m_newButton, m_openButton;
    int32_t m_contentHeight = 0;
};
