#pragma once
// What the asset model asks of the program around it: one-time notices, messages,
// questions and the drag of an asset. The model holds no toolkit; the Studio installs a host that shows its
// message box and runs the toolkit's drag, tests install one that answers.

#include <cstdint>
#include <vector>

#include "foundation/text/VQString.h"

class VQAssetHost {
public:
    virtual ~VQAssetHost() = default;
    // A notice shown while bit warningBit of the program's "Warning Flags" is set (the
    // box may clear it). dialog names the button set, icon the box's icon.
    virtual void ShowOneTimeNotice(uint32_t warningBit, const VQString& text, const VQString& caption,
                                   int32_t dialog, int32_t icon) = 0;

    // Answers of AskQuestion (the message box's).
    static constexpr int32_t kAnswerYes = 6;
    static constexpr int32_t kAnswerNo = 7;
    // Message box icons.
    static constexpr int32_t kIconStop = 0x10;
    static constexpr int32_t kIconExclamation = 0x30;
    static constexpr int32_t kIconInformation = 0x40;

    // A message with an OK button.
    virtual void ShowMessage(const VQString& text, int32_t icon) { (void)text, (void)icon; }
    // Whether bit warningBit of the program's "Warning Flags" is set (the question it
    // guards is asked).
    virtual bool IsWarningEnabled(uint32_t warningBit) const { return warningBit != 0; }
    // A Yes/No question with a check box that clears warningBit (and saves the flags)
    // when ticked; kAnswerYes or kAnswerNo.
    virtual int32_t AskQuestion(uint32_t warningBit, const VQString& text, const VQString& caption) {
        (void)warningBit, (void)text, (void)caption;
        return kAnswerYes;
    }
    // The system's sound of that message box icon.
    virtual void Beep(int32_t icon) { (void)icon; }
};

// The drop source of a drag: runs the drag of payload under the named clipboard format
// with the allowed effects and returns the effect the drop gave (0: none).
class VQAssetDropSource {
public:
    virtual ~VQAssetDropSource() = default;
    virtual uint32_t RunDrag(const char16_t* format, const std::vector<uint8_t>& payload, uint32_t allowedEffects) = 0;
};

// The host of the process; null when none is installed (notices are then dropped).
VQAssetHost* VQGetAssetHost();
// Installs host (null uninstalls); returns the previous one.
VQAssetHost* VQSetAssetHost(VQAssetHost* host);
