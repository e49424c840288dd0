/*
 * Converts between the Studio's values and the sharing service's texts, without shared state or
 * input and output of its own. Outgoing, a Format function joins the fields and EncodeShareRequest
 * wraps the result. Incoming, ParseShareReply splits the body into lines and decodes the answer,
 * which ParseShareUploadAnswer then takes apart. Encoding and decoding report failure as an empty
 * text, which looks the same as an empty input.
 */
#include "studio/document/publish/sharing/VQShareRequest.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Also gives -1 for '=', which is how the decoder refuses padding in a wrong place.
int AlphabetIndex(char16_t ch) {
    if (ch >= u'A' && ch <= u'Z') return ch - u'A';
    if (ch >= u'a' && ch <= u'z') return ch - u'a' + 26;
    if (ch >= u'0' && ch <= u'9') return ch - u'0' + 52;
    if (ch == u'-') return 62;
    if (ch == u'_') return 63;
    return -1;
}

const char16_t kAnswerMarker[] = u"VQServerResponse:";
const char16_t kErrorsMarker[] = u"VQErrorsResponse:";

}  // namespace

VQString EncodeShareRequest(const VQString& text) {
    const std::string utf8 = text.ToUtf8();
    std::string encoded;
    // Each started group of three bytes becomes four characters, so 4 bytes need 8.
    encoded.reserve((utf8.size() + 2) / 3 * 4);
    for (size_t at = 0; at < utf8.size(); at += 3) {
        std::array<uint8_t, 3> group{};
        const size_t count = std::min<size_t>(3, utf8.size() - at);
        // Only bytes that exist are complemented; the rest of a short group stays 0. "AB" is 65
        // and 66, becomes 190 and 189, and is written as "vr0=".
        for (size_t i = 0; i < count; ++i) group[i] = static_cast<uint8_t>(255 - static_cast<uint8_t>(utf8[at + i]));
        const uint32_t bits = (uint32_t{group[0]} << 16) | (uint32_t{group[1]} << 8) | group[2];
        encoded += kAlphabet[(bits >> 18) & 63];
        encoded += kAlphabet[(bits >> 12) & 63];
        encoded += count > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
        encoded += count > 2 ? kAlphabet[bits & 63] : '=';
    }
    // Two ASCII letters give 4 characters against a bound of 6 and pass; a single one gives 4
    // against 3 and fails.
    if (encoded.size() > static_cast<size_t>(text.GetLength()) * 3) return VQString();
    return VQString::FromAscii(encoded.c_str());
}

VQString DecodeShareRequest(const VQString& text) {
    const std::u16string_view chars = text.View();
    if (chars.size() % 4 != 0) return VQString();
    std::string bytes;
    for (size_t at = 0; at < chars.size(); at += 4) {
        uint32_t bits = 0;
        int padding = 0;
        for (size_t i = 0; i < 4; ++i) {
            const char16_t ch = chars[at + i];
            int value = 0;
            // Padding is taken only in the third or fourth place of the last group. Anywhere else
            // '=' goes through AlphabetIndex and the text is refused.
            if (ch == u'=' && i >= 2 && at + 4 == chars.size()) {
                ++padding;
            } else {
                if (padding > 0) return VQString();  // data after padding
                value = AlphabetIndex(ch);
                if (value < 0) return VQString();
            }
            // Padding adds six zero bits, so the group always fills 24 bits.
            bits = (bits << 6) | static_cast<uint32_t>(value);
        }
        const char group[3] = {static_cast<char>(255 - ((bits >> 16) & 0xFF)),
                               static_cast<char>(255 - ((bits >> 8) & 0xFF)), static_cast<char>(255 - (bits & 0xFF))};
        // Drops one byte for each '='. From "vr0=" the third byte is only filler, and 190 and 189
        // turn back into "AB".
        bytes.append(group, 3 - static_cast<size_t>(padding));
    }
    return VQString::FromUtf8(bytes);
}

VQString FormatShareUploadRequest(const VQString& account, const VQString& sharingId,
                                  const VQShareUploadFields& fields) {
    // Built by joining, not by a format, so that a '%' typed in a title stays itself.
    auto number = [](uint32_t value) { return VQString::FromAscii(std::to_string(value).c_str()); };
    VQString text = account;
    for (const VQString& part :
         {sharingId, fields.title, fields.description, number(fields.widthPixels), number(fields.heightPixels),
          number(fields.backgroundColour), number(fields.swfBytes), number(fields.pngBytes)}) {
        text += u":";
        text += part;
    }
    return text;
}

VQString FormatShareStatusRequest(const VQString& account, const VQString& sharingId) {
    // Default fields give the empty texts and zeros: account "a" and id "s" become
    // "a:s:::0:0:0:0:0".
    return FormatShareUploadRequest(account, sharingId, VQShareUploadFields{});
}

VQShareReply ParseShareReply(const std::string& body) {
    VQShareReply reply;
    std::vector<VQString> lines;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        // A last line without '\n' still counts, while a '\n' at the very end adds no empty line
        // after it.
        if (end == std::string::npos) end = body.size();
        size_t stop = end;
        if (stop > start && body[stop - 1] == '\r') --stop;
        lines.push_back(VQString::FromUtf8(std::string_view(body).substr(start, stop - start)));
        start = end + 1;
    }
    reply.hasLines = !lines.empty();
    bool inErrors = false;
    for (const VQString& line : lines) {
        // Once the errors marker has been seen, every later line is error text, even one with an
        // answer marker. The marker's own line is left out.
        if (inErrors) {
            reply.errorText += line;
            reply.errorText += u"\n";
        } else if (line.Find(kErrorsMarker) >= 0) {
            inErrors = true;
        } else if (!reply.hasAnswer && line.Find(kAnswerMarker) >= 0) {
            reply.hasAnswer = true;
            const VQString encoded = line.Mid(line.Find(u':') + 1);
            // hasAnswer stays true when decoding fails. The answer is then empty, and
            // ParseShareUploadAnswer reports it as kTooFewFields.
            reply.answer = DecodeShareRequest(encoded);
        }
    }
    return reply;
}

VQShareAnswerParse ParseShareUploadAnswer(const VQString& answer, VQShareUploadAnswer& out) {
    const std::string text = answer.ToUtf8();
    size_t colons[4];
    size_t from = 0;
    for (size_t& colon : colons) {
        colon = text.find(':', from);
        // Returns before out is touched. The later failures leave it partly filled, so its fields
        // count only with kComplete.
        if (colon == std::string::npos) return VQShareAnswerParse::kTooFewFields;
        from = colon + 1;
    }
    out.host = text.substr(0, colons[0]);
    const std::string port = text.substr(colons[0] + 1, colons[1] - colons[0] - 1);
    out.user = text.substr(colons[1] + 1, colons[2] - colons[1] - 1);
    out.password = text.substr(colons[2] + 1, colons[3] - colons[2] - 1);
    out.name = text.substr(colons[3] + 1);
    if (out.host.empty() || out.user.empty() || out.password.empty() || out.name.empty())
        return VQShareAnswerParse::kEmptyField;
    out.port = 990;
    if (!port.empty()) {
        // At most five digits keeps the conversion from overflowing; a value such as 99999 gets
        // through here and is refused by the range check.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return VQShareAnswerParse::kBadPort;
        const unsigned long value = std::stoul(port);
        if (value == 0 || value > 65535) return VQShareAnswerParse::kBadPort;
        out.port = static_cast<uint16_t>(value);
    }
    return VQShareAnswerParse::kComplete;
}
