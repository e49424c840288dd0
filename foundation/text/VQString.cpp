/*
 * Keeps text in buffers that are shared by reference count and copied on write. AllocBuffer puts a
 * header and the characters in one block, and a string holds just the pointer to the characters.
 * Whole texts are stored through AssignCopy, joined through Concat or ConcatInPlace, and edited in
 * place after CopyBeforeWrite, so that strings sharing a buffer do not see each other's changes. A
 * negative count marks a buffer whose text is copied instead of shared; the static empty string is
 * recognised by its address and must not be written or freed.
 */
#include "foundation/text/VQString.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "foundation/errors/VQException.h"
#include "foundation/text/VQCharType.h"
#include "foundation/text/VQCodePage.h"

namespace {

// The block's byte size still fits an int at this limit: 1073741791 characters and the NUL take
// 2147483584 bytes, and the 12-byte header makes 2147483596.
constexpr int kMaxCapacity = (INT_MAX - 64) / 2;

}  // namespace

int VQStrLen(const char16_t* text) {
    if (!text) return 0;
    const char16_t* p = text;
    while (*p) ++p;
    return static_cast<int>(p - text);
}

// Stops at the first NUL and wraps modulo 2^32. u"ab" gives 97 * 33 + 98 = 3299; null and the
// empty text both give 0.
uint32_t VQHashKey(const char16_t* key) {
    uint32_t h = 0;
    if (key)
        for (; *key; ++key) h = h * 33 + *key;
    return h;
}

const VQString& VQGetEmptyString() {
    static const VQString empty;
    return empty;
}

// The shared empty string: count -1 (never shared by counting), length 0, capacity 0.
VQString::SharedEmpty VQString::s_sharedEmpty = {-1, 0, 0, 0};

// Returns the address of the characters, not of the block, so freeing goes through the header as
// in Release. The new buffer has one owner and length 0; callers write the text and its NUL and
// set the length.
char16_t* VQString::AllocBuffer(int capacity) {
    if (capacity < 0 || capacity > kMaxCapacity) VQThrowMemoryException();
    // The extra unit holds the NUL: capacity 5 takes 12 + 6 * 2 = 24 bytes.
    auto* data = static_cast<Data*>(std::malloc(sizeof(Data) + (size_t(capacity) + 1) * sizeof(char16_t)));
    if (!data) VQThrowMemoryException();
    data->refs = 1;
    data->length = 0;
    data->capacity = capacity;
    data->Chars()[0] = 0;
    return data->Chars();
}

void VQString::Release() {
    if (IsSharedEmpty()) return;
    Data* d = Header();
    // A negative count drops further below zero here, so a buffer that is not shared by counting
    // is freed at once.
    if (--d->refs <= 0) std::free(d);
    m_chars = EmptyChars();
}

// The inline copy constructor has already pointed m_chars at the other's buffer. Resetting it
// first keeps AssignCopy from treating that buffer as this string's own and releasing it.
void VQString::CopyUnshared(const VQString& other) {
    m_chars = EmptyChars();
    AssignCopy(other.m_chars, other.GetLength());
}

VQString::VQString(VQString&& other) noexcept : m_chars(other.m_chars) {
    other.m_chars = EmptyChars();
}

VQString::VQString(char16_t ch, int count) : m_chars(EmptyChars()) {
    if (count <= 0) return;
    m_chars = AllocBuffer(count);
    for (int i = 0; i < count; ++i) m_chars[i] = ch;
    m_chars[count] = 0;
    Header()->length = count;
}

VQString::VQString(const char16_t* text, int count) : m_chars(EmptyChars()) {
    if (count > 0 && text) AssignCopy(text, count);
}

VQString::VQString(const char16_t* text) : VQString(text, VQStrLen(text)) {}

VQString::VQString(std::u16string_view text) : VQString(text.data(), static_cast<int>(text.size())) {}


VQString VQString::FromUtf8(std::string_view utf8) { return VQString(std::u16string_view(VQUtf8ToUtf16(utf8))); }
VQString VQString::FromAnsi(std::string_view ansi) { return VQString(std::u16string_view(VQAnsiToUtf16(ansi))); }
VQString VQString::FromAscii(const char* ascii) { return FromAnsi(ascii ? ascii : ""); }
std::string VQString::ToUtf8() const { return VQUtf16ToUtf8(View()); }
std::string VQString::ToAnsi() const { return VQUtf16ToAnsi(View()); }

// Gives this string its own buffer before an edit, with room for just the current length. The
// shared empty string passes through unchanged, because its count is -1.
void VQString::CopyBeforeWrite() {
    if (Header()->refs > 1) {
        // The count was above 1, so Release leaves the old buffer alive for its other holders and
        // it can still be read below.
        const char16_t* old = m_chars;
        int length = GetLength();
        Release();
        m_chars = AllocBuffer(length);
        std::memcpy(m_chars, old, size_t(length) * sizeof(char16_t));
        m_chars[length] = 0;
        Header()->length = length;
    }
}

