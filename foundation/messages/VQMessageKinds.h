#pragma once
// What a model says when it tells the user something or asks: the icon of the message,
// the buttons offered and the answer given. Models and the hosts between them speak
// these names only; the program's message box alone turns them into its dialog
// templates, icon codes and button ids.

#include <cstdint>

enum class VQMessageIcon : uint8_t {
    kNone,
    kStop,         // an error: what was asked for did not happen
    kQuestion,
    kExclamation,  // a warning
    kInformation,
};

enum class VQMessageButtons : uint8_t {
    kOk,
    kOkCancel,
    kAbortRetryIgnore,
    kYesNoCancel,
    kCancelTryContinue,
    kYesNo,
    kRetryCancel,
};

enum class VQMessageAnswer : uint8_t {
    kOk,
    kCancel,
    kAbort,
    kRetry,
    kIgnore,
    kYes,
    kNo,
    kTryAgain,
    kContinue,
};
