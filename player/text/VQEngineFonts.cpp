#include "player/text/VQEngineFonts.h"

#include <map>
#include <mutex>
#include <tuple>

#include "foundation/fonts/VQFont.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/core/VQRenderEngine.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

struct EngineFonts {
    std::mutex lock;
    VQRenderDictionary* installed = nullptr;  // referenced; holds the fonts built here
    // Fonts built from installed faces by (name, bold, italic); null for a miss.
    std::map<std::tuple<std::u16string, bool, bool>, VQRenderFontDef*> built;
};

EngineFonts& Fonts() {
    static EngineFonts* fonts = new EngineFonts;  // kept for the process
    return *fonts;
}

// The device font names and the installed families that stand for them.
const struct {
    const char16_t* name;
    const char16_t* family;
} kDeviceFonts[] = {
    {u"_sans", u"DejaVu Sans"},
    {u"_serif", u"DejaVu Serif"},
    {u"_typewriter", u"DejaVu Sans Mono"},
};

VQRenderFontDef* BuildInstalled(EngineFonts& fonts, const VQString& name, bool bold, bool italic) {
    // The fonts are the process's, not a document's: an edit open while one is first
    // needed must not record it, or undoing the edit takes the font from the cache's
    // dictionary and emptying the redo stack frees it while the cache still hands it out.
    VQUndoRecordingSuspender notADocumentEdit;
    VQString family = name;
    for (const auto& device : kDeviceFonts)
        if (name == device.name) family = device.family;
    const VQInstalledFace* face = VQFindInstalledFace(family, bold, italic);
    if (!face) return nullptr;
    if (!fonts.installed) {
        fonts.installed = new VQRenderDictionary;
        fonts.installed->SetRefCounted();
        fonts.installed->AddRef();
    }
    const int32_t id = fonts.installed->FindFreeId();
    if (id < 0) return nullptr;
    auto* font = new VQRenderFontDef(id, fonts.installed, VQRenderFontDef::kTagFont2);
    font->SetRefCounted();
    const VQFont description(&face->logFont, &face->textMetric);
    if (!font->BuildFromSystemFont(description, false, true)) {
        font->AddRef();
        font->Release();
        return nullptr;
    }
    // The font keeps the name the movie gave it (what getTextFormat reports).
    font->SetFontName(name);
    fonts.installed->SetDefinition(id, font);
    return font;
}

}  // namespace

VQRenderFontDef* VQFindEngineFont(const VQString& name, bool bold, bool italic) {
    if (name.IsEmpty()) return nullptr;
    if (VQRenderFontDef* font = RenderEngineFindFont(name, bold, italic)) return font;
    EngineFonts& fonts = Fonts();
    std::lock_guard<std::mutex> guard(fonts.lock);
    const auto key = std::make_tuple(std::u16string(name.View()), bold, italic);
    auto found = fonts.built.find(key);
    if (found != fonts.built.end()) return found->second;
    VQRenderFontDef* font = BuildInstalled(fonts, name, bold, italic);
    fonts.built.emplace(key, font);
    return font;
}
