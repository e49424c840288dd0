#pragma once
// Helpers for the text-field tests: a font of simple glyphs whose metrics give round
// numbers, a player with a movie that holds it, fields made as createTextField makes
// them, and readings of the laid-out lines.
//
// The font ("_serif", so that fields find it before any installed font): an em of 1024
// units with ascent 768 and descent 256; letters, digits and most marks advance 512 and
// have an outline, "W" advances 1024, the space 256 without an outline. At size 10
// (200 twips to the em) a letter is 100 twips wide, a space 50 and a line 200 high.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "player/tests/PlayerTestSupport.h"
#include "player/text/VQRenderActionTextField.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionValueList.h"
#include "swf/text/VQRenderFontDef.h"

class TextTestFont {
public:
    static VQRenderFontDef* Add(VQRenderDictionary* dictionary, int32_t id, const char16_t* name = u"_serif") {
        auto* font = new VQRenderFontDef(id, dictionary);
        font->SetRefCounted();
        font->SetFontName(name);
        font->SetFontFlags(VQRenderFontDef::flagHasLayout);
        font->SetStoredMetrics(768, 256, 0);
        std::vector<uint32_t> codes;
        for (uint32_t c = 33; c < 127; ++c) codes.push_back(c);
        codes.push_back(0x2022);  // the bullet
        font->AddGlyph(Glyph(false), u' ', 256, VQRect(0, 0, 0, 0));
        for (uint32_t code : codes) {
            const int32_t advance = code == u'W' ? 1024 : 512;
            font->AddGlyph(Glyph(true), code, advance, VQRect(0, -700, advance - 12, 0));
        }
        dictionary->SetDefinition(id, font);
        return font;
    }

private:
    // A glyph shape: a box, or nothing for a blank. Glyphs belong to their font, not to a
    // dictionary (a locked glyph would hold its dictionary, which holds the font).
    static VQRenderShapeDef* Glyph(bool outline) {
        auto* shape = new VQRenderShapeDef(-1, VQRect(0, -700, 500, 0), nullptr);
        shape->SetRefCounted();
        if (outline) {
            shape->AddFillStyle(1, new VQFillStyleColor(0x000000FF));
            shape->SetFillStyleIndex(true, 1, false);
            shape->MoveTo(VQPoint(0, -700));
            shape->LineTo(VQPoint(500, -700));
            shape->LineTo(VQPoint(500, 0));
            shape->LineTo(VQPoint(0, 0));
            shape->LineTo(VQPoint(0, -700));
        }
        shape->EndShape();
        return shape;
    }
};

// A player playing a one-frame movie that holds the test font, with the host's key state
// under the test's control.
class TextPlayer : public TracingPlayer {
public:
    // build adds to the movie (its font is character 1) before it is played.
    explicit TextPlayer(const std::function<void(TestMovie&)>& build = nullptr) {
        TextTestFont::Add(movie.dictionary, 1);
        if (build) build(movie);
        Load(movie);
        Frames(1);
        m_host.keyState = [this](uint16_t key, bool& down, bool& toggled) {
            down = keysDown.count(key) != 0;
            toggled = toggledKeys.count(key) != 0;
        };
    }

    // A field as createTextField(name, depth, x, y, width, height) makes it; its default
    // format gets the size.
    VQRenderActionTextField* AddField(const char* name, int32_t depth, int32_t width, int32_t height, double size = 10,
                                      int32_t x = 0, int32_t y = 0) {
        VQRenderMatrix matrix;
        matrix.tx = x * 20;
        matrix.ty = y * 20;
        VQRenderPlaceObject placement(-4, depth, matrix);
        placement.SetInstanceName(VQString::FromUtf8(name));
        placement.SetPlaceFlags(VQRenderPlaceObject::flagHasCharacter | VQRenderPlaceObject::flagHasMatrix |
                                VQRenderPlaceObject::flagHasName);
        const VQRect rect(0, 0, width * 20, height * 20);
        auto* field = dynamic_cast<VQRenderActionTextField*>(Root()->PlaceChild(placement, true, true, &rect));
        if (field) {
            // As setNewTextFormat does: typed and new text take the size.
            VQRenderActionObject format(VQRenderActionTextFormat::Create(this));
            VQRenderActionTextFormat::From(&format)->SetProperty(VQRenderActionTextFormat::kSize,
                                                                 VQRenderActionObject(size));
            field->SetNewTextFormatFromScript(VQRenderActionTextFormat::From(&format));
            field->Relayout(VQRenderActionTextField::kRebuildText);
        }
        return field;
    }

