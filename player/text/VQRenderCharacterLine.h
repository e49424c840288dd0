#pragma once
// VQRenderCharacterLine: one laid-out line of a text field: the nodes of its characters
// in order, its bullet, its alignment and available width, and its extent before and
// after alignment. Lines are rebuilt by every horizontal pass.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/text/VQCountedFormat.h"
#include "player/text/VQTextCharList.h"

class VQRenderCharacterLine {
public:
    VQRenderCharacterLine() = default;
    VQRenderCharacterLine(const VQRenderCharacterLine&) = delete;
    VQRenderCharacterLine& operator=(const VQRenderCharacterLine&) = delete;
    virtual ~VQRenderCharacterLine() = default;

    // Holds a count on the new format and lets go of the old one.
    void SetFormat(VQRenderActionTextFormat* newFormat) { format.Set(newFormat); }
    VQRenderActionTextFormat* GetFormat() const { return format.Get(); }

    int32_t alignment = 0;       // 0 left, 1 right, 2 centre, 3 justify
    int32_t availableWidth = 0;
    std::unique_ptr<VQRenderCharacterRecord> bullet;  // at most one
    std::vector<VQTextCharList::Node*> characters;
    int32_t firstIndex = -1, secondIndex = -1;
    int32_t height = 0;
    bool endsParagraph = false;
    int32_t blankCount = 0;
    int32_t rightX = 0;          // after its last record, before alignment
    int32_t left = 0, right = 0; // after alignment
    int32_t startX = 0;          // of its first record before alignment
    int32_t top = 0, bottom = 0;

private:
    VQCountedFormat format;
};
