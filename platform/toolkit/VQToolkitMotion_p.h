#pragma once
// Every move of the pointer reaches the window under it (or the one holding it).

// The toolkit asks GTK for motion hints, on its windows and on the pointer grab of a
// window that captures the mouse, but never answers them: after a hint GTK drops every
// move until the program asks for more, and only a press, a release or a crossing starts
// them again. A slow move, or the last steps of a drag, then never arrive. Installed once,
// before any window: each hint is answered as it comes.
void VQToolkitTakeEveryMotion();
