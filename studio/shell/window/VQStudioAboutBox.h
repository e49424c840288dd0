#pragma once
// The Studio's About box: its own movie playing in a picture box, with the version and
// the build in the movie's text fields, until the box is closed.

class VQToolkitFrame;
struct VQStudioVersion;

void VQShowStudioAboutBox(VQToolkitFrame* parent, const VQStudioVersion& version);
