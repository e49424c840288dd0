/*
 * Builds a SWF movie in memory around one dictionary and a root sprite, then serialises it to
 * bytes. Scripts arrive as compiled action bytes: class blocks become exported sprites with init
 * actions in root frame 0, while frame scripts go at the end of a given frame. Init actions keep
 * the order in which they are added, so classes must come in dependency order. Nothing is written
 * until the end, when the archive filter turns the dictionary into a file image.
 */
#include "VQAs2MovieWriter.h"

#include <cmath>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQAs2MovieWriter::VQAs2MovieWriter(const VQAs2MovieSettings& settings) : m_settings(settings) {
    // The writer holds one reference on the dictionary until its destructor. The root is not
    // released here; it is only registered in the dictionary under kRootId.
    m_dictionary = new VQRenderDictionary;
    m_dictionary->SetRefCounted();
    m_dictionary->AddRef();
    m_root = new VQRenderSpriteDef(VQRenderDictionary::kRootId, 1, m_dictionary);
    m_root->SetRefCounted();
    m_dictionary->SetDefinition(VQRenderDictionary::kRootId, m_root);
    // The rate is stored as 8.8 fixed point, so 24 becomes 6144. The upper clamp gives 65533,
    // which still fits the 16 bits of the header field.
    double rate = std::fmin(std::fmax(settings.frameRate, 0.0), 255.99);
    m_root->SetFrameRate(int32_t(std::lround(rate * 256)));
}

VQAs2MovieWriter::~VQAs2MovieWriter() { m_dictionary->Release(); }

void VQAs2MovieWriter::SetFrameCount(int frames) { m_root->SetFrameCount(frames); }

int32_t VQAs2MovieWriter::NewId() { return m_dictionary->FindFreeId(); }

void VQAs2MovieWriter::AddClasses(const std::vector<VQAs2ClassBlock>& classes) {
    for (const VQAs2ClassBlock& block : classes) {
        int32_t id = NewId();
        auto* package = new VQRenderSpriteDef(id, 0, m_dictionary);
        package->SetRefCounted();
        m_dictionary->SetDefinition(id, package);
        m_dictionary->SetExportName(VQString::FromUtf8("__Packages." + block.fullName), id);
        AddInitActions(id, block.actions);
    }
}

void VQAs2MovieWriter::AddInitActions(int32_t spriteId, const std::vector<uint8_t>& actions) {
    auto* tag = new VQRenderDoInitAction(spriteId);
    tag->SetRefCounted();
    tag->SetActionBytes(actions.data(), int32_t(actions.size()));
    VQRenderFrame* frame = m_root->GetFrame(0);
    // After the init actions already there, before what the frame places and runs (an
    // instance of a symbol linked to a class needs its class first).
    int index = frame->GetTagCount();
    // With a frame holding init, init, place, script, the scan stops at index 2 and the new tag
    // goes there. When only init actions are present the index stays at the tag count and the tag
    // is appended.
    for (int i = 0; i < frame->GetTagCount(); ++i) {
        if (!VQDynamicCast<VQRenderDoInitAction>(frame->GetTag(i))) {
            index = i;
            break;
        }
    }
    if (index < frame->GetTagCount()) frame->InsertTag(index, tag);
    else frame->AddTag(tag);
    VQRenderSpriteDef::AttachFrameTag(tag, m_dictionary);
}

void VQAs2MovieWriter::AddFrameActions(VQRenderSpriteDef* sprite, int frame, const std::vector<uint8_t>& actions) {
    VQRenderFrame* target = sprite->GetFrame(frame);
    if (!target) return;
    auto* tag = new VQRenderDoAction;
    tag->SetRefCounted();
    tag->SetActionBytes(actions.data(), int32_t(actions.size()));
    target->AddTag(tag);
}

std::vector<uint8_t> VQAs2MovieWriter::Write() const {
    VQMemoryFile file(65536);
    {
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
        VQRenderSWFFilter writer;
        // The stage size is in twips, 20 to a pixel, so a width of 550 becomes 11000.
        VQRect frame(0, 0, m_settings.width * 20, m_settings.height * 20);
        writer.SaveToArchive(archive, m_dictionary, m_settings.background, frame,
                             m_settings.compress && m_settings.version >= 6, false);
        // The archive is closed before the file's bytes are read, so that nothing is still waiting
        // in its buffer.
        archive.Close();
    }
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    // Byte 3 of a SWF file is the version, after the three signature letters. It lies outside the
    // compressed part, so it can be changed in a "CWS" file too.
    if (bytes.size() > 3) bytes[3] = uint8_t(m_settings.version);
    return bytes;
}

std::vector<uint8_t> VQAs2BuildMovie(const VQAs2MovieSettings& settings, const std::vector<VQAs2ClassBlock>& classes,
                                     const std::vector<uint8_t>& frameActions) {
    VQAs2MovieWriter writer(settings);
    writer.AddClasses(classes);
    VQAs2MovieWriter::AddFrameActions(writer.GetRoot(), 0, frameActions);
    return writer.Write();
}
