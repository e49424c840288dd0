#include "VQSamplePresentation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "foundation/image/VQMemoryDIB.h"
#include "player/core/VQMovieDictionary.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishFlash.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/publish/VQStageRenderer.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace VQSample {

namespace {

// ---- the picture ----

struct SampleRgb {
    double r, g, b;
};

SampleRgb SampleMix(const SampleRgb& a, const SampleRgb& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Coverage of an edge at signed distance d (pixels, inside negative), one pixel wide.
double SampleCoverage(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

// One pixel of the landscape at (x, y), y from the top: a sky fading from blue to a pale
// horizon, a sun with a soft halo, far and near hills, and a lake with the sun's glitter.
SampleRgb SampleLandscape(double x, double y) {
    const double w = kPictureWidth, h = kPictureHeight;
    const SampleRgb skyTop{58, 110, 176}, skyLow{238, 214, 170};
    SampleRgb c = SampleMix(skyTop, skyLow, y / (h * 0.62));
    // The sun and its halo.
    const double sunX = w * 0.68, sunY = h * 0.34, sunR = h * 0.09;
    const double sunD = std::hypot(x - sunX, y - sunY);
    c = SampleMix(c, SampleRgb{255, 236, 180}, 0.55 * std::exp(-(sunD - sunR) / (h * 0.12)) * (sunD > sunR));
    c = SampleMix(c, SampleRgb{255, 246, 214}, SampleCoverage(sunD - sunR));
    // Far hills, blue-grey.
    const double far = h * 0.58 - h * 0.07 * std::sin(x / w * 5.1 + 0.6) - h * 0.04 * std::sin(x / w * 11.3);
    c = SampleMix(c, SampleMix(SampleRgb{104, 128, 150}, SampleRgb{86, 108, 128}, (y - far) / (h * 0.3)),
                  SampleCoverage(far - y));
    // The lake below the far hills, reflecting the sky, with the sun's glitter.
    const double shore = h * 0.70;
    if (y > shore) {
        SampleRgb water = SampleMix(SampleRgb{150, 170, 186}, SampleRgb{62, 96, 132}, (y - shore) / (h * 0.3));
        const double glitter = std::exp(-std::pow((x - sunX) / (w * 0.05), 2)) *
                               (0.5 + 0.5 * std::sin(y * 1.7 + std::sin(x * 0.21) * 2.0));
        water = SampleMix(water, SampleRgb{255, 240, 200}, 0.6 * glitter);
        c = SampleMix(c, water, SampleCoverage(shore - y));
    }
    // Near hills, green, in front of the lake on the left.
    const double nearHill = h * 0.66 + h * 0.30 * std::pow(x / w, 1.6) - h * 0.05 * std::sin(x / w * 7.0);
    c = SampleMix(c, SampleMix(SampleRgb{92, 140, 74}, SampleRgb{48, 92, 46}, (y - nearHill) / (h * 0.25)),
                  SampleCoverage(nearHill - y));
    return c;
}

// The chart: four bars rising to the right over a pale grid, on white.
SampleRgb SampleChart(double x, double y) {
    const double w = kPictureWidth, h = kPictureHeight;
    SampleRgb c{252, 252, 250};
    const double base = h * 0.86, left = w * 0.10, right = w * 0.94;
    // Grid lines every fifth of the height above the base line.
    for (int i = 1; i <= 4; ++i) {
        const double gy = base - i * h * 0.18;
        if (x > left && x < right) c = SampleMix(c, SampleRgb{214, 222, 230}, SampleCoverage(std::abs(y - gy) - 0.5));
    }
    const double heights[] = {0.30, 0.45, 0.58, 0.74};
    const SampleRgb colours[] = {{58, 90, 128}, {72, 118, 160}, {60, 138, 78}, {208, 138, 32}};
    const double slot = (right - left) / 4;
    for (int i = 0; i < 4; ++i) {
        const double x0 = left + slot * i + slot * 0.18, x1 = left + slot * (i + 1) - slot * 0.18;
        const double top = base - heights[i] * h;
        const double inside = std::max({x0 - x, x - x1, top - y, y - base});
        c = SampleMix(c, colours[i], SampleCoverage(inside));
    }
    // The base line.
    if (x > left - 4 && x < right) c = SampleMix(c, SampleRgb{40, 40, 40}, SampleCoverage(std::abs(y - base) - 1));
    return c;
}

using SamplePixel = SampleRgb (*)(double, double);

bool SampleDraw(VQMemoryDIB& picture, SamplePixel pixel) {
    if (!picture.Create(kPictureWidth, kPictureHeight, 32)) return false;
    for (int32_t y = 0; y < kPictureHeight; ++y) {
        uint8_t* row = picture.GetRow(y);
        for (int32_t x = 0; x < kPictureWidth; ++x) {
            // Four samples a pixel smooth the edges of the shapes.
            SampleRgb sum{0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                const SampleRgb c = pixel(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1));
                sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
            }
            uint8_t* p = row + 4 * x;
            p[0] = uint8_t(std::lround(std::clamp(sum.b, 0.0, 255.0)));
            p[1] = uint8_t(std::lround(std::clamp(sum.g, 0.0, 255.0)));
            p[2] = uint8_t(std::lround(std::clamp(sum.r, 0.0, 255.0)));
            p[3] = 255;
        }
    }
    picture.UpdateAlphaFlag();
    return true;
}

// ---- the texts ----

// How a line of a text looks.
enum class SampleStyle { title, subtitle, heading, bullet, plain };

struct SampleTextLine {
    SampleStyle style;
    const char16_t* text;
};

// The runs of a text of several lines. Each line's run covers its line break too: a
// break outside every run would keep the field's default size, and its line would be
// spaced apart from the others.
VQRenderActionTextFormatBlockList SampleRuns(std::initializer_list<SampleTextLine> lines) {
    VQRenderActionTextFormatBlockList runs;
    VQRenderActionTextFormatBlock* previous = nullptr;
    for (const SampleTextLine& line : lines) {
        if (previous) {
            runs.text += u"\r";
            previous->end = runs.text.GetLength();
        }
        VQRenderActionTextFormatBlock* block = runs.AddBlock();
        block->begin = runs.text.GetLength();
        runs.text += line.text;
        block->end = runs.text.GetLength();
        int32_t size = 24;
        bool bold = false;
        const char16_t* align = u"left";
        switch (line.style) {
            case SampleStyle::title: size = 56, bold = true, align = u"center"; break;
            case SampleStyle::subtitle: size = 26, align = u"center"; break;
            case SampleStyle::heading: size = 36, bold = true; break;
            case SampleStyle::bullet: size = 24; break;
            case SampleStyle::plain: size = 22, align = u"center"; break;
        }
        VQRenderActionTextFormat& format = block->format;
        format.SetProperty(VQRenderActionTextFormat::kFont, VQRenderActionObject(u"_sans"));
        format.SetProperty(VQRenderActionTextFormat::kSize, VQRenderActionObject(size));
        format.SetProperty(VQRenderActionTextFormat::kColor, VQRenderActionObject(int32_t(0x202020)));
        format.SetProperty(VQRenderActionTextFormat::kBold, VQRenderActionObject(bold));
        format.SetProperty(VQRenderActionTextFormat::kAlign, VQRenderActionObject(align));
        if (line.style == SampleStyle::bullet) {
            format.SetProperty(VQRenderActionTextFormat::kBullet, VQRenderActionObject(true));
            // Space between the items of a list.
            format.SetProperty(VQRenderActionTextFormat::kLeading, VQRenderActionObject(int32_t(10)));
        }
        previous = block;
    }
    return runs;
}

// ---- the presentation ----

// The symbols of the plain theme the actors are made of, and the names of their text
// slots (the content container's path and the field it fills).
constexpr const char16_t* kTitleSymbol = u"PlainTitle";
constexpr const char16_t* kSlideSymbol = u"PlainBulletSlide";
constexpr const char16_t* kImageSymbol = u"_VQImageActor";

struct SampleSlot {
    const char16_t* container;
    const char16_t* field;
};
constexpr SampleSlot kTitleSlot{u"mTitle", u"mTitleText"};
constexpr SampleSlot kSubtitleSlot{u"mSubtitle", u"mSubtitleText"};
constexpr SampleSlot kHeadingSlot{u"mHeading", u"mHeadingText"};
constexpr SampleSlot kListSlot{u"mList", u"mListText"};

class SampleShow {
public:
    explicit SampleShow(VQPresentation& p) : m_p(p) {}

    // A new actor of the presentation (its depth and flags entered).
    int32_t NewActor() {
        const int32_t actor = int32_t(m_p.TakeNextID());
        m_p.AddActor(actor);
        m_symbols[actor] = nullptr;
        return actor;
    }

    // The actor enters at (x, y) pixels, fading in over the seconds from the start time
    // (milliseconds into the scene); the texts fill its slots.
    VQPresentationPointAction* Enter(VQPresentationPoint* scene, int32_t actor, const char16_t* symbol, double x,
                                     double y, int32_t startMs, double seconds,
                                     std::initializer_list<std::pair<SampleSlot, VQRenderActionTextFormatBlockList>>
                                         texts = {}) {
        VQPresentationPointAction* action = Add(scene, actor, u"VQAddActor", symbol, x, y, startMs, seconds);
        for (const auto& [slot, runs] : texts) AddText(action, slot, runs);
        return action;
    }

    void EnterPicture(VQPresentationPoint* scene, int32_t actor, const char16_t* picture, double x, double y,
                      int32_t startMs, double seconds) {
        VQPresentationPointAction* action = Add(scene, actor, u"VQAddActor", kImageSymbol, x, y, startMs, seconds);
        auto* media = new VQActionGeneralData;
        media->SetName(u"mImage");
        media->SetContentName(u"mSlot");
        media->SetMedia(picture);
        media->SetBounds(-10 * kPictureWidth, -10 * kPictureHeight, 10 * kPictureWidth, 10 * kPictureHeight);
        action->AddActionData(media);
    }

    // Another action of an actor on the stage (its list's content, a custom action),
    // with the author's variables.
    VQPresentationPointAction* Act(VQPresentationPoint* scene, int32_t actor, const char16_t* name, int32_t startMs,
                                   double seconds) {
        return Add(scene, actor, name, m_symbols[actor], 0, 0, startMs, seconds);
    }

    void AddText(VQPresentationPointAction* action, SampleSlot slot, const VQRenderActionTextFormatBlockList& runs) {
        auto* text = new VQActionTextFieldData;
        text->SetName(slot.field);
        text->SetContentName(slot.container);
        text->SetTextFormat(runs);
        action->AddActionData(text);
    }

    void AddChime(VQPresentationPoint* scene, int32_t actor) {
        VQPresentationPointAction* action = Add(scene, actor, u"VQAddSound", kChimeName, 0, 0, 0, -1);
        auto* sound = new VQActionSoundData;
        sound->SetName(u"mSound");
        sound->SetContentName(u"Sound");
        sound->SetSoundName(kChimeName);
        sound->SetLoopFlag(false);
        sound->SetLoops(1);
        sound->SetVolume(80);
        sound->SetEffectDuration(200);
        action->AddActionData(sound);
    }

    // The actor leaves over the seconds (a sound stops).
    void Leave(VQPresentationPoint* scene, int32_t actor, double seconds) {
        const bool sound = m_symbols[actor] == kChimeName;
        Add(scene, actor, sound ? u"VQRemoveSound" : u"VQRemoveActor", m_symbols[actor], 0, 0, 0, sound ? -1 : seconds);
    }

private:
    // An action of the actor. Its duration is the seconds the author set, which the
    // actor reads from its variable "VQTransformDuration" (none when negative).
    VQPresentationPointAction* Add(VQPresentationPoint* scene, int32_t actor, const char16_t* name,
                                   const char16_t* symbol, double x, double y, int32_t startMs, double seconds) {
        m_symbols[actor] = symbol;
        VQRenderPlaceObject placement;
        placement.SetMatrix(VQRenderMatrix(65536, 0, 0, 65536, int32_t(x * 20), int32_t(y * 20)));
        // A placement stores its matrix only when it says it has one.
        placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasMatrix);
        placement.SetDepth(m_p.GetActorDepth(actor));
        auto* action = new VQPresentationPointAction(actor, int32_t(m_p.TakeNextID()), VQString(name), nullptr,
                                                     &placement);
        action->SetRefCounted();
        action->AddRef();
        const bool sound = VQString(name).Find(u"Sound") >= 0;
        VQString path;
        path.Format(sound ? u"VQSA%d" : u"VQA%d", actor);
        action->SetTargetPath(path);
        action->SetSymbolName(VQString(symbol));
        action->SetStartTime(startMs);
        if (seconds >= 0) {
            action->SetDuration(int32_t(std::lround(seconds * 1000)));
            action->GetVariables().SetMember(u"VQTransformDuration", VQRenderActionObject(seconds));
        }
        scene->AddAction(action);
        action->Release();
        return action;
    }

    VQPresentation& m_p;
    std::map<int32_t, const char16_t*> m_symbols;
};

VQPresentationSection* SampleAct(VQPresentation& p, const char16_t* name, std::initializer_list<const char16_t*> scenes) {
    VQPresentationSection* act = p.AddNewSection();
    act->SetName(name);
    for (const char16_t* scene : scenes) act->AddNewPoint()->SetName(scene);
    return act;
}

std::vector<uint8_t> SampleReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string SampleCause(const VQFileException& failure) {
    return failure.m_cause == VQFileException::none ? std::string() : std::string(" (") + failure.what() + ")";
}

}  // namespace

