#pragma once
// Test doubles of the services the SWF content model calls: a player, a display object
// that records what is done to it, a sound channel, an action runner, and a minimal
// definition class.

#include <string>
#include <vector>

#include "swf/action/VQRenderActionRunner.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderServices.h"
#include "swf/sound/VQRenderStartSound.h"
#include "swf/tests/SwfTestSupport.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderRemoveObject.h"

class TestSoundChannel : public VQRenderSoundChannelServices {
public:
    void Release() override { ++releases; }
    void AssignStartSound(const VQRenderStartSound& info) override { soundId = info.GetSoundId(); }
    void SetOwnerObject(VQRenderDisplayServices* o) override { owner = o; }
    void SetSoundDef(VQRenderSoundDef* d) override { definition = d; }
    void SetAverageBlockSamples(int64_t v) override { averageSamples = v; }
    void SetStreamStart(uint32_t samples, int32_t offset, const uint8_t*, uint32_t size) override {
        startSamples = samples, startOffset = offset, startSize = size;
    }
    void SetSoundId(int32_t id) override { soundId = id; }
    void SetLoopCount(int32_t n) override { loops = n; }
    void SetPlayRange(int64_t s, int64_t e) override { start = s, end = e; }
    void SetVolume(int32_t v) override { volume = v; }
    void SetPan(int32_t p) override { pan = p; }
    void SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) override {
        transform[0] = ll, transform[1] = lr, transform[2] = rr, transform[3] = rl;
    }
    void SetCompletionCallback(CompletionCallback c, void* a) override { completion = c, completionArgument = a; }
    int64_t GetPlayedPosition() const override { return played; }
    int64_t GetEndPosition() const override { return end; }
    int releases = 0;
    int32_t soundId = -1;
    VQRenderDisplayServices* owner = nullptr;
    VQRenderSoundDef* definition = nullptr;
    int64_t averageSamples = -1;
    uint32_t startSamples = 0, startSize = 0;
    int32_t startOffset = 0;
    int32_t loops = 0, volume = 100, pan = 0;
    int32_t transform[4] = {100, 0, 100, 0};
    int64_t start = 0, end = 0, played = 0;
    CompletionCallback completion = nullptr;
    void* completionArgument = nullptr;
};

class TestPlayer : public VQRenderPlayerServices {
public:
    void SetMovieBounds(const VQRect& r) override { movieBounds = r; }
    void SetViewRect(const VQRect& r, bool) override { viewRect = r; }
    void SetBackgroundColor(uint32_t rgba, bool) override { background = rgba; }
    bool IsInitActionDone(const VQRenderSpriteDef* s) const override {
        for (auto* d : initDone)
            if (d == s) return true;
        return false;
    }
    void MarkInitActionDone(const VQRenderSpriteDef* s) override { initDone.push_back(s); }
    VQRenderSoundChannelServices* CreateSoundChannel() override { return canCreateChannel ? &channel : nullptr; }
    bool StartSoundChannel(VQRenderSoundChannelServices*) override {
        ++started;
        return true;
    }
    bool IsStartSoundSuppressed() const override { return suppressed; }
    bool IsSecondRasterizerActive() const override { return secondRasterizer; }
    int32_t IncrementDepthCounter() override {
        ++increments;
        return ++depthCounter;
    }
    void SetDepthCounter(int32_t v) override { depthCounter = v; }

    VQRect movieBounds, viewRect;
    uint32_t background = 0;
    std::vector<const VQRenderSpriteDef*> initDone;
    TestSoundChannel channel;
    bool canCreateChannel = true;
    int started = 0;
    bool suppressed = false;
    bool secondRasterizer = false;
    int32_t depthCounter = 0;
    int increments = 0;  // calls of IncrementDepthCounter
};

