#pragma once
// The publish preview: the presentation's default take-away shown in a take-away window
// inside the Studio, so that what the presenter previews (and the notes and layout seen
// there) is what the audience gets: the take-away is then published from that window's
// record. The window itself is the players' take-away window model; this fills it.

#include "foundation/text/VQString.h"

class VQTakeAwayRecord;
class VQTakeAwayWindowModel;
struct VQPublishContext;

namespace VQPublishPreview {

// Loads the default take-away of the presentation (the layout's template, a small and a
// large picture of every scene, the scenes that have a picture and an id) into the
// window. False with the reason, and the window left as it was, when it cannot be built.
bool LoadDefaultTakeAway(const VQPublishContext& context, VQTakeAwayWindowModel& window, VQString* problem = nullptr);
// The record of the take-away the window shows, for publishing; false when it shows none
// (publishing then writes the default take-away).
bool RecordOf(VQTakeAwayWindowModel& window, VQTakeAwayRecord& record);

}  // namespace VQPublishPreview