bool DrawPicture(VQMemoryDIB& picture) { return SampleDraw(picture, &SampleLandscape); }

bool DrawChart(VQMemoryDIB& picture) { return SampleDraw(picture, &SampleChart); }

std::vector<int16_t> MakeChime() {
    // Two bell-like notes (E5, then B5 over E5), each with a soft attack, a decaying
    // partial an octave and a fifth up, and an exponential fade.
    struct Note {
        double start, frequency;
    };
    const Note notes[] = {{0.0, 659.26}, {0.28, 987.77}};
    const double length = 1.2;
    std::vector<int16_t> samples(size_t(length * kChimeRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kChimeRate;
        double v = 0;
        for (const Note& n : notes) {
            const double u = t - n.start;
            if (u < 0) continue;
            const double attack = std::min(1.0, u / 0.004);
            const double fade = std::exp(-u * 3.2);
            const double tail = std::min(1.0, (length - t) / 0.05);
            v += attack * fade * tail *
                 (0.6 * std::sin(2 * M_PI * n.frequency * u) + 0.2 * std::sin(2 * M_PI * n.frequency * 3 * u) *
                                                                   std::exp(-u * 6.0));
        }
        samples[i] = int16_t(std::lround(std::clamp(v * 0.55, -1.0, 1.0) * 32767));
    }
    return samples;
}

bool AddMedia(VQRenderDictionary* dictionary, std::string& error) {
    if (!dictionary) {
        error = "no dictionary";
        return false;
    }
    for (const char16_t* name : {kPictureName, kChartName, kChimeName}) {
        if (dictionary->LookupName(VQString(name)) >= 0) {
            error = "the theme already has a symbol named " + VQString(name).ToUtf8();
            return false;
        }
    }
    // Each picture: a bitmap, and a sprite that shows it centred on its origin.
    for (const auto& [name, draw] : {std::pair{kPictureName, &DrawPicture}, std::pair{kChartName, &DrawChart}}) {
        VQMemoryDIB picture;
        if (!draw(picture)) {
            error = "the picture cannot be made";
            return false;
        }
        const int32_t bitmapId = dictionary->GetMaxId() + 1;
        auto* bitmap = new VQRenderBitmapDef(bitmapId, dictionary, picture, true, false);
        bitmap->SetRefCounted();
        dictionary->SetDefinition(bitmapId, bitmap);
        const int32_t spriteId = dictionary->FindFreeIdAfter(bitmapId);
        VQRenderSpriteDef* sprite = bitmap->CreateWrapperSprite(dictionary, spriteId, VQString(name), VQString(),
                                                                bitmap->GetBoundsField(), VQRect(), false);
        if (!sprite) {
            error = "the picture's sprite cannot be made";
            return false;
        }
        dictionary->SetExportName(VQString(name), spriteId);
    }

    // The chime: an event sound of 16-bit samples, little-endian.
    const std::vector<int16_t> samples = MakeChime();
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t s : samples) {
        bytes.push_back(uint8_t(uint16_t(s)));
        bytes.push_back(uint8_t(uint16_t(s) >> 8));
    }
    const int32_t soundId = dictionary->GetMaxId() + 1;
    auto* sound = new VQRenderSoundDef(soundId, dictionary, kChimeFormat, uint32_t(samples.size()), 0);
    sound->SetRefCounted();
    sound->SetSoundData(bytes.data(), uint32_t(bytes.size()));
    dictionary->SetDefinition(soundId, sound);
    dictionary->SetExportName(VQString(kChimeName), soundId);
    return true;
}

