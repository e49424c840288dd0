#pragma once
// The brushed-steel picture behind the own looks' bars, stretched once into a buffer of
// the look's size. The picture is read through a loader the first time it is needed;
// a picture that cannot be read is remembered as missing and not asked for again (the
// bars then show the buffer's plain colour under their gradients).

#include <functional>
#include <memory>

#include "studio/shell/looks/VQLookSurface.h"

class VQLookPicture {
public:
    // Reads the picture; false when there is none.
    using Loader = std::function<bool(VQLookSurface& picture)>;
    explicit VQLookPicture(Loader loader) : m_loader(std::move(loader)) {}

    // The buffer of width x height pixels with the picture stretched over it; null when
    // the size is empty.
    const VQLookSurface* GetBuffer(int32_t width, int32_t height);
    bool IsMissing() const { return m_state == State::missing; }
    int GetLoadCount() const { return m_loads; }

private:
    enum class State { notLoaded, loaded, missing };
    Loader m_loader;
    State m_state = State::notLoaded;
    int m_loads = 0;
    VQLookSurface m_picture;
    VQLookSurface m_buffer;
    bool m_stretched = false;
};

// The plain colour of a buffer whose picture is missing.
constexpr uint32_t kLookMissingPictureRgb = 0x808080;
