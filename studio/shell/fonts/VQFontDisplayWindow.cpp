/*
 * Builds a small movie in memory to show one font: definitions go into the dictionary of the
 * player's level 0, a one-frame clip places them, and the clip is attached to the root. Create
 * must run first, because it makes the movie and the label font that ShowFont writes with. Each
 * ShowFont takes the previous page down by its export names before it stores new definitions under
 * the same names. The window holds one reference of its own to each of the two fonts, apart from
 * what the dictionary does with them.
 */
#include "studio/shell/fonts/VQFontDisplayWindow.h"

#include <cstdio>

#include "foundation/fonts/VQInstalledFonts.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"
#include "swf/timeline/VQRenderFrame.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

constexpr const char16_t* kFontDefinition = u"FontDefinition";
constexpr const char16_t* kFontDescription = u"FontDescription";
constexpr const char16_t* kFontTextDefinition = u"FontTextDefinition";
constexpr const char16_t* kFontDisplayClip = u"FontDisplayMC";

constexpr const char16_t* kAlphabet = u"abcdefghijklmnopqrstuvwxyz\nABCDEFGHIJKLMNOPQRSTUVWXYZ\n1234567890.:,;(:*#?')";
constexpr const char16_t* kPangram = u"The quick brown fox jumps over the lazy dog. 1234567890";
// Laid out like kBackground, with red in the high byte, so the low byte FF is the opacity.
constexpr uint32_t kBlack = 0x000000FF;

// The six sample sizes: the label, its baseline (twips) and the text height (twips).
struct SampleSize {
    const char16_t* label;
    int32_t baseline;
    int32_t height;
};
// Heights are the label's point size times 20 twips: 12 gives 240 and 72 gives 1440. The baselines
// lie further apart as the text grows, so a new size needs a baseline that leaves room for its
// height.
constexpr SampleSize kSizes[] = {{u"12", 4300, 240}, {u"18", 4800, 360}, {u"24", 5400, 480},
                                 {u"36", 6200, 720}, {u"48", 7200, 960}, {u"72", 8600, 1440}};
// The anchor that takes y as the baseline.
constexpr int32_t kAnchorBaseline = 0;

VQRenderDictionary* LevelDictionary(VQRenderer* player) {
    VQPlayerDisplayObject* root = player ? player->GetLevelInstance(0) : nullptr;
    return root ? root->GetDictionary() : nullptr;
}

// Stores a new definition under the next free id, reference-counted, then names it.
int32_t StoreNamed(VQRenderDictionary& dictionary, VQRenderDefinition* definition, const char16_t* name) {
    // One above the highest id in the dictionary, so no existing definition is replaced. The
    // caller creates the definition with id 0, and the real id is known only after this.
    const int32_t id = dictionary.GetMaxId() + 1;
    definition->SetId(id);
    definition->SetDictionary(&dictionary);
    definition->SetRefCounted();
    dictionary.SetDefinition(id, definition);
    // BuildFont passes null here: the label font stays unnamed, so RemovePage never removes it,
    // and ShowFont names the sample font itself.
    if (name) dictionary.SetExportName(VQString(name), id);
    return id;
}

}  // namespace

VQFontDisplayWindow::VQFontDisplayWindow(VQRendererWindowHost& host, const VQTimerClock& clock,
                                         std::string versionText)
    : m_window(host, clock, std::move(versionText)) {}

// Gives back the references BuildFont took. The body runs before m_window is destroyed, so the
// renderer still exists at this point.
VQFontDisplayWindow::~VQFontDisplayWindow() {
    if (m_labelFont) m_labelFont->Release();
    if (m_sampleFont) m_sampleFont->Release();
}

// Characters in both texts, such as the digits, are listed twice. The line break is left out
// because it only separates lines and needs no glyph.
std::vector<uint32_t> VQFontDisplayWindow::SampleCharacters() {
    std::vector<uint32_t> codes;
    for (const char16_t* text : {kAlphabet, kPangram})
        for (const char16_t* c = text; *c; ++c)
            if (*c != u'\n') codes.push_back(*c);
    return codes;
}

void VQFontDisplayWindow::Create() {
    m_window.CreateEmptyMovie();
    if (VQRenderer* player = m_window.GetPlayer()) player->SetBackgroundColor(kBackground, true);
    // Needs the dictionary of level 0, so the empty movie has to be there first.
    LoadLabelFont();
}

// Returns a font on which the caller owns one reference, or null when level 0 has no dictionary.
// With a null onlyCodes the flag before it is true and no list limits the glyphs; with a list the
// flag is false.
VQRenderFontDef* VQFontDisplayWindow::BuildFont(const VQFont& face, const std::vector<uint32_t>* onlyCodes) {
    VQRenderDictionary* dictionary = LevelDictionary(m_window.GetPlayer());
    if (!dictionary) return nullptr;
    auto* font = new VQRenderFontDef(0, dictionary, VQRenderFontDef::kTagFont2);
    font->SetRefCounted();
    font->AddRef();
    // A face that cannot be built leaves the font empty.
    font->BuildFromSystemFont(face, false, onlyCodes == nullptr, onlyCodes);
    StoreNamed(*dictionary, font, nullptr);
    return font;
}

void VQFontDisplayWindow::LoadLabelFont() {
    const VQFontFamily* family = VQFindFontFamily(u"Arial");
    const VQFont* regular = family ? family->GetRegular() : nullptr;
    if (!regular) return;
    // The labels show names and notices: the single-byte range covers them.
    m_labelFont = BuildFont(*regular, nullptr);
}

