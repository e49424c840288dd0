#pragma once
// The players' About box movie (built-in resource 315, made from resources/players):
// played in a player of its own, its text fields "mMajorVersion" and "mBuild" set to
// "Version " plus the product's major version and "Build " plus the build text, and
// drawn once for the box to show.

#include <cstdint>
#include <memory>

#include "foundation/geometry/VQRect.h"
#include "foundation/text/VQString.h"
#include "players/view/VQPlayerStartup.h"

class VQRenderer;

class VQAboutMovie {
public:
    static constexpr uint32_t kResourceId = 315;

    VQAboutMovie();
    ~VQAboutMovie();
    VQAboutMovie(const VQAboutMovie&) = delete;
    VQAboutMovie& operator=(const VQAboutMovie&) = delete;

    // Plays the movie of the program's resources and draws it; false when the resource
    // is missing or not a movie.
    bool Load(const VQPlayerVersion& version);
    // The movie's size in whole pixels.
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The text of one of the movie's text fields (empty when it has none of that name).
    VQString GetFieldText(const char16_t* name) const;
    bool CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const;

private:
    std::unique_ptr<VQRenderer> m_player;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
