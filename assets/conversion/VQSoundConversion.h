#pragma once
// VQSoundConversion: the background conversion of a sound file into one SWF sound
// definition. The converter and its dictionary belong to the conversion: the source
// moves the finished definition into the library on the user-interface thread.

#include "assets/conversion/VQMediaConversion.h"
#include "media/import/VQRenderCodecAudioConverter.h"

class VQSoundConversion : public VQMediaConversion {
public:
    explicit VQSoundConversion(VQConversionHandOver& handOver) : VQMediaConversion(handOver) {}
    ~VQSoundConversion() override { Stop(); }

    // Set up before Begin; read while the worker is parked in its first report or after
    // it ended.
    VQRenderCodecAudioConverter& GetConverter() { return m_converter; }
    std::string GetError() const override { return m_converter.GetError(); }

protected:
    bool RunConverter(VQImportProgressCallback callback, void* context) override {
        m_converter.SetProgressCallback(callback, context);
        return m_converter.Convert();
    }

private:
    VQRenderCodecAudioConverter m_converter;
};
