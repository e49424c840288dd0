#pragma once
// A headless stage for rendering movies without scripts: it loads a SWF movie, plays the
// display list of its timelines (place and remove records, depths, clip depths, colour
// transforms, ratios, blend modes, filters, nested sprites and buttons in their up state)
// frame by frame, and draws a frame with the rasterizer.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "render/raster/VQRasterizer.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "swf/core/VQRenderServices.h"
#include "swf/transform/VQRenderColorTransform.h"
#include "swf/transform/VQRenderMatrix.h"

class VQRenderDefinition;
class VQRenderDictionary;
class VQRenderSpriteDef;
class VQRenderSurfaceFilter;
class VQSwfStage;

// One instance on the display list.
class VQStageObject : public VQRenderDisplayServices, public VQRenderDrawTarget {
public:
    VQStageObject(VQSwfStage& stage, VQStageObject* parent, VQRenderDefinition* definition);
    ~VQStageObject() override;
    VQStageObject(const VQStageObject&) = delete;
    VQStageObject& operator=(const VQStageObject&) = delete;

    // Applies a place record's fields (matrix, colour transform, ratio, ...).
    void ApplyPlacement(const VQRenderPlaceObject& placement);
    // Moves a sprite to its next frame (the last loops back to the first).
    void AdvanceFrame();
    // Runs frame index of the sprite's timeline.
    void RunFrame(int index);

    // VQRenderDisplayServices
    VQRenderPlayerServices* GetPlayer() override { return nullptr; }
    VQRenderDefinition* FindCharacterById(int32_t id) override;
    VQRenderDisplayServices* GetMovieRoot() override;
    bool IsMovieClip() const override { return m_sprite != nullptr; }
    VQRenderDisplayServices* CreateChild(VQRenderPlaceObject& placement, bool keepDepth, bool absoluteDepth) override;
    int RemoveRecordInstance(VQRenderRemoveObject& tag, int flags) override;
    void QueueActions(VQRenderDoAction&) override {}
    void FeedStreamBlock(VQRenderSoundStreamBlock*, int, bool) override {}
    void SetStreamSoundHead(VQRenderSoundStreamHead&, int, bool) override {}

    // VQRenderDrawTarget
    VQRasterizer* GetActiveRasterizer() override;
    VQRenderMatrix GetRenderMatrix() override;
    uint8_t GetBlendMode() override;
    VQRasterFillStyle* GetRenderObject() override;
    uint16_t GetRatio() override { return m_ratio; }
    bool GetRenderTransform(double transform[6]) override;

    VQRenderDefinition* GetDefinition() const { return m_definition; }
    const std::map<int32_t, std::unique_ptr<VQStageObject>>& GetChildren() const { return m_children; }
    const VQRenderMatrix& GetMatrix() const { return m_matrix; }
    const VQRenderColorTransform& GetColorTransform() const { return m_colorTransform; }
    int32_t GetDepth() const { return m_depth; }
    int32_t GetClipDepth() const { return m_clipDepth; }
    bool IsVisible() const { return m_visible; }
    const std::vector<std::unique_ptr<VQRenderSurfaceFilter>>& GetFilters() const { return m_filters; }
    uint8_t GetOwnBlendMode() const { return m_blendMode; }
    bool HasChildren() const { return m_sprite != nullptr || m_isButton; }

private:
    friend class VQSwfStage;
    void ShowButtonUpState();
    // How many instances deep this one sits (1 for the root).
    int GetNesting() const;
    // Whether this object or one above it shows the definition.
    bool ShowsAbove(const VQRenderDefinition* definition) const;

    VQSwfStage& m_stage;
    VQStageObject* m_parent;
    VQRenderDefinition* m_definition;  // locked while the instance lives
    VQRenderSpriteDef* m_sprite = nullptr;
    bool m_isButton = false;
    int m_currentFrame = -1;
    std::map<int32_t, std::unique_ptr<VQStageObject>> m_children;
    VQRenderMatrix m_matrix;
    VQRenderColorTransform m_colorTransform;
    uint16_t m_ratio = 0;
    int32_t m_depth = 0;
    int32_t m_clipDepth = 0;
    uint8_t m_blendMode = 0;
    bool m_visible = true;
    std::vector<std::unique_ptr<VQRenderSurfaceFilter>> m_filters;
    VQRasterFillStyle* m_renderObject = nullptr;
    int m_renderObjectLength = 0;
};

