/*
 * Computes the page's rectangles once, in the constructor; the getters hand out the stored
 * results. The height gives the rows, the rows give the columns, and the columns decide whether
 * the buttons must narrow. PreviewRect and ShortenFolder need no layout object.
 */
#include "studio/shell/startpage/VQStartPageLayout.h"

#include <algorithm>

VQStartPageLayout::VQStartPageLayout(int32_t clientWidth, int32_t clientHeight, int32_t entryCount) {
    clientWidth = std::max(clientWidth, 0);
    clientHeight = std::max(clientHeight, 0);
    entryCount = std::max(entryCount, 0);
    const int32_t roomForRows = clientHeight - kBottomReserve - kTopMargin;
    m_rows = std::min(std::max(roomForRows, 0) / kRowStep, entryCount);
    if (entryCount > 0 && m_rows == 0) {
        // Never no buttons at all: one row, as high as there is room for.
        m_rows = 1;
        m_buttonHeight = std::clamp(roomForRows, kMinButtonHeight, kButtonHeight);
    }
    // Rounded up, so a last column may be part full. A client of 1400 by 700 with 5 entries has
    // room 614, so 2 rows and 3 columns; the buttons narrow to 458 and x0 becomes 7.
    m_columns = m_rows > 0 ? (entryCount + m_rows - 1) / m_rows : 0;
    if (m_columns > 0) {
        // Narrower buttons when the columns do not fit side by side; never below a pixel.
        const int32_t fitting = (clientWidth - kGap * m_columns - kGap) / m_columns;
        if (fitting < m_buttonWidth) m_buttonWidth = std::max(fitting, 1);
    }
    const int32_t stepX = m_buttonWidth + kGap;
    const int32_t stepY = m_buttonHeight + kGap;
    const int32_t x0 = (clientWidth - m_columns * stepX + kGap) / 2;
    for (int32_t i = 0; i < entryCount; ++i) {
        // With no entries the loop body does not run, so m_rows is at least 1 in these divisions.
        const int32_t column = i / m_rows, row = i % m_rows;
        m_buttons.push_back({x0 + column * stepX, kTopMargin + row * stepY, m_buttonWidth, m_buttonHeight});
    }
    const int32_t rowsBottom = kTopMargin + m_rows * stepY;
    // rowsBottom counts a gap below the last row, which is taken off again here.
    m_contentHeight = std::max(clientHeight, rowsBottom + kBottomReserve - kGap);
    const int32_t wideTop = m_contentHeight - kWideButtonHeight;
    m_newButton = {0, wideTop, clientWidth / 2, kWideButtonHeight};
    m_openButton = {clientWidth / 2, wideTop, clientWidth - clientWidth / 2, kWideButtonHeight};
}

VQLayoutRect VQStartPageLayout::PreviewRect(int32_t buttonHeight) {
    const int32_t height = std::max(buttonHeight - 8, 0);
    return {4, 4, height * 220 / 170, height};
}

std::string VQStartPageLayout::ShortenFolder(const std::string& folder,
                                             const std::function<bool(const std::string&)>& fits) {
    if (fits(folder)) return folder;
    const size_t last = folder.rfind('/');
    if (last == std::string::npos || last == 0) return folder;
    std::string head = folder.substr(0, last);
    const std::string tail = folder.substr(last + 1);
    std::string shortened = folder;
    while (true) {
        const size_t cut = head.rfind('/');
        if (cut == std::string::npos) break;
        // For "/a/b/c/d" the tries are "/a/b/.../d", "/a/.../d" and "/.../d"; the last is returned
        // even when it does not fit.
        head.resize(cut);
        shortened = head + "/.../" + tail;
        if (fits(shortened)) break;
    }
    return shortened;
}
