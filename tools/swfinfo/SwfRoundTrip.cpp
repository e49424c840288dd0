/*
 * Checks that a movie survives being read into the content model and written out again. The movie
 * is read and written once, then the result is read and written a second time, which must give the
 * same bytes. After that the raw tag lists of the input and of the first output are each reduced
 * to a model (root frames, sprites, definitions, exports) in which the rewrites the writer is
 * allowed to make look alike, and the two models are compared. A mismatch goes to the differences,
 * an allowed change that is noticed is counted under a description in the normalised map. Tag
 * bodies that differ in bytes get a second chance for placements and buttons: both are decoded and
 * compared field by field.
 */
#include "tools/swfinfo/SwfRoundTrip.h"

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "swf/button/VQRenderButtonDef.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "tools/swfinfo/SwfTagList.h"

// The forms the writer always uses, so the comparison allows them:
//  - record headers: short or long as the writer chooses;
//  - RemoveObject (5) is written as RemoveObject2 (28) without the character id;
//  - DefineButton (7) is written as DefineButton2 (34), and a DefineButtonCxform (23)
//    goes into its records; the version byte becomes 8; "TFW" becomes "FWS", and a
//    compressed movie of fewer than 1025 bytes is written uncompressed;
//  - clip actions are written one record per event, 32-bit event words in version 8;
//  - ExportAssets and NameCharacter become one ExportAssets per symbol after its
//    definition; a name exported again (spelt the same) for another character is
//    written for that one only; definitions come before their first use, in dependency
//    order;
//  - the first SetBackgroundColor (and FileAttributes) open the movie; FreeCharacter is
//    dropped;
//  - a movie or sprite has the frames its ShowFrames close (at least one), whatever its
//    header declares, and is written with that count; tags after its last ShowFrame are
//    dropped; definitions no frame uses follow the frames;
//  - a frame label keeps its text, not the named-anchor byte after it.