class VQSwfStage {
public:
    // The largest picture drawn, in pixels a side; a larger one is cut (and a note says so).
    static constexpr int32_t kMaxPictureSide = 16384;
    // A picture larger than the rasterizer's largest target is drawn in tiles of this many
    // pixels a side (one that fits is drawn whole). An off-screen layer may reach this far
    // beyond a tile's sides that it shares with other tiles, half of what the largest
    // target leaves beside a tile: so a filter reaching less far draws the same on either
    // side of a seam.
    static constexpr int32_t kTileSide = 2048;
    static constexpr int32_t kLayerRoom = (VQRasterizer::kMaxTargetSide - kTileSide) / 2;

    VQSwfStage();
    ~VQSwfStage();

    // Reads a movie; false with a message when it cannot be read.
    bool Load(const std::string& path, std::string& error);
    // Plays frames 1 .. frame (1-based) of the root timeline.
    void PlayTo(int frame);
    // Draws the current frame at the given scale into a picture of the stage's size times
    // scale (at most kMaxPictureSide a side), tile by tile, anti-aliased on factor x factor
    // sub-samples a pixel (4; 2 and 1 draw as the lower qualities of the player do).
    void Render(double scale, int factor = 4);
    // The frame as RGBA bytes with straight alpha, rows from the top.
    const std::vector<uint8_t>& GetRGBA() const { return m_picture; }
    // What the last Render had to leave out (a picture larger than kMaxPictureSide, filters
    // reaching further than an off-screen layer can hold), one sentence each.
    const std::vector<std::string>& GetNotes() const { return m_notes; }
    // The span [low, high) of an off-screen layer along one axis, in pixels of a tile of
    // size pixels: cut to the tile grown by roomBefore and roomAfter, then to at most the
    // rasterizer's largest target (setting cut). False when nothing of it is left.
    static bool LayerSpan(int64_t& low, int64_t& high, int64_t size, int64_t roomBefore, int64_t roomAfter, bool& cut);

    // Smaller tiles and pictures (tests).
    void SetTileSide(int32_t side) { m_tileSide = std::clamp(side, 0, kTileSide); }
    void SetMaxPictureSide(int32_t side) { m_maxPictureSide = std::clamp(side, 1, kMaxPictureSide); }

    int GetFrameCount() const { return m_frameCount; }
    const VQRect& GetFrameRect() const { return m_frameRect; }
    int32_t GetPixelWidth() const { return m_pixelWidth; }
    int32_t GetPixelHeight() const { return m_pixelHeight; }
    VQRenderDictionary* GetDictionary() const { return m_dictionary; }

private:
    friend class VQStageObject;
    struct DrawState {
        VQRenderMatrix matrix;
        VQRenderColorTransform colorTransform;
        VQRasterFillStyle* clipChain = nullptr;
        bool clip = false;
    };
    // Draws the tile of the picture at (left, top) pixels, width x height.
    void RenderTile(int32_t left, int32_t top, int32_t width, int32_t height, double scale);
    // Adds a note once.
    void Note(const std::string& note);
    void DrawObject(VQStageObject& object, const DrawState& state);
    void DrawChildren(VQStageObject& object, const DrawState& state);
    void DrawLayer(VQStageObject& object, const DrawState& state);
    VQRect DeviceBounds(VQStageObject& object, const VQRenderMatrix& matrix);

    VQRenderDictionary* m_dictionary = nullptr;
    VQRenderSpriteDef* m_rootSprite = nullptr;
    std::unique_ptr<VQStageObject> m_root;
    VQRect m_frameRect;
    int m_frameCount = 0;
    uint32_t m_background = 0xFFFFFFFF;
    int32_t m_pixelWidth = 0;
    int32_t m_pixelHeight = 0;
    int32_t m_scale = 65536;
    int m_factor = 4;
    int32_t m_tileSide = 0;  // 0: whole pictures that fit the target, kTileSide otherwise
    int32_t m_maxPictureSide = kMaxPictureSide;
    // The tile being drawn, in pixels of the picture.
    int32_t m_tileLeft = 0, m_tileTop = 0, m_tileWidth = 0, m_tileHeight = 0;
    std::vector<uint8_t> m_picture;
    std::vector<std::string> m_notes;

    VQRasterizer m_rasterizer;
    // What the instances draw into at the moment (the stage, or an off-screen bitmap).
    VQRasterizer* m_activeRasterizer = &m_rasterizer;
    // While an object is drawn off-screen (for its filters or blend mode): that object (its
    // blend mode and those above it apply when the picture is composited, not inside it).
    VQStageObject* m_offscreenRoot = nullptr;
    VQRenderMatrix m_renderMatrix;
    double m_renderTransform[6] = {1, 0, 0, 1, 0, 0};  // the same in full precision
    std::vector<std::unique_ptr<VQRasterizer>> m_offscreen;
    std::vector<std::unique_ptr<VQRenderBitmap>> m_frameBitmaps;
};
