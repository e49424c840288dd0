/*
 * Keeps settings as a tree of key paths holding named number, text or binary values, backed by one
 * line-based text file that several programs may share. Load fills the tree; getters read it, and
 * setters change it at once while also recording the change in a pending list. Save takes a lock,
 * reads the file again, replays the pending changes on what it finds and replaces the file, so
 * changes saved by others meanwhile survive. Parsing drops unreadable lines and counts them; a
 * damaged file is copied aside and rewritten. Damage and save failures are held as flags until
 * TakeProblemReport turns them into text.
 */
#include "platform/settings/VQSettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/io/VQFileAccess.h"
#include "platform/files/VQReplacementFile.h"
#include "platform/files/VQUserFolders.h"

namespace {

// Only the first line that is neither blank nor a comment may be this header. A file without it is
// still parsed, and the same text further down counts as a dropped line.
constexpr std::string_view kSettingsHeader = "VQSETTINGS 1";
// The last line: a file cut short anywhere lacks it.
constexpr std::string_view kSettingsEnd = "VQSETTINGS END";

// Folds ASCII letters only, independent of the locale, so u'A' (0x41) becomes u'a' (0x61) while
// accented capitals stay distinct from their small letters. The map order and every lookup rest on
// this, so changing it changes which names are equal.
char16_t FoldSettingsChar(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Gives the form used as the map key for both key paths and value names; the spelling to show and
// save is stored beside it.
std::u16string FoldSettingsName(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded) c = FoldSettingsChar(c);
    return folded;
}

// Covers 0x00 to 0x1F and 0x7F. Names and keys must not contain these; text values may, and they
// are escaped when written.
bool IsSettingsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

// A value name: 1..255 characters without control characters.
bool AcceptSettingsName(const VQString& name) {
    if (name.IsEmpty() || name.GetLength() > VQSettingsStore::kMaxNameLength) return false;
    for (char16_t c : name.View())
        if (IsSettingsControl(c)) return false;
    return true;
}

// A key path in its stored spelling: steps joined by single backslashes; one leading or
// trailing backslash is dropped. Empty steps, control characters and over-long paths
// are refused.
bool NormaliseSettingsKey(const VQString& key, VQString& spelling) {
    // The view points into key, so nothing is copied until the path is accepted, and spelling is
    // left alone on refusal.
    std::u16string_view view = key.View();
    // With both ends trimmed, "\A\B\" is stored as "A\B". A lone backslash becomes empty and is
    // refused below.
    if (!view.empty() && view.front() == u'\\') view.remove_prefix(1);
    if (!view.empty() && view.back() == u'\\') view.remove_suffix(1);
    if (view.empty() || view.size() > size_t(VQSettingsStore::kMaxKeyPathLength)) return false;
    // Starting as if a backslash came before makes a path that still begins with one, after the
    // trimming above, fail the doubled-backslash test.
    char16_t previous = u'\\';
    for (char16_t c : view) {
        if (IsSettingsControl(c)) return false;
        if (c == u'\\' && previous == u'\\') return false;
        previous = c;
    }
    spelling = VQString(view);
    return true;
}

// Encodes one code point in one to four bytes. For example 0x20AC takes the three-byte branch:
// 0xE0|0x2, 0x80|0x02 and 0x80|0x2C give E2 82 AC.
void AppendSettingsUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-8 with backslash escapes: "\\", "\t", "\n", "\r", and "\uXXXX" for other control
// characters and for unpaired surrogates, so every text comes back unit for unit.
std::string EscapeSettingsText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\\') {
            out += "\\\\";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            // A high surrogate directly followed by a low one is joined into one code point: D83D
            // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips the
            // low half, which would otherwise be written a second time as an escape.
            out += "\\r";
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendSettingsUtf8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
            // This branch must stay after the pair test, or both halves of valid pairs would be
            // escaped too.
            ++i;
        } else if (IsSettingsControl(c) || (c >= 0xD800 && c <= 0xDFFF)) {
            // The escape is six characters and the terminator, so seven of the eight bytes are
            // used.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(c));
            out += buffer;
        } else {
            AppendSettingsUtf8(out, c);
        }
    }
    return out;
}

