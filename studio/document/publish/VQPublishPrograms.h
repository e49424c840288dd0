#pragma once
// The programs a publish copies: the Projector (a projector executable is a copy of it
// with the presentation appended, and a take-away carries it packed) and the take-away
// launcher. They are installed beside the Studio's own program.

#include <string>

namespace VQPublishPrograms {

inline constexpr const char* kProjectorName = "corvantide-projector";
inline constexpr const char* kLauncherName = "corvantide-launcher";

// The path of a program in the running program's folder; empty when that folder cannot
// be found.
std::string Beside(const char* programName);

}  // namespace VQPublishPrograms
