#pragma once
// VQImportProgress: the progress of a long conversion, reported through a plain callback
// that takes the caller's context and a whole percentage and answers nonzero to go on
// and 0 to cancel. A report is made only when the whole percentage changes and is below
// 100; the final 100 is reported apart, once the work is done. A cancel answer stays.

using VQImportProgressCallback = int (*)(void* context, int percent);

class VQImportProgress {
public:
    void SetCallback(VQImportProgressCallback callback, void* context) {
        m_callback = callback;
        m_context = context;
    }
    // Current progress 0, nothing reported, not cancelled.
    void Restart();
    // Stores the percentage and reports its whole part when that changed and is below
    // 100. False once the callback has answered 0.
    bool Update(double percent);
    // Reports 100 (when a callback is set).
    void Finish();

    bool IsCancelled() const { return m_cancelled; }
    double GetCurrent() const { return m_current; }
    int GetLastReported() const { return m_lastReported; }

private:
    VQImportProgressCallback m_callback = nullptr;
    void* m_context = nullptr;
    double m_current = 0.0;
    int m_lastReported = -1;
    bool m_cancelled = false;
};
