#pragma once
// Telling the audience member why a take-away did not start. The launcher has no window
// toolkit, and it is mostly started from a file manager, where nobody reads standard
// error; so besides standard error the message goes into a dialog of the desktop's own
// dialog tool, whichever is installed first of: zenity (GTK desktops), kdialog (KDE),
// xmessage (the X utilities, on every X display). The tool is run without a shell, with
// a plain argument vector that keeps the text one argument, and only when there is a
// display to show it on.

#include <string>
#include <vector>

namespace VQLauncherMessage {

// The argument vectors tried in turn to show the text under the title.
std::vector<std::vector<std::string>> DialogCommands(const std::string& title, const std::string& text);

// Shows the text in the first dialog tool that runs, and waits until the user closes
// it. False when there is no display (DISPLAY or WAYLAND_DISPLAY) or no tool ran.
bool Show(const std::string& title, const std::string& text);

}  // namespace VQLauncherMessage
