/*
 * Helpers that prepare a player's settings before it runs, drive its window while it runs, and
 * read its take-away file afterwards. Input goes through the display's xdotool commands. What the
 * player did is seen from outside, by the count of visible windows or the bytes of a picture file.
 * Failures come back as 0, false or an empty result, so the calling test has to check them.
 */
#include "players/tests/gui_takeaway_support.h"

#include "platform/network/VQUdpSocket.h"
#include "platform/settings/VQSettingsStore.h"
#include "players/live/VQLiveListener.h"
#include "players/takeawaywindow/VQTakeAwaySession.h"
#include "players/tests/takeaway_window_support.h"
#include "players/view/VQPlayerStartup.h"
#include "player/headless/VQEngineSession.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "resources/VQBuiltinMovies.h"

namespace gui_test {

uint16_t UseLoopbackLivePorts(const std::string& home) {
    uint16_t audiencePort = 0, presenterPort = 0;
    {
        // Free ports, taken from the system and given back.
        VQLiveListener audienceProbe, presenterProbe;
        // Both probes are open at once, so the system cannot hand out the same port twice. A
        // failure here leaves the settings untouched.
        if (!audienceProbe.Open(0) || !presenterProbe.Open(0)) return 0;
        audiencePort = audienceProbe.GetPort();
        presenterPort = presenterProbe.GetPort();
    }
    VQSettingsStore settings(home + "/.config/velquar/corvantide-settings");
    for (VQPlayerProgram program : {VQPlayerProgram::viewer, VQPlayerProgram::projector}) {
        const VQString section = VQPlayerSettingsSection(program, VQCurrentPlayerVersion());
        settings.SetNumber(section, u"Live Audience Port", audiencePort);
        settings.SetNumber(section, u"Live Presenter Port", presenterPort);
        settings.SetNumber(section, u"Live Destination", VQUdpAddress::kLoopback);
    }
    // A failed save also answers 0, since the players would not find the ports.
    return settings.Save() ? audiencePort : 0;
}

bool TypeTakeAwayNotes(const Display& display, unsigned long window, const std::string& text) {
    // The template's stage is 1200 x 900; its notes area lies across it, under the
    // buttons. The view fills the window from its top (the menu bar lies outside what
    // xdotool measures).
    int x = 0, y = 0, width = 0, height = 0;
    if (!display.Geometry(window, x, y, width, height)) return false;
    std::string output;
    // Stage pixels scaled to the view: x is 600 * 640 / 1200 = 320, y is 820 * 480 / 900 = 437,
    // rounded down.
    if (!display.Run({"xdotool", "mousemove", std::to_string(x + 600 * 640 / 1200),
                      std::to_string(y + (900 - 20 - 60) * 480 / 900), "click", "1"},
                     output))
        return false;
    return display.Type(window, text);
}

bool WaitForKeysTaken(const Display& display, unsigned long window, int timeoutMs) {
    // Counted before the menu opens, as both waits compare with it. Another window coming or going
    // meanwhile would mislead them. Each wait has the full timeoutMs.
    const size_t before = display.CountVisibleWindows();
    return display.Key(window, "alt+f") &&
           WaitUntil([&] { return display.CountVisibleWindows() > before; }, timeoutMs) &&
           display.Key(window, "Escape") &&
           WaitUntil([&] { return display.CountVisibleWindows() == before; }, timeoutMs);
}

std::string ViewPictureEnvironment(const std::string& path) { return "VQ_TEST_VIEW_PICTURE_FILE=" + path; }

std::string WaitForNewViewPicture(const std::string& path, const std::string& previous, int timeoutMs) {
    std::string picture;
    WaitUntil(
        [&] {
            picture = ReadFileText(path);
            return !picture.empty() && picture != previous;
        },
        timeoutMs);
    // After a timeout picture still holds the last read, so an unchanged one must become empty
    // here.
    return picture != previous ? picture : std::string();
}

KeptSnapshots ReadKeptSnapshots(const std::string& takeAway) {
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                           VQBuiltinMovies::kType, 1);
    takeaway_window_test::TestHost host;
    // The model refers to the host and the session to the model, so this order of declaration
    // keeps each alive long enough.
    VQTakeAwayWindowModel model{host};
    VQTakeAwaySession session{model};
    KeptSnapshots kept;
    if (!session.Open(takeAway)) return kept;
    for (VQPresentationPlaybackPoint* point = model.GetBasePoint(); point; point = point->GetNext()) {
        // Filled in step: points[i] and notes[i] belong to the same snapshot.
        kept.points.push_back(point->GetPointID());
        kept.notes.push_back(takeaway_window_test::NotesText(point));
    }
    return kept;
}

}  // namespace gui_test
