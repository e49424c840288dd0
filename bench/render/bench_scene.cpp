#include "bench_scene.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <random>

#include "render/raster/VQRasterizer.h"
#include "render/styles/VQFillStyle.h"

namespace {

constexpr double kSubSamples = 4 * 65536.0;

// std::lround(pixels * kSubSamples) without the library call (the scenes' coordinates are
// converted once a frame, as a player's are by its transforms): the conversion to an
// integer truncates, and the remainder is exact.
int32_t Fixed(double pixels) {
    const double v = pixels * kSubSamples;
    const int64_t t = int64_t(v);
    const double rest = v - double(t);
    return int32_t(t + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0));
}

BenchPath Blob(std::mt19937& rng, double cx, double cy, double radius, int points) {
    std::uniform_real_distribution<double> jitter(0.6, 1.2);
    BenchPath path{};
    const double step = 2 * M_PI / points;
    auto at = [&](double angle, double r) { return std::pair(cx + std::cos(angle) * r, cy + std::sin(angle) * r); };
    auto [sx, sy] = at(0, radius * jitter(rng));
    path.startX = sx, path.startY = sy;
    for (int i = 1; i <= points; ++i) {
        auto [ex, ey] = i == points ? std::pair(sx, sy) : at(i * step, radius * jitter(rng));
        auto [kx, ky] = at((i - 0.5) * step, radius * jitter(rng) * 1.3);
        path.segments.push_back({i % 3 != 0, kx, ky, ex, ey});
    }
    return path;
}

}  // namespace

BenchScene MakeOverlapScene(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    BenchScene scene;
    std::uniform_real_distribution<double> x(0, scene.width), y(0, scene.height), r(20, 160);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int i = 0; i < count; ++i) {
        const double cx = x(rng), cy = y(rng), radius = r(rng);
        BenchPath path = Blob(rng, cx, cy, radius, 6 + pick(rng) % 6);
        path.fill = uint32_t(rng()) | (pick(rng) < 60 ? 0xFF : 0x80);
        path.fill2 = uint32_t(rng()) | 0xFF;
        path.gradient = pick(rng) < 50 ? 1 + pick(rng) % 2 : 0;
        path.gx0 = cx - radius, path.gy0 = cy - radius, path.gx1 = cx + radius, path.gy1 = cy + radius;
        path.strokeWidth = pick(rng) < 30 ? 1 + pick(rng) % 6 : 0;
        path.stroke = uint32_t(rng()) | 0xFF;
        scene.paths.push_back(path);
    }
    return scene;
}

BenchScene MakeMaskScene(int count, int maskCount, uint32_t seed) {
    BenchScene scene = MakeOverlapScene(count, seed);
    std::mt19937 rng(seed + 1);
    std::uniform_real_distribution<double> x(0, scene.width), y(0, scene.height), r(8, 40);
    for (int i = 0; i < maskCount; ++i) {
        BenchPath path = Blob(rng, x(rng), y(rng), r(rng), 10);
        path.fill = 0x000000FF;
        path.gradient = 0;
        path.strokeWidth = 0;
        scene.masks.push_back(path);
    }
    return scene;
}

BenchScene MakeTextScene(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    BenchScene scene;
    std::uniform_int_distribution<int> pick(0, 99);
    const int columns = 120;
    for (int i = 0; i < count; ++i) {
        const double size = 6 + pick(rng) % 9;
        const double cx = 8 + (i % columns) * 10.5, cy = 10 + (i / columns) * 16.0;
        BenchPath path = Blob(rng, cx, cy, size / 2, 5 + pick(rng) % 4);
        path.fill = 0x101010FF;
        path.gradient = 0;
        path.strokeWidth = pick(rng) < 20 ? 0.5 : 0;
        path.stroke = 0x303030FF;
        scene.paths.push_back(path);
    }
    return scene;
}

