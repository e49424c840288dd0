#pragma once
// The sample presentation that the players open first: the sample theme "plain" with two
// pictures and a chime added to its library, and a presentation of three acts made of the
// theme's actors through the presentation model, published as a viewer file.
//
// The show, scene by scene (a layout's own point is the first scene of its act). Every
// slide leaves in 0.6 s and the next one enters once it has gone, in 0.8 s:
//   act "Welcome"  (the root layout)
//     Welcome          the title slide enters; the chime sounds
//     What it is for   a slide: a heading and a bullet list; the chime goes
//     How it plays     a slide on moving through the show; its heading is then highlighted
//     Pictures         a slide with a heading; a landscape and a chart enter one by one
//   act "Aside"    (a branch that starts at "How it plays")
//     Aside            a slide with a heading and a bullet list
//     Aside, part 2    its list fades out and a new one fades in
//   act "Closing"  (the main line's next act, after "Pictures")
//     Closing          the pictures' slide leaves; the closing title slide enters
//
// The pictures and the sound are made here, in code: a landscape and a bar chart drawn
// pixel by pixel (stored as JPEGs, as the Studio stores imported pictures) and a two-note
// chime (16-bit PCM, 22050 Hz, mono).

#include <cstdint>
#include <string>
#include <vector>

class VQMemoryDIB;
class VQPresentation;
class VQRenderDictionary;

namespace VQSample {

// Linkage names of the media added to the theme's library.
inline constexpr const char16_t* kPictureName = u"SamplePicture";
inline constexpr const char16_t* kChartName = u"SampleChart";
inline constexpr const char16_t* kChimeName = u"SampleChime";
// The pictures' size in pixels and the chime's sampling.
inline constexpr int32_t kPictureWidth = 320;
inline constexpr int32_t kPictureHeight = 200;
inline constexpr int32_t kChimeRate = 22050;
// The DefineSound format byte: PCM little-endian (3), 22050 Hz (2), 16 bits, mono.
inline constexpr uint8_t kChimeFormat = uint8_t(3 << 4 | 2 << 2 | 1 << 1);

// The landscape and the chart, 32-bit opaque pictures.
bool DrawPicture(VQMemoryDIB& picture);
bool DrawChart(VQMemoryDIB& picture);
// The chime's samples.
std::vector<int16_t> MakeChime();
// Adds the pictures (each a bitmap in a sprite exported as kPictureName and kChartName)
// and the chime (a sound exported as kChimeName) to the dictionary. False when a name is taken or a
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

// The file name of the sample's SWF movie; its page is "sample.html" beside it.
inline constexpr const char* kSwfFileName = "sample.swf";

// Writes the sample as a SWF movie with its HTML page into outFolder, through the
// Studio's SWF writer. False with a message.
bool WriteSampleSwf(const std::string& themePath, const std::string& outFolder, std::string& error);

}  // namespace VQSample
