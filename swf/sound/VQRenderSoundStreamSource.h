#pragma once
// VQRenderSoundStreamSource: what feeds a streaming sound channel, block by block: a
// timeline's streaming sound, as the clip that plays it keeps it. The channel calls it
// from two threads:
//  - the mixer's output thread, inside the mixer lock, fetches the next block whenever
//    the channel has played the one before (FetchStreamBlock); the source then answers
//    from what it prepared when the channel started and writes only its own block
//    definition and the channel's block fields;
//  - the player's thread asks for the frame the clip shows (to tell whether the clip
//    lags its sound) and hears when the mixer retires the channel without the clip
//    having dropped it first.
// The channel does not count the source: the source detaches the channel
// (VQRenderSoundChannelServices::DetachStream, under the mixer lock) before it goes.

#include <cstdint>

class VQRenderSoundChannelServices;

class VQRenderSoundStreamSource {
public:
    // Output thread: sets the channel's next block; false when there is none to give.
    virtual bool FetchStreamBlock(VQRenderSoundChannelServices& channel) = 0;
    // Player's thread: the frame (from 0) the clip shows.
    virtual int32_t GetClipFrame() const = 0;
    // Player's thread: the mixer retired the channel (its sound ended, or everything
    // was stopped); the source lets go of it.
    virtual void OnStreamChannelRetired(VQRenderSoundChannelServices& channel) = 0;

protected:
    ~VQRenderSoundStreamSource() = default;
};
