#pragma once
// Helpers for the player tests: movies built in memory (sprites, placements, removals,
// frame scripts, rectangle shapes) and a player that collects the trace output.

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/VQMovieDictionary.h"
#include "player/core/VQPlayerFrameClock.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "render/raster/VQRasterWorkers.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/styles/VQFillStyle.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQActionAssembler.h"
#include "script/testing/VQTestPlayer.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderRemoveObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"

// A movie built tag by tag: the root timeline (id -1) and sprites, shapes by id.
class TestMovie {
public:
    explicit TestMovie(int rootFrames = 1, int32_t frameRate = 12 << 8) : m_rate(frameRate) {
        dictionary = VQNewMovieDictionary(frameRate);
        root = dictionary->GetRootSprite();
        root->SetFrameCount(rootFrames);
    }
    ~TestMovie() { dictionary->Release(); }
    TestMovie(const TestMovie&) = delete;
    TestMovie& operator=(const TestMovie&) = delete;

    VQRenderSpriteDef* Sprite(int32_t id, int frames, const char* exportName = nullptr) {
        auto* sprite = new VQRenderSpriteDef(id, frames, dictionary);
        sprite->SetRefCounted();
        sprite->SetFrameRate(m_rate);
        dictionary->SetDefinition(id, sprite);
        if (exportName) dictionary->SetExportName(VQString::FromUtf8(exportName), id);
        return sprite;
    }
    // A rectangle (twips) filled with the colour 0xRRGGBBAA.
    VQRenderShapeDef* Rectangle(int32_t id, const VQRect& rect, uint32_t color) {
        auto* shape = new VQRenderShapeDef(id, rect, dictionary);
        shape->SetRefCounted();
        shape->AddFillStyle(1, new VQFillStyleColor(color));
        shape->SetFillStyleIndex(true, 1, false);
        shape->MoveTo(VQPoint(rect.left, rect.top));
        shape->LineTo(VQPoint(rect.right, rect.top));
        shape->LineTo(VQPoint(rect.right, rect.bottom));
        shape->LineTo(VQPoint(rect.left, rect.bottom));
        shape->LineTo(VQPoint(rect.left, rect.top));
        shape->EndShape();
        dictionary->SetDefinition(id, shape);
        return shape;
    }
    // A placement of the character at the tag depth (16384 + script depth) on a frame
    // (from 0) of the sprite; name may be empty. Returns the tag to adjust.
    VQRenderPlaceObject* Place(VQRenderSpriteDef* sprite, int frame, int32_t id, int32_t tagDepth,
                               const char* name = "", const VQRenderMatrix& matrix = VQRenderMatrix()) {
        auto* place = new VQRenderPlaceObject(id, tagDepth, matrix);
        place->SetRefCounted();
        if (*name) {
            place->SetInstanceName(VQString::FromUtf8(name));
            place->SetPlaceFlags(place->GetPlaceFlags() | VQRenderPlaceObject::flagHasName);
        }
        sprite->GetFrame(frame)->AddTag(place);
        return place;
    }
    void Remove(VQRenderSpriteDef* sprite, int frame, int32_t tagDepth) {
        auto* remove = new VQRenderRemoveObject(tagDepth);
        remove->SetRefCounted();
        sprite->GetFrame(frame)->AddTag(remove);
    }
    void Script(VQRenderSpriteDef* sprite, int frame, const VQActionAssembler& code) {
        auto* action = new VQRenderDoAction;
        action->SetRefCounted();
        const std::vector<uint8_t> bytes = code.Bytes();
        action->SetActionBytes(bytes.data(), int32_t(bytes.size()));
        sprite->GetFrame(frame)->AddTag(action);
    }

    VQRenderDictionary* dictionary;
    VQRenderSpriteDef* root;

private:
    int32_t m_rate;
};

// target.name = function () { body }
inline VQActionAssembler& SetHandler(VQActionAssembler& code, const char* target, const char* name,
                                     const VQActionAssembler& body) {
    return code.Push(target).GetVariable().Push(name).DefineFunction("", {}, body).SetMember();
}

// Runs the code at once with the clip as its target.
inline void RunCodeOn(VQPlayerMovieClip* target, const VQActionAssembler& code) {
    auto* action = new VQRenderDoAction;
    action->SetRefCounted();
    const std::vector<uint8_t> bytes = code.Bytes();
    action->SetActionBytes(bytes.data(), int32_t(bytes.size()));
    action->Execute(target, 0, 0);
    action->Release();
}

// A player on a 550 x 400 stage whose trace output is collected; frames are ticked at
// whole frame periods of the movie's rate (the first at time 0).
class TracingPlayer : public VQRenderer {
public:
    TracingPlayer() {
        InitRasterWorkers(1);
        m_saved = VQActionEngine::Get().GetTraceSink();
        VQActionEngine::Get().SetTraceSink(&traces);
        SetMovieBounds(VQRect(0, 0, 11000, 8000));
        SetViewRect(VQRect(0, 0, 550, 400), false);
    }
    ~TracingPlayer() override {
        Shutdown();
        VQActionEngine::Get().SetTraceSink(m_saved);
    }

    VQPlayerMovieClip* Load(TestMovie& movie) {
        VQPlayerMovieClip* level = LoadDictionaryIntoLevel(0, movie.dictionary, 12 << 8);
        m_period = VQPlayerFrameClock::PeriodOf(12 << 8);
        return level;
    }
    // Ticks the next n frames.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Tick(int64_t(m_frames++) * m_period, true);
    }
    std::string Text() const { return traces.Text(); }
    std::string TakeText() {
        std::string text = traces.Text();
        traces.traces.clear();
        return text;
    }
    VQPlayerMovieClip* Root() { return dynamic_cast<VQPlayerMovieClip*>(GetLevelInstance(0)); }
    VQPlayerDisplayObject* Child(VQRenderActionButton* parent, const char* name) {
        return parent ? parent->FindChildByName(VQString::FromUtf8(name)) : nullptr;
    }

    VQTraceCollector traces;

private:
    VQActionTraceSink* m_saved = nullptr;
    int64_t m_period = 83;
    int m_frames = 0;
};
