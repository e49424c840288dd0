#pragma once
// VQImportTarget: the dictionary an import converter puts its definitions into. It holds
// a reference on the dictionary (making one when the caller gave none) and remembers
// what each id held before the import, so that a failed or cancelled import is taken
// back whole: its own definitions leave the dictionary and the ones they replaced
// return.

#include <cstdint>
#include <vector>

class VQRenderDefinition;
class VQRenderDictionary;

class VQImportTarget {
public:
    VQImportTarget() = default;
    ~VQImportTarget();
    VQImportTarget(const VQImportTarget&) = delete;
    VQImportTarget& operator=(const VQImportTarget&) = delete;

    // Takes a reference on the dictionary (null: a new one is made when first needed).
    void SetDictionary(VQRenderDictionary* dictionary);
    VQRenderDictionary* GetDictionary();

    // Notes what the id holds now, before the import stores its own definition there.
    void Reserve(int32_t id);
    // The import is done: what it replaced is let go.
    void Keep();
    // The import failed: every reserved id gets back what it held.
    void TakeBack();

private:
    struct Slot {
        int32_t id;
        VQRenderDefinition* previous;  // referenced, or null
    };
    VQRenderDictionary* m_dictionary = nullptr;  // referenced
    std::vector<Slot> m_slots;
};
