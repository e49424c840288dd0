#pragma once
// The programs' settings, kept the way the registry keeps them: values under keys named
// by backslash paths ("Software\Velquar\Corvantide\2011\Viewer\Settings"), key paths
// and value names compared ignoring ASCII case as the foundation folds names. A value is
// a 32-bit number, a text or binary data (a window placement record, for example).
//
// The store lives in one text file. Saving takes an advisory lock beside the file,
// reads what other programs saved meanwhile, applies this store's own changes on top
// and writes the result to a new file that is renamed over the old one, so two programs
// saving at once lose neither's values and a crash never leaves half a file.
//
// The three programs share the file, so one bad line must not cost the others their
// values: a line that cannot be read is left out and every other value is kept. The
// first store to read such a file keeps it as it was beside it ("<file>.damaged") and
// writes the values it could read back, and the store says once what was left out
// (TakeProblemReport); so does a save that fails. A file that cannot be read at all
// (not a regular file, too large) gives the defaults.
// One store object belongs to one thread; programs and threads share the file through
// their own store objects.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/errors/VQException.h"
#include "foundation/text/VQString.h"

class VQSettingsStore {
public:
    enum class Kind : uint8_t { number, text, binary };
    struct Value {
        Kind kind = Kind::number;
        uint32_t number = 0;
        VQString text;
        std::vector<uint8_t> binary;
        bool operator==(const Value& other) const;
    };
    // damaged: some of the file could not be read (see GetDamage).
    enum class LoadResult { loaded, missing, damaged };

    // What a read of the file left out.
    struct Damage {
        size_t droppedLines = 0;             // lines that could not be read
        std::vector<size_t> firstDropped;    // the numbers (from 1) of the first few of them
        bool cutShort = false;               // the file ends before its end line
        size_t lineCount = 0;                // lines the file has
        int unreadableErrno = 0;             // nothing could be read: why (errno)
        std::string copyPath;                // where the file was kept as it was; empty when not
        bool Any() const { return droppedLines > 0 || cutShort || unreadableErrno != 0; }
    };
    static constexpr size_t kDroppedLinesNamed = 5;

    // Bounds of what a file may hold; a file beyond them is damaged.
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr size_t kMaxValues = 100000;
    static constexpr int kMaxKeyPathLength = 1024;
    static constexpr int kMaxNameLength = 255;
    static constexpr size_t kMaxBinaryBytes = 1u << 20;

    // filePath: a Linux path; DefaultFilePath() for the programs' own store.
    explicit VQSettingsStore(std::string filePath);

    // $XDG_CONFIG_HOME/velquar/corvantide-settings (~/.config when unset); empty when
    // the user has no usable home folder.
    static std::string DefaultFilePath();

    // Reads the file, dropping unsaved changes. A missing file or one that cannot be
    // read at all leaves the store empty, so every value reads as its default; a damaged
    // file gives every value that could be read, is kept beside itself as it was, and
    // is written back with what was read.
    LoadResult Load();
    // Writes the store (see above); creates the folder when it is missing. False, with
    // error filled, when the file could not be written: the changes stay pending.
    bool Save(VQFileException* error = nullptr);
    bool HasUnsavedChanges() const { return !m_pending.empty(); }
    const std::string& GetFilePath() const { return m_filePath; }
    // What the last Load (or a save's reading of the file) left out.
    const Damage& GetDamage() const { return m_damage; }

    // The user's message for what has not been said yet: values a damaged file lost, and
    // a save that failed (said once until a save succeeds). Empty when there is nothing
    // new; each problem is given out once.
    std::string TakeProblemReport();
    // The texts of those messages.
    static std::string DescribeDamage(const std::string& filePath, const Damage& damage);
    static std::string DescribeSaveFailure(const std::string& filePath, const VQFileException& error);

    // Reading. The typed getters give the default when the value is missing or of
    // another kind.
    bool GetValue(const VQString& key, const VQString& name, Value& out) const;
    uint32_t GetNumber(const VQString& key, const VQString& name, uint32_t defaultValue) const;
    VQString GetText(const VQString& key, const VQString& name, const VQString& defaultValue = VQString()) const;
    bool GetBinary(const VQString& key, const VQString& name, std::vector<uint8_t>& out) const;
    // The names of a key's values in the spelling they were first written with.
    std::vector<VQString> GetValueNames(const VQString& key) const;

    // Writing. False when the key path or the name is not acceptable (empty key, an
    // empty path step, a control character, beyond the length bounds) or the data is
    // too large; nothing is changed then.
    bool SetValue(const VQString& key, const VQString& name, const Value& value);
    bool SetNumber(const VQString& key, const VQString& name, uint32_t value);
    bool SetText(const VQString& key, const VQString& name, const VQString& value);
    bool SetBinary(const VQString& key, const VQString& name, const void* data, size_t size);
    // Removes one value; true when it was there.
    bool DeleteValue(const VQString& key, const VQString& name);
    // Removes a key with its values and every key below it; true when anything went.
    bool DeleteKey(const VQString& key);

    // A recent-file list as the framework keeps it: values "File1".."FileN" of a key,
    // most recent first. Reading stops at the first missing entry.
    std::vector<VQString> GetRecentFiles(const VQString& key, int maxCount) const;
    // Rewrites the list (only the first maxCount entries are kept).
    bool SetRecentFiles(const VQString& key, const std::vector<VQString>& files, int maxCount);

    // The file's text for a store's contents, and the contents for a text; exposed
    // for the tests.
    struct Entry {
        VQString spelling;  // the name as first written
        Value value;
    };
    struct KeyData {
        VQString spelling;
        std::map<std::u16string, Entry> values;  // by folded name
    };
    using Tree = std::map<std::u16string, KeyData>;  // by folded key path
    static std::string FormatText(const Tree& tree);
    // Every line that can be read; false, with damage filled when given, when anything
    // was left out.
    static bool ParseText(std::string_view text, Tree& out, Damage* damage = nullptr);

private:
    struct Change {
        enum class Op { set, deleteValue, deleteKey } op;
        VQString key;
        VQString name;
        Value value;
    };
    static void ApplyChange(Tree& tree, const Change& change);
    // The tree the file holds; bytes receives the file's contents when it could be read.
    static LoadResult ReadFile(const std::string& path, Tree& out, Damage& damage, std::vector<uint8_t>& bytes);
    // Under the writers' lock: reads the file, keeps a damaged one beside itself, applies
    // the pending changes and writes the result (always when repair is set, else only
    // when there are changes or damage).
    bool WriteMerged(bool repair, VQFileException* error);
    void NoteDamage(const Damage& damage);

    std::string m_filePath;
    Tree m_tree;
    std::vector<Change> m_pending;
    Damage m_damage;
    bool m_damageUnreported = false;
    bool m_saveFailureUnreported = false;
    bool m_saveFailureReported = false;  // since the last save that succeeded
    VQFileException m_saveFailure;
};
