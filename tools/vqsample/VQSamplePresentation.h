#pragma once
// The sample presentation that the players open first: the sample theme "plain" with a
// picture and a chime added to its library, and a presentation of three acts made
// through the presentation model, published as a viewer file.
//
// The show, scene by scene (a layout's own point is the first scene of its act):
//   act "Welcome"  (the root layout)
//     Welcome        the title text enters; the chime sounds
//     How it plays   the title leaves; a text on moving through the show enters
//     A picture      the text leaves; the picture and its caption enter; the chime goes
//   act "Aside"    (a branch that starts at "How it plays")
//     Aside          the text leaves; a text on branches enters
//     Aside, part 2  that text leaves; another enters
//   act "Closing"  (the main line's next act, after "A picture")
//     Closing        the picture and its caption leave; the closing text enters
//
// The picture and the sound are made here, in code: a landscape drawn pixel by pixel
// (stored as a JPEG, as the Studio stores imported pictures) and a two-note chime
// (16-bit PCM, 22050 Hz, mono).

#include <cstdint>
#include <string>
#include <vector>

class VQMemoryDIB;
class VQPresentation;
class VQRenderDictionary;

namespace VQSample {

// Linkage names of the media added to the theme's library.
inline constexpr const char16_t* kPictureName = u"SamplePicture";
inline constexpr const char16_t* kChimeName = u"SampleChime";
// The picture's size in pixels and the chime's sampling.
inline constexpr int32_t kPictureWidth = 320;
inline constexpr int32_t kPictureHeight = 200;
inline constexpr int32_t kChimeRate = 22050;
// The DefineSound format byte: PCM little-endian (3), 22050 Hz (2), 16 bits, mono.
inline constexpr uint8_t kChimeFormat = uint8_t(3 << 4 | 2 << 2 | 1 << 1);

// The landscape, a 32-bit opaque picture.
bool DrawPicture(VQMemoryDIB& picture);
// The chime's samples.
std::vector<int16_t> MakeChime();
// Adds the picture (a bitmap in a sprite exported as kPictureName) and the chime (a
// sound exported as kChimeName) to the dictionary. False when a name is taken or a
// definition cannot be made.
bool AddMedia(VQRenderDictionary* dictionary, std::string& error);

// The presentation described above (one reference for the caller), its playback chain
// built with the head current.
VQPresentation* BuildPresentation();

// Reads the theme movie, adds the media, builds the presentation and writes the viewer
// file to outPath (unless it is empty) and, with a projector program given, a projector
// executable of it to projectorOutPath, each through a new file renamed over the target.
// False with a message.
bool WriteSample(const std::string& themePath, const std::string& outPath, const std::string& projectorPath,
                 const std::string& projectorOutPath, std::string& error);

}  // namespace VQSample
