#pragma once
// VQRenderSpriteDef (DefineSprite, tag 39): a timeline of frames. Every movie's root
// timeline is a sprite stored under id -1 in its dictionary; library symbols are sprites
// too. Body: u16 (SWF) or the common header (document), u16 frame count, in document mode
// a record 1026 (u32 frame rate) and a record 1027 (u32 options), then each frame's tags,
// label, stream block and ShowFrame, and End.
//
// The declared frame count is the timeline's length; frames are made as content reaches
// them, so a bogus count costs nothing until tags fill it. A SWF body read from a movie
// goes by its tags, not by its header, as players do: it has as many frames as it closes
// with ShowFrame (at least one); tags after the last ShowFrame are its tail, which a clip
// runs once when it steps past its last frame without looping; and only a body that ends
// with End loops (one cut short waits at its last frame for frames that never come).

#include <memory>
#include <set>
#include <vector>

#include "swf/core/VQRenderDefinition.h"
#include "swf/timeline/VQRenderFrame.h"

class VQRenderActionObject;  // the script engine's value: only pointers cross here
class VQRenderDoInitAction;
class VQRenderPlayerServices;
class VQRenderSoundStreamBlock;
class VQRenderSoundChannelServices;
class VQRenderVideoStreamDef;
class VQStringList;

class VQRenderSpriteDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderSpriteDef)
public:
    static constexpr int32_t kTagCode = 39;
    static constexpr uint32_t kOptionPlayerFlag = 0x1;      // read by the player
    static constexpr uint32_t kOptionSymbolsFirst = 0x2;    // write exported symbols before frame 1
    static constexpr int32_t kFrameRateTag = 1026;          // document records
    static constexpr int32_t kOptionsTag = 1027;

    VQRenderSpriteDef();
    VQRenderSpriteDef(int32_t id, int frameCount, VQRenderDictionary* dictionary);
    ~VQRenderSpriteDef() override;

    // ---- frames ----
    int GetFrameCount() const { return m_frameCount; }
    // Deletes all frames and declares n empty ones; the current frame becomes 0.
    void SetFrameCount(int count);
    void DeleteFrames();
    // The frame at the index (made when needed); null outside 0..count-1.
    VQRenderFrame* GetFrame(int index);
    // The frame when it holds anything; null for an empty or out-of-range frame.
    const VQRenderFrame* PeekFrame(int index) const;
    int GetCurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(int index) { m_currentFrame = index; }
    void NextFrame() { ++m_currentFrame; }
    // While a SWF body is read, frames past the declared count are kept; the end of the
    // read makes every frame a ShowFrame closed part of the timeline.
    void BeginReadingFrames() { m_framesOpen = true; }
    void EndReadingFrames(bool endSeen);
    // False for a body read without its End: its clips never loop.
    bool CanLoop() const { return m_canLoop; }
    // The tags after the last ShowFrame; null when there are none.
    VQRenderFrame* GetTailFrame() const;
    // Runs the tail (placements and actions) as part of the last frame; false without one.
    bool ExecuteTailFrame(VQRenderDisplayServices* displayObject);
    // Appends to the current frame (the frame references the tag); without a current
    // frame the tag is deleted (when unreferenced) and the result is false.
    bool AddControlTag(VQRenderControlTag* tag);
    // The current frame keeps the block; the first block of the sprite is flagged and its
    // frame becomes the stream's start. Without a current frame the block is deleted.
    void AddSoundStreamBlock(VQRenderSoundStreamBlock* block);
    VQRenderSoundStreamBlock* GetSoundStreamBlock(int index) const;
    int GetStreamStartFrame() const { return m_streamStartFrame; }
    // Prepares a stream channel to start at a frame; the frame the stream starts from, or -1.
    int GatherStreamBlocks(VQRenderSoundChannelServices* channel, int frameIndex, int64_t latency) const;
    // The first frame labelled with the text, ignoring case; -1 when none.
    int FindFrameByLabel(const VQString& label) const;
    bool ExecuteFrameActions(VQRenderDisplayServices* displayObject, int index);
    // Executes frames from+1 .. target, actions only on the target; target, or -1 without frames.
    int ReplayFrames(VQRenderDisplayServices* displayObject, int target, int from);

    int32_t GetFrameRate() const { return m_frameRate; }
    void SetFrameRate(int32_t rate) { m_frameRate = rate; }
    uint32_t GetOptions() const { return m_options; }
    void SetOptions(uint32_t options) { m_options = options; }

    // ---- init actions ----
    // Binds the DoInitAction that defines this symbol's class (the sprite references it).
    void SetInitAction(VQRenderDoInitAction* tag);
    // The own init action; else the first DoInitAction of frame 1; else null.
    VQRenderDoInitAction* GetInitAction() const;
    // Runs the init action on the movie root once per player; false without a root or player.
    bool RunInitAction(VQRenderDisplayServices* movieRoot);
    // The constructor a player's scripts registered for this symbol (Object.registerClass),
    // null without a player or registration; setting null takes the registration away.
    VQRenderActionObject* GetRegisteredClass(const VQRenderPlayerServices* player) const;
    void SetRegisteredClass(VQRenderPlayerServices* player, const VQRenderActionObject* constructor);
    bool AddInitActionTo(VQRenderSpriteDef* root);
    bool MoveInitActionsFrom(VQRenderSpriteDef* other, VQRenderDictionary* dictionary, bool keepOwnClasses,
                             bool onlyMarked);
    void RemoveInitActionsFor(int32_t id);
    void RemoveOwnClassInitActions();
    // Binds the DoInitActions and VideoFrames of every frame to their definitions.
    void ResolveFrameTags();
    // Binds one tag of a frame: a DoInitAction becomes its target sprite's init action, a
    // VideoFrame is indexed by its stream.
    static void AttachFrameTag(VQRenderControlTag* tag, VQRenderDictionary* dictionary);
    void CountNestedFrames(int& maxFrames, int& totalFrames, VQRenderDictionary* dictionary);
    bool IsOwnClassPackage() const;

    // ---- symbol classification (frame 1) ----
    VQRenderVideoStreamDef* GetSingleVideo() const;
    bool IsSingleImage() const;
    bool IsVideoOnly() const;
    bool FitFirstPlacement(const VQRect& content, const VQRect& target);

    // ---- definition ----
    static constexpr int32_t kInitActionProperty = 10100;

    void Serialize(VQArchive& archive) override;
    void OnUnknownTag(VQArchive& archive, int32_t tagId, uint32_t tagLength) override;
    // Restores the init action (property 10100).
    void ApplyUndo(VQUndoData* entry) override;
    VQRenderSpriteDef* CreateWrapperSprite(VQRenderDictionary* dictionary, int32_t spriteId, const VQString& name,
                                           const VQString& linkageName, const VQRect& bounds, const VQRect& targetRect,
                                           bool downscale) override;
    VQRenderDefinition* Clone() const override;
    void ApplyIdRemap(const VQMapDWordToDWord& idMap) override;
    void DetachAsset(int32_t assetKey) override;
    void ReplaceClassPrefix(const char* narrowPrefix, const VQString& widePrefix) override;
    void CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) override;

    // ---- root timeline writers (SWF mode) ----
    void WriteFrames(VQArchive& archive);
    void WriteFramesSymbolsFirst(VQArchive& archive);
    void WriteFramesWithPreloader(VQArchive& archive);
    void WritePendingDefinitions(VQArchive& archive, VQLitePtrList& walk);
    static void WriteExportAssets(VQArchive& archive, VQRenderDefinition* definition);
    void WriteSpriteBody(VQArchive& archive);

