// The ways a movie gets into the player: a dictionary the host holds, movie bytes or a
// file of the host, a resource of the program, a movie that a script asks for by url
// (into a level or a clip), and an empty movie.
//
// Script-chosen urls are confined: a plain relative name below the folder of the movie
// that asks (never an absolute path, "..", or a scheme); only regular files up to a size
// cap are read. A load that fails keeps what was there and says so to the caller.

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "foundation/io/VQFileAccess.h"
#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"
#include "player/core/VQMovieDictionary.h"
#include "player/core/VQPlayerFrameClock.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "script/builtins/VQRenderActionGlobal.h"
#include "script/exec/VQRenderActionContext.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
// The host timer's period for a frame rate (8.8): eight ticks a frame, never 0 ms.
int64_t HostPeriodOf(int32_t frameRate) {
    // A rate of zero or less has no usable period, so an eighth of the clock's unrated period
    // stands in for it.
    if (frameRate <= 0) return std::max<int64_t>(1, VQPlayerFrameClock::kUnratedPeriod / 8);
    // One second in 8.8 units is 256000, and an eighth of that is 32000. For 12 frames a second
    // the rate is 3072 and the result 10 ms, against a frame of about 83 ms. Rates above 32000
    // would divide to 0 and are raised to 1.
    return std::max<int64_t>(1, 32000 / frameRate);
}

// "folder/name.swf" of a path: what _url may show of a movie's place.
VQString ShortName(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return VQString::FromUtf8(path);
    // The second search starts left of the last slash, so "/a/b/c.swf" gives "b/c.swf". With the
    // only slash at 0, slash - 1 would wrap round and find the same slash again; the guard keeps
    // "/c.swf" whole.
    const size_t before = slash == 0 ? std::string::npos : path.rfind('/', slash - 1);
    return VQString::FromUtf8(path.substr(before == std::string::npos ? 0 : before + 1));
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A bare "a.swf" gives ".", "x/a.swf" gives "x", and "/a.swf" gives "/" rather than an empty
    // string.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// The real path of a folder, or empty.
std::string RealFolder(const std::string& folder) {
    char buffer[PATH_MAX];
    // realpath fails for a folder that does not exist or cannot be reached; ReadConfinedFile takes
    // the empty result as a refusal.
    return ::realpath(folder.c_str(), buffer) ? std::string(buffer) : std::string();
}
}  // namespace

// ---- reading ----

VQRenderDictionary* VQRenderer::ReadMovie(const uint8_t* bytes, size_t size, const VQString& url, int readLevel,
                                          bool tellView, int* version) {
    // Turns bytes into a dictionary, or returns null for empty, oversized or unreadable input. On
    // success the caller owns one reference and must release it; no level or clip is touched here,
    // so a failed read leaves the stage as it was.
    if (!bytes || size == 0 || size > size_t(kMaxMovieFileSize)) return nullptr;
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSpriteDef* root = dictionary->GetRootSprite();
    dictionary->SetSourceName(url);
    VQRenderSWFFilter reader;
    const bool ok = reader.LoadMemory(bytes, uint32_t(size), readLevel, tellView ? this : nullptr, dictionary, root, false);
    if (!ok || !dictionary->GetRootSprite()) {
        dictionary->Release();
        return nullptr;
    }
    // Only a level 0 movie sets the player's movie version. Clip loads pass -1 and so never change
    // it.
    if (readLevel == 0) m_movieVersion = reader.GetVersion();
    if (version) *version = reader.GetVersion();
    return dictionary;
}

bool VQRenderer::ReadConfinedFile(const std::string& path, const std::string& folder, std::vector<uint8_t>& bytes) {
    // The file must lie below the folder after every link is followed.
    const std::string realFolder = RealFolder(folder);
    // Only the parent folder is resolved here; a link at the file name itself is refused by
    // O_NOFOLLOW at the open below.
    const std::string realParent = RealFolder(FolderOf(path));
    // The added slash makes the prefix end at a folder boundary: with "/m/films" as the folder,
    // "/m/films/sub" passes but "/m/films2" does not. A folder that could not be resolved refuses
    // the read.
    if (realFolder.empty() || realParent.empty() ||
        (realParent != realFolder && realParent.rfind(realFolder + "/", 0) != 0))
        return false;
    // Never blocking on a FIFO or a device, and never following a link at the name itself.
    const int fd = VQOpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat info {};
    // The size is taken from the open descriptor, so it belongs to the very file that is read even
    // if the name is changed meanwhile.
    const bool ok = ::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size <= kMaxMovieFileSize;
    if (ok) {
        bytes.resize(size_t(info.st_size));
        size_t done = 0;
        // read may return fewer bytes than asked for, so it is repeated from where it stopped
        // until the buffer is full or nothing more comes.
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        // Cuts off the part that was never filled, as when the file shrank after fstat. If nothing
        // was read, the buffer is empty and the result is false.
        bytes.resize(done);
    }
    ::close(fd);
    return ok && !bytes.empty();
}

