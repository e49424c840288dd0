/*
 * Plays a SWF movie without a player and draws a frame of it into an RGBA picture. Load() must
 * succeed first, since it makes the root object; PlayTo() then runs timeline frames, whose tags
 * call back into CreateChild() and RemoveRecordInstance() to keep a tree of objects by depth.
 * Render() splits the picture into tiles and draws that tree once for each. Objects with filters
 * or mixing blend modes go through DrawLayer(), which swaps the active rasterizer, render matrix
 * and off-screen root and puts them back. Definitions read that shared state through the stage
 * object they are handed.
 */
#include "VQSwfStage.h"

#include "VQStageTextField.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "render/filters/VQRenderSurfaceFilter.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/shape/VQShapeDrawing.h"
#include "render/surface/VQPixelSpans.h"
#include "swf/button/VQRenderButtonDef.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderFrame.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderRemoveObject.h"
#include "swf/text/VQRenderTextFieldDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

// Nesting deeper than this (a sprite that places itself) is not followed.
constexpr int kMaxNesting = 64;

// Builds a filter from the bytes kept in a placement record. A record that is not present, an
// unknown filter id or bytes that end too early give null, and ApplyPlacement() then leaves that
// filter out and keeps the others.
std::unique_ptr<VQRenderSurfaceFilter> MakeFilter(const VQRenderFilterRecord& record) {
    if (!record.present) return nullptr;
    std::unique_ptr<VQRenderSurfaceFilter> filter(VQRenderSurfaceFilter::Create(record.filterId));
    if (!filter) return nullptr;
    // The record is const, so the copy provides a writable buffer. It must outlive the archive
    // that reads from it.
    std::vector<uint8_t> bytes = record.bytes;
    VQMemoryFile file(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive archive(&file, VQArchive::load | VQArchive::swfTagMode);
    try {
        filter->ReadRecord(archive);
    } catch (const VQArchiveException&) {
        return nullptr;
    }
    return filter;
}

}  // namespace

// Instances.

VQStageObject::VQStageObject(VQSwfStage& stage, VQStageObject* parent, VQRenderDefinition* definition)
    : m_stage(stage), m_parent(parent), m_definition(definition) {
    // The lock is held for the life of the object and given back in the destructor.
    if (m_definition) {
        m_definition->Lock();
        m_sprite = VQDynamicCast<VQRenderSpriteDef>(m_definition);
        m_isButton = VQDynamicCast<VQRenderButtonDef>(m_definition) != nullptr;
    }
}

// Children go first, then the fill styles this definition made, and only then is the definition
// unlocked.
VQStageObject::~VQStageObject() {
    m_children.clear();
    VQDeleteRasterFillStyles(m_renderObject);
    if (m_definition) m_definition->Unlock();
}

VQRenderDefinition* VQStageObject::FindCharacterById(int32_t id) {
    return m_stage.m_dictionary ? m_stage.m_dictionary->GetDefinition(id) : nullptr;
}

VQRenderDisplayServices* VQStageObject::GetMovieRoot() { return m_stage.m_root.get(); }

// Changes only what the placement carries, apart from the depth. A later placement that moves an
// object can therefore give just a matrix and leave its colours, ratio and filters as they were.
void VQStageObject::ApplyPlacement(const VQRenderPlaceObject& placement) {
    m_depth = placement.GetDepth();
    if (placement.HasFlag(VQRenderPlaceObject::flagHasMatrix)) m_matrix = placement.GetMatrix();
    if (placement.HasFlag(VQRenderPlaceObject::flagHasColorTransform)) {
        m_colorTransform = placement.GetColorTransform();
        // DrawObject() looks at the identity flag to decide whether a transform is passed on at
        // all, so it has to match the new values.
        m_colorTransform.UpdateIdentityFlag();
    }
    if (placement.HasFlag(VQRenderPlaceObject::flagHasRatio)) {
        m_ratio = uint16_t(std::clamp<int32_t>(placement.GetRatio(), 0, 65535));
    }
    if (placement.HasFlag(VQRenderPlaceObject::flagHasClipDepth)) m_clipDepth = placement.GetClipDepth();
    if (placement.HasFlag(VQRenderPlaceObject::flagHasBlendMode)) {
        // Values past the last mode draw as normal.
        m_blendMode = placement.GetBlendMode() <= kBlendHardLight ? placement.GetBlendMode() : uint8_t(kBlendNormal);
    }
    if (placement.HasFlag(VQRenderPlaceObject::flagHasVisible)) m_visible = placement.GetVisible() != 0;
    // The new list replaces the old one, so a placement with the flag set and an empty list
    // removes the filters.
    if (placement.HasFlag(VQRenderPlaceObject::flagHasFilters)) {
        m_filters.clear();
        for (const VQRenderFilterRecord& record : placement.GetFilters()) {
            if (auto filter = MakeFilter(record)) m_filters.push_back(std::move(filter));
        }
    }
}

