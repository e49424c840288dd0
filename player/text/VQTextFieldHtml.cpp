// htmlText: the field is the HTML reader's event handler. Start tags push the format they
// set and end tags pop it, so a format reaches only the text between its tags: a tag met
// later never changes text before it.

#include <cwchar>

#include "foundation/html/VQHTMLAttributes.h"
#include "foundation/html/VQHTMLElementAttribute.h"
#include "foundation/html/VQHTMLReader.h"
#include "foundation/html/VQHTMLTag.h"
#include "player/core/VQRenderer.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQTextFormatOps_p.h"
#include "script/builtins/VQRenderActionArray.h"

using F = VQRenderActionTextFormat;

namespace {
// Nesting past this depth still parses, but deeper tags are not kept for their end tags
// (their values end with the tag that opened below the limit).
constexpr size_t kMaxFormatDepth = 256;

// The C runtime's reading of a decimal integer: leading blanks, a sign, digits.
int32_t ReadInteger(const VQString& text) {
    const char16_t* p = text.c_str();
    while (*p == u' ' || (*p >= 9 && *p <= 13)) ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    int64_t value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = value * 10 + (*p++ - u'0');
        if (value > 0x7FFFFFFFll) value = 0x7FFFFFFFll + (negative ? 1 : 0);
    }
    return int32_t(negative ? -value : value);
}

double ReadDouble(const VQString& text) {
    const std::string utf8 = text.ToUtf8();
    char* end = nullptr;
    const double value = std::strtod(utf8.c_str(), &end);
    return end == utf8.c_str() ? 0.0 : value;
}

// The value of an attribute, or null.
bool Attribute(const VQHTMLAttributes* attributes, const char16_t* name, VQString& value) {
    if (!attributes) return false;
    const int index = attributes->GetIndexFromName(name);
    if (index < 0) return false;
    value = attributes->GetAttribute(index).GetValue();
    return true;
}

// A colour attribute as 0xRRGGBB, or -1 when it is not a colour.
int64_t ColorOf(const VQHTMLAttributes* attributes, const char16_t* name) {
    const int index = attributes->GetIndexFromName(name);
    if (index < 0) return -1;
    const VQHTMLElementAttribute attribute = attributes->GetAttribute(index);
    if (attribute.IsHexColor()) {
        const uint32_t value = attribute.GetColorValue();
        return value == 0xFFFFFFFFu ? -1 : int64_t(value & 0xFFFFFF);
    }
    if (attribute.IsNamedColor()) {
        // Named colours come with red in the lowest byte.
        const uint32_t value = attribute.GetColorValue();
        if (value == 0xFFFFFFFFu) return -1;
        return int64_t((value & 0xFF) << 16 | (value & 0xFF00) | ((value >> 16) & 0xFF));
    }
    return -1;
}
}  // namespace

void VQRenderActionTextField::ParseHtml() {
    VQRenderActionObject& html = m_properties[kHtmlText];
    if (!html.Dereference()->IsString()) StoreProperty(kHtmlText, VQRenderActionObject(html.Dereference()->ToText()));
    m_requests &= ~kParseHtml;
    const VQString text = m_properties[kHtmlText].Dereference()->GetString();
    VQHTMLReader reader;
    reader.SetEventHandler(this);
    m_parsing = true;
    if (text.IsEmpty()) {
        // The reader sends nothing for an empty text: the field still gets its end marker.
        BeginParse(0, nullptr);
        EndParse(0, false);
    } else {
        reader.ReadString(text.c_str());
    }
    m_parsing = false;
    m_formatStack.clear();
    m_htmlCurrent = true;
}

void VQRenderActionTextField::BeginParse(uintptr_t, bool* abort) {
    if (abort) *abort = false;
    m_lines.clear();
    m_caret = nullptr;
    m_chars.RemoveAll();
    m_formatStack.clear();
    VQCountedFormat empty;
    empty.Set(VQRenderActionTextFormat::Create(m_player));
    for (int p = 0; p < F::kPropertyCount; ++p) empty->SetProperty(F::Property(p), VQRenderActionObject(nullptr));
    SetNewTextFormat(empty.Get(), true, true);
}

void VQRenderActionTextField::EndTag(VQHTMLTag* tag, uintptr_t, bool* abort) {
    if (abort) *abort = false;
    if (!tag) return;
    // The end tag restores the format in effect before its start tag; the tags opened
    // inside it and not closed end with it. An end tag without its start tag does nothing.
    const VQString name = tag->GetName();
    for (size_t i = m_formatStack.size(); i > 0; --i) {
        if (m_formatStack[i - 1].name != name) continue;
        m_currentFormat.Set(m_formatStack[i - 1].before->Get());
        m_formatStack.resize(i - 1);
        return;
    }
}

void VQRenderActionTextField::Comment(const VQString*, uintptr_t, bool* abort) {
    if (abort) *abort = false;
}

void VQRenderActionTextField::Characters(const VQString* text, uintptr_t, bool* abort) {
    if (abort) *abort = false;
    if (text) InsertCharacters(*text, nullptr);
}

void VQRenderActionTextField::EndParse(uintptr_t, bool) {
    EndRecords();
    LayoutPass(true);
}