namespace {

// One frame of a timeline: its label, and its other control tags as pairs of code and body in
// stream order, which the comparison relies on.
struct Frame {
    std::string label;
    bool anchor = false;  // the label's named-anchor byte
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> tags;
};

struct Timeline {
    std::vector<Frame> frames;
    int dropped = 0;  // tags after the last ShowFrame
};

// What a movie holds once its tags are sorted out of the stream. The definitions point into the
// raw movie the model was built from, so that movie must outlive the model and keep its tag list
// unchanged.
struct Model {
    Timeline root;
    std::map<int32_t, const SwfRawTag*> definitions;
    std::map<int32_t, Timeline> sprites;
    std::set<std::pair<int32_t, std::string>> exports;
    std::map<std::string, int32_t> bindings;  // name (ASCII letters folded) to its last export
    std::map<std::string, int32_t> exactBindings;  // name, as spelt, to its last export
    std::vector<uint8_t> fileAttributes;
    bool hasBackground = false;
    std::vector<uint8_t> background;
};

// Codes 8 (JPEGTables), 13 and 62 (DefineFontInfo and DefineFontInfo2) define no character of
// their own, so they are named here; BuildTimeline gives them negative keys.
bool IsDefinition(const SwfRawTag& tag) {
    return tag.CharacterId() >= 0 || tag.code == 8 || tag.code == 13 || tag.code == 62;
}

// Bytes outside A to Z stay as they are, so the result does not depend on the locale and UTF-8
// sequences are not damaged.
std::string Folded(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name;
}

// Records an export; the last export of a name (ASCII letters folded) binds it.
void AddExport(Model& model, int32_t id, const std::string& name) {
    model.exports.insert({id, name});
    // An unnamed export is still recorded in the set above, but it binds no name.
    if (name.empty()) return;
    model.bindings[Folded(name)] = id;
    model.exactBindings[name] = id;
}

// Reads a zero-terminated string. A missing terminator ends it at the end of the body, and a start
// past the end gives an empty string.
std::string Text(const std::vector<uint8_t>& body, size_t from) {
    std::string s;
    for (size_t i = from; i < body.size() && body[i]; ++i) s.push_back(char(body[i]));
    return s;
}

// The frames a timeline's tags close with ShowFrame up to End; at least one.
int ShownFrames(const std::vector<SwfRawTag>& tags) {
    int shown = 0;
    for (const SwfRawTag& tag : tags) {
        if (tag.code == 0) break;
        if (tag.code == 1) ++shown;
    }
    // The upper bound is the largest count a 16-bit frame count field can hold. Without a
    // ShowFrame the result is 1, so the tags before End still have a frame to go to.
    return std::max(1, std::min(shown, 0xFFFF));
}

// Spreads tags over frames. For the root a model is passed, and definitions, exports and
// movie-wide tags go there instead of into the frames. For a sprite it is null, and such tags stay
// in the frames as they are found. The model branch comes before the check for dropped tags, so a
// definition after the last ShowFrame is still recorded.
Timeline BuildTimeline(const std::vector<SwfRawTag>& tags, Model* model) {
    Timeline t;
    t.frames.resize(size_t(ShownFrames(tags)));
    size_t frame = 0;
    for (const SwfRawTag& tag : tags) {
        if (tag.code == 0) break;
        if (tag.code == 1) {
            ++frame;
            continue;
        }
        if (model) {
            if (tag.code == 9 && !model->hasBackground) {
                // The first colour opens the written movie; later ones stay in their frames.
                model->background = tag.body;
                model->hasBackground = true;
                continue;
            }
            if (tag.code == 69) {
                // The first FileAttributes with a body wins; later ones are ignored.
                if (model->fileAttributes.empty()) model->fileAttributes = tag.body;
                continue;
            }
            if (tag.code == 56 && tag.body.size() >= 2) {
                // ExportAssets is a 16-bit count followed by that many entries of a 16-bit id and
                // a zero-terminated name. The loop also stops when fewer than two bytes are left,
                // so a count larger than the body holds does no harm to the bounds.
                size_t at = 2;
                for (int n = tag.body[0] | tag.body[1] << 8; n > 0 && at + 2 <= tag.body.size(); --n) {
                    int32_t id = tag.body[at] | tag.body[at + 1] << 8;
                    std::string name = Text(tag.body, at + 2);
                    AddExport(*model, id, name);
                    // Two id bytes, the name and its zero: an entry named "ab" takes 2 + 2 + 1 = 5
                    // bytes.
                    at += 2 + name.size() + 1;
                }
                continue;
            }
            if (tag.code == 40 && tag.body.size() >= 2) {
                AddExport(*model, tag.body[0] | tag.body[1] << 8, Text(tag.body, 2));
                continue;
            }
            if (IsDefinition(tag)) {
                // Negative keys keep tags without a character of their own apart from real ids.
                // Font info for font 5 gets -1005, so it sits beside the definition of font 5
                // instead of replacing it. When a key occurs twice, the later tag stays.
                int32_t id = tag.code == 8 ? -8 : tag.CharacterId();
                if (tag.code == 13 || tag.code == 62) id = -1000 - (tag.body.size() >= 2 ? tag.body[0] | tag.body[1] << 8 : 0);
                model->definitions[id] = &tag;
                // The body opens with the sprite's id and frame count, two bytes each. A shorter
                // body gets no timeline here, and looking it up later yields one with no frames.
                if (tag.code == 39 && tag.body.size() >= 4)
                    model->sprites[id] = BuildTimeline(tag.children, nullptr);
                continue;
            }
            // The writer does not emit these as tags of their own; keeping them would make the tag
            // counts of a frame differ.
            if (tag.code == 3 || tag.code == 23) continue;
        }
        // After two ShowFrames the index is 2 and the timeline has frames 0 and 1, so what follows
        // counts as dropped. With no ShowFrame the index stays 0 and nothing is dropped.
        if (frame >= t.frames.size()) {
            ++t.dropped;
            continue;
        }
        if (tag.code == 43) {
            t.frames[frame].label = Text(tag.body, 0);
            // "start" and its zero take 6 bytes; a seventh byte is the anchor mark.
            t.frames[frame].anchor = t.frames[frame].label.size() + 1 < tag.body.size();
            continue;
        }
        std::vector<uint8_t> body = tag.body;
        int32_t code = tag.code;
        // RemoveObject holds a character id and a depth, RemoveObject2 the depth alone. Erasing
        // the first two bytes turns 05 00 03 00 into 03 00, which matches the written form.
        if (code == 5 && body.size() >= 4) {
            code = 28;
            body.erase(body.begin(), body.begin() + 2);
        }
        t.frames[frame].tags.emplace_back(code, std::move(body));
    }
    return t;
}

Model BuildModel(const SwfRawMovie& movie) {
    Model m;
    m.root = BuildTimeline(movie.tags, &m);
    return m;
}

// Reads one tag body through the content model's own class.
VQObject* Decode(int32_t code, const std::vector<uint8_t>& body, uint8_t version) {
    // Builds a long record header, whatever the body's size: the code in the upper ten bits, 0x3F
    // in the lower six to announce a 32-bit length, low byte first. Code 26 gives 0x06BF, stored
    // as BF 06.
    std::vector<uint8_t> bytes = {uint8_t(code << 6 | 0x3F), uint8_t(code >> 2)};
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(body.size() >> (8 * i)));
    bytes.insert(bytes.end(), body.begin(), body.end());
    VQMemoryFile file(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive archive(&file, VQArchive::load | VQArchive::swfTagMode);
    archive.SetSWFVersion(version);
    try {
        // The caller takes ownership of the object. A body that cannot be read gives null, which
        // SameRecord treats as not the same.
        return archive.ReadObject();
    } catch (const VQException&) {
        return nullptr;
    }
}

// The next block of the chain that holds actions, from this one on (null at the end).
const VQRenderDoAction* NextFilledBlock(const VQRenderDoAction* block) {
    while (block && block->IsEmpty()) block = block->GetNextBlock();
    return block;
}

// Whether two chains of blocks hold the same actions, block by block (empty links aside).
bool SameActions(const VQRenderDoAction* a, const VQRenderDoAction* b) {
    for (a = NextFilledBlock(a), b = NextFilledBlock(b); a && b;
         a = NextFilledBlock(a->GetNextBlock()), b = NextFilledBlock(b->GetNextBlock()))
        if (a->GetLength() != b->GetLength() ||
            !std::equal(a->GetActionBytes(), a->GetActionBytes() + a->GetLength(), b->GetActionBytes()))
            return false;
    // Both chains must run out together; a filled block left over on one side is a difference.
    return !a && !b;
}

bool SamePlacement(const VQRenderPlaceObject& a, const VQRenderPlaceObject& b) {
    // Bit 15 is left out of the comparison. The remaining flags must agree, so the tests below
    // need to look at one side's flags only.
    uint32_t flags = a.GetPlaceFlags() & 0x7FFF;
    if (flags != (b.GetPlaceFlags() & 0x7FFF) || a.GetDepth() != b.GetDepth()) return false;
    if ((flags & VQRenderPlaceObject::flagHasCharacter) && a.GetCharacterId() != b.GetCharacterId()) return false;
    if ((flags & VQRenderPlaceObject::flagHasMatrix) && !(a.GetMatrix() == b.GetMatrix())) return false;
    if ((flags & VQRenderPlaceObject::flagHasColorTransform) &&
        !VQRenderColorTransformEqual(a.GetColorTransform(), b.GetColorTransform()))
        return false;
    if (a.GetRatio() != b.GetRatio() || a.GetClipDepth() != b.GetClipDepth()) return false;
    if (!(a.GetInstanceName() == b.GetInstanceName()) || !(a.GetClassName() == b.GetClassName())) return false;
    if (a.GetFilters() != b.GetFilters() || a.GetBlendMode() != b.GetBlendMode()) return false;
    for (int e = 0; e < VQRenderPlaceObject::kClipEventCount; ++e)
        if (!SameActions(a.GetClipAction(e), b.GetClipAction(e))) return false;
    const auto* ka = a.GetKeyActions();
    const auto* kb = b.GetKeyActions();
    // A missing table of key actions counts as an empty one.
    size_t na = ka ? ka->size() : 0, nb = kb ? kb->size() : 0;
    if (na != nb) return false;
    // The sizes are equal here, so finding each key of the first table in the second is enough; no
    // extra key can hide there.
    if (ka && kb)
        for (const auto& [key, block] : *ka) {
            auto other = kb->find(key);
            if (other == kb->end() || !SameActions(block.get(), other->second.get())) return false;
        }
    return true;
}

bool SameButton(const VQRenderButtonDef& a, const VQRenderButtonDef& b) {
    if (a.IsTrackAsMenu() != b.IsTrackAsMenu() || a.GetRecords().size() != b.GetRecords().size()) return false;
    // Records are compared by position, so the same records in another order count as a change.
    for (size_t i = 0; i < a.GetRecords().size(); ++i) {
        const VQRenderButtonRecord& ra = a.GetRecords()[i];
        const VQRenderButtonRecord& rb = b.GetRecords()[i];
        if (ra.flags != rb.flags || !SamePlacement(ra.placement, rb.placement)) return false;
    }
    for (int bit = 0; bit < VQRenderButtonDef::kConditionCount; ++bit)
        if (!SameActions(&a.GetConditionActions(bit), &b.GetConditionActions(bit))) return false;
    if (a.GetKeyActions().size() != b.GetKeyActions().size()) return false;
    for (const auto& [key, block] : a.GetKeyActions()) {
        auto other = b.GetKeyActions().find(key);
        if (other == b.GetKeyActions().end() || !SameActions(block.get(), other->second.get())) return false;
    }
    return true;
}

// Whether two bodies of the same tag hold the same record, field by field, for the
// records whose bit-packed parts the writer may encode differently.
bool SameRecord(int32_t code, const std::vector<uint8_t>& a, uint8_t versionA, const std::vector<uint8_t>& b,
                uint8_t versionB) {
    // PlaceObject (4), PlaceObject2 (26), PlaceObject3 (70), DefineButton (7) and DefineButton2
    // (34). For other tags a change of bytes is always a difference.
    if (code != 4 && code != 26 && code != 70 && code != 7 && code != 34) return false;
    std::unique_ptr<VQObject> da(Decode(code, a, versionA));
    // The second body comes from the writer, which turns tag 7 into 34, so it is decoded as 34.
    // Each side uses the version of its own movie, because the width of the clip event words
    // depends on it.
    std::unique_ptr<VQObject> db(Decode(code == 7 ? 34 : code, b, versionB));
    if (auto* pa = VQDynamicCast<VQRenderPlaceObject>(da.get()))
        if (auto* pb = VQDynamicCast<VQRenderPlaceObject>(db.get())) return SamePlacement(*pa, *pb);
    if (auto* ba = VQDynamicCast<VQRenderButtonDef>(da.get()))
        if (auto* bb = VQDynamicCast<VQRenderButtonDef>(db.get())) return SameButton(*ba, *bb);
    // Reached when a body did not decode or the two objects are of different classes.
    return false;
}

// Compares the input's timeline (a) with the written one (b) frame by frame and tag by tag. Frames
// and tags are paired by position, so when the counts differ the pairs would be shifted: one
// difference is reported and the details are skipped.
void CompareTimelines(const std::string& where, const Timeline& a, const Timeline& b, uint8_t versionA,
                      uint8_t versionB, SwfRoundTripResult& r) {
    if (a.dropped) r.normalised["tags after the last ShowFrame dropped"] += a.dropped;
    if (a.frames.size() != b.frames.size()) {
        r.differences.push_back(where + ": frame count " + std::to_string(a.frames.size()) + " became " +
                                std::to_string(b.frames.size()));
        return;
    }
    for (size_t f = 0; f < a.frames.size(); ++f) {
        const Frame& fa = a.frames[f];
        const Frame& fb = b.frames[f];
        std::string at = where + " frame " + std::to_string(f + 1);
        if (fa.label != fb.label) r.differences.push_back(at + ": label '" + fa.label + "' became '" + fb.label + "'");
        if (fa.anchor && !fb.anchor) r.normalised["named-anchor bytes of frame labels dropped"]++;
        if (fa.tags.size() != fb.tags.size()) {
            r.differences.push_back(at + ": " + std::to_string(fa.tags.size()) + " control tags became " +
                                    std::to_string(fb.tags.size()));
            continue;
        }
        for (size_t i = 0; i < fa.tags.size(); ++i) {
            const auto& [ca, ba] = fa.tags[i];
            const auto& [cb, bb] = fb.tags[i];
            if (ca != cb) {
                r.differences.push_back(at + ": tag " + std::to_string(ca) + " became " + std::to_string(cb));
                continue;
            }
            // Equal bytes need no decoding; the field comparison is kept for bodies that differ.
            if (ba == bb) continue;
            if (SameRecord(ca, ba, versionA, bb, versionB)) {
                r.normalised["records re-encoded with the same fields"]++;
                continue;
            }
            r.differences.push_back(at + ": body of tag " + std::to_string(ca) + " (" + std::to_string(ba.size()) +
                                    " bytes) changed");
        }
    }
}

// Loads the file into a fresh dictionary and root sprite and, if that worked, saves them to out.
// On a failed read out is left as it was, while the report, when given, is filled either way.
bool ReadAndWrite(const std::vector<uint8_t>& file, bool compress, std::vector<uint8_t>& out,
                  SwfReadReport* report = nullptr) {
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    // This reference is given back by the Release at the end, so the dictionary stays alive
    // through both reading and writing.
    dictionary->AddRef();
    auto* root = new VQRenderSpriteDef(-1, 0, dictionary);
    root->SetRefCounted();
    dictionary->SetDefinition(-1, root);
    VQRenderSWFFilter reader;
    // The length is passed as 32 bits; clamping keeps a larger file from wrapping round to a small
    // length.
    bool ok = reader.LoadMemory(file.data(), uint32_t(std::min<size_t>(file.size(), 0xFFFFFFFFu)), -1, nullptr,
                                dictionary, root, false);
    if (report) {
        report->readable = ok;
        if (!ok) report->readError = VQRenderSWFFilter::DescribeReadError(reader.GetReadError());
        report->truncatedTag = reader.GetTruncatedTagOffset();
    }
    if (ok) {
        VQMemoryFile memory(65536);
        {
            VQArchive archive(&memory, VQArchive::store | VQArchive::swfTagMode);
            VQRenderSWFFilter writer;
            writer.SaveToArchive(archive, dictionary, reader.GetBackgroundColor(), reader.GetFrameRect(), compress,
                                 false);
            // The archive is closed, and then destroyed with its block, before the bytes are taken
            // from the memory file, so that output it still buffers is not lost.
            archive.Close();
        }
        out.assign(memory.GetData(), memory.GetData() + memory.GetLength());
    }
    dictionary->Release();
    return ok;
}

}  // namespace

