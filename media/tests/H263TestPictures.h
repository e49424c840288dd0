#pragma once
// Pictures for the H.263 encoder tests, in YUV 4:2:0 at a size of whole macroblocks.

#include <cmath>
#include <cstdint>
#include <vector>

struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> planes[3];

    TestPicture(int w, int h) : width(w), height(h) {
        planes[0].assign(size_t(w) * size_t(h), 0);
        planes[1].assign(size_t(w / 2) * size_t(h / 2), 128);
        planes[2].assign(size_t(w / 2) * size_t(h / 2), 128);
    }
    uint8_t& Y(int x, int y) { return planes[0][size_t(y) * size_t(width) + size_t(x)]; }
    const uint8_t* Plane(int i) const { return planes[i].data(); }

    // A flat picture.
    static TestPicture Flat(int w, int h, uint8_t y, uint8_t cb = 128, uint8_t cr = 128) {
        TestPicture p(w, h);
        std::fill(p.planes[0].begin(), p.planes[0].end(), y);
        std::fill(p.planes[1].begin(), p.planes[1].end(), cb);
        std::fill(p.planes[2].begin(), p.planes[2].end(), cr);
        return p;
    }

    // Noise that repeats nowhere, shifted by (dx, dy): picture(x, y) = noise(x - dx, y - dy).
    static TestPicture Noise(int w, int h, int dx, int dy) {
        TestPicture p(w, h);
        auto noise = [](int x, int y) {
            uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            v = (v ^ (v >> 13)) * 0x5bd1e995u;
            return uint8_t(40 + (v >> 24) % 176);
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.Y(x, y) = noise(x - dx, y - dy);
        return p;
    }

    // A smooth texture of waves, shifted by (dx, dy): no period repeats within the
    // search's reach, so its match lies at the bottom of one wide valley, as in filmed
    // pictures (unlike the noise, whose match shows nowhere but at the match itself).
    static TestPicture Texture(int w, int h, int dx, int dy) {
        TestPicture p(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double u = x - dx, v = y - dy;
                const double value = 128 + 45 * std::sin(0.2 * u + 0.07 * v) + 35 * std::cos(0.17 * v - 0.06 * u) +
                                     20 * std::sin(0.13 * u) * std::cos(0.11 * v + 1.0);
                p.Y(x, y) = uint8_t(std::lround(value));
            }
        }
        return p;
    }

    // Frame t of a moving scene: a gradient sky, a textured disc that travels, soft noise.
    static TestPicture Scene(int w, int h, int t) {
        TestPicture p(w, h);
        double cx = w * 0.3 + 2.5 * t, cy = h * 0.4 + 1.25 * t, radius = h * 0.25;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double v = 60 + 100.0 * y / h + 20 * std::sin(x * 0.05);
                double d = std::hypot(x - cx, y - cy);
                if (d < radius) v = 150 + 60 * std::sin((x - cx) * 0.4) * std::cos((y - cy) * 0.3);
                uint32_t n = uint32_t(x) * 2654435761u ^ uint32_t(y + 7 * t) * 40503u;
                v += double((n >> 13) % 7) - 3;
                p.Y(x, y) = uint8_t(std::lround(std::fmin(235, std::fmax(16, v))));
            }
        }
        for (int y = 0; y < h / 2; ++y) {
            for (int x = 0; x < w / 2; ++x) {
                bool inDisc = std::hypot(2 * x - cx, 2 * y - cy) < radius;
                p.planes[1][size_t(y * (w / 2) + x)] = uint8_t(inDisc ? 90 : 110 + 30 * x / w);
                p.planes[2][size_t(y * (w / 2) + x)] = uint8_t(inDisc ? 180 : 130 - 20 * y / h);
            }
        }
        return p;
    }
};
