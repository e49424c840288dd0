// The engine's fonts: the default-font dictionary's lookup by export and font name with
// the style preferred, the installed faces behind the device font names, and the field's
// chain (its movie, the engine, "_serif").

#include <gtest/gtest.h>

#include "player/tests/text_test_support.h"
#include "player/core/VQRenderEngine.h"
#include "player/text/VQEngineFonts.h"
#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"

namespace {

VQRenderFontDef* Font(VQRenderDictionary* dictionary, int32_t id, const char16_t* name, uint32_t style) {
    VQRenderFontDef* font = TextTestFont::Add(dictionary, id, name);
    font->SetFontFlags(font->GetFontFlags() | style);
    return font;
}

class EngineFonts : public ::testing::Test {
protected:
    EngineFonts() {
        dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        previous = RenderEngineGetDefaultFonts();
        if (previous) previous->AddRef();
    }
    ~EngineFonts() override {
        RenderEngineSetFontDictionary(previous);
        if (previous) previous->Release();
        dictionary->Release();
    }
    VQRenderDictionary* dictionary;
    VQRenderDictionary* previous = nullptr;
};

TEST_F(EngineFonts, TheDefaultFontDictionaryIsSearchedByExportThenByNameWithTheStylePreferred) {
    VQRenderFontDef* sans = Font(dictionary, 1, u"Sans Face", 0);
    VQRenderFontDef* sansBold = Font(dictionary, 2, u"Sans Face", VQRenderFontDef::flagBold);
    VQRenderFontDef* mono = Font(dictionary, 3, u"Mono Face", 0);
    dictionary->SetExportName(u"_sans", 1);
    RenderEngineSetFontDictionary(dictionary);
    // The exported font when its style matches; else a font of that name with the style.
    EXPECT_EQ(RenderEngineFindFont(u"_sans", false, false), sans);
    EXPECT_EQ(RenderEngineFindFont(u"Sans", true, false), sansBold);
    EXPECT_EQ(RenderEngineFindFont(u"Sans Face", false, false), sans);
    // Without the style the first candidate stands.
    EXPECT_EQ(RenderEngineFindFont(u"Mono", true, true), mono);
    EXPECT_EQ(RenderEngineFindFont(u"", false, false), nullptr);
}

TEST_F(EngineFonts, DeviceFontNamesFindTheInstalledFaces) {
    RenderEngineSetFontDictionary(nullptr);
    VQRenderFontDef* serif = VQFindEngineFont(u"_serif", false, false);
    if (!serif) GTEST_SKIP() << "no installed serif face";
    EXPECT_EQ(serif->GetFontName(), VQString(u"_serif"));
    EXPECT_TRUE(serif->HasCode(u'A'));
    EXPECT_GT(serif->GetAdvance(serif->GlyphIndexOfCode(u'A')), 0);
    // Built once and kept.
    EXPECT_EQ(VQFindEngineFont(u"_serif", false, false), serif);
}

// A face first needed while a document's edit is open (a text field with no usable font
// in a movie being imported). Without the mend the cache's dictionary recorded the new
// font in that edit: undoing it took the font out, emptying the redo stack freed it,
// and the cache kept handing out the freed font.
TEST_F(EngineFonts, AFaceBuiltDuringAnEditOutlivesTheEditsUndo) {
    RenderEngineSetFontDictionary(nullptr);
    VQUndoHistory history;
    history.Activate();
    VQBeginUndoTransaction(u"edit");
    VQRenderFontDef* font = VQFindEngineFont(u"DejaVu Sans Mono", true, true);
    VQEndUndoTransaction();
    if (!font) {
        history.Deactivate();
        GTEST_SKIP() << "no installed monospaced face";
    }
    VQUndoLastTransaction();
    VQClearRedoStack();
    history.Deactivate();
    ASSERT_EQ(VQFindEngineFont(u"DejaVu Sans Mono", true, true), font);
    EXPECT_EQ(font->GetFontName(), VQString(u"DejaVu Sans Mono"));
    EXPECT_TRUE(font->HasCode(u'A'));
}

TEST(FieldFonts, AFieldTakesItsMoviesFontThenTheEnginesThenSerif) {
    TextPlayer player;
    VQRenderActionTextField* field = player.AddField("f", 1, 100, 100);
    // The movie's "_serif" (the test font) before the engine's.
    EXPECT_EQ(field->FindFont(u"_serif", false, false), player.movie.dictionary->GetDefinition(1));
    // A name nothing answers falls back to a serif face.
    VQRenderFontDef* fallback = field->FindFont(u"No Such Face At All", false, false);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback->GetFontName().Find(u"_serif"), -1);
}

}  // namespace
