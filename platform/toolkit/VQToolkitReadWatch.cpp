// A descriptor watched for reading by the toolkit's loop.
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include "platform/toolkit/VQToolkit.h"

struct VQToolkitReadWatch::Impl : public wxEventLoopSourceHandler {
    std::function<void()> onReadable;
    std::unique_ptr<wxEventLoopSource> source;

    void OnReadWaiting() override {
        if (onReadable) onReadable();
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}
};

VQToolkitReadWatch::VQToolkitReadWatch(int descriptor, std::function<void()> onReadable)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->onReadable = std::move(onReadable);
    if (descriptor >= 0)
        m_impl->source.reset(wxEventLoopBase::AddSourceForFD(descriptor, m_impl.get(), wxEVENT_SOURCE_INPUT));
}

// The source goes first: the loop hears nothing more of the descriptor.
VQToolkitReadWatch::~VQToolkitReadWatch() { m_impl->source.reset(); }

bool VQToolkitReadWatch::IsWatching() const { return m_impl->source != nullptr; }
