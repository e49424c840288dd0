#pragma once
// The take-away layout templates: the movies a take-away is built from (its viewer,
// navigation buttons and notes area), one per take-away layout of a presentation. They
// are made at build time by swfbuild from resources/takeaway and compiled in as a
// resource module. Each layout is the arrangement its gallery picture shows: 0 no notes,
// 1 notes at the bottom, 2 at the top (the 4:3 stage), 3 notes on the left, 4 on the
// right (the wide stage); each layout also gives the size its large scene pictures are
// fitted into.

#include <cstdint>

#include "foundation/text/VQStringTable.h"

namespace VQTakeAwayTemplates {

constexpr uint32_t kFirstId = 470;
constexpr int kLayoutCount = 5;
inline constexpr const char16_t* kType = u"SWF";

struct Layout {
    uint32_t resourceId;
    int32_t stageWidthTwips, stageHeightTwips;
    int32_t largeSnapshotWidth, largeSnapshotHeight;  // pixels
};
inline constexpr Layout kLayouts[kLayoutCount] = {
    {470, 24000, 18000, 1168, 824}, {471, 24000, 18000, 1168, 614}, {472, 24000, 18000, 1168, 614},
    {473, 32000, 18000, 1158, 824}, {474, 32000, 18000, 1158, 824},
};

// The module holding the five templates.
const VQResourceModule* GetModule();
// Adds the module to the resource search list (once).
void Register();
// The template of a layout index; null when the index is out of range.
const VQResourceData* Find(int layout);

}  // namespace VQTakeAwayTemplates
