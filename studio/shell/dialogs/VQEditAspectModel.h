#pragma once
// The Edit Aspect Ratio dialog without its window: the name and the two size fields
// with their spins (0 to 4096, the arrows and the drag), and the check made when OK is
// pressed. A size may be typed beyond the spins' range, but one below 1 or above
// kMaximumPixels is refused with a message and the dialog stays open.

#include <cstdint>
#include <string>

class VQEditAspectModel {
public:
    static constexpr int32_t kTemplateId = 5003;
    static constexpr int32_t kNameEdit = 1004, kWidthEdit = 1005, kWidthSpin = 1006, kHeightEdit = 1007,
                             kHeightSpin = 1008;
    static constexpr int32_t kSpinMinimum = 0, kSpinMaximum = 4096;
    // Larger than any stage a presentation is shown on, small enough for twips in 32 bits.
    static constexpr int32_t kMaximumPixels = 16384;

    struct Fields {
        std::string name, widthText, heightText;
        int32_t widthSpin = 0, heightSpin = 0;
    };
    // The fields as the dialog opens on an aspect of this name and size in pixels.
    static Fields Open(const std::string& name, int32_t width, int32_t height);

    // A size edit loses the focus: its spin's new position (the text's leading digits,
    // 0 without any, held to the spin's range).
    static int32_t SpinPositionOfText(const std::string& text);
    // A spin scrolls: the text its edit gets.
    static std::string TextOfSpinPosition(int32_t position);

    struct Commit {
        bool accepted = false;
        std::string message;  // why the dialog stays open
        int32_t focusControl = 0;  // the field to correct
        std::string name;
        int32_t width = 0, height = 0;
    };
    // OK pressed with these texts.
    static Commit Check(const std::string& name, const std::string& widthText, const std::string& heightText);
};
