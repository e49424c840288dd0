/*
 * Implements the native methods behind a script's strings. Apart from fromCharCode, which needs no
 * text of its own, a method asks ThisText for the text of this, takes its arguments in order and
 * sets a result; when this is not a string, the arguments are dropped and no result is set. The
 * cutting methods reduce their positions to a 64-bit start and count and leave the clamping to
 * Piece. The searching ones use TextSearch once the pattern is known not to be empty.
 * InitPrototype publishes the methods, while NativeString and NativeStringFunction create and fill
 * String objects.
 */
#include "script/builtins/VQRenderActionString.h"

#include <algorithm>
#include <vector>

#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionErrors.h"
#include "script/value/VQActionHeap.h"

namespace {
constexpr double kNaN = VQRenderActionObject::kNaN;

// Knuth-Morris-Pratt: the length of the longest proper border of each prefix, so a scan
// never steps back in the text.
class TextSearch {
public:
    // The table is built by matching the pattern against itself: "abab" gives 0, 0, 1, 2. The
    // pattern is held as a view, so its text must outlive this object. It must not be empty when
    // Scan has text to read, because Scan starts by looking at m_pattern[0].
    explicit TextSearch(std::u16string_view pattern) : m_pattern(pattern), m_border(pattern.size(), 0) {
        size_t k = 0;
        for (size_t i = 1; i < pattern.size(); ++i) {
            while (k > 0 && pattern[i] != pattern[k]) k = m_border[k - 1];
            if (pattern[i] == pattern[k]) ++k;
            m_border[i] = k;
        }
    }

    // Calls found(index) for every occurrence at or after from, overlapping ones too,
    // until it answers false.
    template <typename Found>
    void Scan(std::u16string_view text, size_t from, Found&& found) const {
        // The number of pattern units matched so far. It is below the pattern length at the start
        // of each turn, which keeps m_pattern[k] in range.
        size_t k = 0;
        for (size_t i = from; i < text.size(); ++i) {
            while (k > 0 && text[i] != m_pattern[k]) k = m_border[k - 1];
            if (text[i] == m_pattern[k]) ++k;
            if (k == m_pattern.size()) {
                if (!found(int(i + 1 - k))) return;
                // Falling back to the border instead of 0 is what finds overlapping matches:
                // "abab" in "ababab" is reported at 0, k drops to 2, and two more units complete
                // the match at 2.
                k = m_border[k - 1];
            }
        }
    }

private:
    std::u16string_view m_pattern;
    std::vector<size_t> m_border;
};

// A number argument truncated to 32 bits by the engine's rule.
int32_t ToInt32(const VQRenderActionObject& value) { return VQRenderActionObject(value.ToNumber()).GetInteger(); }

// The text of a this of type 2, or null after dropping the arguments.
const VQString* ThisText(VQRenderActionContext& context, VQActionArguments& arguments) {
    VQRenderActionObject* self = context.GetThis();
    if (self) self = self->Dereference();
    if (!self || self->GetType() != kActionString) {
        arguments.DropRest();
        return nullptr;
    }
    // This points into the object itself, not at a copy. A caller that goes on to run code able to
    // change the object must copy the text first, as Split does.
    return &self->GetString();
}

// The next argument as a truncated integer, or the default when there is none.
int32_t IntegerOr(VQActionArguments& arguments, int32_t fallback) {
    VQRenderActionObject value;
    return arguments.Next(value) ? ToInt32(value) : fallback;
}

// A piece of the text; VQString::Mid's clamping for a start and a count in 64 bits.
VQString Piece(const VQString& text, int64_t start, int64_t count) {
    if (count <= 0) return VQString();
    int64_t length = text.GetLength();
    // Raising the start leaves the count alone: on "hello", a start of -3 with a count of 2 gives
    // "he". After these clamps both values fit an int.
    if (start < 0) start = 0;
    if (start > length) return VQString();
    if (count > length - start) count = length - start;
    return text.Mid(int(start), int(count));
}

void CharAt(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    const VQString* text = ThisText(context, arguments);
    VQRenderActionObject value;
    if (!text || !arguments.Next(value)) return;
    arguments.DropRest();
    int32_t index = ToInt32(value);
    if (index < 0 || index >= text->GetLength()) context.SetResult(VQRenderActionObject(VQString()));
    else context.SetResult(VQRenderActionObject(VQString((*text)[index], 1)));
}

void CharCodeAt(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    const VQString* text = ThisText(context, arguments);
    if (!text) return;
    VQRenderActionObject value;
    bool given = arguments.Next(value);
    arguments.DropRest();
    // A missing argument becomes -1, which fails the range test and so gives NaN.
    int32_t index = given ? ToInt32(value) : -1;
    if (index < 0 || index >= text->GetLength()) context.SetResult(VQRenderActionObject(kNaN));
    else context.SetResult(VQRenderActionObject(int32_t((*text)[index])));
}

void Concat(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    const VQString* text = ThisText(context, arguments);
    if (!text) return;
    VQString result = *text;
    while (arguments.Remaining() > 0) {
        VQRenderActionObject value;
        if (!arguments.Next(value)) break;
        VQString piece = value.ToText();
        // Checked before the append, with the sum in 64 bits so that two long texts cannot
        // overflow an int.
        VQActionCheckStringLength(static_cast<long long>(result.GetLength()) + piece.GetLength());
        result += piece;
    }
    context.SetResult(VQRenderActionObject(result));
}

void FromCharCode(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    VQString result;
    while (arguments.Remaining() > 0) {
        VQRenderActionObject value;
        if (!arguments.Next(value)) break;
        // Only the low 16 bits count: 65601 is 65536 + 65 and gives "A", while 65536 gives zero
        // and ends the text.
        char16_t code = char16_t(uint16_t(ToInt32(value)));
        if (code == 0) break;  // a zero ends the text; the arguments after it are dropped
        result += code;
    }
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(result));
}