// Keeps no copy of the old text: the caller overwrites it.
void VQString::AllocBeforeWrite(int length) {
    if (Header()->refs > 1 || length > Header()->capacity) {
        Release();
        m_chars = AllocBuffer(length);
    }
}

void VQString::AssignCopy(const char16_t* text, int count) {
    if (count <= 0) {
        // Emptying an unshared buffer keeps its capacity for later text; a shared one is let go
        // instead.
        if (!IsSharedEmpty() && Header()->refs <= 1) {
            Header()->length = 0;
            m_chars[0] = 0;
        } else {
            Release();
        }
        return;
    }
    // The source may lie inside our own buffer: copy before releasing it.
    if (text >= m_chars && text <= m_chars + GetLength()) {
        VQString copy(text, count);
        *this = std::move(copy);
        return;
    }
    AllocBeforeWrite(count);
    std::memcpy(m_chars, text, size_t(count) * sizeof(char16_t));
    m_chars[count] = 0;
    Header()->length = count;
}

// Shares the other's buffer by raising its count, unless either buffer has a negative count. Then
// the characters are copied, and a destination of that kind keeps its buffer when the text fits.
VQString& VQString::operator=(const VQString& other) {
    // Covers self-assignment and strings that already share a buffer; past this point Release
    // cannot free the buffer about to be taken.
    if (m_chars == other.m_chars) return *this;
    bool copyChars = other.Header()->refs < 0 || (Header()->refs < 0 && !IsSharedEmpty());
    if (copyChars) {
        AssignCopy(other.m_chars, other.GetLength());
    } else {
        Release();
        m_chars = other.m_chars;
        ++Header()->refs;
    }
    return *this;
}

VQString& VQString::operator=(VQString&& other) noexcept {
    if (this != &other) {
        Release();
        m_chars = other.m_chars;
        other.m_chars = EmptyChars();
    }
    return *this;
}

VQString& VQString::operator=(const char16_t* text) {
    if (!text) {
        Empty();
    } else {
        AssignCopy(text, VQStrLen(text));
    }
    return *this;
}

VQString& VQString::operator=(char16_t ch) {
    AssignCopy(&ch, 1);
    return *this;
}

VQString& VQString::AssignAnsi(const char* ansi) {
    if (!ansi) {
        Empty();
    } else {
        *this = FromAnsi(ansi);
    }
    return *this;
}

void VQString::Empty() {
    if (GetLength() == 0) return;
    if (Header()->refs < 0) {
        Header()->length = 0;
        m_chars[0] = 0;
    } else {
        Release();
    }
}

void VQString::SetAt(int index, char16_t ch) {
    CopyBeforeWrite();
    m_chars[index] = ch;
}

// Returns an unshared buffer that keeps the current text. The header still holds the old length
// after direct writing, so the caller finishes with ReleaseBuffer.
char16_t* VQString::GetBuffer(int minLength) {
    if (minLength < 0) minLength = 0;
    // The empty string gets a real block even for minLength 0, so the caller does not write into
    // the static one that other strings point to.
    if (Header()->refs > 1 || minLength > Header()->capacity || IsSharedEmpty()) {
        int length = GetLength();
        int capacity = minLength > length ? minLength : length;
        if (capacity == 0 && IsSharedEmpty()) capacity = 0;
        const char16_t* old = m_chars;
        char16_t* fresh = AllocBuffer(capacity);
        std::memcpy(fresh, old, size_t(length) * sizeof(char16_t));
        fresh[length] = 0;
        reinterpret_cast<Data*>(fresh)[-1].length = length;
        Release();
        m_chars = fresh;
    }
    return m_chars;
}

void VQString::ReleaseBuffer(int newLength) {
    CopyBeforeWrite();
    if (IsSharedEmpty()) return;
    // The scan stops at the capacity, so a text that fills the buffer without a NUL still gets one
    // in the reserved extra unit.
    if (newLength < 0) {
        newLength = 0;
        while (newLength < Header()->capacity && m_chars[newLength]) ++newLength;
    }
    if (newLength > Header()->capacity) newLength = Header()->capacity;
    Header()->length = newLength;
    m_chars[newLength] = 0;
}

char16_t* VQString::GetBufferSetLength(int newLength) {
    if (newLength < 0) newLength = 0;
    GetBuffer(newLength);
    if (!IsSharedEmpty()) {
        Header()->length = newLength;
        m_chars[newLength] = 0;
    }
    return m_chars;
}

