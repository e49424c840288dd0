#pragma once
// Opening an address (a help page, a web link) in the desktop's program for it: the
// desktop's opener ("xdg-open") is run as a program with the address as its one
// argument, never through a shell, and reaped in the background.

#include <string>

// True when the address may be handed on: a "file://", "http://" or "https://" address
// without control characters.
bool VQIsOpenableAddress(const std::string& address);

// Starts the opener (opener: the program to run, found on PATH; empty for "xdg-open").
// False when the address is refused or the program could not be started.
bool VQDesktopOpenAddress(const std::string& address, const std::string& opener = std::string());
