#pragma once
// VQStageDropBridge: a drag of the Studio's own over the stage's control, handed to the
// stage pane's drag handlers. The pane must see the payload (a drag token) on entering, so
// that its preview can follow the pointer; the toolkit gives it there for drags of this
// process. A leave is acted on only once the events waiting have run: some display
// servers report a leave just before the drop, which must not take the preview away.
// A drop without an enter seen first is entered and dropped at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"

class VQStudioStagePane;

class VQStageDropBridge : public VQToolkitDropClient {
public:
    // pane: the pane now (may be null); later: runs a function after the waiting events.
    VQStageDropBridge(std::string format, std::function<VQStudioStagePane*()> pane,
                      std::function<void(std::function<void()>)> later);
    ~VQStageDropBridge() override;
    VQStageDropBridge(const VQStageDropBridge&) = delete;
    VQStageDropBridge& operator=(const VQStageDropBridge&) = delete;

    const std::string& GetFormat() const { return m_format; }

    bool OnOwnDragEnter(int32_t x, int32_t y, const std::vector<uint8_t>& payload) override;
    bool OnDragOver(int32_t x, int32_t y, bool files) override;
    void OnDragLeave() override;
    bool OnDrop(int32_t x, int32_t y, const std::vector<uint8_t>& payload) override;

private:
    void Leave();

    std::string m_format;
    std::function<VQStudioStagePane*()> m_pane;
    std::function<void(std::function<void()>)> m_later;
    bool m_entered = false;
    bool m_leavePending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
