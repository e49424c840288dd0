#pragma once
// VQRenderActionArray: the script Array (type 9). A vector of elements beside the
// ordinary members: each entry is a hole (null) or a heap value made for this array and
// counted by it. Integer member names (and numeric texts without a fraction) address
// elements.

#include <vector>

#include "foundation/text/VQString.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionContext;

class VQRenderActionArray : public VQRenderActionObject {
public:
    VQRenderActionArray();
    ~VQRenderActionArray() override;

    // A new counted array owned by the player (no "__proto__").
    static VQRenderActionArray* Create(VQActionPlayer* owner);
    // A new counted array whose "__proto__" is the "prototype" of the global "Array", as
    // new Array() makes it.
    static VQRenderActionArray* CreateForScript(VQRenderActionContext& context);

    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    bool GetMember(const VQRenderActionObject& name, VQRenderActionObject& out) override;
    bool SetMember(const VQRenderActionObject& name, const VQRenderActionObject& value, uint32_t flags = 0) override;
    using VQRenderActionObject::GetMember;
    using VQRenderActionObject::SetMember;
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void ToString(VQString& out) const override;
    const char16_t* TypeOf() const override { return u"object"; }
    void Serialize(VQArchive& archive) override;

    int GetCount() const { return int(m_elements.size()); }
    // The element, or null for an index out of range and for a hole.
    VQRenderActionObject* GetAt(int index) const {
        return index >= 0 && index < GetCount() ? m_elements[size_t(index)] : nullptr;
    }
    // The element's value (a copy; undefined for a hole).
    VQRenderActionObject GetValueAt(int index) const;
    const VQRenderActionObject& GetLengthValue() const { return m_length; }

    void SetSize(int count);
    VQRenderActionObject* SetAtGrow(int index, const VQRenderActionObject& value);
    int Append(int count, const VQRenderActionObject* const* values);
    void AppendValue(const VQRenderActionObject& value) {
        const VQRenderActionObject* p = &value;
        Append(1, &p);
    }
    void AppendHole();
    VQRenderActionArray* Concat(const VQRenderActionObject& value);
    void Splice(int start, int deleteCount, int insertCount, const VQRenderActionObject* const* values);
    void Join(VQString& out, const VQString& separator) const;
    void RemoveLast();
    void RemoveFirst();
    void Reverse();
    void Prepend(int count, const VQRenderActionObject* const* values);
    void CopyRange(VQRenderActionArray& destination, int start, int end) const;
    void AppendArray(const VQRenderActionArray& source);
    void CopyElements(const VQRenderActionArray& source);
    void Sort(VQRenderActionContext& context, const VQRenderActionObject* compare);
    void SortOn(VQRenderActionContext& context, const VQRenderActionObject& name);

    static void InitPrototype(VQRenderActionObject* prototype);
    // The allocator and the constructor of the class "Array".
    static void NativeArray(VQRenderActionContext& context, int argumentCount);
    static void NativeArrayFunction(VQRenderActionContext& context, int argumentCount);

    // The array of a value (following references), or null.
    static VQRenderActionArray* From(const VQRenderActionObject* value);

    // The element index a name addresses: 1 an index (in out), 0 not an element name,
    // -1 a negative index.
    static int ElementIndex(const VQRenderActionObject& name, int64_t& out);

private:
    VQRenderActionObject* NewElement(const VQRenderActionObject* value);
    void ReleaseElement(VQRenderActionObject* element);
    void UpdateLength();

    std::vector<VQRenderActionObject*> m_elements;
    VQRenderActionObject m_length;
    mutable bool m_joining = false;

    friend struct VQRenderActionArrayNatives;
};
