#pragma once
// The pixels a toolkit window asks for, read from a 32-bit picture (rows from the top,
// lowest byte blue) as 24-bit RGB rows; what lies outside the picture is grey.

#include <cstddef>
#include <cstdint>

class VQMemoryDIB;

void VQCopyDibPixels(const VQMemoryDIB& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                     size_t stride);
