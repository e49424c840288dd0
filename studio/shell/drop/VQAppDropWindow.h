#pragma once
// The base of the Studio's list-like child windows that receive drags (the asset and
// scene thumbnails, the act window, the recent-file window): the window's drop target
// turns the drag's callbacks into six hooks a window may override. The defaults accept
// nothing, so a drag over such a window shows the no-drop pointer and a drop changes
// nothing.

#include <cstdint>

// Drop effects.
namespace VQDropEffect {
constexpr uint32_t kNone = 0, kCopy = 1, kMove = 2, kLink = 4;
}

// The data of a drag, as the toolkit offers it (formats by name).
class VQDropData {
public:
    virtual ~VQDropData() = default;
    virtual bool HasFormat(const char* name) const = 0;
};

class VQAppDropWindow {
public:
    virtual ~VQAppDropWindow() = default;
    virtual uint32_t OnDropEnter(const VQDropData& /*data*/, uint32_t /*keyState*/, int32_t /*x*/, int32_t /*y*/) {
        return VQDropEffect::kNone;
    }
    virtual void OnDropLeave() {}
    virtual uint32_t OnDropOver(const VQDropData& /*data*/, uint32_t /*keyState*/, int32_t /*x*/, int32_t /*y*/) {
        return VQDropEffect::kNone;
    }
    virtual bool OnDropData(const VQDropData& /*data*/, uint32_t /*effect*/, int32_t /*x*/, int32_t /*y*/) {
        return false;
    }
    // The focus came from (went to) another window; the toolkit has handled it already.
    virtual void OnFocusGained(const void* /*previous*/) {}
    virtual void OnFocusLost(const void* /*next*/) {}
};

// The drop target of one window: registered while the window exists, it hands every
// callback of a drag to that window's hooks.
class VQAppDropTarget {
public:
    explicit VQAppDropTarget(VQAppDropWindow& window) : m_window(window) {}
    uint32_t OnDragEnter(const VQDropData& data, uint32_t keyState, int32_t x, int32_t y) {
        return m_window.OnDropEnter(data, keyState, x, y);
    }
    uint32_t OnDragOver(const VQDropData& data, uint32_t keyState, int32_t x, int32_t y) {
        return m_window.OnDropOver(data, keyState, x, y);
    }
    bool OnDrop(const VQDropData& data, uint32_t effect, int32_t x, int32_t y) {
        return m_window.OnDropData(data, effect, x, y);
    }
    void OnDragLeave() { m_window.OnDropLeave(); }

private:
    VQAppDropWindow& m_window;
};