// Returns -1 for anything but a hex digit; callers must test for that before using the result.
int SettingsHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The reverse of EscapeSettingsText; false on bad UTF-8, a raw control character or an
// unknown escape.
bool UnescapeSettingsText(std::string_view in, std::u16string& out) {
    // out is cleared first and filled as the text is read, so after a failure it holds a partial
    // result that callers must not use.
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        if (b == '\\') {
            if (i + 1 >= in.size()) return false;
            char e = in[i + 1];
            i += 2;
            if (e == '\\') out += u'\\';
            else if (e == 't') out += u'\t';
            else if (e == 'n') out += u'\n';
            else if (e == 'r') out += u'\r';
            else if (e == 'u') {
                // i already stands on the first hex digit here, so all four must lie within the
                // input.
                if (i + 4 > in.size()) return false;
                uint32_t unit = 0;
                for (int k = 0; k < 4; ++k) {
                    int d = SettingsHexDigit(in[i + k]);
                    if (d < 0) return false;
                    unit = unit * 16 + uint32_t(d);
                }
                // The unit is taken as it is, surrogates included, which is how an unpaired half
                // written by EscapeSettingsText comes back.
                out += char16_t(unit);
                i += 4;
            } else {
                return false;
            }
            continue;
        }
        if (b < 0x20 || b == 0x7F) return false;
        if (b < 0x80) {
            out += char16_t(b);
            ++i;
            continue;
        }
        // The lead byte tells how many continuation bytes follow. A stray continuation byte or a
        // lead of 0xF8 and above gives -1 and fails the text, as does a sequence running past the
        // end.
        int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= in.size()) return false;
        // The mask keeps the payload bits of the lead byte: 0x1F for one extra byte, 0x0F for two,
        // 0x07 for three.
        uint32_t cp = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char c = static_cast<unsigned char>(in[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point each length may carry, indexed by extra. It refuses overlong
        // forms such as C0 80, which would decode to 0; surrogates encoded directly in UTF-8 are
        // refused too, since the writer uses escapes for them.
        static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += size_t(extra) + 1;
    }
    return true;
}

bool ParseSettingsNumber(std::string_view text, uint32_t& out) {
    // Ten digits are enough for 4294967295 and keep the sum far below the 64-bit limit, so the
    // loop cannot overflow. 4294967296 passes this test and is refused by the range check after
    // the loop.
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > 0xFFFFFFFFu) return false;
    out = uint32_t(value);
    return true;
}

bool ParseSettingsHex(std::string_view text, std::vector<uint8_t>& out) {
    // The size is checked before the resize, so a long line cannot ask for more than the limit.
    // Empty text is valid and gives an empty value, which is how a binary value of no bytes is
    // stored.
    if (text.size() % 2 != 0 || text.size() / 2 > VQSettingsStore::kMaxBinaryBytes) return false;
    out.resize(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = SettingsHexDigit(text[2 * i]);
        int lo = SettingsHexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = uint8_t(hi * 16 + lo);
    }
    return true;
}

}  // namespace

bool VQSettingsStore::Value::operator==(const Value& other) const {
    if (kind != other.kind) return false;
    // Only the member that belongs to the kind is compared; whatever the other two hold does not
    // matter.
    switch (kind) {
    case Kind::number: return number == other.number;
    case Kind::text: return text == other.text;
    case Kind::binary: return binary == other.binary;
    }
    return false;
}

VQSettingsStore::VQSettingsStore(std::string filePath) : m_filePath(std::move(filePath)) {}

