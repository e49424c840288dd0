/*
 * Checks how classes are found by id or name, what an object says of its own class, and how a
 * named object is laid out in an archive. The registry hands out a class record, the record
 * creates objects and links to its base, and an object answers for its class through that record,
 * so the tests go from id to record to object and back. A stored object starts with its class id,
 * which ties the registry to the archive format. The script name lists are checked apart from
 * this, as maps from a name to its index.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQArray.h"
#include "foundation/collections/VQList.h"
#include "foundation/collections/VQMap.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/object/VQNamedObject.h"
#include "foundation/startup/VQScriptNameLists.h"

namespace {

// A test class with an alias, as the SWF classes have for their older tag codes.
class TestAliased : public VQObject {
    VQ_DECLARE_CLASS(TestAliased)
};
// No other class in this program may claim 19028 or 19005, since the lookup test expects 19005 to
// lead to this record and its objects to report 19028.
VQ_IMPLEMENT_CLASS(TestAliased, VQObject, 19028, VQSchemaDefault)
VQ_IMPLEMENT_CLASS_ALIAS(TestAliased, 19005)

}  // namespace

TEST(VQClassRegistry, LookupByIdAndAlias) {
    VQClassRegistry* registry = VQClassRegistry::Get();
    // Classes without an id carry -1 in their record, so a lookup of -1 has to find nothing rather
    // than one of them.
    EXPECT_EQ(registry->FindById(-1), nullptr);
    EXPECT_EQ(registry->FindById(2003), VQ_RUNTIME_CLASS(VQNamedObject));
    const VQRuntimeClass* record = registry->FindById(19005);
    ASSERT_EQ(record, VQ_RUNTIME_CLASS(TestAliased));
    VQObject* object = record->CreateObject();
    // Created through the alias, written back under the class's own id.
    EXPECT_EQ(object->GetClassID(), 19028);
    delete object;
    EXPECT_EQ(registry->FindById(424242), nullptr);
    EXPECT_EQ(registry->FindByName("VQObList"), VQ_RUNTIME_CLASS(VQObList));
}

TEST(VQObject, KindOf) {
    VQNamedObject named;
    VQObList list;
    EXPECT_TRUE(named.IsKindOf(VQ_RUNTIME_CLASS(VQObject)));
    EXPECT_TRUE(list.IsKindOf(VQ_RUNTIME_CLASS(VQObject)));
    EXPECT_FALSE(named.IsKindOf(VQ_RUNTIME_CLASS(VQObList)));
    // The two classes share only VQObject as a base, so the cast gives null instead of a wrongly
    // typed pointer.
    EXPECT_EQ(VQDynamicCast<VQObList>(&named), nullptr);
    EXPECT_EQ(named.GetClassID(), 2003);
    // Without the short header the id and the length take four bytes each, which is the 8 that the
    // stored length below starts with.
    EXPECT_FALSE(named.HasShortTagHeader());
    // Classes without a record report their base's.
    VQDWORDArray words;
    // The record is VQObject's own, so the id is -1 and the record alone cannot tell this array
    // from a plain VQObject.
    EXPECT_EQ(words.GetRuntimeClass(), VQ_RUNTIME_CLASS(VQObject));
    EXPECT_EQ(words.GetClassID(), -1);
    // A per-object record replaces the class's own.
    named.SetRuntimeClassOverride(VQ_RUNTIME_CLASS(VQObList));
    // Only the reported record changes; the object is still a VQNamedObject in memory.
    EXPECT_EQ(named.GetClassID(), 2006);
}

TEST(VQNamedObject, StoresNameDisplayNameAndValue) {
    VQNamedObject named;
    named.SetName(u"name");
    named.SetDisplayName(u"");
    named.SetValue(77);
    VQMemoryFile file(64);
    {
        // The inner block ends the storing archive before the bytes are examined. Nothing here
        // flushes it, so the test relies on that end to have everything in the file.
        VQArchive ar(&file, VQArchive::store);
        ar.WriteObject(&named);
    }
    // u32 id 2003, u32 length, u32 version 1, "name", "" (FF FE FF 00), u32 77.
    const uint8_t* d = file.GetData();
    // The id is little-endian: 0xD3 + 0x07 * 256 = 211 + 1792 = 2003.
    EXPECT_EQ(d[0] | d[1] << 8, 2003);
    EXPECT_EQ(d[8], 1);
    // The name takes a 4-byte prefix and four 2-byte characters, the empty display name just a
    // prefix, so the whole is 8 + 4 + 12 + 4 + 4 = 32 bytes.
    EXPECT_EQ(file.GetLength(), 8 + 4 + (4 + 8) + 4 + 4);
    // Writing left the position at the end, and loading has to start at the object's id.
    file.Seek(0, 0);
    VQArchive ar(&file, VQArchive::load);
    auto* loaded = ar.ReadObjectOf<VQNamedObject>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), u"name");
    EXPECT_TRUE(loaded->GetDisplayName().IsEmpty());
    EXPECT_EQ(loaded->GetValue(), 77u);
    delete loaded;
    loaded = nullptr;

    VQNamedObject copy;
    copy = named;
    EXPECT_EQ(copy.GetName(), u"name");
    copy.ClearDisplayName();
    // Clearing the display name also puts the value back to 0.
    EXPECT_EQ(copy.GetValue(), 0u);
}

TEST(VQScriptNameLists, ConstantPoolIndices) {
    VQMapStringToDWord pool;
    VQAddNamesToConstantPool(VQScriptNameList::point, pool);
    // The point list has 37 names, as the sizes below check, yet the pool ends with 35 entries, so
    // two names add none. The last index is then 34, which TextFormat holds.
    EXPECT_EQ(pool.GetCount(), 35);
    uint32_t index = 0;
    EXPECT_TRUE(pool.Lookup(VQString(u"_global"), index));
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(pool.Lookup(VQString(u"mRotation"), index));
    EXPECT_EQ(index, 25u);
    EXPECT_TRUE(pool.Lookup(VQString(u"TextFormat"), index));
    EXPECT_EQ(index, 34u);

    VQMapStringToDWord numbering;
    // An entry already in the map is renumbered, not kept: 99 becomes 5, the last place among six
    // names counted from 0.
    numbering[VQString(u"lPoint")] = 99;
    VQAddNamesToNumbering(VQScriptNameList::sceneNumbering, numbering);
    EXPECT_TRUE(numbering.Lookup(VQString(u"lPoint"), index));
    EXPECT_EQ(index, 5u);
    EXPECT_TRUE(numbering.Lookup(VQString(u"prototype"), index));
    EXPECT_EQ(index, 1u);

    int count = 0;
    const std::pair<VQScriptNameList, int> sizes[] = {
        {VQScriptNameList::sceneNumbering, 6}, {VQScriptNameList::presentation, 9},
        {VQScriptNameList::point, 37},         {VQScriptNameList::transformData, 13},
        {VQScriptNameList::textFieldData, 25}, {VQScriptNameList::generalData, 6},
        {VQScriptNameList::soundData, 5}};
    for (auto [list, size] : sizes) {
        VQGetScriptNames(list, count);
        EXPECT_EQ(count, size);
    }
}

// ---- The foundation's rows of the class-id table ----

TEST(VQClassRegistry, FoundationClassTable) {
    struct Row {
        int32_t id;
        const char* name;
        const char* base;
        uint32_t schema;
    };
    // Stored objects carry these ids, so changing one here and in its class changes how existing
    // files are read.
    const Row rows[] = {
        {2001, "VQFont", "VQNamedObject", 0x80000001},
        {2002, "VQFontFamily", "VQNamedObject", 0x80000001},
        {2003, "VQNamedObject", "VQObject", 0x80000001},
        {2004, "VQNamedUndoObject", "VQUndoObject", 0x80000001},
        {2005, "VQObArray", "VQObject", 0x0},
        {2006, "VQObList", "VQObject", 0x0},
        {2007, "VQStorageContents", "VQObject", 0x1},
        {2008, "VQStringArray", "VQObject", 0x0},
        {2009, "VQStringList", "VQObject", 0x0},
        {2010, "VQStringUndoList", "VQUndoObject", 0x1},
        {2011, "VQUndoMapDWORDToUndoObject", "VQUndoObject", 0x1},
        {2012, "VQUndoMapStringToDWORD", "VQUndoObject", 0x1},
        {2013, "VQUndoMapStringToUndoObject", "VQUndoObject", 0x1},
        {2014, "VQUndoObjectUndoList", "VQUndoObject", 0x1},
        {2017, "VQUniqueIDList", "VQObject", 0x1},
        {2018, "VQUndoMapDWORDToDWORD", "VQUndoObject", 0x1},
        {3002, "VQBlendObject", "VQObject", 0x80000001},
        {3003, "VQColor", "VQRGBColor", 0x80000001},
        {3004, "VQRGBAColor", "VQRGBColor", 0x80000001},
        {3005, "VQRGBColor", "VQBlendObject", 0x80000001},
        {3007, "VQUniqueID", "VQObject", 0x80000001},
        {3008, "VQMemoryDIB", "VQBaseDIB", 0x80000001},
    };
    VQClassRegistry* registry = VQClassRegistry::Get();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const VQRuntimeClass* record = registry->FindById(row.id);
        // Fatal, because the lines after it dereference the record; one missing class ends the
        // whole test.
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->className, row.name);
        EXPECT_EQ(record->classId, row.id);
        EXPECT_EQ(record->schema, row.schema);
        ASSERT_NE(record->baseClass, nullptr);
        EXPECT_STREQ(record->baseClass->className, row.base);
        // Each record is found although this link is null, so the lookup cannot depend on a chain
        // through it.
        EXPECT_EQ(record->nextClass, nullptr);
        // This follows the bases to the root, where the check above looks one step up: VQColor,
        // VQRGBColor, VQBlendObject, VQObject.
        EXPECT_TRUE(record->IsDerivedFrom(VQ_RUNTIME_CLASS(VQObject)));
        // Created by id, the object reports the same record and id.
        VQObject* object = record->CreateObject();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetRuntimeClass(), record);
        EXPECT_EQ(object->GetClassID(), row.id);
        EXPECT_FALSE(object->HasShortTagHeader());
        EXPECT_GE(record->objectSize, sizeof(VQObject));
        // Deleted through the base pointer, which needs VQObject's destructor to be virtual.
        delete object;
    }
    // The ids the table leaves out between them are free.
    for (int32_t id : {2000, 2015, 2016, 2019, 3001, 3006, 3009}) EXPECT_EQ(registry->FindById(id), nullptr) << id;

    // Classes with a record but no id: id -1, schema 0xFFFF, never created by id.
    const char* noId[] = {"VQObject",         "VQException",       "VQFileException",   "VQArchiveException",
                          "VQMemoryException", "VQNotSupportedException", "VQFile",       "VQMemoryFile",
                          "VQStorage",        "VQStreamFile",      "VQPtrArray",        "VQPtrList",
                          "VQMapDWordToDWord", "VQMapDWordToPtr",  "VQMapPtrToDWord",   "VQMapPtrToPtr",
                          "VQMapPtrToString", "VQMapStringToDWord", "VQMapWordToPtr",   "VQChangeObject",
                          "VQUndoObject",     "VQBaseDIB"};
    for (const char* name : noId) {
        SCOPED_TRACE(name);
        const VQRuntimeClass* record =
            std::string(name) == "VQObject" ? VQ_RUNTIME_CLASS(VQObject) : registry->FindByName(name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->classId, -1);
        EXPECT_EQ(record->schema, 0xFFFFu);
        EXPECT_EQ(record->createFunction, nullptr);
        // A record with no create function gives null here instead of calling through the null
        // pointer.
        EXPECT_EQ(record->CreateObject(), nullptr);
    }
    // The null base marks the root, where a walk up the bases ends.
    EXPECT_EQ(VQ_RUNTIME_CLASS(VQObject)->baseClass, nullptr);
    // A file exception is a kind of exception and of object, not of file.
    VQFileException fileError;
    EXPECT_TRUE(fileError.IsKindOf(VQ_RUNTIME_CLASS(VQException)));
    EXPECT_TRUE(fileError.IsKindOf(VQ_RUNTIME_CLASS(VQObject)));
    EXPECT_FALSE(fileError.IsKindOf(VQ_RUNTIME_CLASS(VQArchiveException)));
}

TEST(VQNamedObject, UnknownVersionIsCause8) {
    // id 2003, length 4, version 2.
    uint8_t bytes[] = {0xD3, 0x07, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0};
    // The id is a known one and the length covers just the version, so the version is what loading
    // has to refuse: 2, where storing writes 1.
    VQMemoryFile file(bytes, sizeof bytes, false);
    VQArchive ar(&file, VQArchive::load);
    try {
        // Should the load succeed after all, the object is freed before the failure is reported.
        delete ar.ReadObject();
        FAIL() << "version 2 accepted";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
}
