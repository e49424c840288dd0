#pragma once
// The pages of a presentation's printout: one a scene, in the order the show plays them
// (the playback chain), each the scene's preview picture under "act - scene". A scene
// without a picture prints as a white page of the presentation's preview size.

#include <cstdint>
#include <string>
#include <vector>

class VQMemoryDIB;
class VQPresentation;

struct VQScenePrintPage {
    std::string caption;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows from the top
};

std::vector<VQScenePrintPage> VQCollectScenePages(const VQPresentation& presentation);

// A 24- or 32-bit picture as the page's RGB rows (the page keeps its size otherwise).
void VQCopyScenePicture(const VQMemoryDIB& picture, VQScenePrintPage& page);
