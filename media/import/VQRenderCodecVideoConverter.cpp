/*
 * Turns a video file into a video stream definition, its frames and a wrapper sprite that also
 * carries the sound. Convert counts the packets, settles the number of frames, and makes the
 * encoder and definitions; then one decoding loop compresses pictures as they arrive and gathers
 * the sound as PCM. The sound stream is built only after that loop, from the complete PCM. The
 * definitions enter the dictionary before the first picture is decoded, so each failure has to
 * leave through Fail, which has the target take them back.
 */
#include "media/import/VQRenderCodecVideoConverter.h"

#include <algorithm>
#include <cmath>

#include "foundation/io/VQMemoryFile.h"
#include "media/h263/VQRenderCodecH263Encoder.h"
#include "media/import/VQImportSoundStreamBuilder.h"
#include "media/import/VQMediaSourceReader.h"
#include "media/import/VQRenderCodecCapabilities.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {
constexpr uint32_t kCompressedGrowth = 0x10000;
constexpr uint32_t kSoundGrowth = 1u << 20;
constexpr uint8_t kCodecVP6 = 4;
}  // namespace

VQRenderCodecVideoConverter::VQRenderCodecVideoConverter()
    : m_compressed(std::make_unique<VQMemoryFile>(kCompressedGrowth)) {}

VQRenderCodecVideoConverter::~VQRenderCodecVideoConverter() = default;

void VQRenderCodecVideoConverter::SetSource(const VQString& path, int videoCodec, int qualityIndex, int soundCodec,
                                            int rateIndex) {
    m_path = path;
    m_videoCodec = videoCodec;
    m_qualityIndex = qualityIndex;
    m_soundCodec = soundCodec;
    m_requestedRateIndex = rateIndex;
}

void VQRenderCodecVideoConverter::SetTarget(VQRenderDictionary* dictionary, int32_t targetId, int32_t videoId,
                                            int32_t spriteId) {
    m_target.SetDictionary(dictionary);
    m_video = nullptr;
    m_sprite = nullptr;
    // A target id overrides both ids passed in. The sprite's search starts from the video's id,
    // because neither is in the dictionary yet.
    if (targetId != -1 && dictionary) {
        videoId = dictionary->FindFreeIdAfter(targetId);
        spriteId = dictionary->FindFreeIdAfter(videoId);
    }
    m_videoId = videoId;
    m_spriteId = spriteId;
}

int VQRenderCodecVideoConverter::ProbeFile(const VQString& path) {
    VQMediaSourceReader reader;
    if (!reader.Open(path)) return 0;
    return probeOpened | (reader.HasSound() ? probeHasSound : 0) | (reader.HasVideo() ? probeHasVideo : 0);
}

bool VQRenderCodecVideoConverter::Fail(const std::string& error) {
    // The text is copied first because callers pass the reader's own error string by reference,
    // and that string dies with m_reader below.
    m_error = error;
    m_target.TakeBack();
    m_video = nullptr;
    m_sprite = nullptr;
    m_encoder.reset();
    m_reader.reset();
    m_pcm.reset();
    return false;
}

bool VQRenderCodecVideoConverter::MakeDefinitions(int frameCount, int width, int height) {
    VQRenderDictionary* dictionary = m_target.GetDictionary();
    m_target.Reserve(m_videoId);
    m_target.Reserve(m_spriteId);
    m_video = new VQRenderVideoStreamDef(m_videoId, dictionary, frameCount, width, height);
    m_video->SetRefCounted();
    m_video->SetCodec(m_videoCodec == videoVP6 ? kCodecVP6 : kCodecSorenson);
    dictionary->SetDefinition(m_videoId, m_video);
    m_sprite = m_video->CreateWrapperSprite(dictionary, m_spriteId, m_spriteName, VQString(), VQRect(), VQRect(), false);
    if (!m_sprite) return Fail("the video's sprite cannot be made");
    // The sprite's rate is fixed point with 8 fraction bits: 25 frames a second become 6400, and
    // 29.97 become 7672.
    m_sprite->SetFrameRate(int32_t(m_frameRate * 256.0));
    return true;
}

