#pragma once
// The stored preview state that assets and sections mix in: a preview word that is
// stored, and a preview size and two working words that are not. A window that shows
// the preview sets a callback that the owner calls once it has made a new picture.

#include <cstdint>

class VQArchive;

class VQPreviewObject {
public:
    VQPreviewObject() = default;
    virtual ~VQPreviewObject() = default;

    // Clears all five fields.
    virtual void Reset();
    virtual void SetPreviewSize(int32_t width, int32_t height);
    // u32 version 1, u32 preview word.
    virtual void Serialize(VQArchive& archive);

    uint32_t GetPreviewWord() const { return m_previewWord; }
    void SetPreviewWord(uint32_t word) { m_previewWord = word; }
    int32_t GetPreviewWidth() const { return m_previewWidth; }
    int32_t GetPreviewHeight() const { return m_previewHeight; }

    // Told on the thread that made the picture (the user-interface thread) after each
    // new preview; one callback at a time, null clears it.
    using PreviewChangedCallback = void (*)(void* context);
    void SetPreviewChangedCallback(PreviewChangedCallback callback, void* context) {
        m_previewChanged = callback;
        m_previewChangedContext = callback ? context : nullptr;
    }
    void* GetPreviewChangedContext() const { return m_previewChangedContext; }

protected:
    uint32_t m_previewWord = 0;
    int32_t m_previewWidth = 0;
    int32_t m_previewHeight = 0;
    uint32_t m_work1 = 0;
    uint32_t m_work2 = 0;

    void NotifyPreviewChanged() {
        if (m_previewChanged) m_previewChanged(m_previewChangedContext);
    }

private:
    PreviewChangedCallback m_previewChanged = nullptr;
    void* m_previewChangedContext = nullptr;
};