class TestDisplayObject : public VQRenderDisplayServices {
public:
    VQRenderPlayerServices* GetPlayer() override { return player; }
    VQRenderDefinition* FindCharacterById(int32_t id) override {
        return dictionary ? dictionary->GetDefinition(id) : nullptr;
    }
    VQRenderDisplayServices* GetMovieRoot() override { return this; }
    bool IsMovieClip() const override { return movieClip; }
    VQRenderDisplayServices* CreateChild(VQRenderPlaceObject& p, bool, bool) override {
        log.push_back("place " + std::to_string(p.GetDepth()));
        return nullptr;
    }
    int RemoveRecordInstance(VQRenderRemoveObject& t, int) override {
        log.push_back("remove " + std::to_string(t.GetDepth()));
        return 1;
    }
    void QueueActions(VQRenderDoAction& tag) override { log.push_back("queue " + std::to_string(tag.GetTagCode())); }
    void FeedStreamBlock(VQRenderSoundStreamBlock* b, int frame, bool) override {
        log.push_back(std::string("block ") + (b ? "yes" : "none") + " " + std::to_string(frame));
    }
    void SetStreamSoundHead(VQRenderSoundStreamHead&, int frame, bool) override {
        log.push_back("head " + std::to_string(frame));
    }

    VQRenderPlayerServices* player = nullptr;
    VQRenderDictionary* dictionary = nullptr;
    bool movieClip = true;
    std::vector<std::string> log;
};

class TestRunner : public VQRenderActionRunner {
public:
    void RunFrameActions(VQRenderDoAction& block, VQRenderDisplayServices*) override {
        runs.push_back(std::string(reinterpret_cast<const char*>(block.GetActionBytes()), size_t(block.GetLength())));
    }
    std::vector<std::string> runs;
};

// Installs a runner for the life of a test.
class ScopedRunner {
public:
    explicit ScopedRunner(VQRenderActionRunner* runner) { VQRenderDoAction::SetActionRunner(runner); }
    ~ScopedRunner() { VQRenderDoAction::SetActionRunner(nullptr); }
};

// A plain definition: a body of bytes after the id, and optional references to others.
class TestDefinition : public VQRenderDefinition {
public:
    explicit TestDefinition(int32_t id = -1, int32_t tagCode = 2) {
        m_id = id;
        m_tagCode = tagCode;
        ++s_alive;
    }
    ~TestDefinition() override { --s_alive; }
    VQRenderDefinition* Clone() const override {
        auto* copy = new TestDefinition(m_id, m_tagCode);
        copy->CopyBase(*this);
        copy->references = references;
        copy->SetRefCounted();
        return copy;
    }
    void CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) override {
        if ((m_flags & (flagWritten | flagVisited)) || !m_dictionary) return;
        VQRenderDefinition::CollectDependencies(walk, exclusions);
        for (int32_t id : references)
            if (VQRenderDefinition* d = m_dictionary->GetDefinition(id)) d->CollectDependencies(walk, exclusions);
    }
    void ApplyIdRemap(const VQMapDWordToDWord& idMap) override {
        if (!(m_flags & flagRemapPending)) return;
        VQRenderDefinition::ApplyIdRemap(idMap);
        for (int32_t& id : references) id = VQRemapId(idMap, id);
    }
    bool Render(VQRenderDisplayServices*, const VQRenderMatrix&, const VQRenderColorTransform*, bool,
                VQRasterFillStyle*, VQRasterFillStyle*) override {
        ++renders;
        return true;
    }
    std::vector<int32_t> references;
    int renders = 0;
    static int s_alive;
};

// A DefineFont2 with layout and no glyphs, stored in the dictionary: name and style in its
// header, then padding bytes to make bodies of different sizes.
inline VQRenderFontDef* AddFont(VQRenderDictionary* dictionary, int32_t id, const char16_t* name, bool bold = false,
                                bool italic = false, uint32_t padding = 10) {
    std::string utf8 = VQString(name).ToUtf8();
    Bytes body = {uint8_t(0x80 | (bold ? 0x01 : 0) | (italic ? 0x02 : 0)), 0, uint8_t(utf8.size())};
    body.insert(body.end(), utf8.begin(), utf8.end());
    PutU16(body, 0);
    body.resize(body.size() + padding, 0);
    auto* f = new VQRenderFontDef(id, dictionary, VQRenderFontDef::kTagFont2);
    f->SetTagBody(body.data(), uint32_t(body.size()));
    f->SetRefCounted();
    dictionary->SetDefinition(id, f);
    return f;
}