std::string VQSettingsStore::DefaultFilePath() {
    std::string folder = VQUserConfigFolder();
    // Without a configuration folder the path is empty. Save then fails with badPath, and
    // DescribeSaveFailure has its own message for an empty path.
    if (folder.empty()) return {};
    return folder + "/velquar/corvantide-settings";
}

// Writes the header, then each key as "[path]" followed by its values as kind, name and data
// separated by tabs, then the end line. Escaping removes raw tabs and line breaks from names and
// text, so they cannot be taken for separators. Comment lines and dropped lines are not in the
// tree and so do not survive a rewrite.
std::string VQSettingsStore::FormatText(const Tree& tree) {
    std::string out(kSettingsHeader);
    out += '\n';
    static const char kHex[] = "0123456789abcdef";
    for (const auto& [folded, key] : tree) {
        // A key without values leaves no trace in the file, matching ApplyChange, which erases a
        // key with its last value.
        if (key.values.empty()) continue;
        out += '[';
        out += EscapeSettingsText(key.spelling.View());
        out += "]\n";
        for (const auto& [foldedName, entry] : key.values) {
            const Value& v = entry.value;
            out += v.kind == Kind::number ? "n\t" : v.kind == Kind::text ? "t\t" : "b\t";
            out += EscapeSettingsText(entry.spelling.View());
            out += '\t';
            if (v.kind == Kind::number) {
                out += std::to_string(v.number);
            } else if (v.kind == Kind::text) {
                out += EscapeSettingsText(v.text.View());
            } else {
                for (uint8_t b : v.binary) {
                    out += kHex[b >> 4];
                    out += kHex[b & 15];
                }
            }
            out += '\n';
        }
    }
    out += kSettingsEnd;
    out += '\n';
    return out;
}

// Goes on past bad lines, so out holds everything readable even when the result is false. True
// means that no damage at all was found.
bool VQSettingsStore::ParseText(std::string_view text, Tree& out, Damage* damage) {
    out.clear();
    Damage found;
    if (text.size() > kMaxFileBytes) {
        found.unreadableErrno = EFBIG;
        if (damage) *damage = found;
        return false;
    }
    bool headerSeen = false;
    bool endSeen = false;
    // The key that value lines belong to. The pointer stays good while more keys are added only
    // because inserting into the tree does not move its elements; another container type would
    // need a different approach here.
    KeyData* current = nullptr;
    size_t valueCount = 0;
    size_t lineNumber = 0;
    std::u16string scratch;
    // Counts each bad line but remembers the numbers of only the first kDroppedLinesNamed, which
    // keeps the report short for a badly damaged file.
    const auto drop = [&] {
        ++found.droppedLines;
        if (found.firstDropped.size() < kDroppedLinesNamed) found.firstDropped.push_back(lineNumber);
    };
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const bool complete = end != std::string_view::npos;
        std::string_view line = text.substr(0, end);
        text = complete ? text.substr(end + 1) : std::string_view();
        ++lineNumber;
        // Accepts line ends of CR LF. No data is lost, because a carriage return inside a value is
        // written as an escape.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (endSeen) {
            drop();
            continue;
        }
        // Tested before the check for a missing line break, so a file that lacks only its very
        // last newline still counts as whole.
        if (line == kSettingsEnd) {
            endSeen = true;
            continue;
        }
        // The last line of a file cut short may be cut too.
        if (!complete) {
            drop();
            continue;
        }
        // Whatever the first line is, the header's turn is over after it; a first line that is not
        // the header goes on to be read as a key or value.
        const bool first = !headerSeen;
        headerSeen = true;
        if (first && line == kSettingsHeader) continue;
        if (line.front() == '[') {
            // The values under a key that cannot be read cannot be placed: they go too.
            current = nullptr;
            VQString spelling;
            // Only the last character is taken as the closing bracket, so a key path may contain
            // "]" itself. The shortest line accepted has one character between the brackets.
            if (line.size() < 3 || line.back() != ']' || !UnescapeSettingsText(line.substr(1, line.size() - 2), scratch) ||
                !NormaliseSettingsKey(VQString(scratch), spelling)) {
                drop();
                continue;
            }
            KeyData& key = out[FoldSettingsName(spelling.View())];
            // A key may appear more than once, also in different case: its values are gathered
            // under one entry and the first spelling stays.
            if (key.spelling.IsEmpty()) key.spelling = spelling;
            current = &key;
            continue;
        }
        // kind TAB name TAB value
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        // The kind must be exactly one character, hence the first tab at index 1. Values beyond
        // kMaxValues are dropped and reported like unreadable lines.
        if (!current || tab1 != 1 || tab2 == std::string_view::npos || valueCount >= kMaxValues ||
            !UnescapeSettingsText(line.substr(tab1 + 1, tab2 - tab1 - 1), scratch)) {
            drop();
            continue;
        }
        VQString name(scratch);
        const std::string_view data = line.substr(tab2 + 1);
        Value value;
        bool readable = AcceptSettingsName(name);
        if (readable) {
            switch (line[0]) {
            case 'n':
                value.kind = Kind::number;
                readable = ParseSettingsNumber(data, value.number);
                break;
            case 't':
                value.kind = Kind::text;
                readable = UnescapeSettingsText(data, scratch);
                if (readable) value.text = VQString(scratch);
                break;
            case 'b':
                value.kind = Kind::binary;
                readable = ParseSettingsHex(data, value.binary);
                break;
            default: readable = false;
            }
        }
        if (!readable) {
            drop();
            continue;
        }
        // Counts lines accepted, not distinct names: a repeated name uses up another place, and
        // its last value wins under the first spelling.
        ++valueCount;
        Entry& entry = current->values[FoldSettingsName(name.View())];
        if (entry.spelling.IsEmpty()) entry.spelling = name;
        entry.value = std::move(value);
    }
    found.lineCount = lineNumber;
    found.cutShort = !endSeen;
    if (damage) *damage = found;
    return !found.Any();
}