VQPresentation* BuildPresentation() {
    auto* presentation = new VQPresentation;
    presentation->SetRefCounted();
    presentation->AddRef();
    VQPresentation& p = *presentation;
    p.SetName(u"Corvantide sample");
    p.SetActNameFormat(VQString(u"Act %d"));
    p.SetBackgroundColor(0xFFFFFFFF);
    p.UpdatePreviewSize();

    VQPresentationSection* welcome = SampleAct(p, u"Welcome", {u"What it is for", u"How it plays", u"Pictures"});
    VQPresentationSection* aside = SampleAct(p, u"Aside", {u"Aside, part 2"});
    VQPresentationSection* closing = SampleAct(p, u"Closing", {});
    VQPresentationLayout* root = p.CreateLayout(welcome, true);
    root->SetName(u"Welcome");
    p.SetRootLayout(root);
    VQPresentationPoint* whatFor = welcome->GetPointAt(0);
    VQPresentationPoint* howItPlays = welcome->GetPointAt(1);
    VQPresentationPoint* pictures = welcome->GetPointAt(2);
    VQPresentationLayout* branch = root->AddNewLayoutToContext(howItPlays, aside);
    branch->SetName(u"Aside");
    VQPresentationLayout* end = root->AppendChildForSection(closing);
    end->SetName(u"Closing");
    // A layout's own point moves on by itself once its actions are done; here each is a
    // scene of its own, which waits for the presenter as the others do.
    for (VQPresentationLayout* layout : {root, branch, end}) layout->SetAutoPlayDelay(-1);

    SampleShow show(p);
    const int32_t title = show.NewActor(), chime = show.NewActor(), whatSlide = show.NewActor();
    const int32_t howSlide = show.NewActor(), picturesSlide = show.NewActor(), landscape = show.NewActor();
    const int32_t chart = show.NewActor(), asideSlide = show.NewActor(), closingTitle = show.NewActor();
    // Each slide leaves in 0.6 s, and the next enters once it has gone.
    constexpr double kLeave = 0.6, kEnter = 0.8;
    constexpr int32_t kAfterLeaving = 600;

    // Act 1: the title with the chime; what a presentation holds; how the show moves on;
    // two pictures.
    show.Enter(root, title, kTitleSymbol, 400, 300, 0, 1.0,
               {{kTitleSlot, SampleRuns({{SampleStyle::title, u"Corvantide"}})},
                {kSubtitleSlot, SampleRuns({{SampleStyle::subtitle, u"A sample presentation"},
                                            {SampleStyle::subtitle, u"made of the sample theme's actors"}})}});
    show.AddChime(root, chime);

    show.Leave(whatFor, title, kLeave);
    show.Leave(whatFor, chime, -1);
    show.Enter(whatFor, whatSlide, kSlideSymbol, 400, 300, kAfterLeaving, kEnter,
               {{kHeadingSlot, SampleRuns({{SampleStyle::heading, u"What a presentation holds"}})},
                {kListSlot, SampleRuns({{SampleStyle::bullet, u"Slides with headings and bullet lists"},
                                        {SampleStyle::bullet, u"Pictures and sounds from the library"},
                                        {SampleStyle::bullet, u"Branches the presenter may take"},
                                        {SampleStyle::bullet, u"Transitions as long as the author sets"}})}});

    show.Leave(howItPlays, whatSlide, kLeave);
    show.Enter(howItPlays, howSlide, kSlideSymbol, 400, 300, kAfterLeaving, kEnter,
               {{kHeadingSlot, SampleRuns({{SampleStyle::heading, u"How it plays"}})},
                {kListSlot, SampleRuns({{SampleStyle::bullet, u"Space or a click: the next scene"},
                                        {SampleStyle::bullet, u"Enter: into the branch that starts here"},
                                        {SampleStyle::bullet, u"The arrows: back and forth"}})}});
    // Once the slide is in, its heading is highlighted (a custom action of the slide).
    VQPresentationPointAction* highlight = show.Act(howItPlays, howSlide, u"VQHighlightHeading", 1600, 0.4);
    highlight->GetVariables().SetMember(u"mHighlightColor", VQRenderActionObject(int32_t(0xB03A2E)));
    highlight->GetVariables().SetMember(u"mMarker", VQRenderActionObject(int32_t(1)));

    show.Leave(pictures, howSlide, kLeave);
    show.Enter(pictures, picturesSlide, kSlideSymbol, 400, 300, kAfterLeaving, kEnter,
               {{kHeadingSlot, SampleRuns({{SampleStyle::heading, u"Pictures from the library"}})}});
    show.EnterPicture(pictures, landscape, kPictureName, 220, 330, 1000, 1.0);
    show.EnterPicture(pictures, chart, kChartName, 580, 330, 1400, 1.0);

    // Act 2, a branch from "How it plays": a slide whose list changes in the next scene.
    show.Leave(branch, howSlide, kLeave);
    show.Enter(branch, asideSlide, kSlideSymbol, 400, 300, kAfterLeaving, kEnter,
               {{kHeadingSlot, SampleRuns({{SampleStyle::heading, u"An aside"}})},
                {kListSlot, SampleRuns({{SampleStyle::bullet, u"A branch is a line of scenes of its own"},
                                        {SampleStyle::bullet, u"Enter takes it from the scene it starts at"},
                                        {SampleStyle::bullet, u"In its next scene only the list changes"}})}});
    VQPresentationPoint* asidePart2 = aside->GetPointAt(0);
    show.Act(asidePart2, asideSlide, u"VQRemoveContent", 0, 0.5);
    VQPresentationPointAction* newList = show.Act(asidePart2, asideSlide, u"VQAddContent", 500, kEnter);
    show.AddText(newList, kListSlot,
                 SampleRuns({{SampleStyle::bullet, u"The list went, and this one came"},
                             {SampleStyle::bullet, u"The heading stayed where it was"},
                             {SampleStyle::bullet, u"The left arrow leads back to the main line"}}));

    // Act 3, after the pictures on the main line.
    show.Leave(end, picturesSlide, kLeave);
    show.Leave(end, landscape, kLeave);
    show.Leave(end, chart, kLeave);
    show.Enter(end, closingTitle, kTitleSymbol, 400, 300, kAfterLeaving, 1.0,
               {{kTitleSlot, SampleRuns({{SampleStyle::title, u"Thank you"}})},
                {kSubtitleSlot, SampleRuns({{SampleStyle::subtitle, u"The end of the sample"}})}});

    p.RebuildPlaybackChain();
    return presentation;
}

