#pragma once
// The HTML page published beside a SWF movie: a page that embeds the movie, written in
// UTF-8 and declaring it. It names the SWF file exactly as it was written, in the script
// branch and in the noscript branch alike, whatever its extension; every value put into
// an attribute is escaped for HTML, every value put into a script string literal is
// escaped for JavaScript (and can never close the script element), and the characters
// that would end a relative URL's path early ('%', '#', '?') are percent-encoded.
//
// Names: for the SWF <dir>/<name>.<ext> the page is <dir>/<base>.html, where <base> is
// <name> when <ext> is exactly "swf", else the whole file name.

#include <cstdint>
#include <string>

#include "foundation/text/VQString.h"

namespace VQFlashPage {

// The page's path for a SWF path (Linux paths).
std::string PagePath(const std::string& swfPath);
// <base>: the SWF's file name without its folder and without an extension "swf".
VQString TitleName(const std::string& swfPath);
// "#rrggbb" (lower-case hex) of an RGBA colour (red in the top byte).
std::string ColorText(uint32_t rgba);

// Escapes for an attribute value or element text (& < > " ').
std::string EscapeHtml(const std::string& utf8);
// Escapes for a JavaScript string literal in either quote, inside a script element.
std::string EscapeScriptString(const std::string& utf8);
// The relative URL of a file in the page's folder ("./" and the name, '%', '#' and '?'
// percent-encoded).
std::string RelativeUrl(const std::string& fileNameUtf8);

// The whole page for the SWF file name (without folder), the title name and the
// background colour (RGBA).
std::string PageText(const VQString& movieFile, const VQString& title, uint32_t rgba);

}  // namespace VQFlashPage
