#pragma once
// The print preview of the stage's printed pages as the Studio shows it: the pages in the
// toolkit's preview window, its buttons on the ribbon. While any preview is open the
// ribbon shows only its print-preview category and the caption buttons are off; the first
// preview opened begins that mode and the last one closed ends it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/toolkit/VQToolkitPrint.h"
#include "studio/shell/panes/VQPrintPreviewState.h"

class VQAppPrintPreviewView {
public:
    // The frame's side of the mode: the ribbon's category and the caption buttons.
    class Host {
    public:
        virtual ~Host() = default;
        virtual void SetPrintPreviewMode(bool on) = 0;
    };

    // Null (nothing shown, the mode unchanged) when the toolkit could not prepare the
    // window or there are no pages.
    static std::unique_ptr<VQAppPrintPreviewView> Start(Host& host, VQToolkitFrame* parent,
                                                        std::vector<VQToolkitPrintPage> pages, VQToolkitPaper paper,
                                                        bool landscape);
    ~VQAppPrintPreviewView();
    VQAppPrintPreviewView(const VQAppPrintPreviewView&) = delete;
    VQAppPrintPreviewView& operator=(const VQAppPrintPreviewView&) = delete;

    // False once the user closed the window.
    bool IsOpen() const { return m_preview->IsOpen(); }
    VQPrintPreviewState GetState() const;
    // The paging, page-count and zoom buttons (print and close are the owner's).
    void RunCommand(uint32_t command);
    // Puts the window at x, y of the screen with that outer size (shown the first time).
    void Place(int32_t x, int32_t y, int32_t width, int32_t height) { m_preview->Place(x, y, width, height); }
    // Where the pages are shown on the screen; false while the window is not shown.
    bool GetPagesPlace(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
        return m_preview->GetPagesPlace(x, y, width, height);
    }
    // Called when the pages shown change and when the window closes.
    void SetOnChange(std::function<void()> onChange) { m_preview->SetOnChange(std::move(onChange)); }

private:
    VQAppPrintPreviewView(Host& host, std::unique_ptr<VQToolkitPrintPreview> preview);

    Host& m_host;
    std::unique_ptr<VQToolkitPrintPreview> m_preview;
};