// Places, changes or replaces the object at one depth and returns it, or null when nothing was
// placed. Without a character the placement can only change what is already there; on an empty
// depth it does nothing.
VQRenderDisplayServices* VQStageObject::CreateChild(VQRenderPlaceObject& placement, bool, bool) {
    const int32_t depth = placement.GetDepth();
    auto it = m_children.find(depth);
    VQStageObject* existing = it == m_children.end() ? nullptr : it->second.get();
    const bool hasCharacter = placement.HasFlag(VQRenderPlaceObject::flagHasCharacter);
    const bool move = placement.HasFlag(VQRenderPlaceObject::flagMove);
    // An object already showing the same character is updated in place, whether or not the move
    // flag is set, so a sprite keeps its current frame and its children.
    if (existing && (!hasCharacter || (existing->m_definition &&
                                       existing->m_definition->GetId() == placement.GetCharacterId() && move) ||
                     (!move && existing->m_definition &&
                      existing->m_definition->GetId() == placement.GetCharacterId()))) {
        existing->ApplyPlacement(placement);
        return existing;
    }
    if (!hasCharacter) return nullptr;
    VQRenderDefinition* definition = FindCharacterById(placement.GetCharacterId());
    // A sprite or button that contains itself is shown once: placed twice in itself, each
    // level doubled the objects until the nesting limit.
    if (!definition || GetNesting() >= kMaxNesting || ShowsAbove(definition)) return nullptr;
    std::unique_ptr<VQStageObject> child;
    if (auto* field = VQDynamicCast<VQRenderTextFieldDef>(definition))
        child = std::make_unique<VQStageTextField>(m_stage, this, field);
    else
        child = std::make_unique<VQStageObject>(m_stage, this, definition);
    // This has to come before ApplyPlacement(), which then overwrites the copied values that the
    // new placement does give.
    if (existing && move) {
        // A move with a new character keeps what the placement does not give.
        child->m_matrix = existing->m_matrix;
        child->m_colorTransform = existing->m_colorTransform;
        child->m_ratio = existing->m_ratio;
        child->m_clipDepth = existing->m_clipDepth;
        child->m_blendMode = existing->m_blendMode;
    }
    child->ApplyPlacement(placement);
    // The plain pointer is still needed once the map owns the child. Storing it in the map
    // destroys the object that was at this depth.
    VQStageObject* raw = child.get();
    m_children[depth] = std::move(child);
    // A new sprite runs its first frame at once, so its contents are there in the frame that
    // places it.
    if (raw->m_sprite) raw->RunFrame(0);
    if (raw->m_isButton) raw->ShowButtonUpState();
    return raw;
}

int VQStageObject::RemoveRecordInstance(VQRenderRemoveObject& tag, int) {
    return m_children.erase(tag.GetDepth()) ? 1 : 0;
}

// Fills a button with the records of its up state, placed as ordinary children. Call it only when
// m_isButton is set, as the cast is not checked.
void VQStageObject::ShowButtonUpState() {
    auto* button = static_cast<VQRenderButtonDef*>(m_definition);
    for (const VQRenderButtonRecord& record : button->GetRecords()) {
        if (!(record.flags & VQRenderButtonRecord::stateUp)) continue;
        // Works on a copy, because the flags are changed: without the character flag CreateChild()
        // would place nothing on an empty depth.
        VQRenderPlaceObject placement(record.placement);
        placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasCharacter);
        CreateChild(placement, false, false);
    }
}

