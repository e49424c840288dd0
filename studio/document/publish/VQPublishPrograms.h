#pragma once
// The programs a publish copies: the Projector (a projector executable is a copy of it
// with the presentation appended, and a take-away carries it packed) and the take-away
// launcher. They are installed beside the Studio's own program.

#include <string>

struct VQPublishFailure;

namespace VQPublishPrograms {

inline constexpr const char* kProjectorName = "corvantide-projector";
inline constexpr const char* kLauncherName = "corvantide-launcher";

// The path of a program in the running program's folder; empty when that folder cannot
// be found.
std::string Beside(const char* programName);

// Whether the program at path can be copied: it is there, readable, and what is appended
// to it is whole. False otherwise, with failure's reason naming the program by its title
// ("Projector", "take-away launcher") and path, and saying what is wrong with it.
bool CanCopy(const char* title, const std::string& path, VQPublishFailure* failure);

}  // namespace VQPublishPrograms