    TestMovie movie;
    std::set<uint16_t> keysDown, toggledKeys;
};

// The records of each line: "|" a paragraph break, "/" a soft break, "$" the end marker,
// "_" a blank the line was wrapped at.
inline std::vector<std::string> LineTexts(const VQRenderActionTextField& field) {
    std::vector<std::string> lines;
    for (const auto& line : field.GetLines()) {
        std::string text;
        for (const VQTextCharList::Node* node : line.characters) {
            const VQRenderCharacterRecord& record = node->record;
            if (record.IsEndMarker())
                text += '$';
            else if (record.IsSoftBreak())
                text += '/';
            else if (record.IsParagraphBreak())
                text += '|';
            else if (record.IsZeroWidth())
                text += '_';
            else
                text += char(record.code);
        }
        lines.push_back(text);
    }
    return lines;
}

// The drawn x of each record of a line (twips).
inline std::vector<int32_t> LineXs(const VQRenderActionTextField& field, size_t line) {
    std::vector<int32_t> xs;
    field.LineXs(field.GetLines().at(line), xs);
    return xs;
}

inline double NumberOf(VQRenderActionTextField& field, VQRenderActionTextField::Property p) {
    VQRenderActionObject value;
    field.GetPropertyForScript(p, value);
    return value.Dereference()->ToNumber();
}

inline std::string TextOf(VQRenderActionTextField& field) { return field.GetText().ToUtf8(); }

// A script-visible member of an object, through its accessors.
inline VQRenderActionObject MemberOf(VQRenderActionObject* object, const char16_t* name) {
    VQRenderActionObject out;
    object->GetMember(VQRenderActionObject(name), out);
    return out;
}

// Calls a native function with this and the arguments, as script calls it; the result.
inline VQRenderActionObject CallNative(VQRenderer& player, const VQRenderActionObject& function,
                                       VQRenderActionObject* self, std::vector<VQRenderActionObject> arguments) {
    VQActionValueList& stack = player.GetContext().GetStack();
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) stack.PushValue(*it);
    VQRenderActionObject out;
    CallNativeFunctionWithResult(function, self, int(arguments.size()), &out);
    return out;
}

// Calls the object's method of that name (found through its prototypes).
inline VQRenderActionObject CallMethod(VQRenderer& player, VQRenderActionObject* object, const char16_t* name,
                                       std::vector<VQRenderActionObject> arguments) {
    return CallNative(player, MemberOf(object, name), object, std::move(arguments));
}

// The format of one record (index in the list).
inline VQRenderActionTextFormat* FormatAt(const VQRenderActionTextField& field, int32_t index) {
    const VQTextCharList::Node* node = field.GetCharacters().NodeAt(index);
    return node ? field.GetCharacters().FormatOf(node->record) : nullptr;
}

// Runs action bytes at once with the root as this and target.
inline void RunScript(TracingPlayer& player, const VQActionAssembler& code) {
    auto* action = new VQRenderDoAction;
    action->SetRefCounted();
    action->AddRef();
    const std::vector<uint8_t> bytes = code.Bytes();
    action->SetActionBytes(bytes.data(), int32_t(bytes.size()));
    action->Execute(player.Root(), 0, 0);
    action->Release();
}

// The text with the caret as "|" and the selected characters in brackets ("~" a
// paragraph break).
inline std::string EditState(const VQRenderActionTextField& field) {
    std::string out;
    bool open = false;
    for (const VQTextCharList::Node* node = field.GetCharacters().GetHead(); node; node = field.GetCharacters().Next(node)) {
        const VQRenderCharacterRecord& record = node->record;
        if (record.IsSoftBreak()) continue;
        const bool selected = record.HasFlag(VQRenderCharacterRecord::kSelected) && !record.IsEndMarker();
        if (!selected && open) out += ']';
        if (node == field.GetCaret()) out += '|';
        if (selected && !open) out += '[';
        open = selected;
        if (record.IsEndMarker()) break;
        out += record.IsParagraphBreak() ? '~' : char(record.code);
    }
    if (open) out += ']';
    return out;
}
