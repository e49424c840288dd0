/*
 * Builds a movie's dictionary with a root sprite under id -1 that carries the frame rate, and
 * returns it with an added reference.
 */
#include "player/core/VQMovieDictionary.h"

#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQRenderDictionary* VQNewMovieDictionary(int32_t frameRate) {
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* root = new VQRenderSpriteDef(-1, 0, dictionary);
    root->SetRefCounted();
    root->SetFrameRate(frameRate);
    dictionary->SetDefinition(-1, root);
    return dictionary;
}
