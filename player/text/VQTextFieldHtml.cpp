// htmlText: the field is the HTML reader's event handler. Start tags push the format they
// set and end tags pop it, so a format reaches only the text between its tags: a tag met
// later never changes text before it. What the tags set stays with the text: the field's
// default format (what plain text and later htmlText start from) never takes it.

#include <climits>
#include <cmath>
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
// Nesting past this depth still parses, but deeper tags change no format (and so are not
// kept for their end tags).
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

// A number as the wide-string-to-double conversion reads it; 0 for none, and for a value
// that is not finite ("nan", "inf", "1e999").
double ReadDouble(const VQString& text) {
    const std::string utf8 = text.ToUtf8();
    char* end = nullptr;
    const double value = std::strtod(utf8.c_str(), &end);
    return end == utf8.c_str() || !std::isfinite(value) ? 0.0 : value;
}

// The formats the text of a parse took last: a tag whose values equal one of them shares
// it, so that markup repeating a few formats makes a few format objects, not one a tag.
constexpr size_t kSharedFormatWindow = 16;
// Formats a parse made and no longer uses wait for the next tag that needs one, instead
// of piling up as garbage until the script's next safe point; this many at most.
constexpr size_t kSpareFormats = 16;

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
    m_tagFormat = nullptr;
    m_parseFormats.clear();
    m_spareFormats.clear();
    m_htmlCurrent = true;
}

void VQRenderActionTextField::BeginParse(uintptr_t, bool* abort) {
    if (abort) *abort = false;
    m_lines.clear();
    m_caret = nullptr;
    m_chars.RemoveAll();
    m_formatStack.clear();
    m_tagFormat = nullptr;
    m_parseFormats.clear();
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
        SpareParsedFormat(m_currentFormat.Get());
        m_currentFormat.Set(m_formatStack[i - 1].before->Get());
        m_formatStack.resize(i - 1);
        m_tagFormat = nullptr;
        return;
    }
}

void VQRenderActionTextField::Comment(const VQString*, uintptr_t, bool* abort) {
    if (abort) *abort = false;
}

void VQRenderActionTextField::Characters(const VQString* text, uintptr_t, bool* abort) {
    if (abort) *abort = false;
    if (!text || text->IsEmpty() || !m_currentFormat) return;
    ShareParsedFormat();
    InsertCharacters(*text, nullptr);
}

void VQRenderActionTextField::ShareParsedFormat() {
    VQRenderActionTextFormat* format = m_currentFormat.Get();
    // The format a tag made is final once text takes it; later tags copy it.
    const bool fresh = format == m_tagFormat;
    m_tagFormat = nullptr;
    if (!fresh) return;
    for (auto it = m_parseFormats.rbegin(); it != m_parseFormats.rend(); ++it) {
        VQRenderActionTextFormat* shared = it->Get();
        if (shared == format) return;
        if (shared->GetFontDef() == format->GetFontDef() && TextFormatsEqual(*shared, *format)) {
            SpareParsedFormat(format);
            m_currentFormat.Set(shared);
            return;
        }
    }
    if (m_parseFormats.size() >= kSharedFormatWindow) m_parseFormats.pop_front();
    m_parseFormats.emplace_back().Set(format);
}

void VQRenderActionTextField::EndParse(uintptr_t, bool) {
    EndRecords();
    LayoutPass(true);
}

VQRenderActionTextFormat& VQRenderActionTextField::FormatForTag() {
    // A tag's values go to a format of its own, so that text before the tag keeps the
    // format it had: the current one is copied the first time a tag changes it.
    if (m_currentFormat.Get() != m_tagFormat || !m_tagFormat) {
        VQCountedFormat previous;
        previous.Set(m_currentFormat.Get());
        VQRenderActionTextFormat* fresh = nullptr;
        if (!m_spareFormats.empty()) {
            fresh = m_spareFormats.back().Get();
            m_currentFormat.Set(fresh);
            m_spareFormats.pop_back();
        } else {
            fresh = VQRenderActionTextFormat::Create(m_player);
            m_currentFormat.Set(fresh);
        }
        fresh->CopyFrom(*previous.Get(), true);
        m_tagFormat = fresh;
    }
    return *m_currentFormat.Get();
}

void VQRenderActionTextField::SpareParsedFormat(VQRenderActionTextFormat* format) {
    // Only a format nothing else holds: the current format's hold is the one count.
    if (!format || !format->IsCounted() || format->GetRefCount() != 1 || format == &m_defaultFormat) return;
    if (m_spareFormats.size() >= kSpareFormats) return;
    m_spareFormats.emplace_back().Set(format);
}

