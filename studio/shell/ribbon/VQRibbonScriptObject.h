#pragma once
// A script engine value as the ribbon's theme categories read it: its type, texts and
// numbers, an Array's elements, an object's members, a Date's time and a Color's colour.
// The value is held (an object by a counted reference), so a description stays alive
// while a category is built from it. Members and elements asked for are wrapped once and
// live as long as this wrapper.
//
// Writes go where the stage editor reads them back: a number member of an object is set
// on the object; a TextFormat's property (font, size, bold ...) carries it on the
// property's stored value, which a format keeps apart from its members.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/value/VQRenderActionObject.h"
#include "studio/shell/ribbon/VQRibbonScriptSource.h"

class VQRibbonScriptObject : public VQRibbonScriptValue {
public:
    // Arrays longer than this read as this long: a theme's list is never walked further.
    static constexpr size_t kMaxLength = 4096;

    explicit VQRibbonScriptObject(const VQRenderActionObject& value);
    ~VQRibbonScriptObject() override;
    VQRibbonScriptObject(const VQRibbonScriptObject&) = delete;
    VQRibbonScriptObject& operator=(const VQRibbonScriptObject&) = delete;

    VQRibbonScriptType GetType() const override;
    std::string GetText() const override;
    // NaN (the engine's or IEEE's) reads as IEEE NaN, which the builder refuses.
    double GetNumber() const override;
    bool GetBoolean() const override;
    size_t GetLength() const override;
    VQRibbonScriptValue* GetElement(size_t index) override;
    VQRibbonScriptValue* GetMember(const std::string& name) override;
    void SetNumberMember(const std::string& name, double value) override;
    double GetDateMilliseconds() const override;
    // A Color with a target: the colour its clip shows. Without one: the colour the
    // theme gave it ("VQInitialColor", the colour shifted left by 8 bits), else black.
    uint32_t GetColorValue() const override;

    const VQRenderActionObject& GetValue() const { return m_value; }

private:
    // A member of a TextFormat's property value.
    VQRibbonScriptObject(const VQRenderActionObject& value, VQRibbonScriptObject* format, int property);
    VQRenderActionObject* Target() const { return const_cast<VQRenderActionObject&>(m_value).Dereference(); }

    VQRenderActionObject m_value;
    // Set for the wrapper of a TextFormat's property: the format's wrapper and the property.
    VQRibbonScriptObject* m_format = nullptr;
    int m_property = -1;
    std::map<std::string, std::unique_ptr<VQRibbonScriptObject>> m_members;
    std::map<size_t, std::unique_ptr<VQRibbonScriptObject>> m_elements;
    std::vector<std::unique_ptr<VQRibbonScriptObject>> m_retired;
};
