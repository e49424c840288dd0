#pragma once
// The take-away record keeps its two chains (the presentation's points and the
// snapshots) as object records of playback points; the take-away window turns them into
// points and back. The bytes come from other people's files: reading them is the
// playback point's own bounded reader.

#include "players/takeaway/VQTakeAwayRecord.h"

class VQPresentationPlaybackPoint;

// The points of a chain record (null for the null record); the caller owns them.
// Archive errors are thrown and leave nothing behind.
VQPresentationPlaybackPoint* VQDecodeTakeAwayChain(const VQTakeAwayObjectRecord& record);
// A chain as the object record of its head (the null record without a head).
VQTakeAwayObjectRecord VQEncodeTakeAwayChain(VQPresentationPlaybackPoint* head);
