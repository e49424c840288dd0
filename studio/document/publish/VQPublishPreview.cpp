/*
 * Fills a take-away window with the presentation's default take-away and reads the window's record
 * back for publishing. The dictionary is built first, then the chain of scenes is copied, and both
 * are handed to the window.
 */
#include "studio/document/publish/VQPublishPreview.h"

#include <memory>

#include "players/takeaway/VQTakeAwayRecord.h"
#include "players/takeawaywindow/VQTakeAwayWindowModel.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishTakeAway.h"
#include "swf/core/VQRenderDictionary.h"

bool VQPublishPreview::LoadDefaultTakeAway(const VQPublishContext& context, VQTakeAwayWindowModel& window,
                                           VQString* problem) {
    // These three are filled by the build and passed on unchanged to the window.
    int32_t frameRate = 0;
    uint32_t background = 0;
    VQRect frame;
    VQRenderDictionary* dictionary =
        VQPublishTakeAway::BuildDefaultDictionary(context, frameRate, background, frame, problem);
    if (!dictionary) return false;
    dictionary->SetFlags(dictionary->GetFlags() | VQRenderDictionary::kFlagPublishing);
    // The chain after the pictures were rendered: only the scenes with a picture.
    std::unique_ptr<VQPresentationPlaybackPoint> chain(VQPublishTakeAway::CopyHandOutChain(context));
    if (!chain) {
        // The build's reference is held here, so this early exit has to drop it too.
        dictionary->Release();
        if (problem) *problem = VQString(u"The presentation has no scene to hand out.");
        return false;
    }
    // The chain's ownership leaves this function with release(), whatever the call returns; it
    // must not be freed here afterwards. The dictionary, by contrast, is shared by reference.
    const bool set = window.SetTakeAway(frame, dictionary, chain.release(), context.presentation->GetUniqueID(),
                                        background, frameRate);
    dictionary->Release();  // the window holds its own reference
    if (!set && problem) *problem = VQString(u"The take-away cannot be shown.");
    return set;
}

bool VQPublishPreview::RecordOf(VQTakeAwayWindowModel& window, VQTakeAwayRecord& record) {
    return window.WriteRecord(record);
}
