// Fuzz target of the text field. The bytes are a list of operations on one field of a
// player: htmlText and text set to pieces of the input, selections replaced, format runs
// applied with random values, keys typed, sizes, wrapping, auto-size, scrolling and
// restrict changed, the text exported and imported again; after every few operations the
// stage is drawn. Nothing may crash, hang, read outside its buffers or leak.

#include <cstddef>
#include <cstdint>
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
    // A piece of the input as UTF-16: a length byte, then that many bytes, each a
    // character (markup characters made likely by the bytes that ask for them).
    VQString Text() {
        static const char16_t kMarkup[] = u"<>/=\" &;#pbrfontsizecolorfacetextformatlitabiu\n\r\t ";
        const int length = Small(64);
        std::u16string text;
        for (int i = 0; i < length && !AtEnd(); ++i) {
            const uint8_t b = Byte();
            text.push_back(b < 0x80 ? kMarkup[b % (sizeof(kMarkup) / sizeof(char16_t) - 1)] : char16_t(b + 0x80 * (b & 1)));
        }
        return VQString(std::u16string_view(text));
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
        switch (in.Small(10)) {
        case 0: format->SetProperty(TF::kSize, Value(double(in.Small(200)) - 20)); break;
        case 1: format->SetProperty(TF::kBold, Value(in.Small(2) == 1)); break;
        case 2: {
            static const char16_t* const kAlign[] = {u"left", u"right", u"center", u"justify", u"x"};
            format->SetProperty(TF::kAlign, Value(kAlign[in.Small(5)]));
            break;
        }
        case 3: format->SetProperty(TF::kColor, Value(int32_t(in.Byte()) << 16 | in.Byte())); break;
        case 4: format->SetProperty(TF::kBullet, Value(in.Small(2) == 1)); break;
        case 5: format->SetProperty(TF::kLeftMargin, Value(double(in.Small(300)) - 100)); break;
        case 6: format->SetProperty(TF::kIndent, Value(double(in.Small(300)) - 100)); break;
        case 7: format->SetLeading(in.Small(60) - 20); break;
        case 8: format->SetProperty(TF::kLetterSpacing, Value(double(in.Small(100)) - 50)); break;
        default: {
            Value stops(VQRenderActionArray::Create(&player));
            const int n = in.Small(5);
            for (int s = 0; s < n; ++s) VQRenderActionArray::From(&stops)->AppendValue(Value(in.Small(400)));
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
        case 2: field->SetSelection(in.Small(80) - 5, in.Small(80) - 5); break;
        case 3: CallMethod(player, field, u"replaceSel", {Value(in.Text())}); break;
        case 4: {
            const int32_t begin = in.Small(80) - 5;
            CallMethod(player, field, u"setTextFormat", {Value(begin), Value(begin + in.Small(40)), RandomFormat(in, player)});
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
        case 11: field->SetMember(u"scroll", Value(double(in.Small(40)) - 5)); break;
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
