#pragma once
// The take-away from the Studio's side: the default take-away record (what an audience
// member's copy holds when no take-away window made one) and the take-away executable
// (the launcher program with the record and the packed Projector appended; see
// players/takeaway/VQTakeAwayExecutable.h).
//
// The default record: the layout template of the presentation's take-away layout
// (resources/takeaway) with a small and a large picture of every scene ("__VQPP-<id>"
// at the preview base size, "__VQPPV-<id>" fitted into the layout's large-picture size),
// the template's frame, background and frame rate, the presentation's playback chain
// (the points with a picture and an id), and a base point on the chain's first point.

#include <cstdint>
#include <string>

#include "foundation/geometry/VQRect.h"
#include "foundation/text/VQString.h"

class VQPresentationPlaybackPoint;
class VQRenderDictionary;
class VQTakeAwayRecord;
struct VQPublishContext;
struct VQPublishFailure;

namespace VQPublishTakeAway {

// The progress text while the large pictures are rendered.
inline constexpr const char16_t* kAddingLargeSnapshotsText = u"Add Large Take Away Snapshots...";

// The large-picture size of a layout fitted to the presentation's aspect (truncated
// toward zero); (0, 0) for a layout out of range.
void LargePictureSize(const VQPublishContext& context, int32_t& width, int32_t& height);

// The default take-away dictionary (one reference for the caller) with the template's
// frame rate (8.8), background colour and frame (twips); null with the reason when the
// layout's template cannot be read.
VQRenderDictionary* BuildDefaultDictionary(const VQPublishContext& context, int32_t& frameRate,
                                           uint32_t& backgroundColor, VQRect& frame, VQString* problem = nullptr);

// The presentation's scenes that have a picture and an id (branches kept) as a new chain
// for the take-away to page through (the caller deletes it); null when none has.
VQPresentationPlaybackPoint* CopyHandOutChain(const VQPublishContext& context);

// Fills a fresh record with the default take-away; false with the reason when the
// presentation has no scene to hand out or the dictionary cannot be built.
bool BuildDefaultRecord(const VQPublishContext& context, VQTakeAwayRecord& record, VQString* problem = nullptr);

// Writes the take-away executable: the launcher program at launcherPath with the record
// (the default one when record is null) and the Projector program at projectorPath
// appended, through a new file renamed over targetPath. False with the reason, and
// nothing written, when any part is missing or the file cannot be written.
bool PublishWayfoldExecutable(const VQPublishContext& context, const std::string& launcherPath,
                              const std::string& projectorPath, const std::string& targetPath,
                              const VQTakeAwayRecord* record = nullptr, VQPublishFailure* failure = nullptr);

}  // namespace VQPublishTakeAway
