#pragma once
// A built-in movie as the headless player draws it: the players' renderer without a
// window, none of the Studio's own drawing code (its splash, About box and movie
// windows) in between. The window tests compare what the Studio shows with it, with a
// tolerance for anti-aliasing: a movie drawn at another place, scale or opacity differs
// from it.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/VQStringTable.h"
#include "player/core/VQRenderer.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "player/text/VQRenderActionTextField.h"
#include "players/tests/gui_support.h"

namespace gui_headless {

// A root text field's name and the text the program writes into it.
using FieldText = std::pair<const char16_t*, std::string>;

// The picture's size for a stage of that size in pixels.
using PictureSize = std::function<std::pair<int32_t, int32_t>(double stageWidth, double stageHeight)>;

// A picture with its alpha kept (straight, not premultiplied): for a movie the program
// lays over its own drawing, where only the movie's own pixels can be compared.
struct RgbaPicture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int32_t x, int32_t y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

// What a test does to the movie after its first frame (the program's own writes).
using PrepareMovie = std::function<void(VQHeadlessPlayer&)>;

// The movie (a resource) played for its first frame, prepared, played for framesAfter
// more, drawn at the size given (the stage scaled to fill it) with the player's high
// quality; an empty picture when the movie cannot be read. The movie is written into
// folder first: the headless player reads files.
inline RgbaPicture HeadlessMovieRgba(uint32_t id, const char16_t* type, const std::string& folder,
                                     const PictureSize& size, const PrepareMovie& prepare, int framesAfter = 1) {
    RgbaPicture picture;
    const VQResourceData* resource = VQFindResource(id, type);
    if (!resource) return picture;
    const std::string path = folder + "/movie-" + std::to_string(id) + ".swf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(resource->data), resource->size);
    VQHeadlessPlayer player;
    std::string error;
    if (!player.Load(path, error)) return picture;
    player.PlayFrames(1);
    if (prepare) prepare(player);
    player.PlayFrames(framesAfter);
    const double stageWidth = (double(player.GetFrameRect().right) - player.GetFrameRect().left) / 20.0;
    const double stageHeight = (double(player.GetFrameRect().bottom) - player.GetFrameRect().top) / 20.0;
    const auto [width, height] = size(stageWidth, stageHeight);
    // The scale that fills both sides (a program that stretches the stage to whole rows
    // and columns fills them too); what lies past the size is left out.
    player.Render(std::max(double(width) / stageWidth, double(height) / stageHeight), 4);
    picture.width = std::min(width, player.GetPixelWidth());
    picture.height = std::min(height, player.GetPixelHeight());
    picture.rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
    const std::vector<uint8_t>& rgba = player.GetRGBA();
    for (int32_t y = 0; y < picture.height; ++y)
        std::copy_n(rgba.data() + size_t(y) * size_t(player.GetPixelWidth()) * 4, size_t(picture.width) * 4,
                    picture.rgba.data() + size_t(y) * size_t(picture.width) * 4);
    return picture;
}

// The movie played for its first two frames, the fields written after the first, drawn
// over black.
inline gui_test::Picture HeadlessMoviePicture(uint32_t id, const char16_t* type, const std::string& folder,
                                              const PictureSize& size, const std::vector<FieldText>& fields) {
    const RgbaPicture movie = HeadlessMovieRgba(id, type, folder, size, [&](VQHeadlessPlayer& player) {
        if (VQPlayerDisplayObject* root = player.GetPlayer().GetLevelInstance(0))
            for (const auto& [name, text] : fields) {
                VQRenderActionObject value;
                if (!root->GetMember(name, value)) continue;
                if (VQRenderActionTextField* field = VQRenderActionTextField::From(&value))
                    field->SetText(VQString::FromUtf8(text));
            }
    });
    gui_test::Picture picture;
    picture.width = movie.width;
    picture.height = movie.height;
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    for (size_t i = 0; i < size_t(picture.width) * size_t(picture.height); ++i)
        for (int c = 0; c < 3; ++c)
            picture.rgb[i * 3 + size_t(c)] = uint8_t((movie.rgba[i * 4 + size_t(c)] * movie.rgba[i * 4 + 3] + 127) / 255);
    return picture;
}

}  // namespace gui_headless