// Separates three outcomes: missing (no file, not a fault), loaded, and damaged. For damaged,
// unreadableErrno of 0 means the text was read and out holds the good part; otherwise out is empty
// and bytes should not be relied on.
VQSettingsStore::LoadResult VQSettingsStore::ReadFile(const std::string& path, Tree& out, Damage& damage,
                                                      std::vector<uint8_t>& bytes) {
    out.clear();
    damage = Damage();
    if (!VQReadRegularFile(path, kMaxFileBytes, bytes)) {
        if (errno == ENOENT) return LoadResult::missing;
        // An errno of 0 must not be stored for a failed read, since 0 says that the file was read.
        damage.unreadableErrno = errno != 0 ? errno : EIO;
        return LoadResult::damaged;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return ParseText(text, out, &damage) ? LoadResult::loaded : LoadResult::damaged;
}

VQSettingsStore::LoadResult VQSettingsStore::Load() {
    // Changes not yet saved are discarded: the tree is about to be replaced by what the file
    // holds.
    m_pending.clear();
    std::vector<uint8_t> bytes;
    Damage damage;
    const LoadResult result = ReadFile(m_filePath, m_tree, damage, bytes);
    m_damage = damage;
    // The result stays damaged even when the repair below succeeds, so the caller learns of it.
    // Read errors other than a file too large are not followed by a rewrite.
    if (result != LoadResult::damaged) return result;
    NoteDamage(damage);
    // The first program to find the damage mends the file for all of them, so that the
    // others neither lose what it could read nor say it again.
    if (damage.unreadableErrno == 0 || damage.unreadableErrno == EFBIG) WriteMerged(true, nullptr);
    return result;
}

void VQSettingsStore::NoteDamage(const Damage& damage) {
    m_damage = damage;
    m_damageUnreported = true;
}

namespace {

// Keeps the damaged file beside itself as "<file>.damaged" (an older such copy goes):
// the same file under a second name where the file system allows, else a copy of the
// bytes read. Empty when neither could be made.
std::string KeepDamagedSettings(const std::string& path, const std::vector<uint8_t>& bytes, bool bytesRead) {
    const std::string copy = path + ".damaged";
    ::unlink(copy.c_str());
    // Following a symbolic link gives the second name to the settings file itself rather than to
    // the link. The old copy has to be removed beforehand, since linkat does not replace an
    // existing name. The linked name keeps the old contents only if the later save puts a new file
    // at the path instead of writing into the old one.
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW) == 0) return copy;
    if (bytesRead && VQReplaceFileContents(copy, bytes.data(), bytes.size(), 0600)) return copy;
    return std::string();
}

}  // namespace

