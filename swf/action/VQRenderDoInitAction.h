#pragma once
// VQRenderDoInitAction (tag 59): the action block that runs once per player before a
// sprite is first used; the engine uses it to define the ActionScript class of a symbol
// (the class package "__Packages." + symbol name) or to register a symbol's class. Body
// in both modes: u16 target sprite id; in document mode the class name and the dependency
// name; then the action bytes. A block read without a dependency name (every block of a
// movie) takes the one its code shows (FindDependencyInCode).

#include "swf/action/VQRenderDoAction.h"

class VQRenderDoInitAction : public VQRenderDoAction {
    VQ_DECLARE_CLASS(VQRenderDoInitAction)
public:
    static constexpr int32_t kTagCode = 59;

    VQRenderDoInitAction();
    explicit VQRenderDoInitAction(int32_t targetSpriteId);
    VQRenderDoInitAction(const VQRenderDoInitAction& other);

    int32_t GetTargetId() const { return m_targetId; }
    void SetTargetId(int32_t id) { m_targetId = id; }
    // The symbol's class name when the target is a class package.
    const VQString& GetClassName() const { return m_className; }
    void SetClassName(const VQString& name) { m_className = name; }
    // The class this one depends on; init actions run a class before its dependants.
    const VQString& GetDependencyName() const { return m_dependencyName; }
    void SetDependencyName(const VQString& name) { m_dependencyName = name; }
    // The class the code depends on: the superclass a class definition extends, else the
    // class a registration (Object.registerClass) binds to its symbol; empty when neither.
    VQString FindDependencyInCode() const;

    void Serialize(VQArchive& archive) override;
    VQRenderControlTag* Clone() const override;
    // Runs the target sprite's init action for the movie root, once per player; true.
    bool Execute(VQRenderDisplayServices* displayObject, int frameIndex, int flags) override;
    void ApplyIdRemap(const VQMapDWordToDWord& idMap) override;
    void CollectDependencies(VQRenderDictionary* dictionary, VQLitePtrList& ids) override;

    bool IsTargetMarked(VQRenderDictionary* dictionary) const;
    bool IsOwnClassPackage(VQRenderDictionary* dictionary) const;

private:
    int32_t m_targetId = -1;
    VQString m_className;
    VQString m_dependencyName;
};