// ---- levels ----

void VQRenderer::RemoveLevel(int level) {
    // A level that shows nothing is left alone, so callers need not check first.
    if (VQPlayerDisplayObject* instance = GetLevelInstance(level)) instance->Remove(false, true);
}

void VQRenderer::RemoveAllLevelsButBackground() {
    m_levels->ForEachByDepth([](VQPlayerDisplayObject& level) {
        if (level.GetDepth() > kBackgroundDepth) level.Remove(false, true);
    });
}

// Clears what the old movie left running before its clip goes: sounds, listeners, queued calls,
// the context's stack and intervals. Script state is reset last, once the base movie is gone.
// Other levels stay; callers that want them gone remove them separately.
void VQRenderer::ResetForLevelZero() {
    EmptyRemovedInstances();
    StopAllSounds();
    ClearBuiltinListeners();
    m_pendingCalls.RemoveAll();
    GetContext().GetStack().RemoveAllNodes();
    DeleteAllIntervals();
    if (VQPlayerMovieClip* base = m_baseMovie) {
        // The clip is still used after Remove, for its character id and Unload, so a reference is
        // held across these steps.
        VQRenderActionObject hold(base);
        base->GetChildren().RemoveAllWith(false, false);
        base->Remove(false, false);
        if (base->GetCharacterId() == -1) base->Unload();
        // Drops calls queued while the children and the clip were being removed, which would
        // otherwise run against the next movie.
        m_pendingCalls.RemoveAll();
        m_baseMovie = nullptr;
    }
    EmptyRemovedInstances();
    ResetScriptState();
}

// Shows a sprite of the dictionary at a level and returns its clip, or null if the character is
// missing or is no sprite. A movie clip already at the level is reused and given the new content;
// otherwise a new one is created and inserted.
VQPlayerMovieClip* VQRenderer::PlaceLevel(int level, VQRenderDictionary* dictionary, int32_t characterId) {
    if (!dictionary) return nullptr;
    VQRenderDefinition* definition = dictionary->GetDefinition(characterId);
    if (!VQDynamicCast<VQRenderSpriteDef>(definition)) return nullptr;
    if (auto* existing = dynamic_cast<VQPlayerMovieClip*>(GetLevelInstance(level))) {
        existing->SetDictionary(dictionary);
        existing->RegisterMovieRoot();
        existing->SetDefinition(definition);
        existing->Placement().SetCharacterId(characterId);
        existing->UpdateAll();
        return existing;
    }
    // A level has no parent clip, and its number serves as its depth.
    VQRenderPlaceObject placement(characterId, level, VQRenderMatrix());
    VQPlayerMovieClip* clip = CreateMovieClip(nullptr, placement, dictionary);
    if (!clip) return nullptr;
    VQRenderActionObject hold(clip);
    clip->RegisterMovieRoot();
    // Level 2 gets the name "_level2".
    clip->SetName(VQString::Formatted(u"_level%d", level));
    clip->SetDepth(level);
    clip->SetDefinition(definition);
    clip->Placement().SetCharacterId(characterId);
    m_levels->Insert(clip);
    clip->UpdateAll();
    clip->Invalidate(false);
    return clip;
}