void DrawWithRasterizer(const BenchScene& scene, VQRasterizer& r, bool render) {
    r.Reset();
    r.BeginFrame(0, 0, scene.width * 4 - 1, scene.height * 4 - 1);
    // White background.
    VQRasterFillStyle* background = r.NewFillStyles(1);
    background->fillKind = VQRasterFillStyle::kKindSolid;
    background->SetColorWord(0xFFFFFFFF);
    background->order = 0;
    auto edge = [&](VQRasterFillStyle* fill, VQRasterFillStyle* stroke, double x0, double y0, double x1, double y1,
                    const BenchSegment* curve) {
        VQRasterEdge e;
        e.styleA = fill;
        e.start = VQPoint(Fixed(x0), Fixed(y0));
        e.end = VQPoint(Fixed(x1), Fixed(y1));
        if (curve) {
            e.control = VQPoint(Fixed(curve->cx), Fixed(curve->cy));
            e.flags = VQRasterEdge::kCurve;
        }
        r.AddEdge(e, stroke);
    };
    edge(background, nullptr, -1, -1, -1, scene.height + 1, nullptr);
    edge(background, nullptr, scene.width + 1, scene.height + 1, scene.width + 1, -1, nullptr);
    auto addOutline = [&](const BenchPath& path, VQRasterFillStyle* fill, VQRasterFillStyle* stroke) {
        double sx = path.startX, sy = path.startY, px = sx, py = sy;
        auto close = [&] {
            if (fill && (px != sx || py != sy)) edge(fill, nullptr, px, py, sx, sy, nullptr);
        };
        for (const BenchSegment& s : path.segments) {
            if (s.move) {
                close();
                sx = px = s.x, sy = py = s.y;
                continue;
            }
            edge(fill, stroke, px, py, s.x, s.y, s.curve ? &s : nullptr);
            px = s.x, py = s.y;
        }
        close();
    };
    // The mask: a head record from the pool and the records of the mask's own shapes (a
    // few, each filling many of the mask's blobs), kept from frame to frame as a display
    // object keeps its shape's records.
    VQRasterFillStyle* clipChain = nullptr;
    if (!scene.masks.empty()) {
        constexpr size_t kMaskRecords = 4;
        static thread_local std::vector<std::unique_ptr<VQRasterFillStyle>> maskRecords;
        while (maskRecords.size() < kMaskRecords) maskRecords.push_back(std::make_unique<VQRasterFillStyle>());
        clipChain = r.NewFillStyles(1);
        clipChain->order = -1;
        VQRasterFillStyle* last = clipChain;
        for (size_t i = 0; i < kMaskRecords; ++i) {
            VQRasterFillStyle* record = maskRecords[i].get();
            record->Init();
            record->order = -1;
            last->next = record;
            last = record;
        }
        for (size_t i = 0; i < scene.masks.size(); ++i)
            addOutline(scene.masks[i], maskRecords[i % kMaskRecords].get(), nullptr);
    }
    int order = 1;
    for (const BenchPath& path : scene.paths) {
        VQRasterFillStyle* styles = r.NewFillStyles(2);
        VQRasterFillStyle* fill = &styles[0];
        VQRasterFillStyle* stroke = nullptr;
        fill->clipChain = styles[1].clipChain = clipChain;
        fill->order = order << 16;
        fill->fillKind = VQRasterFillStyle::kKindSolid;
        fill->SetColorWord(path.fill);
        if (path.gradient) {
            VQFillStyleGradient g;
            g.SetCount(2);
            g.SetRecordColor(0, path.fill);
            g.SetRecordColor(1, path.fill2);
            g.SetRatio(1, 255);
            VQRasterFillContext* context = r.NewFillContext();
            g.BuildRamp(g.GetRecordColors(), context->ramp, true);
            const double width = path.gx1 - path.gx0, cx = (path.gx0 + path.gx1) / 2, cy = (path.gy0 + path.gy1) / 2;
            // Gradient space: the box maps onto -0x400000 .. 0x400000.
            const double scale = 2.0 * 0x400000 / width;
            context->fixedMatrix = VQRenderMatrix(int32_t(scale / 256 * 65536), 0, 0, int32_t(scale / 256 * 65536),
                                                  int32_t(-cx * scale), int32_t(-cy * scale));
            fill->ramp = context->ramp;
            fill->context = context;
            fill->fillKind = path.gradient == 1 ? VQRasterFillStyle::kKindLinearGradient
                                                : VQRasterFillStyle::kKindRadialGradient;
            fill->flags |= VQRasterFillStyle::kNeedsSampling;
            if ((path.fill & 0xFF) != 0xFF) fill->flags |= VQRasterFillStyle::kNotOpaque;
        }
        if (path.strokeWidth > 0) {
            stroke = &styles[1];
            stroke->order = (order << 16) + 1;
            stroke->fillKind = VQRasterFillStyle::kKindSolid;
            stroke->SetColorWord(path.stroke);
            stroke->strokeWidth = int32_t(std::lround(path.strokeWidth * 4 * VQRasterFillStyle::kStrokeUnit));
        }
        // A stroke-only path draws no fill; a filled one closes each sub-path.
        addOutline(path, path.openStroke ? nullptr : fill, stroke);
        ++order;
    }
    if (render) r.Render();
}

