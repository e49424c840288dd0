#pragma once
// A modal box showing a live picture (a movie) above an OK button the picture's width:
// the client paints the picture's pixels, asks for rectangles to be painted again as
// they change, and gets the pointer's moves and the left button over the picture.
// Everything runs on the loop's thread; tickers keep running while the box is up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class VQToolkitFrame;

class VQToolkitMovieBoxClient {
public:
    virtual ~VQToolkitMovieBoxClient() = default;
    // The picture's pixels of a rectangle as 24-bit RGB rows, stride bytes apart.
    virtual void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) = 0;
    // event: 3 move, 4 button down, 5 button up; x, y in picture pixels.
    virtual void OnMouse(int32_t x, int32_t y, int event, bool leftDown) = 0;
};

class VQToolkitMovieBox {
public:
    VQToolkitMovieBox(VQToolkitFrame* parent, const std::string& title, int32_t width, int32_t height,
                      VQToolkitMovieBoxClient& client);
    ~VQToolkitMovieBox();
    VQToolkitMovieBox(const VQToolkitMovieBox&) = delete;
    VQToolkitMovieBox& operator=(const VQToolkitMovieBox&) = delete;

    // Paints this part of the picture again soon (nothing before the box runs).
    void Repaint(int32_t x, int32_t y, int32_t width, int32_t height);
    // Shows the box and returns when it is closed (OK, Return or Escape).
    void RunModal();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
