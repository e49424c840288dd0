#pragma once
// VQCPresentationSection: an act of the authoring programs. It carries the clipboard
// format under which it is dragged. A drag names the act by the process id and the act's
// unique id, never by an address: the drop target finds the act again among the live acts
// of this process (FindDraggedSection), and a payload of another process or of an act
// that is gone finds nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "presentation/section/VQPresentationSection.h"

// The drop source of a drag: runs the drag of the payload under the named clipboard
// format with the allowed effects and returns the effect the drop gave (0: none). The
// program supplies it; tests answer it.
class VQSectionDropSource {
public:
    virtual ~VQSectionDropSource() = default;
    virtual uint32_t RunDrag(const char16_t* format, uint16_t formatId, const std::vector<uint8_t>& payload,
                             uint32_t allowedEffects) = 0;
};

// The 16-bit id of a clipboard format name in this process: registered ids count up from
// 0xC000, and one name always gets the same id.
uint16_t VQRegisterClipboardFormat(const char16_t* name);

class VQCPresentationSection : public VQPresentationSection {
    VQ_DECLARE_CLASS(VQCPresentationSection)
public:
    static constexpr int32_t kClassId = 11013;
    static constexpr uint32_t kStudioVersion = 1;
    static constexpr const char16_t* kClipboardFormatName = u"VQPresentationSectionClipboardFormat";
    // Copy, move and link.
    static constexpr uint32_t kDragEffects = 1 | 2 | 4;
    // u32 process id, then the act's unique id (24 bytes).
    static constexpr size_t kPayloadSize = 4 + 24;

    VQCPresentationSection();
    VQCPresentationSection(VQPresentation* presentation, const char16_t* name);
    VQCPresentationSection(const VQCPresentationSection& other);
    VQCPresentationSection& operator=(const VQCPresentationSection&) = delete;
    ~VQCPresentationSection() override;

    uint16_t GetClipboardFormat() const { return m_clipboardFormat; }
    void SetClipboardFormat(uint16_t format) { m_clipboardFormat = format; }

    // The drag payload naming this act.
    std::vector<uint8_t> MakeDragPayload() const;
    // Runs the drag of this act through the drop source; the effect, 0 when no drag
    // starts (no format, no source).
    uint32_t StartDrag(VQSectionDropSource* dropSource);
    // The live act of this process a payload names, or null (wrong size, another process,
    // an id no live act has). While a drag runs, the dragged act answers for its id.
    static VQCPresentationSection* FindDraggedSection(const uint8_t* bytes, size_t size);

    VQPresentationSection* Duplicate(VQChangeListener* owner) override;
    void Serialize(VQArchive& archive) override;

private:
    uint16_t m_clipboardFormat = 0;
};
