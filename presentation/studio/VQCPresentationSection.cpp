/*
 * Turns a drag payload back into an act by keeping a set of the acts alive in this process. The
 * constructors enter each act in the set and the destructor takes it out, so a pointer found there
 * can be followed. StartDrag marks its act as the dragged one while the drop source runs;
 * FindDraggedSection tries that mark first and then searches the set. The stored form puts a
 * version number ahead of the base's data.
 */
#include "presentation/studio/VQCPresentationSection.h"

#include <unistd.h>

#include <map>
#include <unordered_set>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/uniqueid/VQUniqueID.h"

VQ_IMPLEMENT_CLASS(VQCPresentationSection, VQPresentationSection, VQCPresentationSection::kClassId, VQSchemaDefault)

namespace {

// Acts live on the user-interface thread only, so these tables need no lock.
std::unordered_set<const VQCPresentationSection*>& LiveSections() {
    static std::unordered_set<const VQCPresentationSection*> sections;
    return sections;
}

const VQCPresentationSection*& DraggedSection() {
    static const VQCPresentationSection* dragged = nullptr;
    return dragged;
}

// Lowest byte first whatever the machine's order, so 0x1234 goes out as 34 12 00 00; GetU32 reads
// it back the same way.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

}  // namespace

uint16_t VQRegisterClipboardFormat(const char16_t* name) {
    static std::map<std::u16string, uint16_t> formats;
    if (!name || !*name) return 0;
    // emplace leaves an existing entry alone, so a repeated name returns the id it got first.
    auto [entry, added] = formats.emplace(std::u16string(name), uint16_t(0));
    if (added) {
        // Past 0xFFFF names the table refuses more, as the system's does.
        const size_t index = formats.size() - 1;
        // The new name is already counted, so the first one has index 0 and gets 0xC000, and index
        // 0x3FFF gets 0xFFFF. Later names keep 0, which StartDrag takes as no format.
        entry->second = index < 0x4000 ? uint16_t(0xC000 + index) : 0;
    }
    return entry->second;
}

VQCPresentationSection::VQCPresentationSection() : m_clipboardFormat(VQRegisterClipboardFormat(kClipboardFormatName)) {
    LiveSections().insert(this);
}

VQCPresentationSection::VQCPresentationSection(VQPresentation* presentation, const char16_t* name)
    : VQPresentationSection(presentation, name), m_clipboardFormat(VQRegisterClipboardFormat(kClipboardFormatName)) {
    LiveSections().insert(this);
}

VQCPresentationSection::VQCPresentationSection(const VQCPresentationSection& other)
    : VQPresentationSection(other), m_clipboardFormat(other.m_clipboardFormat) {
    LiveSections().insert(this);
}

VQCPresentationSection::~VQCPresentationSection() {
    LiveSections().erase(this);
    // An act destroyed during its own drag must not stay marked, or FindDraggedSection would
    // follow a dangling pointer.
    if (DraggedSection() == this) DraggedSection() = nullptr;
}

VQPresentationSection* VQCPresentationSection::Duplicate(VQChangeListener* owner) {
    return FillDuplicate(new VQCPresentationSection(*this), owner);
}

// ---- drag ----

std::vector<uint8_t> VQCPresentationSection::MakeDragPayload() const {
    std::vector<uint8_t> payload;
    payload.reserve(kPayloadSize);
    PutU32(payload, uint32_t(getpid()));
    uint8_t id[VQUniqueID::kSize];
    GetUniqueID().GetBytes(id, VQUniqueID::kSize);
    payload.insert(payload.end(), id, id + VQUniqueID::kSize);
    return payload;
}

uint32_t VQCPresentationSection::StartDrag(VQSectionDropSource* dropSource) {
    if (m_clipboardFormat == 0 || !dropSource) return 0;
    // The drop happens inside RunDrag; meanwhile this act answers for its id, also when a
    // copy of the same document holds an act of that id.
    const VQCPresentationSection* previous = DraggedSection();
    DraggedSection() = this;
    const uint32_t effect = dropSource->RunDrag(kClipboardFormatName, m_clipboardFormat, MakeDragPayload(), kDragEffects);
    // The drop may have destroyed the act marked before this drag, so its mark comes back only if
    // the set still holds it. The lookup compares addresses without following them, and null is
    // not in the set.
    DraggedSection() = LiveSections().count(previous) ? previous : nullptr;
    return effect;
}

VQCPresentationSection* VQCPresentationSection::FindDraggedSection(const uint8_t* bytes, size_t size) {
    if (!bytes || size != kPayloadSize) return nullptr;
    if (GetU32(bytes) != uint32_t(getpid())) return nullptr;
    VQUniqueID id;
    id.SetBytes(bytes + 4, VQUniqueID::kSize);
    const VQCPresentationSection* dragged = DraggedSection();
    if (dragged && dragged->GetUniqueID() == id) return const_cast<VQCPresentationSection*>(dragged);
    // Outside a drag, only an id that one live act alone has names an act.
    const VQCPresentationSection* found = nullptr;
    for (const VQCPresentationSection* section : LiveSections()) {
        if (!(section->GetUniqueID() == id)) continue;
        if (found) return nullptr;
        found = section;
    }
    return const_cast<VQCPresentationSection*>(found);
}

// ---- stored form ----

void VQCPresentationSection::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kStudioVersion);
        VQPresentationSection::Serialize(ar);
        return;
    }
    // Checked before the base reads anything, so a stream of another version throws with the
    // base's data still unread.
    if (ar.ReadU32() != kStudioVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    VQPresentationSection::Serialize(ar);
}
