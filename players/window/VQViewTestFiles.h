#pragma once
// What the window tests read of a running player, written only when they ask for it in
// the environment:
// - VQ_TEST_VIEW_PLACE_FILE: the view's place on the screen ("x y width height"),
//   whenever it changes;
// - VQ_TEST_VIEW_PICTURE_FILE: the view's whole picture as the player drew it (binary
//   PPM), once the view has painted and a tick has then passed without painting, so the
//   tests compare the window with the player's own picture of a settled moment.
// Each file is written beside and renamed over, so a reader never sees half of one.

#include <cstdint>
#include <functional>
#include <string>

class VQViewTestFiles {
public:
    // copyPixels: the view's pixels of a rectangle as RGB rows (x, y, width, height, rows,
    // stride), as the window paints them.
    using CopyPixels = std::function<void(int32_t, int32_t, int32_t, int32_t, uint8_t*, size_t)>;

    // Reads the two variables.
    VQViewTestFiles();
    bool IsActive() const { return !m_placeFile.empty() || !m_pictureFile.empty(); }

    // The view asked for a repaint.
    void OnRepaint() { m_paintedSinceTick = m_pictureChanged = true; }
    // Before a tick; after it, with the view's place and size.
    void BeforeTick() { m_paintedSinceTick = false; }
    void AfterTick(int32_t x, int32_t y, int32_t width, int32_t height, const CopyPixels& copyPixels);

private:
    void WritePlace(int32_t x, int32_t y, int32_t width, int32_t height);
    void WritePicture(int32_t width, int32_t height, const CopyPixels& copyPixels);

    std::string m_placeFile;
    std::string m_pictureFile;
    int32_t m_lastPlace[4] = {-1, -1, -1, -1};
    bool m_paintedSinceTick = false;
    bool m_pictureChanged = true;
};