// Builds the joined text in a new buffer of exactly the needed size and leaves both sources
// untouched: u"ab" and u"cde" give length and capacity 5.
VQString VQString::Concat(const char16_t* a, int aLen, const char16_t* b, int bLen) {
    VQString result;
    int total = aLen + bLen;
    if (aLen < 0 || bLen < 0 || total < aLen) VQThrowMemoryException();
    if (total == 0) return result;
    result.m_chars = AllocBuffer(total);
    if (aLen) std::memcpy(result.m_chars, a, size_t(aLen) * sizeof(char16_t));
    if (bLen) std::memcpy(result.m_chars + aLen, b, size_t(bLen) * sizeof(char16_t));
    result.m_chars[total] = 0;
    result.Header()->length = total;
    return result;
}

// Appends in place when the buffer is unshared and has spare room, as after trimming. Otherwise
// Concat makes a new buffer without spare room, so a further append allocates again.
void VQString::ConcatInPlace(const char16_t* text, int count) {
    if (count <= 0 || !text) return;
    int length = GetLength();
    if (Header()->refs <= 1 && !IsSharedEmpty() && length + count <= Header()->capacity) {
        std::memmove(m_chars + length, text, size_t(count) * sizeof(char16_t));
        length += count;
        Header()->length = length;
        m_chars[length] = 0;
    } else {
        *this = Concat(m_chars, length, text, count);
    }
}

void VQString::Append(const char16_t* text, int count) { ConcatInPlace(text, count); }
VQString& VQString::operator+=(const VQString& text) {
    VQString keep(text);  // the text may be this very string
    // When text is this string and its count is positive, keep has raised that count to at least
    // 2, so ConcatInPlace builds a new buffer instead of writing into the one it reads.
    ConcatInPlace(keep.m_chars, keep.GetLength());
    return *this;
}
VQString& VQString::operator+=(const char16_t* text) {
    ConcatInPlace(text, VQStrLen(text));
    return *this;
}
VQString& VQString::operator+=(char16_t ch) {
    ConcatInPlace(&ch, 1);
    return *this;
}

VQString operator+(const VQString& a, const VQString& b) {
    return VQString::Concat(a.m_chars, a.GetLength(), b.m_chars, b.GetLength());
}
VQString operator+(const VQString& a, const char16_t* b) {
    return VQString::Concat(a.m_chars, a.GetLength(), b, VQStrLen(b));
}
VQString operator+(const char16_t* a, const VQString& b) {
    return VQString::Concat(a, VQStrLen(a), b.m_chars, b.GetLength());
}
VQString operator+(const VQString& a, char16_t b) { return VQString::Concat(a.m_chars, a.GetLength(), &b, 1); }

int VQString::Compare(const char16_t* text) const { return VQStrCmp(m_chars, text); }
int VQString::CompareNoCase(const char16_t* text) const { return VQStrCmpNoCase(m_chars, text); }
// Strings sharing a buffer are equal without reading the text. Otherwise the length decides how
// much is compared, so a NUL inside the text does not end the comparison.
bool VQString::operator==(const VQString& other) const {
    return m_chars == other.m_chars ||
           (GetLength() == other.GetLength() &&
            std::memcmp(m_chars, other.m_chars, size_t(GetLength()) * sizeof(char16_t)) == 0);
}

int VQString::Find(char16_t ch, int start) const {
    int length = GetLength();
    if (start < 0) start = 0;
    if (start >= length) return -1;
    for (int i = start; i < length; ++i)
        if (m_chars[i] == ch) return i;
    return -1;
}

// A null or empty sub matches at start, even when start equals the length; a start beyond the
// length gives -1.
int VQString::Find(const char16_t* sub, int start) const {
    int length = GetLength();
    if (start < 0) start = 0;
    if (start > length) return -1;
    int subLength = VQStrLen(sub);
    if (subLength == 0) return start;
    for (int i = start; i + subLength <= length; ++i)
        if (m_chars[i] == sub[0] && std::memcmp(m_chars + i, sub, size_t(subLength) * sizeof(char16_t)) == 0)
            return i;
    return -1;
}

int VQString::FindOneOf(const char16_t* set) const {
    if (!set) return -1;
    for (int i = 0; i < GetLength(); ++i)
        for (const char16_t* s = set; *s; ++s)
            if (m_chars[i] == *s) return i;
    return -1;
}

int VQString::ReverseFind(char16_t ch) const {
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_chars[i] == ch) return i;
    return -1;
}

// The last occurrence at or after start (start 0: in the whole string).
int VQString::FindLast(const char16_t* sub, int start) const {
    int last = -1;
    // The search resumes one unit after a hit, so overlapping matches count: u"aa" in u"aaa" is
    // found at 0, then at 1, and 1 is returned.
    for (int i = Find(sub, start); i >= 0; i = Find(sub, i + 1)) {
        last = i;
        if (i >= GetLength()) break;
    }
    return last;
}