// The one place where changes act on a tree: setters use it on the tree in memory and WriteMerged
// on the freshly read one, so both get the same result. It expects change.key to be normalised
// already.
void VQSettingsStore::ApplyChange(Tree& tree, const Change& change) {
    const std::u16string foldedKey = FoldSettingsName(change.key.View());
    switch (change.op) {
    case Change::Op::set: {
        KeyData& key = tree[foldedKey];
        if (key.spelling.IsEmpty()) key.spelling = change.key;
        Entry& entry = key.values[FoldSettingsName(change.name.View())];
        if (entry.spelling.IsEmpty()) entry.spelling = change.name;
        entry.value = change.value;
        break;
    }
    case Change::Op::deleteValue: {
        auto it = tree.find(foldedKey);
        // Normal when replaying: another program may have removed the key since the change was
        // recorded.
        if (it == tree.end()) return;
        it->second.values.erase(FoldSettingsName(change.name.View()));
        if (it->second.values.empty()) tree.erase(it);
        break;
    }
    case Change::Op::deleteKey: {
        // The key goes with everything below it, which is recognised by the path plus a backslash.
        const std::u16string below = foldedKey + u'\\';
        // Entries beginning with the key's text are contiguous, but siblings can sit between the
        // key and its subkeys. For "ab" the order is "ab", "ab c", "ab\x", as a space sorts before
        // a backslash, so a sibling is stepped over and only an entry without the prefix ends the
        // loop.
        for (auto it = tree.lower_bound(foldedKey); it != tree.end();) {
            if (it->first == foldedKey || it->first.compare(0, below.size(), below) == 0) {
                it = tree.erase(it);
            } else if (it->first.compare(0, foldedKey.size(), foldedKey) == 0) {
                ++it;  // a sibling whose name starts with this key's name
            } else {
                break;
            }
        }
        break;
    }
    }
}

// Makes the folder when needed, then merges and writes. On failure the pending changes stay, so a
// later call tries them again.
bool VQSettingsStore::Save(VQFileException* error) {
    VQFileException failure;
    bool ok = false;
    const size_t slash = m_filePath.find_last_of('/');
    if (m_filePath.empty()) {
        failure = VQFileException(VQFileException::badPath, 3, VQString());
    } else if (slash != std::string::npos && slash > 0 && !VQMakeFolders(m_filePath.substr(0, slash), 0700)) {
        const int32_t os = VQFileException::ErrnoToOsError(errno);
        failure = VQFileException(VQFileException::OsErrorToCause(os), os, VQString::FromUtf8(m_filePath));
    } else {
        ok = WriteMerged(false, &failure);
    }
    if (ok) {
        // A success resets both flags, so a failure after it is reported afresh.
        m_saveFailureUnreported = m_saveFailureReported = false;
        return true;
    }
    // Said once, however often the program tries again.
    m_saveFailure = failure;
    if (!m_saveFailureReported) m_saveFailureUnreported = true;
    if (error) *error = failure;
    return false;
}

