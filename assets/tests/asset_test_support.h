#pragma once
// Helpers of the asset tests: an active undo history, stored bytes, a host that
// records notices, and temporary folders.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/core/VQAssetHost.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/change/VQChangeListener.h"
#include "foundation/change/VQChangeObject.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/undo/VQUndoHistory.h"

namespace asset_test {

using Bytes = std::vector<uint8_t>;

inline Bytes StoreWith(const std::function<void(VQArchive&)>& write) {
    VQMemoryFile file(4096);
    {
        VQArchive archive(&file, VQArchive::store);
        write(archive);
        archive.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

inline void LoadWith(const Bytes& bytes, const std::function<void(VQArchive&)>& read) {
    Bytes copy(bytes);
    VQMemoryFile file(copy.empty() ? nullptr : copy.data(), uint32_t(copy.size()), false, 0);
    VQArchive archive(&file, VQArchive::load);
    read(archive);
}

inline Bytes StoreObject(const VQObject* object) {
    return StoreWith([&](VQArchive& ar) { ar.WriteObject(object); });
}

// Reads one object by class id; the caller owns it (null on failure).
template <typename T>
T* LoadObject(const Bytes& bytes) {
    T* object = nullptr;
    LoadWith(bytes, [&](VQArchive& ar) { object = static_cast<T*>(ar.ReadObject(&T::classRecord)); });
    return object;
}

// A reference-counted object owned by the test.
template <typename T>
struct Held {
    T* p;
    explicit Held(T* object = new T) : p(object) {
        if (p) {
            p->SetRefCounted();
            p->AddRef();
        }
    }
    ~Held() {
        if (p) p->Release();
    }
    Held(Held&& other) noexcept : p(other.p) { other.p = nullptr; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    T* get() const { return p; }
};

// The undo history of one document, active for the test's life.
struct ActiveHistory {
    VQUndoHistory history;
    ActiveHistory() { history.Activate(); }
    ~ActiveHistory() { history.Deactivate(); }
};

// Records the change codes an object sends.
struct CodeRecorder : VQChangeListener {
    std::vector<int> codes;
    std::vector<void*> parameters;
    void OnChange(VQChangeObject*, int code, void* parameter) override {
        codes.push_back(code);
        parameters.push_back(parameter);
    }
};

// A host that records the notices it is asked to show.
struct RecordingHost : VQAssetHost {
    struct Notice {
        uint32_t bit;
        VQString text;
        VQString caption;
    };
    std::vector<Notice> notices;
    VQAssetHost* previous;
    RecordingHost() : previous(VQSetAssetHost(this)) {}
    ~RecordingHost() override { VQSetAssetHost(previous); }
    void ShowOneTimeNotice(uint32_t bit, const VQString& text, const VQString& caption, VQMessageButtons,
                           VQMessageIcon) override {
        notices.push_back({bit, text, caption});
    }
    // Messages, questions (answered with answer) and beeps; warning bits in warningFlags.
    struct Message {
        VQString text;
        VQMessageIcon icon;
    };
    std::vector<Message> messages;
    std::vector<VQString> questions;
    std::vector<VQMessageIcon> beeps;
    uint32_t warningFlags = 0xFFFFFFFFu;
    VQMessageAnswer answer = kAnswerYes;
    void ShowMessage(const VQString& text, VQMessageIcon icon) override { messages.push_back({text, icon}); }
    bool IsWarningEnabled(uint32_t bit) const override { return (warningFlags & bit) != 0; }
    VQMessageAnswer AskQuestion(uint32_t, const VQString& text, const VQString&) override {
        questions.push_back(text);
        return answer;
    }
    void Beep(VQMessageIcon icon) override { beeps.push_back(icon); }
};

// A fresh folder below the system's temporary folder, removed at the end.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const std::string& name) {
        path = std::filesystem::temp_directory_path() /
               (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path Write(const std::string& name, const std::string& content) const {
        std::filesystem::path file = path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
};

inline VQString Text(const std::filesystem::path& path) { return VQString::FromUtf8(path.string()); }

}  // namespace asset_test