// indexOf and lastIndexOf: the search text and an optional start (fallback when there is
// none); -1 without a search.
template <class Find>
void Search(VQRenderActionContext& context, int count, int32_t fallback, Find find) {
    VQActionArguments arguments(context, count);
    const VQString* text = ThisText(context, arguments);
    if (!text) return;
    VQRenderActionObject search;
    if (!arguments.Next(search)) {
        context.SetResult(VQRenderActionObject(int32_t(-1)));
        return;
    }
    int32_t start = IntegerOr(arguments, fallback);
    arguments.DropRest();
    VQString pattern = search.ToText();
    context.SetResult(VQRenderActionObject(int32_t(find(text->View(), pattern.View(), start))));
}

void IndexOf(VQRenderActionContext& context, int count) {
    Search(context, count, 0, [](auto text, auto pattern, int32_t start) { return VQFindText(text, pattern, start); });
}

// The last occurrence that starts at or before start (raised to 0); without a start the
// whole text is searched.
void LastIndexOf(VQRenderActionContext& context, int count) {
    Search(context, count, INT32_MAX, [](std::u16string_view text, std::u16string_view pattern, int32_t start) {
        size_t before = size_t(std::max(start, 0));
        // Cutting the text at before plus the pattern length leaves just the occurrences that
        // start at or before start. For "abc" in "abcabc", a start of 2 leaves "abcab" and gives
        // 0, and a start of 3 leaves all six units and gives 3. An empty pattern is found at the
        // end of the cut text, so a start of 2 gives 2.
        return VQFindLastText(text.substr(0, std::min(text.size(), before + pattern.size())), pattern, 0);
    });
}

void Slice(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    const VQString* text = ThisText(context, arguments);
    if (!text) return;
    int32_t start = IntegerOr(arguments, 0);
    int32_t end = IntegerOr(arguments, text->GetLength());
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(VQRenderActionString::SliceText(*text, start, end)));
}

