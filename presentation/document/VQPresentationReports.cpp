/*
 * Writes presentation runtime messages to the output: problems at the error level, progress of
 * actions, scenes and containers at the trace level. Each report checks that its level is enabled
 * before it looks up names, so a disabled level costs little. The methods hold no state and return
 * nothing to the caller about whether a message was written.
 */
#include "presentation/document/VQPresentationReports.h"

#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"
#include "foundation/text/VQString.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationSection.h"

using VQOutput::kColourError;
using VQOutput::kColourGreen;
using VQOutput::kColourMaroon;
using VQOutput::kLevelErrors;
using VQOutput::kLevelTrace;

// Resolves the reference first, then reads the name from the display object behind it. Null, or
// something that is no display object, gives an empty string.
VQString VQPresentationReports::SymbolNameOf(VQRenderActionObject* object) {
    const VQPlayerDisplayObject* display = object ? VQAsPlayerObject(object->Dereference()) : nullptr;
    return display ? display->GetSymbolName() : VQString();
}

// Null is accepted here: the message is still written, with an empty name.
void VQPresentationReports::InvalidActor(VQRenderActionObject* object) {
    if (!VQOutput::IsEnabled(kLevelErrors)) return;
    WriteOutputMessage(kLevelErrors, kColourError, VQOutputText::kInvalidActor, SymbolNameOf(object).c_str());
}

// The clip must not be null; it is dereferenced once the error level is on.
void VQPresentationReports::MissingVariables(VQPlayerMovieClip* clip) {
    if (!VQOutput::IsEnabled(kLevelErrors)) return;
    WriteOutputMessage(kLevelErrors, kColourError, VQOutputText::kNullVariables, clip->GetSymbolName().c_str());
}

void VQPresentationReports::ActionReported(const VQString& actionName, VQPlayerMovieClip* clip, bool already) {
    if (!VQOutput::IsEnabled(kLevelTrace)) return;
    // Both texts are filled from the same two arguments, action name then symbol name, so their
    // placeholders must agree.
    WriteOutputMessage(kLevelTrace, kColourMaroon,
                       already ? VQOutputText::kActionAlreadyComplete : VQOutputText::kActionComplete,
                       actionName.c_str(), clip->GetSymbolName().c_str());
}

void VQPresentationReports::MismatchedVariables(VQPlayerMovieClip* clip) {
    if (!VQOutput::IsEnabled(kLevelErrors)) return;
    WriteOutputMessage(kLevelErrors, kColourError, VQOutputText::kMismatchedVariables, clip->GetSymbolName().c_str());
}

void VQPresentationReports::SceneCompleted(const VQPresentationPlaybackPoint* point) {
    if (!point || !VQOutput::IsEnabled(kLevelTrace)) return;
    const VQPresentationLayout* layout = point->GetLayout();
    const VQPresentationSection* act = layout ? layout->GetSection() : nullptr;
    // Without an act there is no name to report, so the scene passes silently.
    if (!act) return;
    // The layout's own point counts as scene 1, the act's first point as scene 2.
    const int number = layout->GetPointIndex(point->GetPoint()) + 1;
    WriteOutputMessage(kLevelTrace, kColourGreen, VQOutputText::kSceneComplete, act->GetName().c_str(),
                       int32_t(number));
}

void VQPresentationReports::ElementNotFound(const VQString& targetPath, const VQString& elementName,
                                            const VQString& actionName) {
    if (!VQOutput::IsEnabled(kLevelErrors)) return;
    WriteOutputMessage(kLevelErrors, kColourError, VQOutputText::kElementNotFound, targetPath.c_str(),
                       elementName.c_str(), actionName.c_str());
}

// The old target serves only for the pointer comparison and is never dereferenced. From A to null
// reports clearing; null to null is no change and writes nothing.
void VQPresentationReports::ContentTargetChanged(const VQPlayerDisplayObject* shown, const VQPlayerDisplayObject* now) {
    if (now == shown || !VQOutput::IsEnabled(kLevelTrace)) return;
    if (now)
        WriteOutputMessage(kLevelTrace, kColourMaroon, VQOutputText::kSelectingContainer, now->GetName().c_str(),
                           now->GetSymbolName().c_str());
    else WriteOutputMessage(kLevelTrace, kColourMaroon, VQOutputText::kClearingContainer);
}
