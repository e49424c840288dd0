#pragma once
// The per-user folders of the XDG base-directory rules, where settings and desktop
// integration files live. A variable that is unset, empty or not an absolute path is
// ignored, as the rules say; the fallbacks are ~/.config and ~/.local/share.

#include <string>

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is usable.
std::string VQUserConfigFolder();
// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is usable.
std::string VQUserDataFolder();
