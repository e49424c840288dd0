#pragma once
// The name an author knows an actor by, for undo steps and the timeline's rows.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQPresentation;
class VQPresentationPointAction;

// The name from one of the actor's actions: the name its asset shows in the theme
// ("Plain Title"); for an actor whose asset is missing, the stored asset name spelt out
// in words ("_VQImageActor" reads "Image Actor"); "Actor" when there is neither.
VQString VQActorNameOf(const VQPresentationPointAction* action);

// The name of the actor of that id: from its first action at the current scene, else
// from its first action anywhere.
VQString VQActorNameIn(const VQPresentation& presentation, int32_t actorId);

// A symbol name spelt out in words: leading underscores and the "VQ" prefix dropped, a
// space before each capital that follows a small letter or a digit.
VQString VQReadableSymbolName(const VQString& symbol);
