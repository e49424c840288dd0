#pragma once
// VQAs2MovieWriter: compiled scripts into a SWF movie through the swf library. Each
// class becomes an empty sprite exported as "__Packages.<full name>" whose DoInitAction
// defines the class; the init actions sit in the first frame, each after those of the
// classes it depends on, before the frame's own script.

#include <cstdint>
#include <string>
#include <vector>

#include "VQAs2Compiler.h"

class VQRenderDictionary;
class VQRenderSpriteDef;

struct VQAs2MovieSettings {
    int version = 8;
    int width = 550;  // pixels
    int height = 400;
    double frameRate = 24;
    uint32_t background = 0xFFFFFFFF;  // 0xRRGGBBAA
    bool compress = false;             // "CWS", from SWF 6 on
};

class VQAs2MovieWriter {
public:
    explicit VQAs2MovieWriter(const VQAs2MovieSettings& settings);
    ~VQAs2MovieWriter();
    VQAs2MovieWriter(const VQAs2MovieWriter&) = delete;
    VQAs2MovieWriter& operator=(const VQAs2MovieWriter&) = delete;

    VQRenderDictionary* GetDictionary() const { return m_dictionary; }
    VQRenderSpriteDef* GetRoot() const { return m_root; }
    // Makes the root timeline n frames long; before anything is added to it.
    void SetFrameCount(int frames);
    // A fresh character id.
    int32_t NewId();

    // Adds the class packages and their init actions to the first frame.
    void AddClasses(const std::vector<VQAs2ClassBlock>& classes);
    // Init actions (DoInitAction) for a sprite, in the first frame: after the init actions
    // there, before everything else.
    void AddInitActions(int32_t spriteId, const std::vector<uint8_t>& actions);
    // A frame script (DoAction) at the end of a frame (from 0) of a timeline.
    static void AddFrameActions(VQRenderSpriteDef* sprite, int frame, const std::vector<uint8_t>& actions);

    // The movie's bytes: the library writes SWF 8; the header then carries the version
    // asked for (the tags written are the same).
    std::vector<uint8_t> Write() const;

private:
    VQAs2MovieSettings m_settings;
    VQRenderDictionary* m_dictionary = nullptr;  // referenced
    VQRenderSpriteDef* m_root = nullptr;
};

// A one-frame movie: the classes' init actions, then the frame script.
std::vector<uint8_t> VQAs2BuildMovie(const VQAs2MovieSettings& settings, const std::vector<VQAs2ClassBlock>& classes,
                                     const std::vector<uint8_t>& frameActions);
