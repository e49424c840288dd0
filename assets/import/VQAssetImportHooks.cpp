/*
 * Decides what kind of source a file needs and makes that source, through two tables indexed by
 * kind. VQChooseImportSource tries the movie extension, the video probe, the audio probe and the
 * image check in that order, and the first to recognise the file settles it, even if the answer is
 * a refusal. The kind it finds is then passed to VQCreateImportSource. Both tables are global, so
 * a replaced entry affects all later imports until the previous one is put back.
 */
#include "assets/import/VQAssetImportHooks.h"

#include "assets/library/VQAssetPaths.h"
#include "assets/media/VQAssetMediaText.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceImage.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/source/VQCAssetSourceSound.h"
#include "assets/source/VQCAssetSourceVideo.h"

namespace {
VQCAssetSource* MakeMovieSource() { return new VQCAssetSourceSWF; }
VQCAssetSource* MakeBlobSource() { return new VQCAssetSourceBlob; }
VQCAssetSource* MakeImageSource() { return new VQCAssetSourceImage; }
VQCAssetSource* MakeVideoSource() { return new VQCAssetSourceVideo; }
VQCAssetSource* MakeSoundSource() { return new VQCAssetSourceSound; }
int32_t ProbeVideo(const VQString& path) { return VQCAssetSourceVideo::ProbeFile(path); }
int32_t ProbeAudio(const VQString& path) { return VQCAssetSourceSound::ProbeFile(path); }

// The position is the kind, so the order must follow VQImportSourceKind: video and sound come
// before image.
VQImportSourceFactory g_factories[int(VQImportSourceKind::kCount)] = {
    &MakeMovieSource, &MakeBlobSource, &MakeVideoSource, &MakeSoundSource, &MakeImageSource};
VQImportProbe g_probes[int(VQImportProbeKind::kCount)] = {&ProbeVideo, &ProbeAudio};

int32_t Probe(VQImportProbeKind kind, const VQString& path) {
    VQImportProbe probe = g_probes[int(kind)];
    // A missing probe answers 0, the same as not recognised, so the choice moves on to the next
    // check.
    return probe ? probe(path) : 0;
}

VQImportChoice Found(VQImportSourceKind kind) { return {true, kind, 0}; }
// The kind is only a filler here; with found false it means nothing.
VQImportChoice Refused(uint32_t messageId) { return {false, VQImportSourceKind::kMovie, messageId}; }
}  // namespace

VQImportProbe VQSetImportProbe(VQImportProbeKind kind, VQImportProbe probe) {
    // The kind is used as an index without a check, so it must be below kCount.
    VQImportProbe previous = g_probes[int(kind)];
    g_probes[int(kind)] = probe;
    return previous;
}

VQImportSourceFactory VQSetImportSourceFactory(VQImportSourceKind kind, VQImportSourceFactory factory) {
    VQImportSourceFactory previous = g_factories[int(kind)];
    g_factories[int(kind)] = factory;
    return previous;
}

VQCAssetSource* VQCreateImportSource(VQImportSourceKind kind) {
    VQImportSourceFactory factory = g_factories[int(kind)];
    return factory ? factory() : nullptr;
}

VQImportChoice VQChooseImportSource(const VQString& path, bool toFolder) {
    using namespace VQImportProbeFlag;
    if (VQCAssetSource::IsSWFFile(path)) {
        // Only a file that begins as a movie is taken for one.
        if (!VQCAssetSourceSWF::HasMovieSignature(VQAssetNativePath(path)))
            return Refused(VQAssetMediaText::kMovieUnreadable);
        return Found(toFolder ? VQImportSourceKind::kMovieBlob : VQImportSourceKind::kMovie);
    }
    const int32_t video = Probe(VQImportProbeKind::kVideo, path);
    // A positive answer is final and the audio probe is not asked. Flags 5 (opened, video) give a
    // video and 3 (opened, audio) a sound, while 4 (a video stream, not opened) is refused as
    // unreadable. A file with both streams, 7, is a video.
    if (video > 0) {
        if ((video & kOpened) && (video & kVideo)) return Found(VQImportSourceKind::kVideo);
        if ((video & kOpened) && (video & kAudio)) return Found(VQImportSourceKind::kSound);
        return Refused(VQAssetMediaText::kVideoUnreadable);
    }
    const int32_t audio = Probe(VQImportProbeKind::kAudio, path);
    // Reached only when the video probe did not recognise the file. Here too a recognised file
    // without an opened audio stream is refused and not tried as an image.
    if (audio > 0) {
        if ((audio & kOpened) && (audio & kAudio)) return Found(VQImportSourceKind::kSound);
        return Refused(VQAssetMediaText::kAudioUnreadable);
    }
    if (VQCAssetSource::IsImageFile(path)) return Found(VQImportSourceKind::kImage);
    return Refused(VQAssetMediaText::kFileNotSupported);
}
