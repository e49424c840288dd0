#pragma once
// The objects new makes for String, Date, Color, Array and Sound in a presentation. They
// behave exactly as the built-in ones; the extended Sound also carries an id of its own
// made when it is constructed (and the sound tween's state, added with the tweens).
//
// Each allocator drops its arguments, makes its object as a counted object of the
// calling player, gives it the "prototype" of the global class of the same name as its
// "__proto__" (the String allocator leaves "__proto__" alone) and gives it as the result.

#include <cstdint>
#include <memory>

#include "foundation/uniqueid/VQUniqueID.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionColor.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/builtins/VQRenderActionSound.h"
#include "script/builtins/VQRenderActionString.h"

class VQRenderActionStringEx : public VQRenderActionString {
public:
    ~VQRenderActionStringEx() override = default;
    static void NativeAllocate(VQRenderActionContext& context, int argumentCount);
};

class VQRenderActionDateEx : public VQRenderActionDate {
public:
    ~VQRenderActionDateEx() override = default;
    static void NativeAllocate(VQRenderActionContext& context, int argumentCount);
};

class VQRenderActionColorEx : public VQRenderActionColor {
public:
    ~VQRenderActionColorEx() override = default;
    static void NativeAllocate(VQRenderActionContext& context, int argumentCount);
};

class VQRenderActionArrayEx : public VQRenderActionArray {
public:
    ~VQRenderActionArrayEx() override = default;
    static void NativeAllocate(VQRenderActionContext& context, int argumentCount);
};

struct VQSoundTweenState;

class VQRenderActionSoundEx : public VQRenderActionSound {
public:
    VQRenderActionSoundEx();
    ~VQRenderActionSoundEx() override;
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    static void NativeAllocate(VQRenderActionContext& context, int argumentCount);

    const VQUniqueID& GetSoundId() const { return m_id; }
    // The sound tween's state (presentation/natives), made on first use.
    VQSoundTweenState& GetTween();
    VQSoundTweenState* FindTween() const { return m_tween.get(); }

private:
    VQUniqueID m_id;  // generated on construction
    std::unique_ptr<VQSoundTweenState> m_tween;
};
