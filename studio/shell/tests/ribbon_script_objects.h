/*
 * Implements in memory the interfaces through which the ribbon reads a theme. A test grows a tree
 * of script values with the static makers, Set and Push, hangs its root on an asset's properties
 * and passes the asset to the code under test. Ids written back land in the same tree and in the
 * asset's public fields, where the test reads them. Script values own their children, while an
 * asset's links to other assets and to its dictionary are plain pointers whose targets the test
 * must keep alive.
 */
#pragma once
// Script description objects, assets and bitmap definitions made in tests, answering
// what the ribbon's theme categories read.

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "studio/shell/ribbon/VQRibbonScriptSource.h"

class TestScriptValue : public VQRibbonScriptValue {
public:
    static std::unique_ptr<TestScriptValue> Make(VQRibbonScriptType type) {
        auto value = std::make_unique<TestScriptValue>();
        value->m_type = type;
        return value;
    }
    static std::unique_ptr<TestScriptValue> Text(const std::string& text) {
        auto value = Make(VQRibbonScriptType::String);
        value->m_text = text;
        return value;
    }
    static std::unique_ptr<TestScriptValue> Number(double number) {
        auto value = Make(VQRibbonScriptType::Number);
        value->m_number = number;
        return value;
    }
    static std::unique_ptr<TestScriptValue> Boolean(bool flag) {
        auto value = Make(VQRibbonScriptType::Boolean);
        value->m_boolean = flag;
        return value;
    }
    static std::unique_ptr<TestScriptValue> Array() { return Make(VQRibbonScriptType::Array); }
    static std::unique_ptr<TestScriptValue> Object() { return Make(VQRibbonScriptType::Other); }

    // Returns this object so that siblings can be chained, unlike Push, which returns the new
    // element. Setting a name again destroys the old value, so pointers to it from Member become
    // invalid.
    TestScriptValue& Set(const std::string& name, std::unique_ptr<TestScriptValue> value) {
        m_members[name] = std::move(value);
        return *this;
    }
    TestScriptValue& Push(std::unique_ptr<TestScriptValue> value) {
        m_elements.push_back(std::move(value));
        // The argument is empty after the move, so the element is reached through the vector. The
        // reference survives later pushes, because growth moves the owning pointers and not the
        // values.
        return *m_elements.back();
    }
    TestScriptValue* Member(const std::string& name) {
        auto found = m_members.find(name);
        return found == m_members.end() ? nullptr : found->second.get();
    }
    double MemberNumber(const std::string& name) {
        TestScriptValue* member = Member(name);
        // -12345 tells a missing member from one holding 0. A member made by Text also gives 0,
        // since its number is left at the default.
        return member ? member->m_number : -12345;
    }

    VQRibbonScriptType GetType() const override { return m_type; }
    std::string GetText() const override {
        if (m_type == VQRibbonScriptType::Number) {
            std::string text = std::to_string(m_number);
            // Whole numbers lose their decimals: 5.0 gives "5", while 0.4 gives "0.400000". The
            // finite and size checks keep the cast to long long within range.
            if (std::isfinite(m_number) && std::fabs(m_number) < 1e15 && m_number == std::trunc(m_number)) {
                text = std::to_string(static_cast<long long>(m_number));
            }
            return text;
        }
        if (m_type == VQRibbonScriptType::Boolean) return m_boolean ? "true" : "false";
        return m_text;
    }
    double GetNumber() const override { return m_number; }
    bool GetBoolean() const override { return m_boolean; }
    size_t GetLength() const override { return m_elements.size(); }
    VQRibbonScriptValue* GetElement(size_t index) override {
        return index < m_elements.size() ? m_elements[index].get() : nullptr;
    }
    VQRibbonScriptValue* GetMember(const std::string& name) override { return Member(name); }
    // Replaces the whole member, so a value of that name loses its children too.
    void SetNumberMember(const std::string& name, double value) override { m_members[name] = Number(value); }
    double GetDateMilliseconds() const override { return m_number; }
    // The number must lie within the range of uint32_t, because converting a double outside it is
    // undefined.
    uint32_t GetColorValue() const override { return static_cast<uint32_t>(m_number); }

    VQRibbonScriptType m_type = VQRibbonScriptType::Undefined;
    std::string m_text;
    double m_number = 0;
    bool m_boolean = false;

private:
    std::map<std::string, std::unique_ptr<TestScriptValue>> m_members;
    std::vector<std::unique_ptr<TestScriptValue>> m_elements;
};

// A bitmap definition that counts its decodes.
class TestBitmapDefinition : public VQRibbonBitmapDefinition {
public:
    TestBitmapDefinition(uint64_t key, int32_t side, uint32_t color) : m_key(key), m_side(side), m_color(color) {}
    uint64_t GetKey() const override { return m_key; }
    bool Decode(int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) override {
        ++decodes;
        width = height = m_side;
        // The cast comes before the multiplication, so the product is computed as size_t. A side
        // of 4 gives 16 pixels of one colour.
        pixels.assign(static_cast<size_t>(m_side) * m_side, m_color);
        return true;
    }
    int decodes = 0;

private:
    uint64_t m_key;
    int32_t m_side;
    uint32_t m_color;
};

class TestDictionary : public VQRibbonThemeDictionary {
public:
    VQRibbonBitmapDefinition* FindBitmap(const std::string& name) override {
        auto found = bitmaps.find(name);
        return found == bitmaps.end() ? nullptr : found->second.get();
    }
    std::map<std::string, std::unique_ptr<TestBitmapDefinition>> bitmaps;
};

class TestAsset : public VQRibbonAsset {
public:
    std::string GetName() const override { return name; }
    std::string GetTitle() const override { return title; }
    bool IsSequenceAction() const override { return sequenceAction; }
    int32_t GetContextId() const override { return contextId; }
    void SetContextId(int32_t id) override { contextId = id; }
    VQRibbonScriptValue* GetProperties() override { return properties.get(); }
    VQRibbonAsset* GetDesignElement() override { return designElement; }
    VQRibbonThemeDictionary* GetThemeDictionary() override { return dictionary; }
    std::vector<VQRibbonAsset*> GetStandardActions() override { return standardActions; }
    std::vector<VQRibbonAsset*> GetCustomActions() override { return customActions; }
    void SetCommandId(int32_t id) override { commandId = id; }

    std::string name, title;
    bool sequenceAction = false;
    // Stays -1 until SetContextId is called, so a test can see whether an id was given.
    int32_t contextId = -1;
    int32_t commandId = 0;
    std::unique_ptr<TestScriptValue> properties;
    VQRibbonAsset* designElement = nullptr;
    VQRibbonThemeDictionary* dictionary = nullptr;
    std::vector<VQRibbonAsset*> standardActions, customActions;
};
