#pragma once
// VQCountedFormat: a pointer to a TextFormat that holds one count on it (the default
// format of a field, which is not counted, passes through untouched). Records, lines and
// the field's current format share formats through it.

#include "script/builtins/VQRenderActionTextFormat.h"

class VQCountedFormat {
public:
    VQCountedFormat() = default;
    VQCountedFormat(const VQCountedFormat&) = delete;
    VQCountedFormat& operator=(const VQCountedFormat&) = delete;
    // A move takes the count along.
    VQCountedFormat(VQCountedFormat&& other) noexcept : m_format(other.m_format) { other.m_format = nullptr; }
    VQCountedFormat& operator=(VQCountedFormat&& other) noexcept {
        if (this != &other) {
            VQRenderActionTextFormat* old = m_format;
            m_format = other.m_format;
            other.m_format = nullptr;
            if (old) old->Release();
        }
        return *this;
    }
    ~VQCountedFormat() { Set(nullptr); }

    void Set(VQRenderActionTextFormat* format) {
        if (format == m_format) return;
        if (format) format->AddRef();
        VQRenderActionTextFormat* old = m_format;
        m_format = format;
        if (old) old->Release();
    }
    VQRenderActionTextFormat* Get() const { return m_format; }
    VQRenderActionTextFormat* operator->() const { return m_format; }
    explicit operator bool() const { return m_format != nullptr; }

private:
    VQRenderActionTextFormat* m_format = nullptr;
};
