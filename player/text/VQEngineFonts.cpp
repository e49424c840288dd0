#include "player/text/VQEngineFonts.h"

#include <map>
#include <mutex>
#include <tuple>

#include "foundation/fonts/VQFont.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

struct EngineFonts {
    std::mutex lock;
    VQRenderDictionary* defaults = nullptr;  // referenced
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

// The lookup over the default-font dictionary: the exact export, else by font name,
// else by export names, a matching style winning over the first candidate.
VQRenderFontDef* FindInDictionary(const VQRenderDictionary& dictionary, const VQString& name, bool bold,
                                  bool italic) {
    VQRenderFontDef* candidate = nullptr;
    auto matches = [&](VQRenderFontDef* font) { return font->IsBold() == bold && font->IsItalic() == italic; };
    if (auto* font = VQDynamicCast<VQRenderFontDef>(dictionary.FindByName(name))) {
        if (matches(font)) return font;
        candidate = font;
    }
    auto consider = [&](VQRenderFontDef* font) {
        if (matches(font))
            candidate = font;
        else if (!candidate)
            candidate = font;
    };
    dictionary.ForEachDefinition([&](int32_t, VQRenderDefinition* d) {
        auto* font = VQDynamicCast<VQRenderFontDef>(d);
        if (font && font->GetFontName().Find(name.c_str()) >= 0) consider(font);
    });
    if (candidate) return candidate;
    dictionary.ForEachName([&](const VQString& exported, int32_t id) {
        auto* font = VQDynamicCast<VQRenderFontDef>(dictionary.GetDefinition(id));
        if (font && exported.Find(name.c_str()) >= 0) consider(font);
    });
    return candidate;
}

VQRenderFontDef* BuildInstalled(EngineFonts& fonts, const VQString& name, bool bold, bool italic) {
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

void RenderEngineSetFontDictionary(VQRenderDictionary* dictionary) {
    EngineFonts& fonts = Fonts();
    std::lock_guard<std::mutex> guard(fonts.lock);
    if (dictionary) dictionary->AddRef();
    if (fonts.defaults) fonts.defaults->Release();
    fonts.defaults = dictionary;
}

VQRenderFontDef* RenderEngineFindFont(const VQString& name, bool bold, bool italic) {
    if (name.IsEmpty()) return nullptr;
    EngineFonts& fonts = Fonts();
    std::lock_guard<std::mutex> guard(fonts.lock);
    if (fonts.defaults)
        if (VQRenderFontDef* font = FindInDictionary(*fonts.defaults, name, bold, italic)) return font;
    const auto key = std::make_tuple(std::u16string(name.View()), bold, italic);
    auto found = fonts.built.find(key);
    if (found != fonts.built.end()) return found->second;
    VQRenderFontDef* font = BuildInstalled(fonts, name, bold, italic);
    fonts.built.emplace(key, font);
    return font;
}
