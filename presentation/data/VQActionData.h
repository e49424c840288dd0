#pragma once
// VQActionData: the settings a point action carries for the theme function that performs
// it. The inherited name is the variable name: the member of the action's arguments
// object that the data fills. The content name is the key by which an action finds its
// data. Four kinds derive from it (transform, sound, text field, general media).
//
// Stored form (version 2): u32 version, the named-object body, the content name, u32
// flags. A viewer file being published stores the flags with bit 1 added (the object's
// own flags stay). Version 1 lacks the flags.

#include <cstdint>

#include "foundation/text/VQString.h"
#include "foundation/undo/VQNamedUndoObject.h"

class VQActionPlayer;
class VQActionTextHandleTable;
class VQMapStringToDWord;
class VQPresentationDefinition;
class VQRenderActionObject;
class VQRenderActionTextFormat;
class VQRenderDefinition;
class VQRenderDictionary;

class VQActionData : public VQNamedUndoObject {
    VQ_DECLARE_CLASS(VQActionData)
public:
    static constexpr int32_t kClassId = 1122;
    static constexpr uint32_t kVersion = 2;
    static constexpr int32_t kChangeContentName = 5500;
    static constexpr int32_t kChangeFlags = 5501;
    // Flag bit 0: a text data is passed even when it has no runs. Bit 1 is added to the
    // stored flags of a published viewer file.
    static constexpr uint32_t kFlagPassEmptyText = 0x1;
    static constexpr uint32_t kFlagPublished = 0x2;

    VQActionData() = default;
    VQActionData(const VQActionData& other);
    VQActionData& operator=(const VQActionData&) = delete;

    const VQString& GetContentName() const { return m_contentName; }
    // Records (5500, no description), stores and notifies 5500 with the new text.
    void SetContentName(const char16_t* name);
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    // The same as an undoable change (the stage marks text it stored from an edit).
    void ChangeFlags(uint32_t flags);

    // A new copy of the same kind registered with nothing (reference count 0); null for
    // a plain action data, which a list copy skips.
    virtual VQActionData* Clone() const;
    // Puts the data's settings into the action's arguments object (members with flags 0).
    // The text table gives text runs their handles; without one a text handle is 0.
    virtual void ApplyToArguments(VQRenderActionObject& arguments, VQActionPlayer* player,
                                  VQActionTextHandleTable* textTable);
    // Milliseconds the data's effect lasts; -1 when it has no duration.
    virtual int32_t GetDuration() const;
    // Marks the library definitions the data uses for publishing; with a target
    // dictionary each also gets a pending new id from it. The data itself never changes.
    virtual void MarkUsedDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target);
    // Adds the names the published code of the data needs to the constant pool (each once,
    // numbered by the pool's next index).
    virtual void CollectNames(VQMapStringToDWord& pool) const;
    // Writes the code that sets the data's members on register 6, the published action's
    // variables object (nothing in the base).
    virtual void EmitCode(VQPresentationDefinition& definition) const;

    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;

    // Marks a definition and everything it references as used by a publication; with a
    // target dictionary each gets a pending id allocated there. Point actions share it.
    static void MarkDefinitionTree(VQRenderDefinition* definition, VQRenderDictionary* target);
    // Adds a name to a constant pool when it is not yet there.
    static void AddPoolName(VQMapStringToDWord& pool, const VQString& name);
    // Published code: each property of the format that is set (neither undefined nor null)
    // becomes a member of the object in the register; letter spacing is multiplied by the
    // scale. AddTextFormatNames adds the names that code uses.
    static void EmitTextFormat(VQPresentationDefinition& definition, uint8_t reg,
                               const VQRenderActionTextFormat& format, double letterSpacingScale);
    static void AddTextFormatNames(VQMapStringToDWord& pool, const VQRenderActionTextFormat& format);

protected:
    // Records an int under the code, described by the string-table text (merged).
    bool RecordIntChangeText(int32_t old, int32_t code, uint32_t textId);
    // A double of a stored record; an infinity or a NaN is refused (archive cause 11).
    static double ReadFiniteDouble(VQArchive& archive);

    VQString m_contentName;
    uint32_t m_flags = 0;
};
