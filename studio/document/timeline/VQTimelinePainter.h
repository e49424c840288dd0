#pragma once
// VQTimelinePainter: the timeline's rows into a 32-bit picture of the client area: the
// ruler band, its ticks and its second labels; the actor rows (alpha 128 selected, 96
// otherwise), the action bars with their labels in the glossy gradient of their kind's
// colours (a bar without duration fades out to the right), the lines between the rows
// (etched where an actor's group ends), all cut to the active area; the name column with
// the actors' names, their flag icons and the actions' labels, cut to the column; the
// header with the scene's caption and the column icons; the stacking drop line, the
// splitter and the frame. Without a presentation, the placeholder's text alone.

#include <cstdint>

class VQMemoryDIB;
class VQTimeline;

struct VQTimelineColours {
    uint32_t face = 0xF0F0F0;
    uint32_t shadow = 0xA0A0A0;
    uint32_t darkShadow = 0x696969;
    uint32_t light = 0xE3E3E3;
    uint32_t highlight = 0xFFFFFF;
    uint32_t text = 0x000000;
    uint32_t window = 0xFFFFFF;  // the bars' labels
    uint32_t selection = 0xD77800;
};

namespace VQTimelinePainter {

void Paint(const VQTimeline& timeline, VQMemoryDIB& target, const VQTimelineColours& colours = VQTimelineColours());

}  // namespace VQTimelinePainter
