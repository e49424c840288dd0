#pragma once
// The texts the sharing service and the Studio exchange: the colon-separated request,
// its encoding (UTF-8, every byte complemented, URL-safe base64), and the service's
// reply lines with the upload answer they carry.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"

// UTF-8 of the text, every byte complemented, base64 with '-' and '_' and '=' padding.
// Empty when the result would be longer than three bytes per character of the text
// (the service's bound; a one-character text cannot be encoded).
VQString EncodeShareRequest(const VQString& text);
// The reverse: base64 with the same alphabet, every byte complemented, read as UTF-8.
// Empty for a text that is not such base64.
VQString DecodeShareRequest(const VQString& text);

// What an upload request describes of the presentation.
struct VQShareUploadFields {
    VQString title;        // as typed; a ':' in it is sent unchanged
    VQString description;  // as typed
    uint32_t widthPixels = 0;
    uint32_t heightPixels = 0;
    uint32_t backgroundColour = 0;  // blue << 16 | green << 8 | red
    uint32_t swfBytes = 0;
    uint32_t pngBytes = 0;
};

// "account:sharing id:title:description:width:height:colour:swf:png", before encoding.
VQString FormatShareUploadRequest(const VQString& account, const VQString& sharingId,
                                  const VQShareUploadFields& fields);
// The finish, cancel and page-opening requests: account and sharing id, then two empty
// fields and five zeros.
VQString FormatShareStatusRequest(const VQString& account, const VQString& sharingId);

// The service's reply, read from its lines.
struct VQShareReply {
    bool hasLines = false;  // the reply held at least one line
    bool hasAnswer = false;
    VQString answer;     // decoded from the first "VQServerResponse:" line
    VQString errorText;  // the lines after "VQErrorsResponse:", each ending in '\n'
};
// Lines end at '\n' (a '\r' before it is dropped); the text is UTF-8.
VQShareReply ParseShareReply(const std::string& body);

// A decoded upload answer: host:port:user:password:name.
struct VQShareUploadAnswer {
    std::string host;
    uint16_t port = 990;  // an empty port field means the implicit-TLS port
    std::string user;
    std::string password;
    std::string name;
};
enum class VQShareAnswerParse {
    kComplete,      // every field present and usable
    kTooFewFields,  // fewer than four ':'
    kEmptyField,    // host, user, password or name empty
    kBadPort,       // a port field that is not a number from 1 to 65535
};
// Splits at the first four ':' (the name keeps any further ':').
VQShareAnswerParse ParseShareUploadAnswer(const VQString& answer, VQShareUploadAnswer& out);
