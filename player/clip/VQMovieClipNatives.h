#pragma once
// The MovieClip prototype's methods and properties beyond the timeline's: creating and
// removing clips, depths, coordinates, bounds, hit tests, dragging, loading, and the
// values scripts store on a clip.

class VQRenderActionObject;

void VQInstallMovieClipNatives(VQRenderActionObject* prototype);