VQPlayerMovieClip* VQRenderer::LoadDictionaryIntoLevel(int level, VQRenderDictionary* dictionary, int32_t frameRate) {
    if (!dictionary) return nullptr;
    // The level about to be cleared may hold the last other reference to this same dictionary, so
    // one is taken first and given back at the end.
    dictionary->AddRef();
    if (level > 0) RemoveLevel(level);
    if (level == 0) ResetForLevelZero();
    auto* root = VQDynamicCast<VQRenderSpriteDef>(dictionary->GetDefinition(-1));
    if (root) {
        root->SetFrameRate(frameRate);
    } else {
        // A dictionary without a sprite under -1, the id used for a movie's root, gets a new one
        // so that there is something to place.
        root = new VQRenderSpriteDef(-1, 1, dictionary);
        root->SetRefCounted();
        root->SetFrameRate(frameRate);
        root->SetLinkageName(u"__VQBaseMovie__");
        dictionary->SetDefinition(-1, root);
    }
    m_hostTimerPeriod = HostPeriodOf(frameRate);
    VQPlayerMovieClip* clip = PlaceLevel(level, dictionary);
    m_baseMovie = clip;
    ApplyVersion(clip);
    if (m_host.levelLoaded && m_host.cookie) m_host.levelLoaded(m_host.cookie, level);
    ResetScriptState();
    dictionary->Release();
    return clip;
}

// The steps after a movie by url or from memory has been read: the level is replaced
// and the new movie starts.
void VQRenderer::StartLevelMovie(int level, VQRenderDictionary* dictionary, const VQString& url, int64_t bytes,
                                 int version) {
    // The old content goes only now, after the callers have read the new movie, so a movie that
    // cannot be read never costs the level its picture.
    if (level > 0) RemoveLevel(level);
    if (level == 0) {
        ResetForLevelZero();
        RemoveAllLevelsButBackground();
        EmptyRemovedInstances();
    }
    // The host timer follows the movie at level 0; movies at higher levels leave its period alone.
    if (auto* root = dictionary->GetRootSprite(); root && level == 0) m_hostTimerPeriod = HostPeriodOf(root->GetFrameRate());
    VQPlayerMovieClip* clip = PlaceLevel(level, dictionary);
    // Without a clip nothing is started and the host gets no levelLoaded call.
    if (!clip) return;
    clip->SetUrl(&url);
    ApplyVersion(clip);
    // Versions 1 to 5 are marked. Version 0 means that none was read, as for an empty movie or a
    // dictionary from the host, and sets no mark.
    if (version > 0 && version < 6) clip->m_clipFlags |= VQPlayerMovieClip::kOldMovieRoot;
    clip->m_displayFlags |= VQPlayerDisplayObject::kLoadPending;
    clip->m_displayFlags &= ~VQPlayerDisplayObject::kLoading;
    clip->Play();
    // The whole movie is already in memory, so loaded and total are equal from the start.
    clip->m_bytesLoaded = clip->m_bytesTotal = bytes;
    if (level == 0) m_baseMovie = clip;
    // A level loaded in a tick whose frame is due plays its first frame a period later.
    if (level > 0)
        if (auto* clock = dynamic_cast<VQPlayerFrameClock*>(clip->GetFrameClock());
            clock && clock->IsReady() && clock->GetDue() == m_currentTime)
            clock->SetDue(clock->GetDue() + clock->GetPeriod());
    // The root's init action runs once the clip is placed and has its url and flags; the host is
    // told after that.
    if (VQRenderSpriteDef* root = dictionary->GetRootSprite()) root->RunInitAction(clip);
    if (m_host.levelLoaded && m_host.cookie) m_host.levelLoaded(m_host.cookie, level);
}

namespace {

// The Designer's report of a movie load (level 0, teal) with the url as the script gave it
// and, for a level, its number; nothing without a receiver.
void ReportMovieLoad(const char16_t* format, const VQString& url, int level) {
    if (!VQOutput::IsEnabled(VQOutput::kLevelTrace)) return;
    // Clip loads pass -1 and a format that takes only the url; levels pass a format that takes the
    // number too.
    if (level >= 0)
        WriteOutputMessage(VQOutput::kLevelTrace, VQOutput::kColourTeal, format, url.c_str(), uint32_t(level));
    else WriteOutputMessage(VQOutput::kLevelTrace, VQOutput::kColourTeal, format, url.c_str());
}

}  // namespace