// Executes the tags of one frame on top of the present display list. It does not clear anything,
// so frames have to be run in order for the list to come out right.
void VQStageObject::RunFrame(int index) {
    if (!m_sprite) return;
    m_currentFrame = index;
    if (VQRenderFrame* frame = m_sprite->GetFrame(index)) frame->Execute(this, index, true);
}

// Moves this object and the sprites below it one frame on. Children that the new frame places are
// not in the list taken here, so they stay on their first frame until the next call.
void VQStageObject::AdvanceFrame() {
    // Children first, then the timeline's own next frame.
    std::vector<VQStageObject*> sprites;
    for (auto& [depth, child] : m_children) {
        if (child->m_sprite) sprites.push_back(child.get());
    }
    for (VQStageObject* child : sprites) child->AdvanceFrame();
    if (!m_sprite) return;
    const int count = m_sprite->GetFrameCount();
    // A timeline of a single frame stands still and keeps its children, which go on playing by
    // themselves.
    if (count <= 1) return;
    int next = m_currentFrame + 1;
    if (next >= count) {
        // Back to the first frame: the display list starts again.
        m_children.clear();
        next = 0;
    }
    // With three frames the index goes 0, 1, 2 and back to 0, where the first frame fills the
    // emptied list again.
    RunFrame(next);
}

// This is the tile's rasterizer, or the off-screen one while DrawLayer() is drawing an object's
// contents.
VQRasterizer* VQStageObject::GetActiveRasterizer() { return m_stage.m_activeRasterizer; }

// The exact form of the transform GetRenderMatrix() gives rounded. Both describe the current
// target, so DrawLayer() shifts them together.
bool VQStageObject::GetRenderTransform(double transform[6]) {
    std::copy_n(m_stage.m_renderTransform, 6, transform);
    return true;
}
VQRenderMatrix VQStageObject::GetRenderMatrix() { return m_stage.m_renderMatrix; }

// The walk stops below the object whose layer is being drawn. That object's mode is applied when
// the finished layer is composited, and would otherwise act on its contents as well.
uint8_t VQStageObject::GetBlendMode() {
    // The nearest blend mode up the tree (a clip's mode applies to everything inside it).
    for (VQStageObject* o = this; o && o != m_stage.m_offscreenRoot; o = o->m_parent) {
        if (o->m_blendMode) return o->m_blendMode;
    }
    return 0;
}

// The styles are made at the first request and kept for later ones. Drawing may link more records
// after the last, so the list is cut back to its counted length each time: with three styles the
// loop takes two steps and ends the list at the third.
VQRasterFillStyle* VQStageObject::GetRenderObject() {
    if (!m_renderObject && m_definition) {
        m_renderObject = m_definition->CreateRasterFillStyles(this);
        m_renderObjectLength = 0;
        for (VQRasterFillStyle* s = m_renderObject; s; s = s->next) ++m_renderObjectLength;
    }
    // Drawn as a mask again: its records end where they ended when made.
    VQRasterFillStyle* last = m_renderObject;
    for (int i = 1; last && i < m_renderObjectLength; ++i) last = last->next;
    if (last) last->next = nullptr;
    return m_renderObject;
}

// Counts this object too, so the root is at 1. An object at 63 can still get children, and one at
// 64 cannot.
int VQStageObject::GetNesting() const {
    int depth = 0;
    for (const VQStageObject* o = this; o; o = o->m_parent) ++depth;
    return depth;
}

bool VQStageObject::ShowsAbove(const VQRenderDefinition* definition) const {
    for (const VQStageObject* o = this; o; o = o->m_parent)
        if (o->m_definition == definition) return true;
    return false;
}

// The stage.

VQSwfStage::VQSwfStage() { m_rasterizer.SetSize(1, 1); }

// The objects unlock their definitions as they are destroyed, so they must go before the
// dictionary is released.
VQSwfStage::~VQSwfStage() {
    m_root.reset();
    if (m_dictionary) m_dictionary->Release();
}

