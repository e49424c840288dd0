#pragma once
// Benchmark scenes: filled and stroked paths of quadratic and straight segments in pixel
// coordinates, drawn both by our rasterizer and by cairo.

#include <cstdint>
#include <vector>

struct BenchSegment {
    bool curve;
    double cx, cy;  // control point of a curve
    double x, y;    // end point
    bool move = false;  // starts a new sub-path at x, y (the one before is closed)
};

struct BenchPath {
    double startX, startY;
    std::vector<BenchSegment> segments;  // each sub-path closed back to its start
    uint32_t fill;                       // 0xRRGGBBAA; alpha 0 with a stroke: stroke only
    int gradient;                        // 0 solid, 1 linear, 2 radial
    uint32_t fill2;                      // second gradient colour
    double gx0, gy0, gx1, gy1;           // gradient box
    double strokeWidth;                  // 0: no stroke
    uint32_t stroke;
    bool openStroke = false;             // stroke only, sub-paths left open
};

struct BenchScene {
    int width = 1280;
    int height = 720;
    std::vector<BenchPath> paths;
    // Shapes that mask every path (their union): drawn as a player draws a mask, into
    // records of its own that are not the rasterizer's. Empty: no mask.
    std::vector<BenchPath> masks;
};

// Many overlapping blobs with gradient and solid fills and strokes.
BenchScene MakeOverlapScene(int count, uint32_t seed);
// The overlap scene seen through a mask of maskCount small blobs spread over the frame
// (in four shapes of the mask's own).
BenchScene MakeMaskScene(int count, int maskCount, uint32_t seed);
// Many small glyph-like shapes with thin curves.
BenchScene MakeTextScene(int count, uint32_t seed);
// The count shapes of the corpus's movies with the most edges, each fitted into a tile of
// a grid over the frame (tiles overlap a little): their fills as even-odd paths and their
// lines as strokes. Empty when no corpus is found.
BenchScene MakeCorpusScene(const char* corpusDir, int count);

class VQRasterizer;
// Draws the scene with our rasterizer (DIB mode), whole target dirty; without render, only
// hands the edges over.
void DrawWithRasterizer(const BenchScene& scene, VQRasterizer& rasterizer, bool render = true);
// Draws it with cairo into an ARGB32 image surface of the scene's size.
void DrawWithCairo(const BenchScene& scene, void* cairoSurface);
