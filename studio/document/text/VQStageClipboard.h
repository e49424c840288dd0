#pragma once
// The stage's clipboard formats: formatted text ("VQTextFieldBlockClipboardFormat", the
// stored form of a text-format block list) and an actor's lifetime
// ("VQElementLifetimeClipboardFormat": the theme's unique id, the actor's label and its
// state in every scene from the one that adds it), plus plain UTF-8 text in and out.
//
// Clipboard bytes come from any program. They are read with the archive's bounded
// readers (lengths and counts checked against the data before anything is made, stored
// objects checked by class), and the runs are checked against the text; anything
// malformed reads as nothing to paste.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"
#include "foundation/uniqueid/VQUniqueID.h"

class VQPresentation;
class VQPresentationPlaybackPoint;
class VQRenderActionTextFormatBlockList;

// What the windows give the stage: the system clipboard by format name.
class VQClipboardAccess {
public:
    virtual ~VQClipboardAccess() = default;
    virtual bool HasFormat(const std::string& format) = 0;
    // The bytes of a format, at most maxBytes of them; nothing when the read failed
    // (the format is absent or could not be read, or it holds more).
    virtual std::optional<std::vector<uint8_t>> GetData(const std::string& format, size_t maxBytes) = 0;
    // Replaces the clipboard's contents with these formats.
    virtual void SetData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) = 0;
};

namespace VQStageClipboard {

inline constexpr const char* kTextBlockFormat = "VQTextFieldBlockClipboardFormat";
inline constexpr const char* kLifetimeFormat = "VQElementLifetimeClipboardFormat";
inline constexpr const char* kPlainTextFormat = "text/plain;charset=utf-8";
// The most a paste reads of a format. What the stage copies is kilobytes (a field's text
// with its runs, an actor's states); 4 MiB is two thousand pages of text, more than the
// stage's text field lays out at a usable speed, and bounds what another program can have
// the Studio hold and parse. A larger payload is refused.
inline constexpr size_t kMaxPasteBytes = size_t(4) << 20;

std::vector<uint8_t> WriteTextBlock(VQRenderActionTextFormatBlockList& runs);
// Null for bytes that are not a whole block list whose runs lie within its text.
std::unique_ptr<VQRenderActionTextFormatBlockList> ReadTextBlock(const std::vector<uint8_t>& bytes);

// Pasted plain text (UTF-8) as a field takes it: every "\r\n", and every "\n" (the line
// end of this system), becomes the field's paragraph break "\r". Invalid UTF-8 reads as
// nothing.
VQString PlainTextToField(const std::vector<uint8_t>& utf8, bool* valid = nullptr);
// Copied text for other programs: UTF-8 with "\n" line ends.
std::vector<uint8_t> FieldTextToPlain(const VQString& text);

// The actor's lifetime: the theme id (28 bytes: u32 version 1, 16 node bytes, the
// counter's low and high u32), its label, then its playback-point chain.
std::vector<uint8_t> WriteLifetime(const VQUniqueID& themeId, const VQString& label, VQPresentation& presentation,
                                   int32_t actorId);
struct Lifetime {
    VQUniqueID themeId;
    VQString label;
    VQPresentationPlaybackPoint* chain = nullptr;  // owned; deleted with the record
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime();
};
// The theme id alone (false when the bytes do not start with one).
bool ReadLifetimeThemeId(const std::vector<uint8_t>& bytes, VQUniqueID& id);
// The whole record, its chain read with context (the theme) as the archive's context;
// null for malformed bytes.
std::unique_ptr<Lifetime> ReadLifetime(const std::vector<uint8_t>& bytes, void* context);

}  // namespace VQStageClipboard