// Reads the movie into a new dictionary, with the main timeline as definition -1. The root object
// is made only at the end, so after a failure PlayTo() and Render() find none and do nothing.
bool VQSwfStage::Load(const std::string& path, std::string& error) {
    m_dictionary = new VQRenderDictionary;
    m_dictionary->SetRefCounted();
    m_dictionary->AddRef();
    m_rootSprite = new VQRenderSpriteDef(-1, 0, m_dictionary);
    m_rootSprite->SetRefCounted();
    m_dictionary->SetDefinition(-1, m_rootSprite);
    VQRenderSWFFilter filter;
    if (!filter.LoadFile(VQString::FromUtf8(path), 1, nullptr, m_dictionary, m_rootSprite, false) ||
        filter.GetFrameRect().IsEmpty()) {
        // Only a failed read asks why: a file that cannot be opened says so.
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            std::fclose(file);
        } else {
            error = path + ": cannot open the movie: " + std::strerror(errno);
            return false;
        }
        const VQRenderSWFFilter::ReadError reason = filter.GetReadError();
        error = path + ": cannot read the movie: " +
                (reason == VQRenderSWFFilter::kNone ? "no movie data" : VQRenderSWFFilter::DescribeReadError(reason));
        return false;
    }
    m_frameRect = filter.GetFrameRect();
    m_frameCount = std::max(1, m_rootSprite->GetFrameCount());
    const uint32_t background = filter.GetBackgroundColor();
    // The low byte is the alpha, and the background is made opaque: 0x33669900 becomes 0x336699FF.
    // A value of zero gives white.
    m_background = background ? (background | 0xFF) : 0xFFFFFFFF;
    m_root = std::make_unique<VQStageObject>(*this, nullptr, m_rootSprite);
    return true;
}

// Frames count from 1 here and from 0 in the timeline: PlayTo(3) runs frame 0 and advances twice,
// ending at index 2. Zero runs nothing, and a number past the end wraps to the start.
void VQSwfStage::PlayTo(int frame) {
    if (!m_root) return;
    for (int i = 1; i <= frame; ++i) {
        if (i == 1) {
            m_root->RunFrame(0);
        } else {
            m_root->AdvanceFrame();
        }
    }
}

void VQSwfStage::Render(double scale, int factor) {
    m_notes.clear();
    if (!m_root) return;
    const double width = (m_frameRect.right - m_frameRect.left) / 20.0, height = (m_frameRect.bottom - m_frameRect.top) / 20.0;
    // Whole pixels of the stage; a part pixel at the edge is left out, as the player does.
    const double wantedWidth = std::max(1.0, std::floor(width * scale + 1e-6));
    // The small addition makes up for rounding in the product: 100 * 0.29 comes out just under 29
    // and would otherwise lose a whole pixel.
    const double wantedHeight = std::max(1.0, std::floor(height * scale + 1e-6));
    m_pixelWidth = int32_t(std::min<double>(wantedWidth, m_maxPictureSide));
    m_pixelHeight = int32_t(std::min<double>(wantedHeight, m_maxPictureSide));
    if (m_pixelWidth < wantedWidth || m_pixelHeight < wantedHeight) {
        char note[200];
        std::snprintf(note, sizeof note, "the picture would be %.0f x %.0f pixels; only its top-left %d x %d are drawn",
                      wantedWidth, wantedHeight, int(m_pixelWidth), int(m_pixelHeight));
        Note(note);
    }
    // Kept as 16.16 fixed point for the filters, so a scale of 1.5 is 98304.
    m_scale = int32_t(std::lround(scale * 65536));
    // Factors other than 1, 2 and 4 become 4. DrawLayer() turns sub-samples into pixels by
    // shifting, which needs a power of two.
    m_factor = factor == 1 || factor == 2 ? factor : 4;
    m_rasterizer.SetAntialiasFactor(m_factor);
    m_picture.assign(size_t(m_pixelWidth) * size_t(m_pixelHeight) * 4, 0);
    const bool fits = m_pixelWidth <= VQRasterizer::kMaxTargetSide && m_pixelHeight <= VQRasterizer::kMaxTargetSide;
    // A tile side that was set is used, but no less than 16; otherwise a picture that fits the
    // rasterizer is one tile. With a side of 256, a picture of 600 x 300 takes six tiles, the last
    // column 88 wide and the last row 44 high.
    const int32_t tile = m_tileSide > 0 ? std::max(m_tileSide, 16) : fits ? std::max(m_pixelWidth, m_pixelHeight) : kTileSide;
    for (int32_t top = 0; top < m_pixelHeight; top += tile) {
        for (int32_t left = 0; left < m_pixelWidth; left += tile) {
            RenderTile(left, top, std::min(tile, m_pixelWidth - left), std::min(tile, m_pixelHeight - top), scale);
        }
    }
    m_frameBitmaps.clear();
    m_offscreen.clear();
}

