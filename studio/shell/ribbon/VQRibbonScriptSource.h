#pragma once
// What the ribbon reads from a theme: the script description objects of assets, the
// assets themselves (design elements, sequence actions) and the theme's bitmap
// definitions. The asset model answers these through adapters; tests answer them with
// objects of their own. Everything read here is a theme's content: the builder bounds
// it and never trusts it.

#include <cstdint>
#include <string>
#include <vector>

enum class VQRibbonScriptType { Undefined, Null, Boolean, Integer, Number, String, Array, Date, Color, TextFormat, Other };

class VQRibbonScriptValue {
public:
    virtual ~VQRibbonScriptValue() = default;
    virtual VQRibbonScriptType GetType() const = 0;
    // The script's own conversions.
    virtual std::string GetText() const = 0;
    virtual double GetNumber() const = 0;
    virtual bool GetBoolean() const = 0;
    // Arrays: the elements.
    virtual size_t GetLength() const = 0;
    virtual VQRibbonScriptValue* GetElement(size_t index) = 0;
    // A member; null when the object has none (an undefined member counts as none).
    virtual VQRibbonScriptValue* GetMember(const std::string& name) = 0;
    virtual void SetNumberMember(const std::string& name, double value) = 0;
    // Dates: milliseconds since 1970 (UTC). Colours: the current 0xRRGGBB value.
    virtual double GetDateMilliseconds() const = 0;
    virtual uint32_t GetColorValue() const = 0;
};

// A bitmap definition of the theme's dictionary.
class VQRibbonBitmapDefinition {
public:
    virtual ~VQRibbonBitmapDefinition() = default;
    // Tells two definitions apart for as long as the theme is loaded.
    virtual uint64_t GetKey() const = 0;
    // Locks the definition, decodes its bitmap as 0xAARRGGBB pixels (rows top down),
    // unlocks it; false when it has no bitmap.
    virtual bool Decode(int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) = 0;
};

class VQRibbonThemeDictionary {
public:
    virtual ~VQRibbonThemeDictionary() = default;
    virtual VQRibbonBitmapDefinition* FindBitmap(const std::string& name) = 0;
};

class VQRibbonAsset {
public:
    virtual ~VQRibbonAsset() = default;
    virtual std::string GetName() const = 0;
    virtual std::string GetTitle() const = 0;
    virtual bool IsSequenceAction() const = 0;
    // The asset's stored contextual-category id; negative for none.
    virtual int32_t GetContextId() const = 0;
    virtual void SetContextId(int32_t contextId) = 0;
    // The script description object; null when it is undefined.
    virtual VQRibbonScriptValue* GetProperties() = 0;
    // The design element of a sequence action; null for none.
    virtual VQRibbonAsset* GetDesignElement() = 0;
    // The theme's dictionary; null without a theme or a dictionary.
    virtual VQRibbonThemeDictionary* GetThemeDictionary() = 0;
    // A design element's standard and custom action folders' children.
    virtual std::vector<VQRibbonAsset*> GetStandardActions() = 0;
    virtual std::vector<VQRibbonAsset*> GetCustomActions() = 0;
    // An action remembers the command of its button.
    virtual void SetCommandId(int32_t commandId) = 0;
};
