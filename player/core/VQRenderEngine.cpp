/*
 * Keeps one process-wide state object in a function-local static and fills it from two SWF movies
 * held in memory. Init and the support-shape load both pass through ReadDictionary, which parses a
 * movie into a fresh dictionary without a player, and the state holds one reference to the result.
 * The marker is a definition inside the support dictionary, so it is locked while in use and
 * unlocked before that dictionary goes. The getters hand out borrowed pointers, which a later
 * init, reload, font replacement or shutdown can invalidate.
 */
#include "player/core/VQRenderEngine.h"

#include <memory>

#include "player/core/VQMovieDictionary.h"

#include "foundation/undo/VQUndoManager.h"

#include "render/raster/VQRasterWorkers.h"
#include "render/raster/VQSpanFill.h"
#include "script/value/VQRenderActionObject.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
struct EngineState {
    int dpi = 96;
    // The 16.16 ratio of the default 96 dpi: 96 * 65536 / 72 = 87381, about 1.333.
    int32_t dpiRatio = 96 * 65536 / 72;
    VQRenderDictionary* fonts = nullptr;        // referenced
    VQRenderDictionary* support = nullptr;      // referenced
    VQRenderDefinition* marker = nullptr;       // locked
    std::unique_ptr<VQRenderActionObject> placeholder;
};

EngineState& State() {
    static EngineState state;
    return state;
}

// A movie's dictionary read without a player; null when the bytes are not a movie.
VQRenderDictionary* ReadDictionary(const uint8_t* data, size_t size) {
    // The reader takes a 32-bit size, so a length above 0x7FFFFFFF is refused before the narrowing
    // cast.
    if (!data || size == 0 || size > 0x7FFFFFFF) return nullptr;
    // The engine's own dictionaries belong to no document's history.
    VQUndoRecordingSuspender notADocumentEdit;
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSpriteDef* root = dictionary->GetRootSprite();
    VQRenderSWFFilter reader;
    // On failure the reference that came with the new dictionary is given back here; on success it
    // passes to the caller.
    if (!reader.LoadMemory(data, uint32_t(size), -1, nullptr, dictionary, root, false)) {
        dictionary->Release();
        return nullptr;
    }
    return dictionary;
}

// The SWF tags DefineShape, DefineShape2, DefineShape3 and DefineShape4; morph shapes (46 and 84)
// do not count.
bool IsShapeCode(int32_t code) { return code == 2 || code == 22 || code == 32 || code == 83; }

// Takes the pointer by reference and clears it, so releasing the same slot twice does nothing the
// second time.
void ReleaseDictionary(VQRenderDictionary*& dictionary) {
    if (dictionary) dictionary->Release();
    dictionary = nullptr;
}
}  // namespace

bool RenderEngineInit(int dpi, const uint8_t* swfData, size_t swfSize) {
    EngineState& state = State();
    state.dpi = dpi > 0 ? dpi : 96;
    // The product is formed in 64 bits because it would overflow 32 bits from 32768 dpi on. 144
    // dpi gives 131072, exactly 2.0.
    state.dpiRatio = int32_t(int64_t(state.dpi) * 65536 / 72);
    ReleaseDictionary(state.fonts);
    state.fonts = ReadDictionary(swfData, swfSize);
    // The placeholder is made once and survives a repeated init, so pointers already handed out
    // stay valid until shutdown.
    if (!state.placeholder) {
        state.placeholder = std::make_unique<VQRenderActionObject>();
        state.placeholder->SetPlainObject();
        state.placeholder->SetMember(u"__", VQRenderActionObject(int32_t(0)), 0);
    }
    InitRasterTables();
    InitRasterWorkers();
    return state.fonts != nullptr;
}

bool RenderEngineLoadSupportShapes(const uint8_t* swfData, size_t swfSize) {
    EngineState& state = State();
    // The marker belongs to the old support dictionary, so it is unlocked and cleared before that
    // dictionary is released.
    if (state.marker) state.marker->Unlock();
    state.marker = nullptr;
    ReleaseDictionary(state.support);
    state.support = ReadDictionary(swfData, swfSize);
    if (!state.support) return false;
    // The first shape read from the movie.
    for (int32_t id : state.support->GetReadOrder()) {
        VQRenderDefinition* definition = state.support->GetDefinition(id);
        if (definition && IsShapeCode(definition->GetTagCode())) {
            state.marker = definition;
            break;
        }
    }
    if (state.marker) state.marker->Lock();
    // When the movie was read but holds no shape, the answer is false although the support
    // dictionary stays loaded.
    return state.marker != nullptr;
}

void RenderEngineShutdown() {
    EngineState& state = State();
    if (state.marker) state.marker->Unlock();
    state.marker = nullptr;
    ReleaseDictionary(state.support);
    ReleaseDictionary(state.fonts);
    state.placeholder.reset();
    ShutdownRasterWorkers();
    FreeRasterTables();
}

// Searches in three steps, keeping the first font of the wrong style as a fallback. Asked for a
// bold "Arial", an exported regular "Arial" only becomes the candidate; a bold font named "Arial
// Narrow" found in step 2 is preferred to it. Step 3 runs only when the first two found neither a
// styled font nor a candidate.
VQRenderFontDef* RenderEngineFindFont(const VQString& name, bool bold, bool italic) {
    VQRenderDictionary* fonts = State().fonts;
    if (!fonts || name.IsEmpty()) return nullptr;
    auto matches = [bold, italic](const VQRenderFontDef* font) {
        return font->IsBold() == bold && font->IsItalic() == italic;
    };
    VQRenderFontDef* candidate = nullptr;
    // 1. The font exported under exactly the name.
    if (auto* exported = VQDynamicCast<VQRenderFontDef>(fonts->FindByName(name))) {
        if (matches(exported)) return exported;
        candidate = exported;
    }
    // 2. Fonts whose name contains the name: the last of the matching style wins.
    VQRenderFontDef* styled = nullptr;
    fonts->ForEachDefinition([&](int32_t, VQRenderDefinition* definition) {
        auto* font = VQDynamicCast<VQRenderFontDef>(definition);
        if (!font || font->GetFontName().Find(name.c_str()) < 0) return;
        if (matches(font)) styled = font;
        else if (!candidate) candidate = font;
    });
    if (styled) return styled;
    if (candidate) return candidate;
    // 3. Fonts reached through an export name that contains the name.
    fonts->ForEachName([&](const VQString& exportName, int32_t id) {
        if (exportName.Find(name.c_str()) < 0) return;
        auto* font = VQDynamicCast<VQRenderFontDef>(fonts->GetDefinition(id));
        if (!font) return;
        if (matches(font)) styled = font;
        else if (!candidate) candidate = font;
    });
    return styled ? styled : candidate;
}

void RenderEngineSetFontDictionary(VQRenderDictionary* dictionary) {
    EngineState& state = State();
    // The new reference is taken before the old one is dropped, so passing the dictionary already
    // in use cannot free it.
    if (dictionary) dictionary->AddRef();
    ReleaseDictionary(state.fonts);
    state.fonts = dictionary;
}

int RenderEngineGetDpi() { return State().dpi; }
int32_t RenderEngineGetDpiRatio() { return State().dpiRatio; }
VQRenderDictionary* RenderEngineGetDefaultFonts() { return State().fonts; }
VQRenderDefinition* RenderEngineGetMarkerShape() { return State().marker; }
VQRenderActionObject* RenderEngineGetPlaceholder() { return State().placeholder.get(); }