namespace {

// The sample theme's movie with the sample's media added (one reference for the caller),
// or null with a message.
VQRenderDictionary* ReadSampleTheme(const std::string& themePath, int32_t& frameRate, std::string& error) {
    const std::vector<uint8_t> movie = SampleReadFile(themePath);
    if (movie.empty()) {
        error = themePath + ": the theme movie cannot be read";
        return nullptr;
    }
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    if (!reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary, dictionary->GetRootSprite(),
                           false)) {
        error = themePath + ": not a theme movie";
    } else if (!AddMedia(dictionary, error)) {
        error = themePath + ": " + error;
    } else {
        frameRate = reader.GetFrameRate();
        return dictionary;
    }
    dictionary->Release();
    return nullptr;
}

}  // namespace

bool WriteSample(const std::string& themePath, const std::string& outPath, const std::string& projectorPath,
                 const std::string& projectorOutPath, std::string& error) {
    int32_t frameRate = 0;
    VQRenderDictionary* dictionary = ReadSampleTheme(themePath, frameRate, error);
    if (!dictionary) return false;
    VQPresentation* presentation = BuildPresentation();
    bool ok = true;
    const VQPublishSource source{dictionary, presentation->GetBackgroundColor(), frameRate, presentation};
    VQFileException failure;
    if (!outPath.empty() && !VQPublisher::WriteViewerFile(source, outPath, &failure)) {
        error = outPath + ": the viewer file cannot be written" + SampleCause(failure);
        ok = false;
    } else if (!projectorPath.empty() &&
               !VQPublisher::WriteProjectorExecutable(source, projectorPath, projectorOutPath, &failure)) {
        error = projectorOutPath + ": the projector cannot be written from " + projectorPath + SampleCause(failure);
        ok = false;
    }
    presentation->Release();
    dictionary->Release();
    return ok;
}

bool WriteSampleSwf(const std::string& themePath, const std::string& outFolder, std::string& error) {
    int32_t frameRate = 0;
    VQRenderDictionary* dictionary = ReadSampleTheme(themePath, frameRate, error);
    if (!dictionary) return false;
    VQPresentation* presentation = BuildPresentation();
    bool ok = true;
    {
        // The scene pictures are drawn as the Studio's stage draws them.
        std::unique_ptr<VQPresentationRenderer> renderer = VQMakeStageRenderer(presentation, dictionary, frameRate, 0);
        VQPublishContext context;
        context.presentation = presentation;
        context.themeDictionary = dictionary;
        context.renderer = renderer.get();
        context.frameRate = frameRate;
        VQPublishFailure failure;
        const std::string path = outFolder + "/" + kSwfFileName;
        if (!VQPublishFlash::WriteFlashMovie(context, path, &failure)) {
            error = path + ": " + failure.reason.ToUtf8();
            ok = false;
        }
    }
    presentation->Release();
    dictionary->Release();
    return ok;
}

}  // namespace VQSample
