#pragma once
// The per-user folders of the XDG base-directory rules, where settings and desktop
// integration files live. A variable that is unset, empty or not an absolute path is
// ignored, as the rules say; the fallbacks are ~/.config and ~/.local/share. And the
// user's documents folder, where a program proposes to save what the user made.

#include <string>

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is usable.
std::string VQUserConfigFolder();
// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is usable.
std::string VQUserDataFolder();
// The documents folder the user's "user-dirs.dirs" names (XDG_DOCUMENTS_DIR, "$HOME/..."
// or an absolute path) when it exists, else ~/Documents when it exists, else the home
// folder; empty when there is no home folder.
std::string VQUserDocumentsFolder();