// With repair set, the file is rewritten only if it is still damaged once the lock is held.
// Otherwise this is the ordinary save, which writes even when nothing is pending.
bool VQSettingsStore::WriteMerged(bool repair, VQFileException* error) {
    // Writers of the same file take turns; each starts from what the last one saved.
    const std::string lockPath = m_filePath + ".lock";
    // The lock is on a file of its own, which stays the same one when the settings file is
    // replaced. Waiting for it blocks, and closing the descriptor releases it, so every way out
    // below must close it.
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        // errno is taken before close, which may change it.
        const int32_t os = VQFileException::ErrnoToOsError(errno);
        if (lock >= 0) ::close(lock);
        if (error) *error = VQFileException(VQFileException::OsErrorToCause(os), os, VQString::FromUtf8(lockPath));
        return false;
    }
    Tree merged;
    Damage damage;
    std::vector<uint8_t> bytes;
    const LoadResult read = ReadFile(m_filePath, merged, damage, bytes);
    if (repair && read != LoadResult::damaged) {
        // Mended meanwhile by another program, which has said so.
        ::close(lock);
        // The other program's result becomes this one's tree. Load empties m_pending before it
        // asks for a repair, so no change is passed over.
        m_tree = std::move(merged);
        m_damageUnreported = false;
        return true;
    }
    if (read == LoadResult::damaged) {
        // Only a regular file is kept (nothing else is replaced either).
        if (damage.unreadableErrno == 0 || damage.unreadableErrno == EFBIG)
            damage.copyPath = KeepDamagedSettings(m_filePath, bytes, damage.unreadableErrno == 0);
        // Noted again, now with the path of the copy, so that the report can say where the old
        // file is.
        NoteDamage(damage);
        // A repair that cannot keep the file as it was leaves it alone.
        if (repair && damage.copyPath.empty()) {
            ::close(lock);
            return false;
        }
    }
    // Replayed in the order made, because order counts: deleting a key and then setting a value
    // under it must leave that value.
    for (const Change& change : m_pending) ApplyChange(merged, change);
    const std::string text = FormatText(merged);
    const bool ok = VQReplaceFileContents(m_filePath, text.data(), text.size(), 0600, error);
    ::close(lock);
    if (!ok) return false;
    // Memory is updated only after the write succeeded. From here on the getters also see what
    // other programs had saved.
    m_tree = std::move(merged);
    m_pending.clear();
    return true;
}

// Returns each problem once and clears its flag; an empty string means nothing new. A reported
// save failure also sets m_saveFailureReported, which silences further failures until a save
// succeeds.
std::string VQSettingsStore::TakeProblemReport() {
    std::string report;
    if (m_damageUnreported) {
        report = DescribeDamage(m_filePath, m_damage);
        m_damageUnreported = false;
    }
    if (m_saveFailureUnreported) {
        if (!report.empty()) report += "\n\n";
        report += DescribeSaveFailure(m_filePath, m_saveFailure);
        m_saveFailureUnreported = false;
        m_saveFailureReported = true;
    }
    return report;
}

namespace {

std::string SettingsLineList(const VQSettingsStore::Damage& damage) {
    const std::vector<size_t>& named = damage.firstDropped;
    std::string text = named.size() == 1 && damage.droppedLines == 1 ? "line " : "lines ";
    for (size_t i = 0; i < named.size(); ++i) {
        if (i > 0) text += i + 1 == named.size() && damage.droppedLines == named.size() ? " and " : ", ";
        text += std::to_string(named[i]);
    }
    if (damage.droppedLines > named.size()) text += " and " + std::to_string(damage.droppedLines - named.size()) + " more";
    return text;
}

std::string SettingsUnreadableReason(int err) {
    // These cases get wording of their own because the system's text for them would not tell the
    // user much about a settings file; the rest use strerror.
    if (err == EFBIG) return "it is larger than a settings file can be";
    if (err == kVQNotRegularFileErrno) return "it is not a regular file";
    if (err == EISDIR) return "it is a folder";
    return std::strerror(err);
}

}  // namespace