void Split(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    const VQString* self = ThisText(context, arguments);
    if (!self) return;
    VQString text = *self;  // the calls below may change what this holds
    VQRenderActionObject separator;
    bool hasSeparator = arguments.Next(separator);
    int32_t limit = IntegerOr(arguments, 0);
    arguments.DropRest();
    VQRenderActionArray* result = VQRenderActionArray::Create(context.GetThisOwner());
    // Keeps a reference to the array while pieces are stored, and gives it up if store throws.
    VQRenderActionObject held(result);
    auto store = [&](int index, const VQString& piece) {
        if (index >= kActionMaxArrayLength)
            throw VQActionFault(VQActionFault::kMemoryLimit, "a script made an array longer than the engine allows");
        result->SetAtGrow(index, VQRenderActionObject(piece));
    };
    // An undefined separator counts as none: the whole text becomes the only element and the limit
    // has no effect.
    if (!hasSeparator || separator.Dereference()->IsUndefined()) {
        store(0, text);
    } else {
        VQString pattern = separator.ToText();
        int length = text.GetLength();
        if (pattern.IsEmpty()) {
            // An empty separator makes each code unit a piece. A limit of 0 means no limit, a
            // negative one gives no pieces, and 2 on "abc" gives "a" and "b".
            int pieces = limit != 0 && limit < length ? (limit < 0 ? 0 : limit) : length;
            for (int i = 0; i < pieces; ++i) store(i, VQString(text[i], 1));
        } else {
            if (limit < 1) limit = length;
            int index = 0, from = 0;
            TextSearch search(pattern.View());
            // For "a,b,c" with a limit of 2, the match at 1 stores "a" and moves from to 2, the
            // match at 3 stores "b" and moves from to 4, and the loop ends with the rest left out.
            // Without a limit, the turn that finds no match stores "c".
            while (index < limit) {
                int found = -1;
                search.Scan(text.View(), size_t(from), [&](int at) {
                    found = at;
                    return false;
                });
                if (found < 0) {
                    store(index, text.Mid(from));
                    break;
                }
                store(index++, text.Mid(from, found - from));
                from = found + pattern.GetLength();
            }
        }
    }
    context.SetResult(std::move(held));
}

void Substr(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    const VQString* text = ThisText(context, arguments);
    if (!text) return;
    int64_t length = text->GetLength();
    int64_t start = IntegerOr(arguments, 0);
    int64_t pieceLength = IntegerOr(arguments, int32_t(length));
    arguments.DropRest();
    // A negative start counts from the end: "hello" with -3 and 2 starts at 2 and gives "ll". A
    // start still below zero is raised to 0 by Piece.
    if (start < 0) start += length;
    context.SetResult(VQRenderActionObject(Piece(*text, start, pieceLength)));
}

void Substring(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    const VQString* text = ThisText(context, arguments);
    if (!text) return;
    int64_t start = IntegerOr(arguments, 0);
    int64_t end = IntegerOr(arguments, text->GetLength());
    arguments.DropRest();
    // Negative positions become 0 before the swap and do not count from the end as in slice:
    // "hello" with 3 and -1 becomes 0 to 3 and gives "hel".
    if (start < 0) start = 0;
    if (end < 0) end = 0;
    if (end < start) std::swap(start, end);
    context.SetResult(VQRenderActionObject(Piece(*text, start, end - start)));
}

// The case is a template argument because a native function receives only the context and the
// argument count. The change is made on a copy, so the text of this stays as it was.
template <bool Upper>
void ChangeCase(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    const VQString* text = ThisText(context, arguments);
    if (!text) return;
    arguments.DropRest();
    VQString result = *text;
    if (Upper) result.MakeUpper();
    else result.MakeLower();
    context.SetResult(VQRenderActionObject(result));
}

}  // namespace

