#pragma once
// What the asset model asks of the program around it: one-time notices, messages,
// questions and the drag of an asset. The model holds no toolkit; the Studio installs a host that shows its
// message box and runs the toolkit's drag, tests install one that answers.

#include <cstdint>
#include <vector>

#include "foundation/messages/VQMessageKinds.h"
#include "foundation/text/VQString.h"

class VQAssetHost {
public:
    virtual ~VQAssetHost() = default;
    // A notice shown while bit warningBit of the program's "Warning Flags" is set (the
    // box may clear it), with its buttons and icon.
    virtual void ShowOneTimeNotice(uint32_t warningBit, const VQString& text, const VQString& caption,
                                   VQMessageButtons buttons, VQMessageIcon icon) = 0;

    // Answers of AskQuestion.
    static constexpr VQMessageAnswer kAnswerYes = VQMessageAnswer::kYes;
    static constexpr VQMessageAnswer kAnswerNo = VQMessageAnswer::kNo;
    // Icons of the model's messages.
    static constexpr VQMessageIcon kIconStop = VQMessageIcon::kStop;
    static constexpr VQMessageIcon kIconExclamation = VQMessageIcon::kExclamation;
    static constexpr VQMessageIcon kIconInformation = VQMessageIcon::kInformation;

    // A message with an OK button.
    virtual void ShowMessage(const VQString& text, VQMessageIcon icon) { (void)text, (void)icon; }
    // Whether bit warningBit of the program's "Warning Flags" is set (the question it
    // guards is asked).
    virtual bool IsWarningEnabled(uint32_t warningBit) const { return warningBit != 0; }
    // A Yes/No question with a check box that clears warningBit (and saves the flags)
    // when ticked; kAnswerYes or kAnswerNo.
    virtual VQMessageAnswer AskQuestion(uint32_t warningBit, const VQString& text, const VQString& caption) {
        (void)warningBit, (void)text, (void)caption;
        return kAnswerYes;
    }
    // The system's sound of that message icon.
    virtual void Beep(VQMessageIcon icon) { (void)icon; }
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
