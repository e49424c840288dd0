// Fuzz target of the text field. The bytes are a list of operations on one field of a
// player: htmlText and text set to pieces of the input, selections replaced, format runs
// applied with random values, keys typed, sizes, wrapping, auto-size, scrolling and
// restrict changed, the text exported and imported again; after every few operations the
// stage is drawn. Nothing may crash, hang, read outside its buffers or leak.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "player/tests/text_test_support.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionSelection.h"

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int32_t Small(int32_t range) { return range <= 0 ? 0 : int32_t(Byte() % uint32_t(range)); }
    // A piece of the input as UTF-16: a length byte, then that many bytes, each a piece of
    // markup (tags, attributes and numbers with signs, points and exponents, so that
    // attribute values reach their limits), a single character, or a character beyond
    // ASCII.
    VQString Text() {
        static const char16_t* const kPieces[] = {
            u"<font size='", u"<font color='#", u"<font face='", u"<font letterSpacing='", u"<font kerning='",
            u"<textformat tabstops='", u"<textformat leading='", u"<textformat indent='",
            u"<textformat leftmargin='", u"<textformat blockindent='", u"<p align='right'>", u"<p align='center'>",
            u"'>", u"' size='", u"' color='", u"' letterSpacing='", u"</font>", u"</textformat>", u"</p>", u"<b>",
            u"</b>", u"<i>", u"<u>", u"<li>", u"<br>", u"<tab>", u"<sbr/>", u"2147483647", u"2147483648",
            u"4294967296", u"1e300", u"1e-300", u"nan", u"inf", u"-inf", u"e", u"E", u"+", u"-", u".", u",",
            u"0", u"1", u"2", u"5", u"9", u"99999999999", u"ff0000", u"_serif", u"&amp;", u"&#", u";",
        };
        static const char16_t kMarkup[] = u"<>/=\" &;#pbrfontsizecolorfacetextformatlitabiu\n\r\t ^-\\";
        const int length = Small(64);
        std::u16string text;
        for (int i = 0; i < length && !AtEnd(); ++i) {
            const uint8_t b = Byte();
            if (b < 0x60)
                text += kPieces[b % (sizeof(kPieces) / sizeof(kPieces[0]))];
            else if (b < 0x80)
                text.push_back(kMarkup[b % (sizeof(kMarkup) / sizeof(char16_t) - 1)]);
            else
                text.push_back(char16_t(b + 0x80 * (b & 1)));
        }
        return VQString(std::u16string_view(text));
    }
    // A number for a script value: small ones, the limits of the integers, and values
    // that are not finite.
    double Number() {
        static const double kEdges[] = {0, 1, -1, 2147483647.0, -2147483648.0, 4294967296.0, 1e300, -1e300, 1e9, -1e9,
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN()};
        const uint8_t b = Byte();
        if (b < 0x80) return double(b) - 40;
        return kEdges[b % (sizeof(kEdges) / sizeof(kEdges[0]))];
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

using Field = VQRenderActionTextField;
using TF = VQRenderActionTextFormat;
using Value = VQRenderActionObject;

Value RandomFormat(Reader& in, VQRenderer& player) {
    Value held(TF::Create(&player));
    TF* format = TF::From(&held);
    const int count = 1 + in.Small(4);
    for (int i = 0; i < count; ++i) {
        switch (in.Small(12)) {
        case 0: format->SetProperty(TF::kSize, Value(in.Number())); break;
        case 1: format->SetProperty(TF::kBold, Value(in.Small(2) == 1)); break;
        case 2: {
            static const char16_t* const kAlign[] = {u"left", u"right", u"center", u"justify", u"x"};
            format->SetProperty(TF::kAlign, Value(kAlign[in.Small(5)]));
            break;
        }
        case 3: format->SetProperty(TF::kColor, Value(in.Small(2) ? in.Number() : double(int32_t(in.Byte()) << 16 | in.Byte()))); break;
        case 4: format->SetProperty(TF::kBullet, Value(in.Small(2) == 1)); break;
        case 5: format->SetProperty(TF::kLeftMargin, Value(in.Number())); break;
        case 6: format->SetProperty(TF::kIndent, Value(in.Number())); break;
        case 7: format->SetLeading(in.Small(60) - 20); break;
        case 8: format->SetProperty(TF::kLetterSpacing, Value(in.Number())); break;
        case 9: format->SetProperty(TF::kLeading, Value(in.Number())); break;
        case 10: format->SetProperty(TF::kBlockIndent, Value(in.Number())); break;
        default: {
            Value stops(VQRenderActionArray::Create(&player));
            const int n = in.Small(5);
            for (int s = 0; s < n; ++s) VQRenderActionArray::From(&stops)->AppendValue(Value(in.Number()));
            format->SetProperty(TF::kTabStops, stops);
            break;
        }
        }
    }
    return held;
}

void Run(Reader& in, TextPlayer& player, Field* field) {
    int steps = 0;
    while (!in.AtEnd() && steps++ < 64) {
        switch (in.Small(16)) {
        case 0: field->SetMember(u"htmlText", Value(in.Text())); break;
        case 1: field->SetMember(u"text", Value(in.Text())); break;
        case 2: field->SetSelection(in.Small(2) ? in.Number() : in.Small(80) - 5, in.Small(80) - 5); break;
        case 3: CallMethod(player, field, u"replaceSel", {Value(in.Text())}); break;
        case 4: {
            const double begin = in.Small(4) == 0 ? in.Number() : double(in.Small(80) - 5);
            const Value format = RandomFormat(in, player);
            if (in.Small(3) == 0)
                CallMethod(player, field, u"setTextFormat", {Value(begin), format});
            else
                CallMethod(player, field, u"setTextFormat", {Value(begin), Value(begin + in.Small(40)), format});
            if (in.Small(4) == 0) CallMethod(player, field, u"getTextFormat", {Value(in.Number())});
            break;
        }
        case 5: CallMethod(player, field, u"setNewTextFormat", {RandomFormat(in, player)}); break;
        case 6: {
            const uint16_t key = uint16_t(in.Byte());
            const uint16_t character = in.Small(3) == 0 ? 0 : uint16_t(in.Byte());
            if (in.Small(4) == 0) player.keysDown.insert(16);
            player.OnKey(key, character, 6, nullptr);
            player.keysDown.clear();
            break;
        }
        case 7: field->SetWidth(double(in.Small(400))); break;
        case 8: field->SetHeight(double(in.Small(300))); break;
        case 9: field->SetMember(u"wordWrap", Value(in.Small(2) == 1)); break;
        case 10: {
            static const char16_t* const kModes[] = {u"left", u"right", u"center", u"none"};
            field->SetMember(u"autoSize", Value(kModes[in.Small(4)]));
            break;
        }
        case 11: {
            static const char16_t* const kNumbers[] = {u"scroll", u"backgroundColor", u"borderColor", u"textColor",
                                                       u"maxChars", u"_width", u"_height"};
            field->SetMember(kNumbers[in.Small(7)], Value(in.Number()));
            break;
        }
        case 12: field->SetMember(u"hscroll", Value(double(in.Small(400)) - 5)); break;
        case 13: field->SetMember(u"restrict", Value(in.Text())); break;
        case 14: {
            VQRenderActionTextFormatBlockList list;
            if (in.Small(2) == 0)
                field->ExportTextData(&list, in.Small(2) == 1);
            else
                field->ExportSelection(&list, false);
            if (in.Small(2) == 0)
                field->ImportTextData(&list);
            else
                field->PasteTextData(&list);
            break;
        }
        default: {
            // Mouse selection and the drawing.
            player.SetStageMousePosition(VQPoint(in.Small(4000), in.Small(3000)));
            field->FireButtonEvent(4);
            player.SetStageMousePosition(VQPoint(in.Small(4000), in.Small(3000)));
            field->OnMouseEvent(true, in.Small(4) == 0);
            field->OnMouseEvent(false, false);
            player.Frames(1);
            break;
        }
        }
    }
    player.Frames(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextPlayer* player = [] {
        auto* made = new TextPlayer;
        made->SetViewRect(VQRect(0, 0, 200, 150), false);
        return made;
    }();
    Reader in(data, size);
    Field* field = player->AddField("f", 1, 100 + in.Small(200), 20 + in.Small(200));
    if (!field) return 0;
    VQRenderActionObject hold(field);
    field->SetMember(u"type", Value(u"input"));
    field->SetMember(u"selectable", Value(true));
    field->SetMember(u"multiline", Value(in.Small(2) == 1));
    field->SetMember(u"maxChars", Value(in.Small(4) == 0 ? in.Small(20) : 0));
    player->GetSelectionObject()->SetFocus(field);
    Run(in, *player, field);
    player->GetSelectionObject()->SetFocus(nullptr);
    field->Remove(false, false);
    player->Frames(1);
    return 0;
}