// The clip leaves the display before its definition and those of the texts and font it shows are
// removed. Calling this with no page up is harmless, since names that are not found are skipped.
void VQFontDisplayWindow::RemovePage() {
    VQRenderer* player = m_window.GetPlayer();
    VQPlayerDisplayObject* root = player ? player->GetLevelInstance(0) : nullptr;
    VQRenderDictionary* dictionary = root ? root->GetDictionary() : nullptr;
    if (!dictionary) return;
    // The clip is found by its name each time: the page never keeps a pointer into the
    // display list.
    VQRenderActionObject clip;
    if (root->GetMember(kClipName, clip))
        if (auto* shown = dynamic_cast<VQPlayerDisplayObject*>(VQAsMovieClip(&clip))) shown->RemoveFromParent();
    for (const char16_t* name : {kFontDisplayClip, kFontTextDefinition, kFontDefinition, kFontDescription}) {
        const VQString text(name);
        const int32_t id = dictionary->LookupName(text);
        if (id == 0) continue;
        dictionary->RemoveDefinition(id);
        // The name goes as well as the definition, so that it does not lead to a removed id and
        // the next page can use it again.
        dictionary->RemoveName(text);
    }
}

// Shows nothing when the root is not a movie clip with a dictionary; otherwise the old page is
// gone even if the new font cannot be made.
void VQFontDisplayWindow::ShowFont(const VQFont& face) {
    VQRenderer* player = m_window.GetPlayer();
    auto* root = dynamic_cast<VQPlayerMovieClip*>(player ? player->GetLevelInstance(0) : nullptr);
    VQRenderDictionary* dictionary = root ? root->GetDictionary() : nullptr;
    if (!dictionary) return;
    RemovePage();

    // Done after RemovePage, because the old page's text was drawn with this font.
    if (m_sampleFont) m_sampleFont->Release();
    const std::vector<uint32_t> codes = SampleCharacters();
    m_sampleFont = BuildFont(face, &codes);
    if (!m_sampleFont) return;
    dictionary->SetExportName(VQString(kFontDefinition), m_sampleFont->GetId());

    // The description, in the label font: the name, the notices and the size labels.
    auto* description = new VQRenderTextDef(0, VQRect(0, 0, 0, 0), dictionary);
    description->SetTagCode(VQRenderTextDef::kTagText2);
    description->SetHasAlpha(true);
    StoreNamed(*dictionary, description, kFontDescription);
    description->SetFont(m_labelFont);
    description->m_color = kBlack;
    description->m_height = 800;
    description->AddTextLine(100, 0, m_sampleFont->GetFontName());
    description->m_tabInterval = 400;
    // Set again between lines: the height applies to the lines added after it, so the name is 800
    // twips (40 points) high and the notices and labels 240 (12 points).
    description->m_height = 240;
    const std::string notices = "Copyright:\t\t" + m_sampleFont->GetNotice().ToUtf8() + "\nVersion:\t\t" +
                                m_sampleFont->GetVersionText().ToUtf8() + "\nTrademark:\t" +
                                m_sampleFont->GetTrademark().ToUtf8();
    description->AddTextLine(100, 1000, VQString::FromUtf8(notices));
    // From here y is the baseline, for the labels as for the samples below. The label 72, 240
    // twips high, and its pangram, 1440 high, therefore both stand on 8600.
    description->m_verticalAnchor = kAnchorBaseline;
    for (const SampleSize& size : kSizes) description->AddTextLine(100, size.baseline, VQString(size.label));
    // The rectangle given at creation is empty, so the bounds are worked out once all lines are
    // in.
    description->RecomputeBounds();

    // The sample text, in the font itself.
    auto* sample = new VQRenderTextDef(0, VQRect(0, 0, 0, 0), dictionary);
    sample->SetTagCode(VQRenderTextDef::kTagText2);
    sample->SetHasAlpha(true);
    StoreNamed(*dictionary, sample, kFontTextDefinition);
    sample->SetFont(m_sampleFont);
    sample->m_color = kBlack;
    sample->m_height = 400;
    // Added before the anchor changes, so 2100 is not a baseline, unlike the y of the six
    // pangrams.
    sample->AddTextLine(100, 2100, VQString(kAlphabet));
    sample->m_verticalAnchor = kAnchorBaseline;
    for (const SampleSize& size : kSizes) {
        sample->m_height = size.height;
        sample->AddTextLine(600, size.baseline, VQString(kPangram));
    }
    sample->RecomputeBounds();

    // The page: the description at depth 1 and the sample at depth 2.
    auto* page = new VQRenderSpriteDef(0, 1, dictionary);
    StoreNamed(*dictionary, page, kFontDisplayClip);
    VQRenderFrame* frame = page->GetFrame(0);
    for (const auto& [text, depth] : {std::pair{description, 1}, std::pair{sample, 2}}) {
        // Placing goes by id, so both texts must have been stored, and numbered, before this loop.
        auto* place = new VQRenderPlaceObject(text->GetId(), depth, VQRenderMatrix());
        place->SetRefCounted();
        place->SetPlaceFlags(VQRenderPlaceObject::flagHasCharacter | VQRenderPlaceObject::flagHasMatrix);
        place->ClearClipActionsReference();
        frame->AddTag(place);
    }
    // The instance gets kClipName, the name RemovePage looks up; the first name must already be
    // exported, which StoreNamed did for the page.
    root->AttachMovie(VQString(kFontDisplayClip), VQString(kClipName), 1, nullptr);
}