// Needs an open reader and must run before the first ReadNext, since it sets the reader's plane
// size from the encoder's coded size. A quality index outside 0 to 4 leaves the encoder at its own
// settings.
bool VQRenderCodecVideoConverter::StartCompressor(int width, int height) {
    m_encoder = std::make_unique<VQRenderCodecH263Encoder>(int(std::lround(m_frameRate)));
    if (m_qualityIndex >= 0 && m_qualityIndex < 5) {
        const QualityStep& step = kQualitySteps[m_qualityIndex];
        m_encoder->SetQuantizer(step.quantizer);
        m_encoder->SetKeyFrameInterval(step.keyFrameInterval);
        m_encoder->SetBitRate(step.bitRate);
    }
    m_encoder->SetSourceSize(width, height);
    if (!m_encoder->Initialize(VQString())) return Fail("the video encoder does not take this picture size");
    // The decoded pictures go to the encoder as they come, YUV 4:2:0 at its coded size,
    // without a turn through 24-bit BGR; only the first is also made a BGR image.
    m_reader->SetPlanarOutput(m_encoder->GetCodedWidth(), m_encoder->GetCodedHeight());
    m_reader->SetPictureWanted(true);
    return true;
}

int VQRenderCodecVideoConverter::PlacePicture(double time) const {
    // A picture without a time follows the one before.
    if (!m_timed || time < 0) return m_lastSlot + 1;
    const double slot = std::round(time * m_frameRate);
    // At 25 frames a second, a picture at 0.49 s gives 12.25 and lands in frame 12. The comparison
    // is made in double, so a huge time becomes m_frameCount, which AddPicture passes over, and
    // does not overflow the int.
    return slot < double(m_frameCount) ? int(slot) : m_frameCount;
}

bool VQRenderCodecVideoConverter::AddPicture(double time) {
    // Counted before the picture is placed, so one that is passed over is not reported as missing.
    ++m_picturesRead;
    // A picture whose frame already shows one (a source that ran faster than the mean
    // for a while) is passed over; pictures beyond the counted frames have no place in
    // the definition.
    const int slot = PlacePicture(time);
    // Frames are filled in strictly rising order. If pictures fall on 3, 3 and 5, the second is
    // dropped and frame 4 stays empty.
    if (slot <= m_lastSlot || slot >= m_frameCount) return true;
    if (!m_firstFrame.IsValid()) {
        m_firstFrame.CopyFrom(m_reader->GetPicture());
        // One BGR picture is enough, so from here on the reader delivers planes only.
        m_reader->SetPictureWanted(false);
    }
    m_compressed->SetLength(0);
    m_compressed->Seek(0, 0);
    if (!m_encoder->EncodePlanes(m_reader->GetPlane(0), m_reader->GetPlane(1), m_reader->GetPlane(2),
                                 m_compressed.get()))
        return Fail("a picture cannot be compressed");
    auto* frame =
        new VQRenderVideoFrame(m_compressed->GetData(), uint32_t(m_compressed->GetLength()), m_videoId, slot);
    frame->SetRefCounted();
    m_video->AddFrameToTimeline(frame, slot, m_sprite);
    m_lastSlot = slot;
    ++m_framesAdded;
    // Pictures fill the first 95 percent: slot 49 of 100 frames reports 47.5. The rest is left for
    // the sound.
    if (!m_progress.Update(double(slot + 1) / double(m_frameCount) * 0.95 * 100.0)) return Fail("cancelled");
    return true;
}

bool VQRenderCodecVideoConverter::BuildSoundStream(int channels) {
    // A video without sound, or whose sound was dropped, succeeds here with a silent sprite.
    if (!m_pcm || m_pcm->GetLength() == 0) return true;
    VQImportSoundFormat format{channels, m_rateIndex};
    VQImportSoundStreamBuilder builder(m_progress, format, m_frameRate);
    const uint8_t* pcm = m_pcm->GetData();
    uint32_t length = uint32_t(m_pcm->GetLength());
    if (m_soundCodec == soundMP3) {
        if (builder.BuildMP3SoundStream(m_sprite, pcm, length)) return true;
        // Cancelling also makes the MP3 build return false, so it is checked before falling back;
        // otherwise a cancelled import would start again as ADPCM.
        if (m_progress.IsCancelled()) return Fail("cancelled");
        // An MP3 stream that cannot be made becomes ADPCM.
        m_soundCodec = soundADPCM;
    }
    if (!builder.BuildADPCMSoundStream(m_sprite, pcm, length))
        return Fail(m_progress.IsCancelled() ? "cancelled" : builder.GetError());
    return true;
}