void DrawWithCairo(const BenchScene& scene, void* surfaceHandle) {
    auto* surface = static_cast<cairo_surface_t*>(surfaceHandle);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    auto trace = [cr](const BenchPath& path, bool close) {
        cairo_move_to(cr, path.startX, path.startY);
        double px = path.startX, py = path.startY;
        for (const BenchSegment& s : path.segments) {
            if (s.move) {
                if (close) cairo_close_path(cr);
                cairo_move_to(cr, s.x, s.y);
            } else if (s.curve) {
                // The quadratic as a cubic.
                cairo_curve_to(cr, px + 2.0 / 3 * (s.cx - px), py + 2.0 / 3 * (s.cy - py), s.x + 2.0 / 3 * (s.cx - s.x),
                               s.y + 2.0 / 3 * (s.cy - s.y), s.x, s.y);
            } else {
                cairo_line_to(cr, s.x, s.y);
            }
            px = s.x, py = s.y;
        }
        if (close) cairo_close_path(cr);
    };
    if (!scene.masks.empty()) {
        cairo_new_path(cr);
        for (const BenchPath& mask : scene.masks) trace(mask, true);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    auto rgba = [](uint32_t c, double& r, double& g, double& b, double& a) {
        r = (c >> 24) / 255.0, g = ((c >> 16) & 0xFF) / 255.0, b = ((c >> 8) & 0xFF) / 255.0, a = (c & 0xFF) / 255.0;
    };
    for (const BenchPath& path : scene.paths) {
        cairo_new_path(cr);
        trace(path, !path.openStroke);
        double r, g, b, a;
        cairo_pattern_t* pattern = nullptr;
        if (path.gradient) {
            const double cx = (path.gx0 + path.gx1) / 2, cy = (path.gy0 + path.gy1) / 2;
            pattern = path.gradient == 1 ? cairo_pattern_create_linear(path.gx0, cy, path.gx1, cy)
                                         : cairo_pattern_create_radial(cx, cy, 0, cx, cy, (path.gx1 - path.gx0) / 2);
            rgba(path.fill, r, g, b, a);
            cairo_pattern_add_color_stop_rgba(pattern, 0, r, g, b, a);
            rgba(path.fill2, r, g, b, a);
            cairo_pattern_add_color_stop_rgba(pattern, 1, r, g, b, a);
            cairo_set_source(cr, pattern);
        } else {
            rgba(path.fill, r, g, b, a);
            cairo_set_source_rgba(cr, r, g, b, a);
        }
        if (path.openStroke) {
            rgba(path.stroke, r, g, b, a);
            cairo_set_source_rgba(cr, r, g, b, a);
            cairo_set_line_width(cr, path.strokeWidth);
            cairo_stroke(cr);
        } else if (path.strokeWidth > 0) {
            cairo_fill_preserve(cr);
            rgba(path.stroke, r, g, b, a);
            cairo_set_source_rgba(cr, r, g, b, a);
            cairo_set_line_width(cr, path.strokeWidth);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        if (pattern) cairo_pattern_destroy(pattern);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}
