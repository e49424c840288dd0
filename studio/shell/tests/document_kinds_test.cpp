// Which program a document file is for, and what the other program says when it meets one.
#include <gtest/gtest.h>

#include <string>

#include "studio/shell/app/VQDocumentKinds.h"

TEST(DocumentKinds, EachProgramNamesTheOthersFilesAndOpensItsOwn) {
    using P = VQDocumentProgram;
    const struct {
        const char* path;
        P owner;
        const char* studioSays;    // the start of the Studio's message, empty: it opens the file
        const char* designerSays;  // the same for the Designer
    } table[] = {
        {"/home/a/Harbour.vqcd", P::kDesigner, "\"Harbour.vqcd\" is a Corvantide Designer theme design", ""},
        {"/home/a/HARBOUR.VQCD", P::kDesigner, "\"HARBOUR.VQCD\" is a Corvantide Designer theme design", ""},
        {"/home/a/Talk.vqcs", P::kStudio, "", "\"Talk.vqcs\" is a Corvantide Studio presentation"},
        {"/home/a/Plain.vqct", P::kStudio, "", "\"Plain.vqct\" is a theme published for Corvantide Studio"},
        // Neither program's: each reads it as it can and says what it finds.
        {"/home/a.vqcd/notes", P::kUnknown, "", ""},
        {"picture.png", P::kUnknown, "", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(VQDocumentProgramOf(row.path), row.owner);
        const std::string studio = VQForeignDocumentMessage(row.path, P::kStudio);
        const std::string designer = VQForeignDocumentMessage(row.path, P::kDesigner);
        EXPECT_EQ(studio.rfind(row.studioSays, 0), 0u) << studio;
        EXPECT_EQ(designer.rfind(row.designerSays, 0), 0u) << designer;
        EXPECT_EQ(studio.empty(), std::string(row.studioSays).empty()) << studio;
        EXPECT_EQ(designer.empty(), std::string(row.designerSays).empty()) << designer;
    }
}