// Draws the whole tree again for one tile and copies the result to its place in the picture. Left,
// top, width and height are in pixels of the picture.
void VQSwfStage::RenderTile(int32_t left, int32_t top, int32_t width, int32_t height, double scale) {
    m_tileLeft = left, m_tileTop = top, m_tileWidth = width, m_tileHeight = height;
    m_rasterizer.SetSize(width, height);
    m_rasterizer.Reset();
    m_rasterizer.BeginFrame(0, 0, width * m_factor - 1, height * m_factor - 1);
    m_frameBitmaps.clear();
    m_offscreen.clear();
    // Twips to sub-samples of the tile, exactly, and as the nearest 16.16 matrix.
    const double exact = scale * m_factor / 20.0;
    // The offset moves the stage's corner to zero and then the tile's: at factor 4, a tile
    // starting at pixel 256 shifts everything by -1024 sub-samples.
    const double exactTx = -m_frameRect.left * exact - double(left) * m_factor;
    const double exactTy = -m_frameRect.top * exact - double(top) * m_factor;
    const double transform[6] = {exact, 0, 0, exact, exactTx, exactTy};
    std::copy_n(transform, 6, m_renderTransform);
    // At scale 1 and factor 4 a twip is 0.2 sub-samples, rounded here to 13107 / 65536. Over 20000
    // twips that comes to about 3999.94 instead of 4000, which is why the exact transform is kept
    // beside it.
    const int32_t a = int32_t(std::lround(exact * 65536.0));
    m_renderMatrix = VQRenderMatrix(a, 0, 0, a, int32_t(std::lround(exactTx)), int32_t(std::lround(exactTy)));
    m_activeRasterizer = &m_rasterizer;
    m_offscreenRoot = nullptr;

    VQRasterFillStyle* background = m_rasterizer.NewFillStyles(1);
    background->order = 0;
    VQPrepareSolid(*background, m_background, nullptr);
    // In sub-samples, a pixel beyond the tile on every side.
    const VQRect all(-m_factor, -m_factor, (width + 1) * m_factor, (height + 1) * m_factor);
    VQRenderShapeDef::RenderRectangle(m_rasterizer, all, VQRenderMatrix(), background, nullptr, false);

    DrawState state;
    DrawChildren(*m_root, state);
    m_rasterizer.Render();

    // Into the picture, with straight alpha.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = m_rasterizer.GetTargetRow(y);
        uint8_t* out = m_picture.data() + (size_t(top + y) * size_t(m_pixelWidth) + size_t(left)) * 4;
        for (int32_t x = 0; x < width; ++x, in += 4, out += 4) {
            const uint32_t alpha = in[3];
            // The rasterizer's colours are multiplied by alpha, so they are divided by it again:
            // 64 at alpha 128 becomes 127. Zero alpha gives black and avoids the division, and the
            // limit of 255 catches a colour larger than its alpha. The channels change from BGRA
            // to RGBA below.
            auto straight = [alpha](uint8_t c) {
                return alpha == 0 ? 0 : alpha == 255 ? c : uint8_t(std::min<uint32_t>(255, c * 255 / alpha));
            };
            out[0] = straight(in[2]);
            out[1] = straight(in[1]);
            out[2] = straight(in[0]);
            out[3] = uint8_t(alpha);
        }
    }
}

// Each message is kept once, since the same object can raise it in several tiles.
void VQSwfStage::Note(const std::string& note) {
    if (std::find(m_notes.begin(), m_notes.end(), note) == m_notes.end()) m_notes.push_back(note);
}

