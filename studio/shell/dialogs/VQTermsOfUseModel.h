#pragma once
// The terms of use of the web site and social-media sharing, without the dialog: the
// dialog's answers and what the Customer Site command makes of them. Only Yes accepts:
// No, Escape and the close box refuse. A Yes clears the notice flag and saves it; a
// refusal is kept for the rest of the session, so the dialog is not put up again each
// time the resources workspace comes back to the customer site.

#include <cstdint>
#include <functional>

class VQTermsOfUseModel {
public:
    static constexpr int32_t kTemplateId = 530;
    static constexpr int32_t kAnswerYes = 6, kAnswerNo = 7, kAnswerCancel = 2;
    // The one-time notice flag of social-media sharing and the web site's terms.
    static constexpr int32_t kNoticeFlag = 0x8000;

    enum class Outcome { accepted, refused };

    // askUser runs the dialog and returns its answer; clearFlag clears the notice flag
    // in the settings and saves them. With the flag already clear the terms were
    // accepted before and nothing is asked.
    Outcome Ask(int32_t warningFlags, const std::function<int32_t()>& askUser, const std::function<void()>& clearFlag);

    bool WasRefused() const { return m_refused; }

private:
    bool m_refused = false;
};