std::string VQSettingsStore::DescribeDamage(const std::string& filePath, const Damage& damage) {
    std::string text;
    if (damage.unreadableErrno != 0) {
        text = "The settings file " + filePath + " could not be read (" + SettingsUnreadableReason(damage.unreadableErrno) +
               "), so every setting has its default value.";
    } else if (damage.cutShort && damage.lineCount == 0) {
        text = "The settings file " + filePath + " is empty, so every setting has its default value.";
    } else {
        if (damage.droppedLines > 0)
            text = "Some lines of the settings file " + filePath + " could not be read and were left out (" +
                   SettingsLineList(damage) + ").";
        if (damage.cutShort) {
            if (!text.empty()) text += " ";
            text += "The settings file " + filePath + " ends early, after line " + std::to_string(damage.lineCount) +
                    ": the settings that followed are lost.";
        }
        text += " Every other setting was kept.";
    }
    if (!damage.copyPath.empty()) text += " The file as it was is kept in " + damage.copyPath + ".";
    return text;
}

std::string VQSettingsStore::DescribeSaveFailure(const std::string& filePath, const VQFileException& error) {
    if (filePath.empty())
        return "Settings cannot be saved: there is no folder for them (neither XDG_CONFIG_HOME nor HOME is set). "
               "Changes made to settings last until the program ends.";
    std::string reason;
    switch (error.m_cause) {
    case VQFileException::accessDenied: reason = "permission denied"; break;
    case VQFileException::diskFull: reason = "the disk is full"; break;
    case VQFileException::fileNotFound:
    case VQFileException::badPath: reason = "its folder cannot be made"; break;
    case VQFileException::invalidFile: reason = "it is not a regular file"; break;
    case VQFileException::sharingViolation:
    case VQFileException::lockViolation: reason = "another program holds it"; break;
    default: reason = "error " + std::to_string(error.m_cause); break;
    }
    return "Settings could not be saved to " + filePath + " (" + reason +
           "). Changes made to settings stay in effect until the program ends, and are saved when the file can be "
           "written again.";
}

bool VQSettingsStore::GetValue(const VQString& key, const VQString& name, Value& out) const {
    VQString spelling;
    if (!NormaliseSettingsKey(key, spelling)) return false;
    // The name is not checked as SetValue does: an unacceptable one is simply not found. out is
    // written only on success.
    auto it = m_tree.find(FoldSettingsName(spelling.View()));
    if (it == m_tree.end()) return false;
    auto entry = it->second.values.find(FoldSettingsName(name.View()));
    if (entry == it->second.values.end()) return false;
    out = entry->second.value;
    return true;
}

uint32_t VQSettingsStore::GetNumber(const VQString& key, const VQString& name, uint32_t defaultValue) const {
    Value v;
    // A value of another kind counts as absent and is not converted, so the caller gets the
    // default.
    return GetValue(key, name, v) && v.kind == Kind::number ? v.number : defaultValue;
}

VQString VQSettingsStore::GetText(const VQString& key, const VQString& name, const VQString& defaultValue) const {
    Value v;
    return GetValue(key, name, v) && v.kind == Kind::text ? v.text : defaultValue;
}

bool VQSettingsStore::GetBinary(const VQString& key, const VQString& name, std::vector<uint8_t>& out) const {
    Value v;
    if (!GetValue(key, name, v) || v.kind != Kind::binary) return false;
    out = std::move(v.binary);
    return true;
}

std::vector<VQString> VQSettingsStore::GetValueNames(const VQString& key) const {
    std::vector<VQString> names;
    VQString spelling;
    if (!NormaliseSettingsKey(key, spelling)) return names;
    auto it = m_tree.find(FoldSettingsName(spelling.View()));
    if (it == m_tree.end()) return names;
    // Names come in the order of their folded form, in the spelling first stored.
    for (const auto& [folded, entry] : it->second.values) names.push_back(entry.spelling);
    return names;
}

