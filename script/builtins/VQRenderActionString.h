#pragma once
// VQRenderActionString: a String object, a string value (type 2) on the heap whose text
// starts empty, and the class "String" whose prototype carries the string methods. The
// methods work on any this of type 2: a String object or a string primitive, which a
// method call boxes.

#include "script/value/VQRenderActionObject.h"

class VQRenderActionString : public VQRenderActionObject {
public:
    VQRenderActionString() : VQRenderActionObject(VQString()) {}
    ~VQRenderActionString() override { Clear(); }

    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void ToString(VQString& out) const override { out = GetString(); }
    const char16_t* TypeOf() const override { return u"object"; }

    // The members of the prototype, after the Object methods.
    static void InitPrototype(VQRenderActionObject* prototype);
    // The allocator and the constructor of the class "String".
    static void NativeString(VQRenderActionContext& context, int argumentCount);
    static void NativeStringFunction(VQRenderActionContext& context, int argumentCount);
    // What slice gives for a text: the piece from start to end (exclusive), positions
    // below zero counting from the end; empty when end is not after start.
    static VQString SliceText(const VQString& text, int32_t start, int32_t end);
    // The getter of the prototype's "length": the length of a text this.
    static void LengthGetter(VQRenderActionContext& context, VQRenderActionObject* object, VQRenderActionObject& result);
};

// Code-unit searches in linear time (whatever the texts), with the results of
// VQString::Find and VQString::FindLast: the first occurrence at or after start, and the
// last one at or after start; an empty pattern is found at start (Find) or at the end
// (FindLast); -1 when there is none or start lies past the end.
int VQFindText(std::u16string_view text, std::u16string_view pattern, int start);
int VQFindLastText(std::u16string_view text, std::u16string_view pattern, int start);
