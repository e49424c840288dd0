#pragma once
// VQAppFontDisplayWindow: the add-font dialog's sample pane on the toolkit, showing the
// page that VQFontDisplayWindow builds in its own movie.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/fonts/VQFontDisplayWindow.h"

class VQToolkitDialog;

class VQAppFontDisplayWindow : public VQToolkitPixelClient, private VQRendererWindowHost {
public:
    VQAppFontDisplayWindow(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect, std::string versionText);
    ~VQAppFontDisplayWindow() override;

    // Builds the page of the face and shows it at once.
    void ShowFont(const VQFont& face);
    VQFontDisplayWindow& GetSample() { return *m_sample; }

    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnSize(int32_t, int32_t) override { m_sample->GetRendererWindow().OnSize(); }

private:
    // ---- VQRendererWindowHost ----
    void Repaint(const VQRect& pixels) override;
    void StartTimer(uint32_t periodMs) override;
    void StopTimer() override;
    void SetCursorShape(VQCursorShape) override {}
    void GetClientSize(int32_t& width, int32_t& height) const override;
    VQRendererWindowHost& Host() { return *this; }

    VQToolkitPixelControl* m_control = nullptr;
    VQMonotonicTimerClock m_clock;
    std::unique_ptr<VQToolkitTicker> m_ticker;
    std::unique_ptr<VQFontDisplayWindow> m_sample;
};
