// vqbuiltins: makes the engine's built-in movies at build time and writes them as a
// resource module (a C++ source with the movies' bytes and their resource table).
//
//   vqbuiltins --fonts FONTS.txt --support SUPPORT.txt --out MODULE.cpp
//
// FONTS.txt lists the default fonts (movie 155): export name, installed family, style.
// Each becomes a DefineFont3 of the installed font's single-byte characters, named (and,
// for the first of a name, exported) under the export name. SUPPORT.txt describes the
// content-bounds marker, the only shape of the support movie (376). Exit status: 0, 1
// when a font is not installed or an output cannot be written, 2 for a usage error.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/fonts/VQFont.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "foundation/io/VQMemoryFile.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/styles/VQFillStyle.h"
#include "resources/VQBuiltinMovies.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

int Usage(const char* message) {
    if (message) std::fprintf(stderr, "vqbuiltins: %s\n", message);
    std::fprintf(stderr, "usage: vqbuiltins --fonts FONTS.txt --support SUPPORT.txt --out MODULE.cpp\n");
    return 2;
}

// The non-comment lines of a description file, split into words (a family name may hold
// spaces: the words between the first and the last).
std::vector<std::vector<std::string>> ReadLines(const std::string& path, bool& ok) {
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(path);
    ok = bool(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) parts.push_back(word);
        if (!parts.empty()) lines.push_back(parts);
    }
    return lines;
}

// A dictionary with an empty one-frame root timeline.
VQRenderDictionary* NewMovie() {
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* root = new VQRenderSpriteDef(-1, 1, dictionary);
    root->SetRefCounted();
    root->SetFrameRate(12 << 8);
    dictionary->SetDefinition(-1, root);
    return dictionary;
}

std::vector<uint8_t> MovieBytes(VQRenderDictionary* dictionary) {
    VQMemoryFile file(65536, 0);
    {
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
        VQRenderSWFFilter writer;
        writer.SaveToArchive(archive, dictionary, 0xFFFFFFFF, VQRect(0, 0, 2000, 2000), true, false);
        archive.Flush();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

bool BuildFonts(const std::string& path, VQRenderDictionary* dictionary) {
    bool ok = false;
    const auto lines = ReadLines(path, ok);
    if (!ok) {
        std::fprintf(stderr, "vqbuiltins: cannot read %s\n", path.c_str());
        return false;
    }
    int32_t id = 1;
    std::set<std::string> exported;
    for (const auto& words : lines) {
        if (words.size() < 3) continue;
        std::string family;
        for (size_t i = 1; i + 1 < words.size(); ++i) family += (family.empty() ? "" : " ") + words[i];
        const bool bold = words.back() == "bold";
        const VQInstalledFace* face = VQFindInstalledFace(VQString::FromUtf8(family), bold, false);
        if (!face || face->family.ToUtf8() != family || face->bold != bold) {
            std::fprintf(stderr, "vqbuiltins: the font %s (%s) is not installed\n", family.c_str(),
                         words.back().c_str());
            return false;
        }
        const VQFont font(&face->logFont, &face->textMetric);
        auto* definition = new VQRenderFontDef(id, dictionary, VQRenderFontDef::kTagFont3);
        definition->SetRefCounted();
        dictionary->SetDefinition(id, definition);
        if (!definition->BuildFromSystemFont(font, false, true)) {
            std::fprintf(stderr, "vqbuiltins: the font %s cannot be built\n", family.c_str());
            return false;
        }
        definition->SetFontName(VQString::FromUtf8(words[0]));
        if (!definition->EncodeTagBody()) return false;
        definition->Unload();
        if (exported.insert(words[0]).second) dictionary->SetExportName(VQString::FromUtf8(words[0]), id);
        ++id;
    }
    return id > 1;
}

bool BuildSupport(const std::string& path, VQRenderDictionary* dictionary) {
    bool ok = false;
    const auto lines = ReadLines(path, ok);
    if (!ok || lines.empty() || lines[0].size() < 5 || lines[0][0] != "square") {
        std::fprintf(stderr, "vqbuiltins: cannot read the marker of %s\n", path.c_str());
        return false;
    }
    const int32_t half = int32_t(std::stol(lines[0][1]));
    const uint32_t fill = uint32_t(std::stoul(lines[0][2], nullptr, 16));
    const int32_t width = int32_t(std::stol(lines[0][3]));
    const uint32_t line = uint32_t(std::stoul(lines[0][4], nullptr, 16));
    auto* shape = new VQRenderShapeDef(1, VQRect(-half - width, -half - width, half + width, half + width), dictionary);
    shape->SetRefCounted();
    shape->SetTagCode(32);
    shape->AddFillStyle(1, new VQFillStyleColor(fill));
    shape->AddLineStyle(1, new VQLineStyle(line, width));
    shape->SetFillStyleIndex(true, 1, false);
    shape->SetLineStyleIndex(1, false);
    shape->MoveTo(VQPoint(-half, -half));
    shape->LineTo(VQPoint(half, -half));
    shape->LineTo(VQPoint(half, half));
    shape->LineTo(VQPoint(-half, half));
    shape->LineTo(VQPoint(-half, -half));
    shape->EndShape();
    dictionary->SetDefinition(1, shape);
    return true;
}

void WriteArray(std::ostream& out, const char* name, const std::vector<uint8_t>& bytes) {
    out << "const uint8_t " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0) out << "\n   ";
        out << ' ' << unsigned(bytes[i]) << ',';
    }
    out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string fonts, support, output;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--fonts") == 0 && hasValue) fonts = argv[++i];
        else if (std::strcmp(argv[i], "--support") == 0 && hasValue) support = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && hasValue) output = argv[++i];
        else return Usage((std::string("unknown argument ") + argv[i]).c_str());
    }
    if (fonts.empty() || support.empty() || output.empty()) return Usage("the three files are needed");

    VQRenderDictionary* fontMovie = NewMovie();
    VQRenderDictionary* supportMovie = NewMovie();
    const bool built = BuildFonts(fonts, fontMovie) && BuildSupport(support, supportMovie);
    std::vector<uint8_t> fontBytes, supportBytes;
    if (built) {
        fontBytes = MovieBytes(fontMovie);
        supportBytes = MovieBytes(supportMovie);
    }
    fontMovie->Release();
    supportMovie->Release();
    if (!built) return 1;

    std::ostringstream source;
    source << "// Generated by vqbuiltins from resources/movies: the engine's built-in movies.\n"
              "// Do not edit; change the descriptions and rebuild.\n\n"
              "#include \"resources/VQBuiltinMovies.h\"\n\n"
              "namespace {\n";
    WriteArray(source, "kDefaultFonts", fontBytes);
    WriteArray(source, "kSupportShapes", supportBytes);
    source << "const VQResourceData kResources[] = {\n"
              "    {VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kType, kDefaultFonts, sizeof(kDefaultFonts)},\n"
              "    {VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType, kSupportShapes, sizeof(kSupportShapes)},\n"
              "};\n"
              "const VQResourceModule kModule = {\"built-in movies\", nullptr, 0, kResources, 2};\n"
              "}  // namespace\n\n"
              "const VQResourceModule* VQBuiltinMovies::GetModule() { return &kModule; }\n";
    const std::string text = source.str();
    // Written beside and renamed over, so a build stopped half-way leaves no torn file.
    const std::string temporary = output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out) {
            std::fprintf(stderr, "vqbuiltins: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "vqbuiltins: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
