#pragma once
// The members that the player installs on the prototypes of its display objects.

class VQRenderActionObject;

// The Object members, getDepth, toString and the SWF properties as accessors (Button and
// TextField prototypes).
void VQInitDisplayObjectPrototype(VQRenderActionObject* prototype);
// The same and the timeline's methods and frame properties (MovieClip prototype).
void VQInitMovieClipPrototype(VQRenderActionObject* prototype);
