// The renderer's side of the SWF layer's hooks: fill-style records for display objects,
// clip chains, video frames, and the bitmap and shape questions of the dictionary. They
// are installed when the library is loaded.

#include "render/bitmap/VQRenderBitmapDef.h"
#include "render/raster/VQRasterizer.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/shape/VQShapeDrawing.h"
#include "swf/core/VQRenderCharacterHooks.h"
#include "swf/core/VQRenderDrawingHooks.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {

class DrawingHooks : public VQRenderDrawingHooks {
public:
    VQRasterFillStyle* CreateFillStyle(VQRenderDisplayServices* owner) override {
        auto* records = new VQRasterFillStyle[1];
        records[0].owner = owner;
        return records;
    }

    void TerminateChain(VQRasterFillStyle* record) override {
        if (record) record->next = nullptr;
    }

    void AppendToChain(VQRasterFillStyle* head, VQRasterFillStyle* record) override {
        if (!head || !record) return;
        VQRasterFillStyle* last = head;
        for (int guard = 0; guard < (1 << 20); ++guard) {
            if (last == record) return;
            if (!last->next) break;
            last = last->next;
        }
        if (last != record) last->next = record;
    }

    VQRasterFillStyle* NextMaskStyle(VQRasterFillStyle* record) override { return record ? record + 1 : nullptr; }

    bool RenderVideo(VQRenderVideoStreamDef& stream, VQRenderDisplayServices* displayObject,
                     const VQRenderMatrix& matrix, const VQRenderColorTransform* colorTransform,
                     VQRasterFillStyle* clipChain) override {
        VQRenderDrawTarget* target = VQRenderDrawTarget::From(displayObject);
        VQRasterizer* rasterizer = target ? target->GetActiveRasterizer() : nullptr;
        const VQRenderBitmap* frame = target ? target->GetVideoFrame() : nullptr;
        if (!rasterizer || !frame || frame->IsEmpty()) return false;
        const VQDeviceTransform device = VQDeviceTransform::For(matrix, *target);
        VQRasterFillStyle* style = rasterizer->NewFillStyles(1);
        if (!style) return false;
        style->order = rasterizer->NextOrder() * 65536;
        style->owner = displayObject;
        style->clipChain = clipChain;
        style->blendMode = target->GetBlendMode();
        // The frame fills the stream's width x height in pixels from the origin.
        const int32_t width = stream.GetWidth() * 20, height = stream.GetHeight() * 20;
        const VQRenderMatrix frameToTwips(int32_t((int64_t(width) << 16) / std::max(1, frame->GetWidth())), 0, 0,
                                          int32_t((int64_t(height) << 16) / std::max(1, frame->GetHeight())), 0, 0);
        VQPrepareBitmapSampling(*rasterizer, *style, frame, frameToTwips, device, VQRasterFillStyle::kKindClippedBitmap,
                                colorTransform);
        VQFinishStyleOpacity(*style);
        VQRenderShapeDef::RenderRectangle(*rasterizer, VQRect(0, 0, width, height), device, style, nullptr, false);
        return true;
    }
};

class CharacterHooks : public VQRenderCharacterHooks {
public:
    VQRenderDefinition* CreateBitmap(const VQMemoryDIB& dib, int32_t id, VQRenderDictionary& dictionary) override {
        auto* bitmap = new VQRenderBitmapDef(id, &dictionary, dib, true, false);
        if (bitmap->GetTagBody().empty()) {
            delete bitmap;
            return nullptr;
        }
        bitmap->SetRefCounted();
        return bitmap;
    }

    VQRenderDefinition* MakeSelfContainedBitmap(VQRenderDefinition& bits, VQRenderDefinition*) override {
        auto* bitmap = VQDynamicCast<VQRenderBitmapDef>(&bits);
        if (!bitmap) return nullptr;
        auto* copy = static_cast<VQRenderBitmapDef*>(bitmap->Clone());
        if (copy->GetTagCode() != VQRenderBitmapDef::kTagJPEG2) {
            delete copy;
            return nullptr;
        }
        return copy;
    }

    bool IsSingleBitmapRectangle(VQRenderDefinition& shape) override {
        auto* s = VQDynamicCast<VQRenderShapeDef>(&shape);
        if (!s) return false;
        s->Lock();
        const bool single = s->IsSingleBitmapRect();
        s->Unlock();
        return single;
    }
};

DrawingHooks g_drawingHooks;
CharacterHooks g_characterHooks;

struct Installer {
    Installer() {
        VQRenderDrawingHooks::Install(&g_drawingHooks);
        VQRenderCharacterHooks::Install(&g_characterHooks);
    }
};
const Installer g_installer;

}  // namespace
