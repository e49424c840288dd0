/*
 * Works on the flag words by value and saves nothing itself: callers store the returned words.
 */
#include "studio/shell/app/VQOneTimeNotices.h"

namespace VQOneTimeNotices {

uint32_t AdoptStoredFlags(uint32_t stored, bool savedWithSplit) {
    // Without the marker, 0xFFFFDFFF becomes 0xFFFBDFFF.
    if (!savedWithSplit && !IsShown(stored, kAutoSave)) return Suppress(stored, kVideoTutorials);
    return stored;
}

QuestionOutcome AskOnce(uint32_t flags, uint32_t answers, uint32_t bit,
                        const std::function<bool(bool& dontAskAgain)>& ask) {
    QuestionOutcome outcome;
    outcome.flags = flags;
    outcome.answers = answers;
    // An empty ask counts as not asked, leaving both words as they were.
    if (IsShown(flags, bit) && ask) {
        outcome.asked = true;
        bool dontAskAgain = false;
        outcome.answers = ask(dontAskAgain) ? answers | bit : answers & ~bit;
        if (dontAskAgain) {
            outcome.flags = Suppress(flags, bit);
            outcome.save = true;
        }
    }
    // Read from the updated word, so a fresh and a remembered answer take the same path.
    outcome.yes = (outcome.answers & bit) != 0;
    return outcome;
}

}  // namespace VQOneTimeNotices
