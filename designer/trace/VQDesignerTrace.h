#pragma once
// Connects the script engine's trace() output to the Designer's diagnostics for its
// lifetime: each traced text is reported at level 0 in pieces (VQOutput::ReportTrace).
// The Studio installs no such sink and discards the trace.

#include "script/exec/VQActionEngine.h"

class VQDesignerTrace : public VQActionTraceSink {
public:
    VQDesignerTrace();
    ~VQDesignerTrace() override;
    VQDesignerTrace(const VQDesignerTrace&) = delete;
    VQDesignerTrace& operator=(const VQDesignerTrace&) = delete;

    void Trace(const VQString& text) override;
    // Faults that stopped a script are no report for the theme author: they go where they
    // went before.
    void Report(const VQString& text) override;

private:
    VQActionTraceSink* m_previous = nullptr;
};
