#pragma once
// SWF publishing: the presentation as a stand-alone SWF movie (version 8) that any Flash
// Player plays, and an HTML page beside it that embeds it (VQFlashPage.h).
//
// The movie is the publish dictionary built for a SWF (the player movie with the scene
// classes, the scene pictures and the theme pieces in use) written from its root sprite
// with the presentation's background colour and a frame of (0, 0) to (stage width - 1,
// stage height - 1) twips, compressed ("CWS") unless it is below 1025 bytes.
//
// Both files are written like a save: a new file beside the target, renamed over it when
// complete. The page is written only after the movie was, so that it never names a movie
// that is not there.

#include <cstdint>
#include <string>
#include <vector>

struct VQPublishContext;
struct VQPublishFailure;

namespace VQPublishFlash {

// The movie's bytes; false (with the reason) when the publish dictionary cannot be built
// or the movie cannot be written. Given embeddedMovies (sharing, whose service does not
// take them), a presentation whose movie would carry an embedded SWF movie is refused:
// false, *embeddedMovies set and the reason the user is told (string 20052).
bool BuildFlashMovie(const VQPublishContext& context, std::vector<uint8_t>& out, VQPublishFailure* failure = nullptr,
                     bool* embeddedMovies = nullptr);
// Writes the movie to path (a Linux path) and then its page; true when both were written.
bool WriteFlashMovie(const VQPublishContext& context, const std::string& path, VQPublishFailure* failure = nullptr);
// Writes the page for the SWF at swfPath with the background colour (RGBA).
bool WriteFlashHtmlPage(const std::string& swfPath, uint32_t backgroundRgba, VQPublishFailure* failure = nullptr);

}  // namespace VQPublishFlash