VQRenderActionTextFormat& VQRenderActionTextField::FormatForTag() {
    // A tag's values go to a format of its own, so that text before the tag keeps the
    // format it had: the current one is copied the first time a tag changes it.
    if (m_tagOpened && !m_formatStack.back().copied) {
        m_formatStack.back().copied = true;
        VQRenderActionTextFormat* fresh = VQRenderActionTextFormat::Create(m_player);
        fresh->CopyFrom(*m_currentFormat.Get());
        m_currentFormat.Set(fresh);
    }
    return *m_currentFormat.Get();
}

void VQRenderActionTextField::AddBreakRecord(uint16_t code) {
    Node* node = m_chars.AddTail();
    node->record.code = code;
    MeasureRecord(node->record, true);
}

void VQRenderActionTextField::StartTag(VQHTMLTag* tag, uintptr_t, bool* abort) {
    if (abort) *abort = false;
    if (!tag || !m_currentFormat) return;
    const VQString name = tag->GetName();
    const VQHTMLAttributes* attributes = tag->GetAttributes();
    const bool hasAttributes = attributes && attributes->GetCount() > 0;
    // Tags that take no end tag open nothing; past the depth limit a tag's values stay
    // with the format of the tag below it.
    m_tagOpened = name != u"br" && name != u"sbr" && name != u"tab" && m_formatStack.size() < kMaxFormatDepth;
    if (m_tagOpened) {
        Opened& opened = m_formatStack.emplace_back();
        opened.name = name;
        opened.before = std::make_unique<VQCountedFormat>();
        opened.before->Set(m_currentFormat.Get());
    }
    auto set = [&](F::Property p, const VQRenderActionObject& value) {
        FormatForTag().SetProperty(p, value);
        m_defaultFormat.SetProperty(p, value);
    };
    VQString value;
    if (name == u"p") {
        if (!m_chars.IsEmpty()) AddBreakRecord(Record::kParagraph);
        if (Attribute(attributes, u"align", value) && (value == u"left" || value == u"right" || value == u"center")) {
            VQSetTextFormatAlign(FormatForTag(), value.c_str());
            VQSetTextFormatAlign(m_defaultFormat, value.c_str());
        }
    } else if (name == u"font" && hasAttributes) {
        if (Attribute(attributes, u"face", value)) {
            const VQRenderActionObject face(value);
            m_defaultFormat.SetProperty(F::kFont, face);
            // The tag's format takes the face's font.
            VQRenderActionTextFormat& format = FormatForTag();
            format.ClearFontDef(false);
            format.SetProperty(F::kFont, face);
            ResolveFont(format);
        }
        if (Attribute(attributes, u"size", value)) {
            int32_t size = ReadInteger(value);
            const VQString trimmed = [&] {
                VQString t = value;
                t.TrimLeft();
                return t;
            }();
            if (!trimmed.IsEmpty() && (trimmed[0] == u'+' || trimmed[0] == u'-'))
                size += VQTextFormatInteger(m_defaultFormat, F::kSize);
            set(F::kSize, VQRenderActionObject(size));
        }
        if (attributes->GetIndexFromName(u"color") >= 0) {
            // A value that is not a colour changes nothing.
            const int64_t color = ColorOf(attributes, u"color");
            if (color >= 0) set(F::kColor, VQRenderActionObject(int32_t(color)));
        }
        if (Attribute(attributes, u"letterSpacing", value))
            set(F::kLetterSpacing, VQRenderActionObject(int32_t(ReadDouble(value) * 20.0)));
        if (Attribute(attributes, u"kerning", value)) set(F::kKerning, VQRenderActionObject(ReadInteger(value) != 0));
    } else if (name == u"textformat" && hasAttributes) {
        static const struct {
            const char16_t* attribute;
            F::Property property;
        } kIntegers[] = {{u"leftmargin", F::kLeftMargin},
                         {u"rightmargin", F::kRightMargin},
                         {u"indent", F::kIndent},
                         {u"blockindent", F::kBlockIndent}};
        for (const auto& entry : kIntegers)
            if (Attribute(attributes, entry.attribute, value)) set(entry.property, VQRenderActionObject(ReadInteger(value)));
        if (Attribute(attributes, u"leading", value)) {
            const int32_t leading = ReadInteger(value);
            FormatForTag().SetLeading(leading);
            m_defaultFormat.SetLeading(leading);
        }
        if (Attribute(attributes, u"tabstops", value)) {
            for (VQRenderActionTextFormat* format : {&FormatForTag(), &m_defaultFormat}) {
                VQRenderActionArray* stops = format->GetTabStopsArray();
                if (!stops) continue;
                int start = 0;
                for (;;) {
                    const int comma = value.Find(u',', start);
                    const VQString piece = comma < 0 ? value.Mid(start) : value.Mid(start, comma - start);
                    const VQRenderActionObject stop(ReadInteger(piece));
                    stops->AppendValue(stop);
                    if (comma < 0) break;
                    start = comma + 1;
                }
                if (stops->GetCount() > 0) format->BuildTabStops();
            }
        }
    } else if (name == u"br" || name == u"sbr") {
        AddBreakRecord(Record::kParagraph);
    } else if (name == u"b" || name == u"i") {
        // The bold or italic face is taken at once: a movie that embeds each face with only
        // the glyphs it uses has no others in the regular one.
        set(name == u"b" ? F::kBold : F::kItalic, VQRenderActionObject(true));
        ResolveFont(FormatForTag());
    } else if (name == u"u") {
        set(F::kUnderline, VQRenderActionObject(true));
    } else if (name == u"tab") {
        AddBreakRecord(Record::kTab);
    } else if (name == u"li") {
        set(F::kBullet, VQRenderActionObject(true));
    }
}
