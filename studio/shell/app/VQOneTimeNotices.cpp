#include "studio/shell/app/VQOneTimeNotices.h"

namespace VQOneTimeNotices {

uint32_t AdoptStoredFlags(uint32_t stored, bool savedWithSplit) {
    if (!savedWithSplit && !IsShown(stored, kAutoSave)) return Suppress(stored, kVideoTutorials);
    return stored;
}

NoticeOutcome ShowOnce(uint32_t flags, uint32_t bit, const std::function<VQMessageAnswer(bool& dontShowAgain)>& show) {
    NoticeOutcome outcome;
    outcome.flags = flags;
    if (!IsShown(flags, bit) || !show) return outcome;
    outcome.shown = true;
    bool dontShowAgain = false;
    outcome.answer = show(dontShowAgain);
    if (dontShowAgain) {
        outcome.flags = Suppress(flags, bit);
        outcome.save = true;
    }
    return outcome;
}

NoticeOutcome OfferVideoTutorials(uint32_t flags, const std::function<VQMessageAnswer(bool& dontShowAgain)>& show) {
    if (!IsShown(flags, kVideoTutorialsOffered)) {
        NoticeOutcome outcome;
        outcome.flags = flags;
        return outcome;
    }
    return ShowOnce(flags, kVideoTutorials, show);
}

QuestionOutcome AskOnce(uint32_t flags, uint32_t answers, uint32_t bit,
                        const std::function<bool(bool& dontAskAgain)>& ask) {
    QuestionOutcome outcome;
    outcome.flags = flags;
    outcome.answers = answers;
    if (IsShown(flags, bit) && ask) {
        outcome.asked = true;
        bool dontAskAgain = false;
        outcome.answers = ask(dontAskAgain) ? answers | bit : answers & ~bit;
        if (dontAskAgain) {
            outcome.flags = Suppress(flags, bit);
            outcome.save = true;
        }
    }
    outcome.yes = (outcome.answers & bit) != 0;
    return outcome;
}

}  // namespace VQOneTimeNotices
