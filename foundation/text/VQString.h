#pragma once
// VQString: the text type of the whole system. UTF-16 code units in char16_t,
// reference counted and copied on write. A header of three 32-bit words (count,
// length, capacity) lies in front of the characters in one allocation; the text
// is always NUL-terminated at its length. Counts are not atomic: a buffer and the
// strings sharing it belong to one thread at a time.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "foundation/memory/VQPrefetch.h"

class VQArchive;

class VQString {
public:
    VQString() noexcept : m_chars(EmptyChars()) {}
    // Copying shares the buffer and freeing drops a count, both inline: script values
    // copy and free names and texts all the time. A buffer that is never shared is
    // copied out of line.
    VQString(const VQString& other) : m_chars(other.m_chars) {
        if (Header()->refs >= 0) ++Header()->refs;
        else if (!IsSharedEmpty()) CopyUnshared(other);
    }
    VQString(VQString&& other) noexcept;
    VQString(char16_t ch, int count);
    VQString(const char16_t* text, int count);
    VQString(const char16_t* text);  // up to the NUL; null gives the empty string
    VQString(std::u16string_view text);
    ~VQString() {
        Data* d = Header();
        if (d->refs > 1) --d->refs;
        else if (!IsSharedEmpty()) Release();
    }

    // Conversions at the edges. UTF-8 for file names, the toolkit and the terminal;
    // the "ANSI" code page is Windows-1252 whatever the process locale.
    static VQString FromUtf8(std::string_view utf8);
    static VQString FromAnsi(std::string_view ansi);
    static VQString FromAscii(const char* ascii);  // for literals in code
    std::string ToUtf8() const;
    std::string ToAnsi() const;  // characters outside Windows-1252 become '?'

    VQString& operator=(const VQString& other);
    VQString& operator=(VQString&& other) noexcept;
    VQString& operator=(const char16_t* text);
    VQString& operator=(char16_t ch);
    VQString& AssignAnsi(const char* ansi);  // null empties the string

    void Empty();
    bool IsEmpty() const { return GetLength() == 0; }
    int GetLength() const { return Header()->length; }
    const char16_t* c_str() const { return m_chars; }
    std::u16string_view View() const { return {m_chars, static_cast<size_t>(GetLength())}; }

    char16_t GetAt(int index) const { return m_chars[index]; }
    char16_t operator[](int index) const { return m_chars[index]; }
    void SetAt(int index, char16_t ch);

    // Direct writing: GetBuffer gives room for at least minLength characters,
    // ReleaseBuffer sets the length (-1: up to the first NUL) and terminates.
    char16_t* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);
    char16_t* GetBufferSetLength(int newLength);

    VQString& operator+=(const VQString& text);
    VQString& operator+=(const char16_t* text);
    VQString& operator+=(char16_t ch);
    void Append(const char16_t* text, int count);

    friend VQString operator+(const VQString& a, const VQString& b);
    friend VQString operator+(const VQString& a, const char16_t* b);
    friend VQString operator+(const char16_t* a, const VQString& b);
    friend VQString operator+(const VQString& a, char16_t b);

    // Comparison by code unit; the NoCase forms fold ASCII letters only.
    int Compare(const char16_t* text) const;
    int CompareNoCase(const char16_t* text) const;
    bool operator==(const VQString& other) const;
    bool operator==(const char16_t* text) const { return Compare(text ? text : u"") == 0; }
    bool operator<(const VQString& other) const { return Compare(other.c_str()) < 0; }

    int Find(char16_t ch, int start = 0) const;
    int Find(const char16_t* sub, int start = 0) const;
    int FindOneOf(const char16_t* set) const;
    int ReverseFind(char16_t ch) const;
    int FindLast(const char16_t* sub, int start = 0) const;

    VQString Mid(int start, int count) const;
    VQString Mid(int start) const;
    VQString Left(int count) const;
    VQString Right(int count) const;

    void MakeUpper();
    void MakeLower();
    void TrimLeft();
    void TrimRight();
    int Replace(char16_t oldCh, char16_t newCh);
    int Replace(const char16_t* oldText, const char16_t* newText);
    int Remove(char16_t ch);

    // printf-style formatting with the wide meaning of the Windows runtime:
    // %s and %ls take a char16_t text, %hs and %S a narrow text, %c a char16_t.
    void Format(const char16_t* format, ...);
    void FormatV(const char16_t* format, va_list args);
    static VQString Formatted(const char16_t* format, ...);

    // Loads a string-table entry; true when the text is not empty.
    bool LoadString(uint32_t id);

    // The buffer's reference count (negative for a buffer that is never shared).
    int GetRefCount() const { return Header()->refs; }
    // Asks for the line of the buffer's header (the count a copy moves, the length a
    // comparison reads) ahead of a walk's use of it (foundation/memory/VQPrefetch.h).
    void PrefetchHeader() const { VQPrefetch::Read(Header()); }

    // Array slots of strings in raw storage: construct n empty strings, destroy n.
    static void ConstructElements(VQString* strings, int n);
    static void DestructElements(VQString* strings, int n);
    // Store: u32 n, then the n strings. Load: the u32 count, then that many strings
    // into the array, which holds n; a stored count above n is refused (archive cause
    // 11) before anything is read.
    static void SerializeElements(VQArchive& archive, VQString* strings, int n);

private:
    struct Data {
        int32_t refs;
        int32_t length;
        int32_t capacity;
        char16_t* Chars() { return reinterpret_cast<char16_t*>(this + 1); }
    };
    static_assert(sizeof(Data) == 12);

    // The shared empty string's header and NUL (one object, so its address is a constant).
    struct SharedEmpty {
        int32_t refs;
        int32_t length;
        int32_t capacity;
        char16_t nul;
    };
    static SharedEmpty s_sharedEmpty;

    Data* Header() const { return reinterpret_cast<Data*>(m_chars) - 1; }
    static char16_t* EmptyChars() { return &s_sharedEmpty.nul; }
    bool IsSharedEmpty() const { return m_chars == EmptyChars(); }
    void CopyUnshared(const VQString& other);
    static char16_t* AllocBuffer(int capacity);
    void Release();
    void CopyBeforeWrite();
    void AllocBeforeWrite(int length);
    void AssignCopy(const char16_t* text, int count);
    void ConcatInPlace(const char16_t* text, int count);
    static VQString Concat(const char16_t* a, int aLen, const char16_t* b, int bLen);

    char16_t* m_chars;
};

// The shared empty string.
const VQString& VQGetEmptyString();

// Length of a NUL-terminated UTF-16 text (0 for null).
int VQStrLen(const char16_t* text);

// h = h * 33 + c over the code units: the hash of every string-keyed map.
uint32_t VQHashKey(const char16_t* key);

// Prints the text as UTF-8 (test failure messages find it by argument lookup).
void PrintTo(const VQString& text, std::ostream* os);

namespace std {
template <>
struct hash<VQString> {
    size_t operator()(const VQString& s) const noexcept { return VQHashKey(s.c_str()); }
};
}  // namespace std