void VQRenderActionString::LengthGetter(VQRenderActionContext&, VQRenderActionObject* object,
                                        VQRenderActionObject& result) {
    const VQRenderActionObject* self = object ? object->Dereference() : nullptr;
    result.SetInteger(self && self->GetType() == kActionString ? self->GetString().GetLength() : 0);
}

int VQFindText(std::u16string_view text, std::u16string_view pattern, int start) {
    if (start < 0) start = 0;
    // A start equal to the length is accepted: an empty pattern is found there, any other gives
    // -1. The empty pattern must be answered before TextSearch is used.
    if (size_t(start) > text.size()) return -1;
    if (pattern.empty()) return start;
    int result = -1;
    TextSearch(pattern).Scan(text, size_t(start), [&](int at) {
        result = at;
        return false;
    });
    return result;
}

int VQFindLastText(std::u16string_view text, std::u16string_view pattern, int start) {
    if (start < 0) start = 0;
    if (size_t(start) > text.size()) return -1;
    if (pattern.empty()) return int(text.size());
    int result = -1;
    TextSearch(pattern).Scan(text, size_t(start), [&](int at) {
        // Overwritten by each match, so the last one stays: "aa" in "aaa" sets 0, then 1.
        result = at;
        return true;
    });
    return result;
}

void VQRenderActionString::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    VQRenderActionObjectClass::InitPrototype(prototype);
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    struct Method {
        const char16_t* name;
        VQActionNative native;
        uint32_t flags;
    };
    static const Method methods[] = {
        {u"charAt", &CharAt, flags},
        {u"charCodeAt", &CharCodeAt, flags},
        {u"concat", &Concat, flags},
        {u"fromCharCode", &FromCharCode, flags},
        {u"indexOf", &IndexOf, flags},
        {u"lastIndexOf", &LastIndexOf, flags},
        {u"slice", &Slice, kMemberHidden},
        {u"split", &Split, flags},
        {u"substr", &Substr, flags},
        {u"substring", &Substring, flags},
        {u"toLowerCase", &ChangeCase<false>, flags},
        {u"toUpperCase", &ChangeCase<true>, flags},
    };
    for (const Method& m : methods) prototype->SetMember(m.name, VQRenderActionObject(m.native), m.flags);
    VQRenderActionObject length;
    // With an accessor and no setter, length is worked out from the object being read instead of
    // being stored on the prototype.
    length.SetNativeAccessor(&LengthGetter, nullptr);
    prototype->SetMember(u"length", length, flags);
}

VQString VQRenderActionString::SliceText(const VQString& text, int32_t start, int32_t end) {
    int64_t length = text.GetLength();
    // Each end is resolved separately: "hello" with -3 and -1 gives 2 and 4, so "ll". When the end
    // is not after the start, the count is zero or less and Piece returns the empty text.
    int64_t from = start < 0 ? start + length : start;
    int64_t to = end < 0 ? end + length : end;
    return Piece(text, from, to - from);
}

void VQRenderActionString::NativeString(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    // Only allocates. The arguments are dropped, and the text stays empty until
    // NativeStringFunction runs with this object as its this.
    auto* object = VQGetActionHeap().Adopt(new VQRenderActionString, context.GetThisOwner());
    context.SetResult(VQRenderActionObject(object));
}

void VQRenderActionString::NativeStringFunction(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject* self = context.GetThis();
    if (self) self = self->Dereference();
    VQRenderActionObject value;
    if (!self || self->GetType() != kActionString) {
        // Called as a plain function: a conversion, the empty text without an argument.
        context.SetResult(VQRenderActionObject(arguments.Next(value) ? value.ToText() : VQString()));
        return;
    }
    // With a string as this, the call fills that object in place and sets no result; without an
    // argument its text is left alone.
    if (!arguments.Next(value)) return;
    arguments.DropRest();
    self->SetString(value.ToText());
}
