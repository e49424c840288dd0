/*
 * Reports the view's place and picture to the window tests through files named in the environment.
 * The owner calls BeforeTick, lets the tick run with OnRepaint noting any painting, then calls
 * AfterTick, which compares the two flags to decide whether the picture has settled. A new place
 * also makes the picture due again.
 */
#include "players/window/VQViewTestFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Writes the bytes to a new file beside path and renames it over path.
void TestFileReplace(const std::string& path, const std::string& header, const std::vector<uint8_t>& body) {
    const std::string temporary = path + ".new";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) return;
    bool written = fwrite(header.data(), 1, header.size(), file) == header.size();
    if (!body.empty()) written = written && fwrite(body.data(), 1, body.size(), file) == body.size();
    // The old file is replaced only when every write and the close succeeded; otherwise the last
    // complete one stays.
    if (fclose(file) == 0 && written) std::rename(temporary.c_str(), path.c_str());
}

}  // namespace

VQViewTestFiles::VQViewTestFiles() {
    if (const char* place = getenv("VQ_TEST_VIEW_PLACE_FILE")) m_placeFile = place;
    if (const char* picture = getenv("VQ_TEST_VIEW_PICTURE_FILE")) m_pictureFile = picture;
}

void VQViewTestFiles::AfterTick(int32_t x, int32_t y, int32_t width, int32_t height, const CopyPixels& copyPixels) {
    if (!m_placeFile.empty()) WritePlace(x, y, width, height);
    // A due picture waits through ticks that paint. The changed flag starts out true, so the first
    // quiet tick writes one even without a repaint.
    if (m_pictureFile.empty() || !m_pictureChanged || m_paintedSinceTick) return;
    m_pictureChanged = false;
    WritePicture(width, height, copyPixels);
}

void VQViewTestFiles::WritePlace(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t place[4] = {x, y, width, height};
    if (std::equal(place, place + 4, m_lastPlace)) return;
    std::copy(place, place + 4, m_lastPlace);
    // The place changed: so did what the window shows.
    m_pictureChanged = true;
    TestFileReplace(m_placeFile,
                    std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                        std::to_string(height) + "\n",
                    {});
}

void VQViewTestFiles::WritePicture(int32_t width, int32_t height, const CopyPixels& copyPixels) {
    if (width <= 0 || height <= 0) return;
    // Three bytes a pixel without row padding: 640 by 480 takes 921600 bytes with a stride of
    // 1920. Widening before multiplying keeps the product out of 32-bit arithmetic.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    copyPixels(0, 0, width, height, rgb.data(), size_t(width) * 3);
    TestFileReplace(m_pictureFile, "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n", rgb);
}
