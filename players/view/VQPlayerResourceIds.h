#pragma once
// The players' own built-in resources (made from resources/players at build time): the
// About box movie and the pointer images of the player's cursor kinds.

#include <cstdint>

namespace VQPlayerResourceIds {
// The About box movie (a SWF movie).
constexpr uint32_t kAboutMovie = 315;
inline constexpr const char16_t* kMovieType = u"SWF";
// Pointer images: PNG pictures whose magenta (#FF00FF) pixels are transparent, with the
// hot spot given beside each.
inline constexpr const char16_t* kCursorType = u"CURSOR";
constexpr uint32_t kTextCursor = 312;   // the text I-beam (player kind 3)
constexpr uint32_t kHandCursor = 313;   // the pointing hand (kind 1)
constexpr uint32_t kGrabCursor = 314;   // the third pointer, hot spot at its centre (kind 2)
struct HotSpot {
    uint32_t id;
    int x, y;
};
inline constexpr HotSpot kHotSpots[] = {{kTextCursor, 8, 8}, {kHandCursor, 6, 1}, {kGrabCursor, 8, 8}};
}  // namespace VQPlayerResourceIds
