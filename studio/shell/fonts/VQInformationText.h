#pragma once
// The information text window's geometry without the window: the pop-up label that the
// timeline shows values in while the user drags. It sizes itself to its text ("Empty"
// when there is none) with a 3-pixel margin each side, and pops up with its top edge at
// the point and its horizontal centre on it; it is never clamped to its owner.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class VQInformationText {
public:
    static constexpr int32_t kMargin = 3;     // each side: the size is text + 6
    static constexpr int32_t kTextOffset = 2;  // where the text is drawn

    // measure: the text's width and height in the shared regular user-interface font.
    explicit VQInformationText(std::function<void(const std::string&, int32_t&, int32_t&)> measure)
        : m_measure(std::move(measure)) {
        SetText(std::string());
    }

    // Stores the text and sizes the window to it.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The window's top left corner for a pop-up at (x, y) (both in the same pixels).
    void PopUpPosition(int32_t x, int32_t y, int32_t& left, int32_t& top) const {
        left = x - m_width / 2;
        top = y;
    }

private:
    std::function<void(const std::string&, int32_t&, int32_t&)> m_measure;
    std::string m_text;
    int32_t m_width = 0, m_height = 0;
};
