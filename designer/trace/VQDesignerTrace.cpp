/*
 * Puts a sink into the script engine for the object's lifetime: traced text goes to the output,
 * reports to the earlier sink, if there was one.
 */
#include "designer/trace/VQDesignerTrace.h"

#include "foundation/messages/VQOutputSink.h"

VQDesignerTrace::VQDesignerTrace() : m_previous(VQActionEngine::Get().GetTraceSink()) {
    VQActionEngine::Get().SetTraceSink(this);
}

VQDesignerTrace::~VQDesignerTrace() {
    // A sink installed later by someone else stays in place.
    if (VQActionEngine::Get().GetTraceSink() == this) VQActionEngine::Get().SetTraceSink(m_previous);
}

void VQDesignerTrace::Trace(const VQString& text) { VQOutput::ReportTrace(text); }

void VQDesignerTrace::Report(const VQString& text) {
    if (m_previous) m_previous->Report(text);
}
