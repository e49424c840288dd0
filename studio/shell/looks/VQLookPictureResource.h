#pragma once
// The looks' picture read from a built-in image resource.

#include <cstdint>

#include "studio/shell/looks/VQLookPicture.h"

VQLookPicture::Loader VQLookPictureFromResource(uint32_t id, const char16_t* type);