// Checks everything before touching any state, so a refusal changes nothing. An accepted value is
// visible to the getters at once but reaches the file only with Save.
bool VQSettingsStore::SetValue(const VQString& key, const VQString& name, const Value& value) {
    Change change{Change::Op::set, VQString(), name, value};
    if (!NormaliseSettingsKey(key, change.key) || !AcceptSettingsName(name)) return false;
    if (value.kind == Kind::binary && value.binary.size() > kMaxBinaryBytes) return false;
    if (value.kind == Kind::text && size_t(value.text.GetLength()) > kMaxBinaryBytes) return false;
    ApplyChange(m_tree, change);
    m_pending.push_back(std::move(change));
    return true;
}

bool VQSettingsStore::SetNumber(const VQString& key, const VQString& name, uint32_t value) {
    Value v;
    v.kind = Kind::number;
    v.number = value;
    return SetValue(key, name, v);
}

bool VQSettingsStore::SetText(const VQString& key, const VQString& name, const VQString& value) {
    Value v;
    v.kind = Kind::text;
    v.text = value;
    return SetValue(key, name, v);
}

bool VQSettingsStore::SetBinary(const VQString& key, const VQString& name, const void* data, size_t size) {
    Value v;
    v.kind = Kind::binary;
    // Checked before the bytes are copied. With a size of 0, data is not read and may be null.
    if (size > kMaxBinaryBytes) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size > 0) v.binary.assign(bytes, bytes + size);
    return SetValue(key, name, v);
}

bool VQSettingsStore::DeleteValue(const VQString& key, const VQString& name) {
    Value existing;
    // A value that is not in this tree records no change and gives false.
    if (!GetValue(key, name, existing)) return false;
    Change change{Change::Op::deleteValue, VQString(), name, Value()};
    // The result can be ignored, as GetValue has just accepted the same key.
    NormaliseSettingsKey(key, change.key);
    ApplyChange(m_tree, change);
    m_pending.push_back(std::move(change));
    return true;
}

bool VQSettingsStore::DeleteKey(const VQString& key) {
    Change change{Change::Op::deleteKey, VQString(), VQString(), Value()};
    if (!NormaliseSettingsKey(key, change.key)) return false;
    // Deleting only ever shrinks the tree, so a changed size means that the key or something below
    // it was here.
    const size_t before = m_tree.size();
    ApplyChange(m_tree, change);
    const bool removed = m_tree.size() != before;
    // Recorded even when nothing is here: another program may have saved the key.
    m_pending.push_back(std::move(change));
    return removed;
}

std::vector<VQString> VQSettingsStore::GetRecentFiles(const VQString& key, int maxCount) const {
    std::vector<VQString> files;
    for (int i = 1; i <= maxCount; ++i) {
        VQString path = GetText(key, VQString::Formatted(u"File%d", i));
        // A missing, empty or non-text entry ends the list, so the numbering must run from File1
        // without gaps.
        if (path.IsEmpty()) break;
        files.push_back(path);
    }
    return files;
}

bool VQSettingsStore::SetRecentFiles(const VQString& key, const std::vector<VQString>& files, int maxCount) {
    VQString spelling;
    if (!NormaliseSettingsKey(key, spelling)) return false;
    // Empty entries are left out: reading stops at the first gap.
    std::vector<VQString> kept;
    for (const VQString& file : files)
        if (!file.IsEmpty() && int(kept.size()) < maxCount) kept.push_back(file);
    // Walks all maxCount places so that leftovers of a longer list go. With maxCount 4 and the
    // files a, empty, b, File1 becomes a, File2 becomes b, and File3 and File4 are deleted.
    for (int i = 1; i <= maxCount; ++i) {
        const VQString name = VQString::Formatted(u"File%d", i);
        if (size_t(i) <= kept.size()) {
            if (!SetText(spelling, name, kept[size_t(i) - 1])) return false;
        } else {
            // A false result only means there was nothing to delete.
            DeleteValue(spelling, name);
        }
    }
    return true;
}
