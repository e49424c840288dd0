#pragma once
// What the take-away window tests share: the players' live presentation pointed at free
// ports of the loopback address, and typing into a take-away window's notes.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "players/tests/gui_support.h"

namespace gui_test {

// Settings under the test's home folder that point the live presentation of both
// players at free ports of the loopback address, so that nothing outside the test meets
// them. Answers the audience's port (0 when none could be had).
uint16_t UseLoopbackLivePorts(const std::string& home);

// Clicks into the notes area of a take-away window (the template's, in the Projector's
// 640 x 480 view) and types the text. The program takes the click and the keys in the
// order they were sent, and before a close the window manager sends after them.
bool TypeTakeAwayNotes(const Display& display, unsigned long window, const std::string& text);
// Returns once the program has taken every key typed into the window before: it opens its
// File menu on keys sent after them, and closes it again. What does not come through the
// X server (a signal, a datagram) does not queue behind the keys.
bool WaitForKeysTaken(const Display& display, unsigned long window, int timeoutMs);

// The environment entry that has a player write its view's picture to path whenever it
// settles after a change (see VQ_TEST_VIEW_PICTURE_FILE).
std::string ViewPictureEnvironment(const std::string& path);
// Waits until the player has written a picture at path other than the one given (empty:
// any picture): it has shown what it was asked to and settled. The new picture's bytes,
// or empty when none came in timeoutMs.
std::string WaitForNewViewPicture(const std::string& path, const std::string& previous, int timeoutMs);

// What a take-away file holds once a program has closed it: its snapshots' points and
// notes, in order (both empty when it cannot be opened), read as the Projector reads it.
struct KeptSnapshots {
    std::vector<VQUniqueID> points;
    std::vector<VQString> notes;
};
KeptSnapshots ReadKeptSnapshots(const std::string& takeAway);

}  // namespace gui_test