// Values out of range are clamped: a negative start becomes 0 without shortening count, and count
// is cut to what remains. Mid(3, 10) of u"hello" gives u"lo".
VQString VQString::Mid(int start, int count) const {
    int length = GetLength();
    if (start < 0) start = 0;
    if (count < 0) count = 0;
    if (start > length) return VQString();
    if (count > length - start) count = length - start;
    if (start == 0 && count == length) return *this;
    return VQString(m_chars + start, count);
}

VQString VQString::Mid(int start) const { return Mid(start, GetLength() - (start < 0 ? 0 : start)); }

VQString VQString::Left(int count) const {
    if (count < 0) count = 0;
    if (count >= GetLength()) return *this;
    return VQString(m_chars, count);
}

VQString VQString::Right(int count) const {
    if (count < 0) count = 0;
    int length = GetLength();
    if (count >= length) return *this;
    return VQString(m_chars + length - count, count);
}

void VQString::MakeUpper() {
    CopyBeforeWrite();
    for (int i = 0; i < GetLength(); ++i) m_chars[i] = VQToUpperAscii(m_chars[i]);
}

void VQString::MakeLower() {
    CopyBeforeWrite();
    for (int i = 0; i < GetLength(); ++i) m_chars[i] = VQToLowerAscii(m_chars[i]);
}

void VQString::TrimLeft() {
    int length = GetLength();
    int skip = 0;
    while (skip < length && VQIsSpace(m_chars[skip])) ++skip;
    if (skip == 0) return;
    CopyBeforeWrite();
    // The + 1 moves the NUL as well: trimming two spaces from a text of length 5 moves 4 units and
    // leaves length 3.
    std::memmove(m_chars, m_chars + skip, size_t(length - skip + 1) * sizeof(char16_t));
    Header()->length = length - skip;
}

void VQString::TrimRight() {
    int length = GetLength();
    int keep = length;
    while (keep > 0 && VQIsSpace(m_chars[keep - 1])) --keep;
    if (keep == length) return;
    CopyBeforeWrite();
    Header()->length = keep;
    m_chars[keep] = 0;
}

int VQString::Replace(char16_t oldCh, char16_t newCh) {
    if (oldCh == newCh) return 0;
    int count = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (m_chars[i] == oldCh) {
            // Copying waits for the first hit, so a text without oldCh stays shared. The copy
            // holds the same text, so i remains valid.
            if (count == 0) CopyBeforeWrite();
            m_chars[i] = newCh;
            ++count;
        }
    }
    return count;
}

// The first pass counts the matches to size the result, the second copies the gaps and
// replacements. Both resume after the whole match, so they agree. A null newText removes the
// matches.
int VQString::Replace(const char16_t* oldText, const char16_t* newText) {
    int oldLength = VQStrLen(oldText);
    if (oldLength == 0) return 0;
    int newLength = VQStrLen(newText);
    int count = 0;
    for (int i = Find(oldText, 0); i >= 0; i = Find(oldText, i + oldLength)) ++count;
    if (count == 0) return 0;
    // Build the result separately: the replacement text may point into this string.
    int64_t resultLength = int64_t(GetLength()) + int64_t(count) * (newLength - oldLength);
    // Replacing u"." by u"::" in u"a.b.c" needs 5 + 2 * (2 - 1) = 7. The 64-bit sum is checked
    // before it is narrowed to int.
    if (resultLength > kMaxCapacity) VQThrowMemoryException();
    VQString result;
    char16_t* out = result.GetBuffer(int(resultLength));
    int from = 0;
    for (int i = Find(oldText, 0); i >= 0; i = Find(oldText, i + oldLength)) {
        std::memcpy(out, m_chars + from, size_t(i - from) * sizeof(char16_t));
        out += i - from;
        if (newLength) std::memcpy(out, newText, size_t(newLength) * sizeof(char16_t));
        out += newLength;
        from = i + oldLength;
    }
    std::memcpy(out, m_chars + from, size_t(GetLength() - from) * sizeof(char16_t));
    result.ReleaseBuffer(int(resultLength));
    *this = std::move(result);
    return count;
}

int VQString::Remove(char16_t ch) {
    int length = GetLength();
    int count = 0;
    for (int i = 0; i < length; ++i)
        if (m_chars[i] == ch) ++count;
    if (count == 0) return 0;
    CopyBeforeWrite();
    // Closes the gaps in place: out does not run ahead of i, so a unit is read before its slot is
    // overwritten.
    int out = 0;
    for (int i = 0; i < length; ++i)
        if (m_chars[i] != ch) m_chars[out++] = m_chars[i];
    m_chars[out] = 0;
    Header()->length = out;
    return count;
}

void VQString::Format(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

VQString VQString::Formatted(const char16_t* format, ...) {
    VQString s;
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
    return s;
}

void PrintTo(const VQString& text, std::ostream* os) { *os << '"' << text.ToUtf8() << '"'; }
