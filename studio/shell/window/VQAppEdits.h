#pragma once
// The Studio's single-line edits in a dialog: each reports Enter to the dialog's command
// handler (VQToolkitNotify::kEnter, the code 1524 of the Windows edits) and losing the
// focus (kKillFocus). VQSimpleEdit takes any text and selects it whole on Enter;
// VQIntegerKeyStrokeEdit takes digits only, at most eight; VQFloatKeyStrokeEdit takes
// what is still the start of a number. Every change of the numeric edits' whole text is
// checked (typing, a paste, a drop), and their values are read only from a complete
// number.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitDialog;

class VQSimpleEdit {
public:
    VQSimpleEdit(VQToolkitDialog& dialog, int32_t id, const std::string& text, VQToolkitRect rect);
    std::string GetText() const;
    void SetText(const std::string& text);
    int32_t GetId() const { return m_id; }

private:
    VQToolkitDialog& m_dialog;
    int32_t m_id;
};

class VQIntegerKeyStrokeEdit {
public:
    VQIntegerKeyStrokeEdit(VQToolkitDialog& dialog, int32_t id, const std::string& text, VQToolkitRect rect);
    // The digits' value; nothing while the edit is empty.
    std::optional<int32_t> GetValue() const;
    // The value as decimal digits (held to 0 .. 99999999, what the edit can hold).
    void SetValue(int32_t value);
    int32_t GetId() const { return m_id; }

private:
    VQToolkitDialog& m_dialog;
    int32_t m_id;
};

class VQFloatKeyStrokeEdit {
public:
    VQFloatKeyStrokeEdit(VQToolkitDialog& dialog, int32_t id, VQToolkitRect rect);
    // The number the whole text spells; nothing while it is empty or only the start of
    // one ("-", "1e"), which a commit must refuse.
    std::optional<float> GetValue() const;
    // The value with two decimals (0.5 shows "0.50").
    void SetValue(float value);
    int32_t GetId() const { return m_id; }

private:
    VQToolkitDialog& m_dialog;
    int32_t m_id;
};
