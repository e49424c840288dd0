#pragma once
// VQAppTermsOfUseDialog: the terms of use of the web site and social-media sharing, on
// the toolkit: our own short text as HTML, and the question. DoModal answers 6 Yes,
// 7 No, or 2 for Escape and the close box, which count as a refusal.

#include <cstdint>
#include <string>

class VQToolkitFrame;

class VQAppTermsOfUseDialog {
public:
    static constexpr int32_t kTextControl = 1053, kTitleControl = 1057, kIntroControl = 1058, kQuestionControl = 1059;

    explicit VQAppTermsOfUseDialog(VQToolkitFrame* parent) : m_parent(parent) {}
    int32_t DoModal();
    // The terms' text.
    static const std::string& TermsHtml();

private:
    VQToolkitFrame* m_parent;
};
