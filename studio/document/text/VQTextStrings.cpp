/*
 * Looks up user-visible strings by id in a constant table and fills in their one placeholder.
 * VQTextString does the search; the two filling functions go through Replace, which starts from
 * that result and puts the text or number in place of the marker.
 */
#include "studio/document/text/VQTextStrings.h"

#include <string>

namespace {

struct Entry {
    uint32_t id;
    const char16_t* text;
};

constexpr Entry kStrings[] = {
    {VQTextText::kPasteActor, u"Paste Actor: %s"},
    {VQTextText::kExchangeContent, u"Exchange Content: %s"},
    {VQTextText::kReplaceContent, u"Replace Content: %s"},
    {VQTextText::kCreateAction, u"Create: \"%s\" Action"},
    {VQTextText::kChangeProperty, u"Change %s"},
    {VQTextText::kChangeCustomProperty, u"Change Custom Property"},
    {VQTextText::kThemeMismatch,
     u"The theme file associated with this presentation does not match the Actor information on the clipboard.  "
     u"To successfully paste a Actor from another presentation, this presentation must use the same underlying "
     u"theme."},
    {VQTextText::kWarningCaption, u"Warning"},
    {VQTextText::kNoticeActorLocked,
     u"The actor you selected is locked.  Before you can continue editing this actor, you must unlock it in the "
     u"Sequencer tool bar."},
    {VQTextText::kNoticeMaximumPointSize,
     u"The theme designer has limited the text container to a maximum point size of %d points."},
};

// The marker must be two characters long, as the replaced length is fixed at 2. One replacement is
// made and the inserted text is not searched again, so a name containing "%s" stays as it is.
// Without a marker the string comes back unchanged.
VQString Replace(uint32_t id, const char16_t* marker, const VQString& with) {
    std::u16string text = VQTextString(id).c_str();
    const size_t at = text.find(marker);
    if (at != std::u16string::npos) text.replace(at, 2, with.c_str());
    return VQString(text.c_str());
}

}  // namespace

VQString VQTextString(uint32_t id) {
    for (const Entry& e : kStrings)
        if (e.id == id) return VQString(e.text);
    return {};
}

VQString VQTextStringWith(uint32_t id, const VQString& text) { return Replace(id, u"%s", text); }

VQString VQTextStringWithNumber(uint32_t id, int32_t number) {
    // A number such as 72 becomes the text "72"; digits and a minus sign are plain ASCII, hence
    // valid UTF-8.
    return Replace(id, u"%d", VQString::FromUtf8(std::to_string(number)));
}