void VQRenderActionTextField::AddBreakRecord(uint16_t code) {
    // A break takes the format in effect, which is final from then on.
    ShareParsedFormat();
    Node* node = m_chars.AddTail();
    node->record.code = code;
    MeasureRecord(node->record, true);
}

namespace {
// A size attribute: "+n" and "-n" are relative to the given size. Sizes stay within what
// a format holds, whatever the number.
int32_t SizeAttribute(const VQString& value, int32_t relativeTo) {
    int64_t size = ReadInteger(value);
    VQString trimmed = value;
    trimmed.TrimLeft();
    if (!trimmed.IsEmpty() && (trimmed[0] == u'+' || trimmed[0] == u'-')) size += relativeTo;
    return int32_t(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX));
}

// Letter spacing in twips from pixels, within the range a format holds.
int32_t LetterSpacingAttribute(const VQString& value) {
    const double twips = ReadDouble(value) * 20.0;
    return int32_t(std::clamp(twips, -double(kMaxFormatTwips), double(kMaxFormatTwips)));
}
}  // namespace

void VQRenderActionTextField::StartTag(VQHTMLTag* tag, uintptr_t, bool* abort) {
    if (abort) *abort = false;
    if (!tag || !m_currentFormat) return;
    const VQString name = tag->GetName();
    const VQHTMLAttributes* attributes = tag->GetAttributes();
    const bool hasAttributes = attributes && attributes->GetCount() > 0;
    // A new tag never changes a format made before it.
    m_tagFormat = nullptr;
    // Tags that take no end tag open nothing.
    const bool opens = name != u"br" && name != u"sbr" && name != u"tab";
    if (opens && m_formatStack.size() >= kMaxFormatDepth) {
        // Past the nesting limit a tag changes no format (unclosed tags with text between
        // them would make a format each); a paragraph still starts.
        if (name == u"p" && !m_chars.IsEmpty()) AddBreakRecord(Record::kParagraph);
        return;
    }
    if (opens) {
        Opened& opened = m_formatStack.emplace_back();
        opened.name = name;
        opened.before = std::make_unique<VQCountedFormat>();
        opened.before->Set(m_currentFormat.Get());
    }
    auto set = [&](F::Property p, const VQRenderActionObject& value) { FormatForTag().SetProperty(p, value); };
    VQString value;
    if (name == u"p") {
        if (!m_chars.IsEmpty()) AddBreakRecord(Record::kParagraph);
        if (Attribute(attributes, u"align", value) && (value == u"left" || value == u"right" || value == u"center"))
            VQSetTextFormatAlign(FormatForTag(), value.c_str());
    } else if (name == u"font" && hasAttributes) {
        if (Attribute(attributes, u"face", value)) {
            // The tag's format takes the face's font.
            VQRenderActionTextFormat& format = FormatForTag();
            format.ClearFontDef(false);
            format.SetProperty(F::kFont, VQRenderActionObject(value));
            ResolveFont(format);
        }
        if (Attribute(attributes, u"size", value))
            set(F::kSize, VQRenderActionObject(SizeAttribute(value, VQTextFormatInteger(m_defaultFormat, F::kSize))));
        if (attributes->GetIndexFromName(u"color") >= 0) {
            // A value that is not a colour changes nothing.
            const int64_t color = ColorOf(attributes, u"color");
            if (color >= 0) set(F::kColor, VQRenderActionObject(int32_t(color)));
        }
        if (Attribute(attributes, u"letterSpacing", value))
            set(F::kLetterSpacing, VQRenderActionObject(LetterSpacingAttribute(value)));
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
        if (Attribute(attributes, u"leading", value)) FormatForTag().SetLeading(ReadInteger(value));
        if (Attribute(attributes, u"tabstops", value)) {
            // The stops replace those of the text around the tag.
            VQRenderActionTextFormat& format = FormatForTag();
            if (VQRenderActionArray* stops = format.GetOwnTabStopsArray()) {
                stops->SetSize(0);
                int start = 0;
                for (;;) {
                    const int comma = value.Find(u',', start);
                    const VQString piece = comma < 0 ? value.Mid(start) : value.Mid(start, comma - start);
                    stops->AppendValue(VQRenderActionObject(ReadInteger(piece)));
                    if (comma < 0) break;
                    start = comma + 1;
                }
                format.BuildTabStops();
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