// The dictionary comes from one of three places: a new empty movie, the host's provider, or a file
// in the confined folder. Each branch leaves one reference in the local variable, released after
// StartLevelMovie. Failures return before that call, so the level keeps its content.
bool VQRenderer::LoadMovieIntoLevel(const VQString& url, int level) {
    VQRenderDictionary* dictionary = nullptr;
    int64_t bytes = 0;
    int version = 0;
    if (url.IsEmpty()) {
        // unloadMovieNum: the level shows an empty movie.
        int32_t rate = 12 << 8;
        // The empty movie keeps the frame rate of the one it replaces; 12 << 8 is 12 frames a
        // second in 8.8, used when the level has no sprite.
        if (VQPlayerDisplayObject* old = GetLevelInstance(level))
            if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(old->GetDefinition())) rate = sprite->GetFrameRate();
        dictionary = VQNewMovieDictionary(rate);
    } else if (m_host.dictionaryProvider && m_host.cookie &&
               (dictionary = m_host.dictionaryProvider(m_host.cookie, url)) != nullptr) {
        ReportMovieLoad(VQOutputText::kReloadingMovieAtLevel, url, level);
        // Balances the Release at the end, so the reference count the host's dictionary came with
        // is unchanged by this method.
        dictionary->AddRef();
        // No file size is known here; 1 of 1 makes the movie count as fully loaded.
        bytes = 1;
    } else {
        ReportMovieLoad(VQOutputText::kLoadingMovieAtLevel, url, level);
        // The folder set for the current request comes first, and the base folder is used when
        // there is none.
        const std::string folder = m_requestFolder.empty() ? m_baseFolder : m_requestFolder;
        const std::string path = ConfineUrl(url, folder);
        std::vector<uint8_t> data;
        // The url is checked twice: ConfineUrl judges the text and gives an empty path for a
        // refusal, then ReadConfinedFile checks where the folders really lead.
        if (path.empty() || !ReadConfinedFile(path, folder, data)) return false;
        dictionary = ReadMovie(data.data(), data.size(), VQString::FromUtf8(path), level, level == 0, &version);
        if (!dictionary) return false;
        bytes = int64_t(data.size());
        // Only a dictionary read from a file is announced; one from the provider is known to the
        // host already.
        if (m_host.dictionaryLoaded && m_host.cookie) m_host.dictionaryLoaded(m_host.cookie, dictionary);
    }
    StartLevelMovie(level, dictionary, url, bytes, version);
    dictionary->Release();
    return true;
}

bool VQRenderer::LoadMovieIntoClip(const VQString& url, VQPlayerMovieClip* clip) {
    if (!clip) return false;
    // Unloading and host callbacks run below while the clip is still needed, so it is held until
    // the method returns.
    VQRenderActionObject hold(clip);
    VQRenderDictionary* dictionary = nullptr;
    int64_t bytes = 0;
    std::string path;
    if (m_host.dictionaryProvider && m_host.cookie &&
        (dictionary = m_host.dictionaryProvider(m_host.cookie, url)) != nullptr) {
        ReportMovieLoad(VQOutputText::kReloadingMovie, url, -1);
        dictionary->AddRef();
        bytes = 1;
    } else {
        ReportMovieLoad(VQOutputText::kLoadingMovie, url, -1);
        const std::string folder = m_requestFolder.empty() ? m_baseFolder : m_requestFolder;
        path = ConfineUrl(url, folder);
        std::vector<uint8_t> data;
        if (!path.empty() && ReadConfinedFile(path, folder, data)) {
            // Read level -1 and no view: a movie inside a clip changes neither the player's movie
            // version nor the view.
            dictionary = ReadMovie(data.data(), data.size(), VQString::FromUtf8(path), -1, false);
            bytes = int64_t(data.size());
        }
    }
    // Loading is over whether or not it worked, so the flag is cleared before the result is looked
    // at.
    clip->m_displayFlags &= ~VQPlayerDisplayObject::kLoading;
    if (!dictionary) {
        // The clip keeps showing what it showed.
        clip->Invalidate(false);
        return false;
    }
    clip->m_bytesLoaded = clip->m_bytesTotal = bytes;
    // The old content is unloaded while the clip still has its old dictionary and definition; only
    // then are the new ones set.
    clip->Unload();
    clip->SetDictionary(dictionary);
    clip->SetDefinition(dictionary->GetDefinition(-1));
    clip->Placement().SetCharacterId(-1);
    clip->RegisterMovieRoot();
    clip->SetUrl(&url);
    clip->m_displayFlags |= VQPlayerDisplayObject::kLoadPending;
    clip->Play();
    clip->UpdateAll();
    clip->Invalidate(false);
    if (m_host.dictionaryLoaded && m_host.cookie) m_host.dictionaryLoaded(m_host.cookie, dictionary);
    dictionary->Release();
    return true;
}

