// The listing of swftrace --disassemble: texts in record order.

#include <gtest/gtest.h>

#include "script/testing/VQActionAssembler.h"
#include "script/testing/VQActionDisassembler.h"

TEST(ActionDisassembler, TextsAreListedInRecordOrder) {
    VQActionAssembler a;
    a.ConstantPool({"one", "two"}).GetURL("FSCommand:quit", "").Push("x").Trace();
    std::vector<uint8_t> bytes = a.Bytes();
    std::string listing = VQDisassembleActions(bytes.data(), int(bytes.size()));
    EXPECT_NE(listing.find("ConstantPool 0:\"one\" 1:\"two\"\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("GetURL \"FSCommand:quit\" \"\"\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Push \"x\"\n"), std::string::npos) << listing;
}