// Draws the children from the lowest depth up, keeping the masks that are in force. It relies on
// the map giving depths in rising order, as a mask has to be met before the objects it clips.
void VQSwfStage::DrawChildren(VQStageObject& object, const DrawState& state) {
    struct Mask {
        int32_t clipDepth;
        VQRasterFillStyle* head;
    };
    std::vector<Mask> masks;
    for (auto& [depth, child] : object.m_children) {
        // A mask covers its clip depth as well: one at depth 2 with clip depth 5 clips depths 3, 4
        // and 5 and is dropped at 6. Masks may end in a different order than they began, so the
        // whole list is searched.
        masks.erase(std::remove_if(masks.begin(), masks.end(), [&, depth = depth](const Mask& m) { return m.clipDepth < depth; }),
                    masks.end());
        // The newest mask is enough, because its head links to the mask that was in force when it
        // was made.
        VQRasterFillStyle* clip = masks.empty() ? state.clipChain : masks.back().head;
        // A hidden mask is skipped here too, so it clips nothing.
        if (!child->m_visible) continue;
        // Inside a mask the clip depth is ignored, and such a child simply adds its shapes to the
        // mask being made.
        if (child->m_clipDepth > 0 && !state.clip) {
            // A mask: its shapes become the clip layer of the depths up to its clip depth.
            VQRasterFillStyle* head = m_activeRasterizer->NewFillStyles(1);
            if (!head) continue;
            head->order = -1;
            head->clipChain = clip;
            DrawState maskState = state;
            maskState.clip = true;
            maskState.clipChain = head;
            DrawObject(*child, maskState);
            masks.push_back({child->m_clipDepth, head});
            continue;
        }
        DrawState childState = state;
        childState.clipChain = clip;
        DrawObject(*child, childState);
    }
}

// Combines the object's matrix and colours with its parent's, then draws it as a layer, as a group
// of children or as a single definition.
void VQSwfStage::DrawObject(VQStageObject& object, const DrawState& parent) {
    DrawState state = parent;
    object.m_matrix.Concat(state.matrix, parent.matrix);
    state.colorTransform = parent.colorTransform;
    state.colorTransform.Concat(object.m_colorTransform);
    // Filters, and a blend mode that mixes colours, work on the object's picture as a whole:
    // it is drawn off-screen first, then composited. The alpha and erase modes act on the
    // layer below through the object's own shapes, so those draw in place.
    const uint8_t mode = object.m_blendMode;
    // They need a layer to act on: outside one (no layered object above) they show nothing.
    if ((mode == kBlendAlpha || mode == kBlendErase) && !m_offscreenRoot && !parent.clip) return;
    const bool blendsAsPicture = mode > kBlendNormal && mode != kBlendAlpha && mode != kBlendErase;
    // While a mask is being made only shapes count, so filters and blend modes are passed over.
    if ((!object.m_filters.empty() || blendsAsPicture) && !parent.clip) {
        DrawLayer(object, state);
        return;
    }
    if (object.HasChildren()) {
        DrawChildren(object, state);
        return;
    }
    if (!object.m_definition) return;
    // A null transform means the colours stay as they are. Mask shapes get null as well, since
    // their colours do not show.
    const VQRenderColorTransform* transform = state.colorTransform.isIdentity || state.clip ? nullptr : &state.colorTransform;
    object.m_definition->Render(&object, state.matrix, transform, state.clip, state.clipChain, nullptr);
}

// Limits one axis of a layer, in pixels with the tile starting at 0, to the tile and the room
// allowed on each side. For a tile of 200 with room 10, the span -50 to 300 becomes -10 to 210.
// False means nothing is left to draw.
bool VQSwfStage::LayerSpan(int64_t& low, int64_t& high, int64_t size, int64_t roomBefore, int64_t roomAfter,
                           bool& cut) {
    low = std::max(low, -roomBefore);
    high = std::min(high, size + roomAfter);
    if (high <= low) return false;
    const int64_t side = VQRasterizer::kMaxTargetSide;
    if (high - low > side) {
        // What lies furthest from the tile goes, alike on both sides where there is room.
        const int64_t spare = (side - std::min(size, side)) / 2;
        // If the limit were 1000 and the tile 600, spare would be 200, and a span of -500 to 1100
        // would become -200 to 800. A span that starts nearer the tile leaves its unused room to
        // the far side.
        low = std::max(low, -spare);
        high = std::min(high, low + side);
        // Only ever set here and never cleared, so one flag serves both axes.
        cut = true;
    }
    return true;
}

