#pragma once
// The splash picture: one frame of the Studio's splash movie, drawn once at a width
// of the screen's width / 3.85 (the movie's aspect kept), with the version and build
// written into its text fields "mMajorVersion" and "mBuild".

#include <cstdint>
#include <string>
#include <vector>

#include "studio/shell/app/VQStudioVersion.h"

struct VQSplashPicture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width * 3 bytes a row
};

// The picture's size for a movie of movieWidth x movieHeight pixels on a screen
// screenWidth pixels wide; a movie without height keeps its own size.
void VQSplashPictureSize(int32_t screenWidth, int32_t movieWidth, int32_t movieHeight, int32_t& width,
                         int32_t& height);

// Draws the picture from a built-in movie; false when the resource is no movie.
bool VQRenderSplashPicture(uint32_t resourceId, const char16_t* resourceType, int32_t screenWidth,
                           const VQStudioVersion& version, VQSplashPicture& out);
