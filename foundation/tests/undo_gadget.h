#pragma once
// A small undoable model class with one property of every recorded kind, written the
// way model classes of the system write their setters.

#include <cstring>
#include <vector>

#include "foundation/text/VQString.h"
#include "foundation/undo/VQUndoObject.h"

class Gadget : public VQUndoObject {
public:
    enum Property : int32_t {
        kWidth = 1000,
        kHeight,
        kVisible,
        kScale,
        kPartner,
        kHandle,
        kOrigin,
        kBounds,
        kExtent,
        kLabel,
        kStops,
        kBlob,
        kSprite,
        kAlign,
    };

    explicit Gadget(int* liveCount = nullptr) : m_live(liveCount) {
        if (m_live) ++*m_live;
    }
    ~Gadget() override {
        if (m_partner) m_partner->Release();
        if (m_sprite) m_sprite->Release();
        if (m_live) --*m_live;
    }

    void SetWidth(int32_t v, bool merge = true) {
        if (v == width) return;
        RecordIntChange(width, kWidth, u"Width", merge);
        width = v;
        NotifyChange(kWidth, nullptr);
    }
    void SetHeight(int32_t v, bool merge = true) {
        if (v == height) return;
        RecordIntChange(height, kHeight, u"Height", merge);
        height = v;
        NotifyChange(kHeight, nullptr);
    }
    void SetVisible(bool v) {
        if (v == visible) return;
        RecordBoolChange(visible, kVisible);
        visible = v;
        NotifyChange(kVisible);
    }
    // A byte with more than two values, recorded by the byte recorder.
    void SetAlign(uint8_t v) {
        if (v == align) return;
        RecordBoolChange(align, kAlign);
        align = v;
        NotifyChange(kAlign);
    }
    void SetScale(double v) {
        if (v == scale) return;
        RecordDoubleChange(scale, kScale);
        scale = v;
        NotifyChange(kScale);
    }
    // Holds a reference on its partner.
    void SetPartner(VQUndoObject* v) {
        if (v == m_partner) return;
        RecordObjectChange(m_partner, kPartner);
        if (v) v->AddRef();
        if (m_partner) m_partner->Release();
        m_partner = v;
        NotifyChange(kPartner, v);
    }
    VQUndoObject* GetPartner() const { return m_partner; }
    void SetHandle(void* v) {
        if (v == handle) return;
        RecordPointerChange(handle, kHandle);
        handle = v;
        NotifyChange(kHandle);
    }
    void SetOrigin(int32_t x, int32_t y) {
        if (x == origin[0] && y == origin[1]) return;
        RecordPointChange(origin, kOrigin);
        origin[0] = x;
        origin[1] = y;
        NotifyChange(kOrigin);
    }
    void SetBounds(const int32_t (&v)[4]) {
        if (std::memcmp(v, bounds, sizeof(bounds)) == 0) return;
        RecordRectChange(bounds, kBounds);
        std::memcpy(bounds, v, sizeof(bounds));
        NotifyChange(kBounds);
    }
    void SetExtent(int32_t w, int32_t h) {
        if (w == extent[0] && h == extent[1]) return;
        RecordSizeChange(extent, kExtent);
        extent[0] = w;
        extent[1] = h;
        NotifyChange(kExtent);
    }
    void SetLabel(const char16_t* v) {
        if (label == v) return;
        RecordStringChange(label.c_str(), kLabel);
        label = v;
        NotifyChange(kLabel);
    }
    void SetStops(const std::vector<int32_t>& v) {
        if (v == stops) return;
        RecordIntArrayChange(stops.data(), uint32_t(stops.size()), kStops);
        stops = v;
        NotifyChange(kStops);
    }
    void SetBlob(const std::vector<uint8_t>& v) {
        if (v == blob) return;
        RecordBytesChange(blob.data(), uint32_t(blob.size()), kBlob);
        blob = v;
        NotifyChange(kBlob);
    }
    // Stands in for a sprite definition: a held reference recorded as kind 20.
    void SetSprite(VQUndoObject* v) {
        if (v == m_sprite) return;
        RecordSpriteDefChange(m_sprite, kSprite);
        if (v) v->AddRef();
        if (m_sprite) m_sprite->Release();
        m_sprite = v;
        NotifyChange(kSprite, v);
    }
    VQUndoObject* GetSprite() const { return m_sprite; }

    void ApplyUndo(VQUndoData* e) override {
        switch (e->GetPropertyId()) {
            case kWidth: SetWidth(e->GetInt()); break;
            case kHeight: SetHeight(e->GetInt()); break;
            case kVisible: SetVisible(e->GetBool()); break;
            case kAlign: SetAlign(e->GetByte()); break;
            case kScale: SetScale(e->GetDouble()); break;
            case kPartner: SetPartner(e->GetObjectValue()); break;
            case kHandle: SetHandle(e->GetPointer()); break;
            case kOrigin: SetOrigin(e->GetIntAt(0), e->GetIntAt(1)); break;
            case kBounds: {
                int32_t v[4] = {e->GetIntAt(0), e->GetIntAt(1), e->GetIntAt(2), e->GetIntAt(3)};
                SetBounds(v);
                break;
            }
            case kExtent: SetExtent(e->GetIntAt(0), e->GetIntAt(1)); break;
            case kLabel: SetLabel(e->GetString()); break;
            case kStops: SetStops(std::vector<int32_t>(e->GetInts(), e->GetInts() + e->GetCount())); break;
            case kBlob: {
                auto* p = static_cast<const uint8_t*>(e->GetBytes());
                SetBlob(std::vector<uint8_t>(p, p + e->GetCount()));
                break;
            }
            case kSprite: SetSprite(e->GetSpriteDef()); break;
            default: break;
        }
    }

    int32_t width = 0;
    int32_t height = 0;
    bool visible = false;
    uint8_t align = 0;
    double scale = 1.0;
    void* handle = nullptr;
    int32_t origin[2] = {0, 0};
    int32_t bounds[4] = {0, 0, 0, 0};
    int32_t extent[2] = {0, 0};
    VQString label;
    std::vector<int32_t> stops;
    std::vector<uint8_t> blob;

private:
    int* m_live;
    VQUndoObject* m_partner = nullptr;
    VQUndoObject* m_sprite = nullptr;
};

// A reference-counted gadget held by the test (one reference).
inline Gadget* NewGadget(int* liveCount = nullptr) {
    auto* g = new Gadget(liveCount);
    g->SetRefCounted();
    g->AddRef();
    return g;
}