private:
    void ReadBody(VQArchive& archive);
    // The dictionary this sprite resolves ids in: its own, else the archive's context.
    VQRenderDictionary* ResolveDictionary(VQArchive& archive) const;
    // Writes one tag after the definitions it needs.
    void WriteTagWithDependencies(VQArchive& archive, VQRenderControlTag* tag, VQLitePtrList& walk);
    void CollectTagDependencies(VQRenderControlTag* tag, VQLitePtrList& walk);
    // The ExportAssets that follow a definition just written.
    void WriteExportsOf(VQArchive& archive, VQRenderDefinition* definition);
    void CollectExportedSymbols(VQLitePtrList& walk, bool symbolsFirst);
    // The definitions the frames' tags need, directly or through other definitions (found
    // without writing anything; the walk marks are cleared again).
    std::set<VQRenderDefinition*> DefinitionsFramesReach();
    // Writes every definition of the dictionary not yet written, except those in skip.
    void WriteRemainingDefinitions(VQArchive& archive, VQLitePtrList& walk,
                                   const std::set<VQRenderDefinition*>* skip = nullptr);
    VQRenderDictionary* m_readingDictionary = nullptr;
    int64_t m_readEnd = 0;  // while reading: where the body's tag ends

    int32_t m_frameRate = 0;
    int m_currentFrame = -1;
    int m_frameCount = 0;
    std::vector<std::unique_ptr<VQRenderFrame>> m_frames;  // made up to the last frame used
    VQRenderDoInitAction* m_initAction = nullptr;           // referenced
    int m_streamStartFrame = -1;
    bool m_endSeen = false;
    bool m_framesOpen = false;  // reading a SWF body: frames past the count are kept
    bool m_canLoop = true;
    std::unique_ptr<VQRenderFrame> m_tailFrame;
    uint32_t m_options = 0;
};