// Gives the box of an object and its descendants in sub-samples of the current target, found by
// joining the boxes of the definitions at the ends of the tree. The matrix passed in must already
// include the object's own.
VQRect VQSwfStage::DeviceBounds(VQStageObject& object, const VQRenderMatrix& matrix) {
    VQRect bounds;
    if (object.HasChildren()) {
        for (auto& [depth, child] : object.m_children) {
            VQRenderMatrix m;
            child->m_matrix.Concat(m, matrix);
            bounds.UnionWith(DeviceBounds(*child, m));
        }
        return bounds;
    }
    if (!object.m_definition) return bounds;
    VQRect local;
    // A shape is asked for its bounds at the object's ratio, since a morph changes its outline
    // with it.
    if (auto* shape = VQDynamicCast<VQRenderShapeDef>(object.m_definition)) {
        shape->GetBoundsAt(local, object.m_ratio);
    } else {
        object.m_definition->GetBounds(local);
    }
    if (local.IsEmpty()) return bounds;
    VQRenderMatrix device;
    matrix.Concat(device, m_renderMatrix);
    device.TransformRect(bounds, local);
    return bounds;
}

// Draws an object into a bitmap of its own, runs its filters over that and places the result on
// the active rasterizer as one picture. The state's matrix and colours already include the
// object's own.
void VQSwfStage::DrawLayer(VQStageObject& object, const DrawState& state) {
    // Device bounds in pixels, grown by what the filters need.
    VQRect sub = DeviceBounds(object, state.matrix);
    if (sub.IsEmpty()) return;
    VQPoint margin(0, 0);
    for (const auto& filter : object.m_filters) filter->GrowMargin(margin);
    // Both factors are 16.16, so the product is shifted by 32 to get whole pixels: a margin of 4.5
    // at scale 2 gives 9, and two more are added as slack.
    const int64_t mx = (int64_t(margin.x) * m_scale >> 32) + 2, my = (int64_t(margin.y) * m_scale >> 32) + 2;
    const int shift = m_factor == 4 ? 2 : m_factor == 2 ? 1 : 0;
    // The shift rounds down, also below zero, so the right and bottom sides get one more pixel to
    // cover a part pixel. At factor 4, sub-samples -5 to 10 become pixels -2 to 3 before the
    // margin.
    const int64_t left = (int64_t(sub.left) >> shift) - mx, top = (int64_t(sub.top) >> shift) - my;
    const int64_t right = (int64_t(sub.right) >> shift) + mx + 1, bottom = (int64_t(sub.bottom) >> shift) + my + 1;
    // Only what can show is drawn: the tile, grown by the filters' margin at the sides of
    // the stage and by kLayerRoom at the sides the tile shares with other tiles, so that
    // filters that reach no further draw the same on both sides of a seam.
    int64_t l = left, t = top, r = right, b = bottom;
    bool cut = false;
    if (!LayerSpan(l, r, m_tileWidth, m_tileLeft == 0 ? mx : kLayerRoom,
                   m_tileLeft + m_tileWidth == m_pixelWidth ? mx : kLayerRoom, cut) ||
        !LayerSpan(t, b, m_tileHeight, m_tileTop == 0 ? my : kLayerRoom,
                   m_tileTop + m_tileHeight == m_pixelHeight ? my : kLayerRoom, cut)) {
        return;
    }
    if (cut) {
        Note("an object's filters reach further than an off-screen picture of " +
             std::to_string(VQRasterizer::kMaxTargetSide) +
             " pixels a side holds; its filter effects are cut short at the edges of the picture");
    }
    const int32_t w = int32_t(r - l), h = int32_t(b - t);

    auto offscreen = std::make_unique<VQRasterizer>();
    offscreen->SetBitmapMode(true);
    offscreen->SetAntialiasFactor(m_factor);
    offscreen->EnsureSize(w, h);
    VQRasterizer* savedRasterizer = m_activeRasterizer;
    const VQRenderMatrix savedMatrix = m_renderMatrix;
    double savedTransform[6];
    std::copy_n(m_renderTransform, 6, savedTransform);
    // Moves the layer's top-left pixel to the origin of the off-screen target: with l at 10 and
    // factor 4 everything shifts by -40 sub-samples. The rounded matrix below gets the same shift,
    // or the two would disagree.
    m_renderTransform[4] -= double(l * m_factor);
    m_renderTransform[5] -= double(t * m_factor);
    VQStageObject* savedRoot = m_offscreenRoot;
    m_activeRasterizer = offscreen.get();
    m_renderMatrix.tx = int32_t(m_renderMatrix.tx - l * m_factor);
    m_renderMatrix.ty = int32_t(m_renderMatrix.ty - t * m_factor);
    // Marks that a layer is open: alpha and erase objects inside now have something to act on, and
    // GetBlendMode() stops its walk here.
    m_offscreenRoot = &object;
    DrawState inner = state;
    // The masks outside belong to the outer target. They are applied to the finished picture
    // instead, through the clip chain of its style.
    inner.clipChain = nullptr;
    if (object.HasChildren()) {
        DrawChildren(object, inner);
    } else if (object.m_definition) {
        const VQRenderColorTransform* transform = inner.colorTransform.isIdentity ? nullptr : &inner.colorTransform;
        object.m_definition->Render(&object, inner.matrix, transform, false, nullptr, nullptr);
    }
    // The layer is finished before the saved state returns, because the filters need its pixels
    // and the next object draws on the outer target again.
    offscreen->Render();
    m_activeRasterizer = savedRasterizer;
    m_renderMatrix = savedMatrix;
    std::copy_n(savedTransform, 6, m_renderTransform);
    m_offscreenRoot = savedRoot;

    auto bitmap = std::make_unique<VQRenderBitmap>();
    bitmap->Assign(offscreen->GetTargetBitmap());
    // Filters run in list order, each on the result of the one before. The object's colour
    // transform is already in the pixels by now.
    for (const auto& filter : object.m_filters) filter->Apply(*bitmap, m_scale, m_scale);
    bitmap->SetTransparency(VQAnyPixelTransparent(*bitmap));

    // The filtered picture goes on the stage pixel for pixel.
    VQRasterFillStyle* style = m_activeRasterizer->NewFillStyles(1);
    if (!style) return;
    style->order = m_activeRasterizer->NextOrder() * 65536;
    style->owner = &object;
    style->clipChain = state.clipChain;
    // A layer has done its work once drawn; it goes on as a normal picture.
    const uint8_t mode = object.GetBlendMode();
    style->blendMode = mode == kBlendLayer ? uint8_t(kBlendNormal) : mode;
    // One texel covers one pixel, which is m_factor sub-samples. At factor 4 with l at -3, texel 5
    // lands on sub-sample 20 - 12 = 8, the start of pixel 2.
    const VQRenderMatrix texelToSubSample(m_factor << 16, 0, 0, m_factor << 16, int32_t(l * m_factor), int32_t(t * m_factor));
    const VQRenderMatrix identity;
    VQPrepareBitmapSampling(*m_activeRasterizer, *style, bitmap.get(), texelToSubSample, identity,
                            VQRasterFillStyle::kKindClippedBitmap, nullptr);
    VQFinishStyleOpacity(*style);
    const VQRect box(int32_t(l * m_factor), int32_t(t * m_factor), int32_t(r * m_factor), int32_t(b * m_factor));
    VQRenderShapeDef::RenderRectangle(*m_activeRasterizer, box, identity, style, nullptr, false);
    // The style was prepared from a plain pointer to the bitmap, and the target is rendered only
    // later, so both are kept until the next tile starts or Render() ends.
    m_frameBitmaps.push_back(std::move(bitmap));
    m_offscreen.push_back(std::move(offscreen));
}
