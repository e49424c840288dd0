#pragma once
// VQAppDialogEditAspect: the Edit Aspect Ratio dialog on the toolkit. The caller fills
// m_aspect, runs DoModal and, on OK (1), reads m_aspect back. The sizes are integer
// edits with spins (0 to 4096, the arrows and the drag); OK refuses a size below 1 or
// above the model's maximum with a message and keeps the dialog open.

#include <cstdint>
#include <memory>
#include <string>

#include "presentation/section/VQPresentationAspect.h"

class VQToolkitDialog;
class VQToolkitFrame;
class VQSpinButtonControl;
class VQSimpleEdit;
class VQIntegerKeyStrokeEdit;

class VQAppDialogEditAspect {
public:
    explicit VQAppDialogEditAspect(VQToolkitFrame* parent);
    ~VQAppDialogEditAspect();
    // 1 OK, 2 Cancel (also Escape and the close box).
    int32_t DoModal();
    // The dialog on a name and pixel size, which OK changes; false when cancelled.
    static bool Edit(VQToolkitFrame* parent, std::string& name, int32_t& width, int32_t& height);

    VQPresentationAspect m_aspect;
    // The width's spin while the dialog is open, else null.
    VQSpinButtonControl* GetWidthSpin() const { return m_widthSpin.get(); }

private:
    void OnCommand(int32_t id, int32_t code);
    void OnOK();
    // A spin scrolled: its edit shows the position, selected, with the focus.
    void OnSpinScroll(int32_t editId, int32_t position);

    VQToolkitFrame* m_parent;
    std::unique_ptr<VQToolkitDialog> m_dialog;
    std::unique_ptr<VQSimpleEdit> m_nameEdit;
    std::unique_ptr<VQIntegerKeyStrokeEdit> m_widthEdit, m_heightEdit;
    std::unique_ptr<VQSpinButtonControl> m_widthSpin, m_heightSpin;
};