SwfReadReport SwfReadWithLibrary(const std::vector<uint8_t>& file) {
    SwfReadReport report;
    std::vector<uint8_t> unused;
    // A readable file is also written, and that output is thrown away; what counts is the report.
    ReadAndWrite(file, false, unused, &report);
    return report;
}

bool SwfRewrite(const std::vector<uint8_t>& file, bool compress, std::vector<uint8_t>& out) {
    return ReadAndWrite(file, compress, out);
}

SwfRoundTripResult SwfRoundTrip(const std::vector<uint8_t>& file) {
    SwfRoundTripResult r;
    // A compressed movie starts with "CWS". The output is asked for in the same form, so that a
    // change of signature is worth looking at.
    bool compressed = file.size() >= 3 && file[0] == 'C';
    SwfReadReport report;
    bool ok = ReadAndWrite(file, compressed, r.written, &report);
    r.readError = report.readError;
    r.truncatedTag = report.truncatedTag;
    if (!ok) return r;
    r.readable = true;
    std::vector<uint8_t> again;
    // The second pass starts from the writer's own output, which has its normal form already, so
    // it must come out byte for byte the same.
    if (!ReadAndWrite(r.written, compressed, again)) {
        r.differences.push_back("the written movie does not read");
        return r;
    }
    if (again != r.written) r.differences.push_back("writing the written movie again gives other bytes");

    // The raw listings show the tags as they stand in the bytes, so something the library ignored
    // while reading still turns up in the comparison.
    SwfRawMovie a = SwfListTags(file), b = SwfListTags(r.written);
    if (!b.error.empty()) r.differences.push_back("written movie: " + b.error);
    if (std::equal(a.rect, a.rect + 4, b.rect) == false) r.differences.push_back("frame rectangle changed");
    if (a.frameRate != b.frameRate) r.differences.push_back("frame rate changed");
    // The written count is held against the ShowFrames of the input. A movie that declares 10
    // frames and closes 3 must be written with 3, and the departure from 10 is then noted as
    // normalised.
    if (b.frameCount != ShownFrames(a.tags))
        r.differences.push_back("frame count changed");
    else if (a.frameCount != b.frameCount)
        r.normalised["a movie written with the frames its ShowFrames close, not the count it declares"]++;
    if (a.version != b.version) r.normalised["version written as 8"]++;
    if (a.signature != b.signature) {
        if (a.signature == "CWS" && b.signature == "FWS" && b.fileLength < 1025)
            r.normalised["compressed movie under 1025 bytes written uncompressed"]++;
        else if (a.signature == "TFW" && b.signature == "FWS")
            r.normalised["TFW signature written as FWS"]++;
        else
            r.differences.push_back("signature " + a.signature + " became " + b.signature);
    }
    // Both models point into the tag lists of a and b, which stay in scope until the end of the
    // function.
    Model ma = BuildModel(a), mb = BuildModel(b);
    if (ma.hasBackground && ma.background != mb.background) r.differences.push_back("background colour changed");
    if (ma.fileAttributes != mb.fileAttributes) r.differences.push_back("file attributes changed");
    CompareTimelines("root", ma.root, mb.root, a.version, b.version, r);
    // This pass finds definitions that appeared or changed; the pass over the input's definitions
    // after it finds the lost ones.
    for (const auto& [id, tb] : mb.definitions) {
        auto found = ma.definitions.find(id);
        if (found == ma.definitions.end()) {
            r.differences.push_back("definition " + std::to_string(id) + " appeared");
            continue;
        }
        const SwfRawTag* ta = found->second;
        // Sprites are compared by their timelines rather than their bytes, so that re-encoded tags
        // inside them are allowed as they are at the root.
        if (ta->code == 39) {
            CompareTimelines("sprite " + std::to_string(id), ma.sprites[id], mb.sprites[id], a.version, b.version, r);
            continue;
        }
        // A DefineButton that became a DefineButton2 passes when its fields agree; otherwise it
        // falls through and is reported as a changed tag code.
        if ((ta->code == tb->code || (ta->code == 7 && tb->code == 34)) && ta->body != tb->body &&
            SameRecord(ta->code, ta->body, a.version, tb->body, b.version)) {
            r.normalised["records re-encoded with the same fields"]++;
            continue;
        }
        if (ta->code != tb->code) {
            r.differences.push_back("definition " + std::to_string(id) + ": tag " + std::to_string(ta->code) +
                                    " became " + std::to_string(tb->code));
        } else if (ta->body != tb->body) {
            r.differences.push_back("definition " + std::to_string(id) + " (tag " + std::to_string(ta->code) +
                                    "): body changed");
        }
    }
    for (const auto& [id, ta] : ma.definitions)
        if (!mb.definitions.count(id)) r.differences.push_back("definition " + std::to_string(id) + " lost");
    for (const auto& e : ma.exports) {
        // An export whose character is missing from the output is skipped, since the lost
        // definition has been reported above.
        if (mb.exports.count(e) || !mb.definitions.count(e.first)) continue;
        // Only the same name exported again takes a name over; names that differ in
        // letter case both stay exported.
        auto bound = ma.exactBindings.find(e.second);
        // If "x" is exported for 3 and later for 5, the name is bound to 5, so losing the pair (3,
        // "x") is expected. Losing (5, "x") is a difference.
        if (bound != ma.exactBindings.end() && bound->second != e.first)
            r.normalised["exports of a name a later export took over dropped"]++;
        else
            r.differences.push_back("export " + e.second + " lost");
    }
    // Checks who owns a name when letter case is ignored. With "Foo" for 3 and then "foo" for 5
    // both pairs are kept, yet the last export must still be the one for 5, so this catches a
    // changed order that the set of pairs cannot show.
    for (const auto& [name, id] : ma.bindings) {
        auto written = mb.bindings.find(name);
        if (mb.definitions.count(id) && (written == mb.bindings.end() || written->second != id))
            r.differences.push_back("name " + name + " no longer names character " + std::to_string(id));
    }
    for (const auto& e : mb.exports)
        if (!ma.exports.count(e)) r.differences.push_back("export " + e.second + " appeared");
    return r;
}
