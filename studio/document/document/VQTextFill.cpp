/*
 * Builds the text in one pass over the format, copying the pieces between the "%s" marks.
 */
#include "studio/document/document/VQTextFill.h"

VQString VQFillInTurn(const VQString& format, const VQString& first, const VQString& second) {
    VQString text;
    int start = 0, filled = 0;
    for (int at; (at = format.Find(u"%s", start)) >= 0; start = at + 2) {
        text += format.Mid(start, at - start);
        text += filled++ == 0 ? first : second;
    }
    // The rest after the last "%s", or the whole format when it has none.
    text += format.Mid(start);
    return text;
}
