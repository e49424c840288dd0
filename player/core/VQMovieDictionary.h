#pragma once
// A new movie: a dictionary (counted, one reference for the caller) whose root sprite
// (id -1) has no frames yet and the given frame rate (8.8).

#include <cstdint>

class VQRenderDictionary;

VQRenderDictionary* VQNewMovieDictionary(int32_t frameRate = 0);
