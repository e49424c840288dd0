#pragma once
// PluginActorRecord: the one actor the host's scripts work on, shared by the registered
// functions and the editor. It lives as long as the library stays loaded.

#include <cstdint>
#include <vector>

#include "foundation/text/VQString.h"

struct PluginActorRecord {
    VQString actorName;
    VQString testFilePath;  // the actor's compiled test movie
    int32_t stageWidth = 0;
    int32_t stageHeight = 0;
    bool loadFailed = false;  // the held blob failed to load into the editor
    // The actor data blob, checked when it came in; empty when there is none.
    std::vector<uint8_t> blob;

    bool HasBlob() const { return !blob.empty(); }
};
