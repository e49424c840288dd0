#pragma once
// Which of the suite's programs a document file belongs to, by its extension (in any
// case): the Studio's presentations (".vqcs") and published themes (".vqct"), the
// Designer's theme designs (".vqcd"). A program that meets the other's file says so
// plainly rather than failing to read it.

#include <string>

enum class VQDocumentProgram { kUnknown, kStudio, kDesigner };

// The program whose file the path names; unknown for any other extension.
VQDocumentProgram VQDocumentProgramOf(const std::string& path);

// What the program `self` tells the author who opens the file at path: which program the
// file is for and that it opens there. Empty when the file is self's own or of no
// program's kind.
std::string VQForeignDocumentMessage(const std::string& path, VQDocumentProgram self);
