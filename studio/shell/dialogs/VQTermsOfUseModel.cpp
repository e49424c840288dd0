/*
 * Looks at the notice flag first, then at the remembered refusal, then asks the user, so a clear
 * flag accepts even after an earlier refusal.
 */
#include "studio/shell/dialogs/VQTermsOfUseModel.h"

VQTermsOfUseModel::Outcome VQTermsOfUseModel::Ask(int32_t warningFlags, const std::function<int32_t()>& askUser,
                                                  const std::function<void()>& clearFlag) {
    if ((warningFlags & kNoticeFlag) == 0) return Outcome::accepted;
    if (m_refused) return Outcome::refused;
    if (askUser() == kAnswerYes) {
        clearFlag();
        return Outcome::accepted;
    }
    m_refused = true;
    return Outcome::refused;
}
