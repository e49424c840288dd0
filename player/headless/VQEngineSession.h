#pragma once
// VQEngineSession: the engine started for the lifetime of a program without a window
// (the tools and the tests): the default-font and support movies read from the program's
// resources, the rasterizer's workers started; all shut down when the session ends.

#include <cstdint>

class VQEngineSession {
public:
    // The two movies' resource ids and type; workers: the rasterizer's workers (0 for one
    // a processor, up to 16).
    VQEngineSession(uint32_t fontsId, uint32_t supportId, const char16_t* type, int workers = 0);
    ~VQEngineSession();
    VQEngineSession(const VQEngineSession&) = delete;
    VQEngineSession& operator=(const VQEngineSession&) = delete;

    // Whether both movies were found and read.
    bool IsComplete() const { return m_complete; }

private:
    bool m_complete = false;
};
