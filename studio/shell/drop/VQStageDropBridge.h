#pragma once
// VQStageDropBridge: a drag of the Studio's own over the stage's control, handed to the
// stage pane's drag handlers. The pane must see the payload (a drag token) on entering, so
// that its preview can follow the pointer; the toolkit gives it there for drags of this
// process. A leave is acted on only once the events waiting have run: some display
// servers report a leave just before the drop, which must not take the preview away.
// A drop without an enter seen first is entered and dropped at once. The pane hears the
// format the drag carries (a theme asset, an act) and the Shift and Ctrl keys held.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"

class VQStudioStagePane;

class VQStageDropBridge : public VQToolkitDropClient {
public:
    // formats: those taken; pane: the pane now (may be null); later: runs a function after
    // the waiting events; keys: the Shift (0x4) and Ctrl (0x8) keys held now.
    VQStageDropBridge(std::vector<std::string> formats, std::function<VQStudioStagePane*()> pane,
                      std::function<void(std::function<void()>)> later, std::function<uint32_t()> keys);
    ~VQStageDropBridge() override;
    VQStageDropBridge(const VQStageDropBridge&) = delete;
    VQStageDropBridge& operator=(const VQStageDropBridge&) = delete;

    const std::vector<std::string>& GetFormats() const { return m_formats; }

    bool OnOwnDragEnter(int32_t x, int32_t y, const std::vector<uint8_t>& payload) override;
    bool OnDragOver(int32_t x, int32_t y, bool files) override;
    void OnDragLeave() override;
    void OnDragFormat(const std::string& format) override;
    bool OnDrop(int32_t x, int32_t y, const std::vector<uint8_t>& payload) override;

private:
    void Leave();

    std::vector<std::string> m_formats;
    std::string m_format;  // of the drag now
    std::function<VQStudioStagePane*()> m_pane;
    std::function<void(std::function<void()>)> m_later;
    std::function<uint32_t()> m_keys;
    bool m_entered = false;
    bool m_leavePending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