bool VQRenderCodecVideoConverter::Convert() {
    m_progress.Restart();
    m_error.clear();
    m_target.Keep();
    m_video = nullptr;
    m_sprite = nullptr;
    m_firstFrame.Free();
    m_framesAdded = m_frameCount = m_missingFrames = m_picturesExpected = m_picturesRead = 0;
    m_lastSlot = -1;
    m_timed = false;
    m_soundIncomplete = false;
    m_pcm.reset();
    if (m_requestedRateIndex >= 0 && m_requestedRateIndex <= 3) m_rateIndex = m_requestedRateIndex;
    // This must come before MakeDefinitions, which writes the codec number from m_videoCodec.
    if (!VQRenderCodecCapabilities::IsVP6EncodingAvailable() && m_videoCodec == videoVP6) m_videoCodec = videoH263;

    m_reader = std::make_unique<VQMediaSourceReader>();
    m_reader->SetKeepCutShort(m_keepCutShort);
    if (!m_reader->Open(m_path)) return Fail(m_reader->GetError());
    if (!m_reader->HasVideo()) return Fail("the file has no video");
    m_frameRate = m_reader->GetFrameRate();
    int64_t videoPackets = 0, soundPackets = 0;
    if (!m_reader->CountPackets(videoPackets, soundPackets)) return Fail(m_reader->GetError());
    if (videoPackets == 0) return Fail("the file's video has no frames");
    // Frames the header declares but the file lacks stay empty at the end (and count as
    // missing); a file that lacks many is refused as truncated by the reader. Pictures
    // are placed by their times, so a source whose frame rate varies keeps its pictures
    // where they belong against the sound: the frames reach the last picture's time.
    const int64_t declared = m_reader->GetDeclaredFrames();
    m_picturesExpected = int(std::max(videoPackets, declared));
    m_frameCount = m_picturesExpected;
    m_timed = m_reader->GetLastPictureTime() >= 0;
    if (m_timed) {
        // The slot of the last picture, plus one for each declared frame the file lacks. At 25
        // frames a second, with a last picture at 3.96 s, 100 packets and 103 declared frames,
        // this is 99 + 3 = 102, so the definition gets 103 frames.
        const double lastSlot = std::round(m_reader->GetLastPictureTime() * m_frameRate) +
                                double(std::max<int64_t>(declared - videoPackets, 0));
        // The highest slot allowed is 65534, which makes 65535 frames. The check is done in
        // double, before the cast to int.
        if (lastSlot >= double(VQMediaSourceReader::kMaxFrames))
            return Fail("the video has more than " + std::to_string(VQMediaSourceReader::kMaxFrames) + " frames");
        m_frameCount = int(lastSlot) + 1;
    }

    const int channels = std::min(m_reader->GetSoundChannels(), 2);
    if (m_soundCodec == soundMP3 && !VQRenderCodecCapabilities::CanEncodeMP3(kImportSoundRates[m_rateIndex], channels))
        m_soundCodec = soundADPCM;
    m_reader->SelectStreams(true, m_reader->HasSound());
    m_reader->SetSoundOutput(kImportSoundRates[m_rateIndex], channels);
    if (!m_reader->OpenDecoders()) return Fail(m_reader->GetError());
    m_soundIncomplete = m_reader->IsSoundDropped();
    // When the sound was dropped m_pcm stays null; the loop below then ignores sound events, and
    // the video is finished without sound.
    if (m_reader->HasSound() && !m_soundIncomplete) m_pcm = std::make_unique<VQMemoryFile>(kSoundGrowth);

    // The encoder comes first, so a picture size it refuses fails before anything is put in the
    // dictionary.
    if (!StartCompressor(m_reader->GetWidth(), m_reader->GetHeight()) ||
        !MakeDefinitions(m_frameCount, m_reader->GetWidth(), m_reader->GetHeight()))
        return false;
    for (;;) {
        VQMediaSourceReader::Event event = m_reader->ReadNext();
        if (event == VQMediaSourceReader::eventEnd) break;
        if (event == VQMediaSourceReader::eventError) return Fail(m_reader->GetError());
        if (event == VQMediaSourceReader::eventPicture) {
            if (!AddPicture(m_reader->GetPictureTime())) return false;
        } else if (m_pcm) {
            const std::vector<int16_t>& sound = m_reader->GetSound();
            m_pcm->Write(sound.data(), uint32_t(sound.size() * 2));
        }
    }
    // Pictures the file declares that its decoder did not deliver.
    m_missingFrames = std::max(m_picturesExpected - m_picturesRead, 0);
    // The sound of a file cut short ends with it.
    if (m_reader->IsCutShort() && m_reader->HasSound()) m_soundIncomplete = true;
    // Neither is needed for the sound stream, so their memory is released before it is built. The
    // reader's last use is the check for a cut-short file above.
    m_encoder.reset();
    m_reader.reset();
    if (!BuildSoundStream(channels)) return false;
    m_pcm.reset();
    // Called only once the sound is in place, as a failure up to this point still has to take the
    // definitions back.
    m_target.Keep();
    m_progress.Finish();
    return true;
}