bool VQRenderer::LoadMovieFromMemory(VQRect* frameRect, uint32_t resourceId, const char16_t* resourceType, int level,
                                     VQPlayerMovieClip** instance, bool fitView) {
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSpriteDef* root = dictionary->GetRootSprite();
    VQRenderSWFFilter reader;
    if (!reader.LoadFromResource(resourceId, resourceType, level, level == 0 ? this : nullptr, dictionary, root, false)) {
        dictionary->Release();
        return false;
    }
    // Written only after a successful load, so on failure the caller's rectangle is unchanged.
    if (frameRect) *frameRect = reader.GetFrameRect();
    const VQString url(u"Memory");
    StartLevelMovie(level, dictionary, url, int64_t(reader.GetInputLength()), reader.GetVersion());
    dictionary->Release();
    // StartLevelMovie returns nothing, so the clip is looked up at its level; the result is null
    // if none was placed.
    if (instance) *instance = dynamic_cast<VQPlayerMovieClip*>(GetLevelInstance(level));
    if (level == 0 && fitView) {
        const VQRect& frame = reader.GetFrameRect();
        // Movie frames are measured in twips, 20 to a pixel: a right edge of 11000 becomes 550.
        SetViewRect(VQRect(frame.left / 20, frame.top / 20, frame.right / 20, frame.bottom / 20), true);
    }
    return true;
}

bool VQRenderer::LoadMovieBytes(const uint8_t* bytes, size_t size, const VQString& url, int level) {
    int version = 0;
    VQRenderDictionary* dictionary = ReadMovie(bytes, size, url, level, level == 0, &version);
    if (!dictionary) return false;
    StartLevelMovie(level, dictionary, url, int64_t(size), version);
    dictionary->Release();
    return true;
}

bool VQRenderer::LoadMovieFile(const std::string& path, int level) {
    std::vector<uint8_t> bytes;
    // The host names this path itself, so it is not tied to a folder; the regular-file rule and
    // the size cap still apply.
    if (!VQReadRegularFile(path, uint64_t(kMaxMovieFileSize), bytes)) return false;
    // The first file opened sets the folder that script urls are confined to, unless one was set
    // before. Later files do not move it.
    if (m_baseFolder.empty()) m_baseFolder = FolderOf(path);
    int version = 0;
    VQRenderDictionary* dictionary =
        ReadMovie(bytes.data(), bytes.size(), VQString::FromUtf8(path), level, level == 0, &version);
    if (!dictionary) return false;
    // The clip's url shows just the last folder and the name, while the dictionary keeps the full
    // path as its source name.
    StartLevelMovie(level, dictionary, ShortName(path), int64_t(bytes.size()), version);
    dictionary->Release();
    return true;
}

// Puts a blank movie at a level for the host to fill. Unlike StartLevelMovie it neither calls Play
// nor tells the host that a level was loaded.
void VQRenderer::CreateEmptyLevel(int level, int32_t frameRate, VQRenderDictionary** dictionaryOut,
                                  VQRenderSpriteDef** spriteOut, VQPlayerMovieClip** instanceOut) {
    if (level > 0) RemoveLevel(level);
    if (level == 0) {
        ResetForLevelZero();
        RemoveAllLevelsButBackground();
    }
    VQRenderDictionary* dictionary = VQNewMovieDictionary(frameRate);
    VQRenderSpriteDef* root = dictionary->GetRootSprite();
    VQPlayerMovieClip* clip = PlaceLevel(level, dictionary);
    ApplyVersion(clip);
    if (level == 0) m_baseMovie = clip;
    if (dictionaryOut) *dictionaryOut = dictionary;
    if (spriteOut) *spriteOut = root;
    if (instanceOut) *instanceOut = clip;
    // The out pointers carry no reference of their own: the caller must take one to keep the
    // dictionary or sprite longer than the level shows it.
    dictionary->Release();
}

void VQRenderer::UnloadUnplacedClip(VQPlayerMovieClip* clip) {
    // Only clips that carry the root id -1 are unloaded; null and clips placed from a library
    // character are ignored.
    if (clip && clip->GetCharacterId() == -1) clip->Unload();
}
