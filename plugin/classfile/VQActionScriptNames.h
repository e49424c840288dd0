#pragma once
// The names the class-file functions write into ActionScript: identifiers of ASCII
// letters, digits, '_' and '$', not starting with a digit and not a reserved word. A name
// that is not one would write broken code, or lines of its own (a line break, a marker
// comment) that move the next insertion outside its block.

#include <string_view>

// One identifier.
bool VQIsActionScriptIdentifier(std::u16string_view name);
// A class: identifiers between single dots ("com.example.Logo").
bool VQIsActionScriptClassPath(std::u16string_view name);
// A container's parent path: empty, or identifiers between single dots, with one dot
// after the last allowed ("mHolder.").
bool VQIsActionScriptParentPath(std::u16string_view path);
