#pragma once
// The process-wide sink of the Designer's reports to the theme author. The engine, the
// asset library and the views report through WriteOutputMessage; the active
// theme-design document registers the receiver that files each text in its output
// history. With no receiver (the Studio, the players, a Designer with no design open)
// nothing is formatted and every report is dropped, so the same engine serves every
// program: the reports are a switch of the running program, not a build of their own.
//
// All of it runs on the user-interface thread (the engine, the library and the views
// report from there), so the receiver and the switches are plain variables.

#include <cstdarg>
#include <cstdint>

class VQString;

// Receives one formatted report: the context given at registration, the level, the
// NUL-terminated text (valid only during the call) and the colour (0x00BBGGRR).
using VQOutputReceiver = bool (*)(void* context, int level, const char16_t* text, uint32_t colour);

namespace VQOutput {

// Levels: 0 the movie trace, 2 errors and warnings. Level 1 is never sent.
inline constexpr int kLevelTrace = 0;
inline constexpr int kLevelErrors = 2;

// Colours (0x00BBGGRR).
inline constexpr uint32_t kColourWarning = 0x0000A0A0;
inline constexpr uint32_t kColourError = 0x000000C0;
inline constexpr uint32_t kColourMaroon = 0x00000080;
inline constexpr uint32_t kColourGreen = 0x00008000;
inline constexpr uint32_t kColourBlue = 0x00FF0000;
inline constexpr uint32_t kColourTeal = 0x00C0C000;

// The formatting buffer: 4095 UTF-16 units of text and the terminator. A longer text is
// cut there.
inline constexpr int kBufferUnits = 4096;
// A traced value is reported in pieces of this many units, each of which fits the buffer.
inline constexpr int kTracePieceUnits = 3000;

// The switches of the "Trace" commands; they live for the process and are not saved.
struct Switches {
    bool actionsTrace = true;   // gates every level-0 report
    bool diagnostics = true;    // gates every level-2 report
    bool debuggerCopy = false;  // the receiver copies each text to the debug output
    bool verbose = false;       // drives its check mark only
};
Switches& GetSwitches();

// Sets (or, with null, clears) the receiver and its context.
void SetReceiver(VQOutputReceiver receiver, void* context);
VQOutputReceiver GetReceiver();
void* GetReceiverContext();

// Whether a report of the level would reach anyone: its switch is on and a receiver is
// registered. Callers test this first, so a dropped report costs no formatting.
bool IsEnabled(int level);

// Reports a traced value at level 0 in blue, cut into pieces of kTracePieceUnits
// (an empty text gives one empty piece). Does nothing when the trace is switched off.
void ReportTrace(const VQString& text);

// Reports a SWF tag that reached a reader's handler which does not take it (level 2,
// warning colour, with its name): only codes 0..89, and only while diagnostics are on.
void ReportUnsupportedTag(int32_t code, uint32_t length);

// Formats with the C library's wide rules as VQString does ("%s" a UTF-16 string, "%u"
// and "%d" 32-bit integers) into the bounded buffer, cut at kBufferUnits - 1 units.
// Returns the number of units kept.
int FormatBounded(char16_t (&buffer)[kBufferUnits], const char16_t* format, va_list args);

}  // namespace VQOutput

// The sink: with no receiver 0 at once; otherwise formats and returns what the receiver
// returns for (context, level, text, colour). The format is always a constant of the
// program; texts from a theme or a movie only ever enter as arguments.
int WriteOutputMessage(int level, uint32_t colour, const char16_t* format, ...);
