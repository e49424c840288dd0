#pragma once
// VQVideoConversion: the background conversion of a video file into a video stream
// definition and the sprite that plays it with its sound. The converter and its
// dictionary belong to the conversion: the source moves the finished definitions into
// the library on the user-interface thread.

#include "assets/conversion/VQMediaConversion.h"
#include "media/import/VQRenderCodecVideoConverter.h"

class VQVideoConversion : public VQMediaConversion {
public:
    explicit VQVideoConversion(VQConversionHandOver& handOver) : VQMediaConversion(handOver) {}
    ~VQVideoConversion() override { Stop(); }

    // Set up before Begin; read while the worker is parked in its first report or after
    // it ended.
    VQRenderCodecVideoConverter& GetConverter() { return m_converter; }
    std::string GetError() const override { return m_converter.GetError(); }

protected:
    bool RunConverter(VQImportProgressCallback callback, void* context) override {
        m_converter.SetProgressCallback(callback, context);
        return m_converter.Convert();
    }

private:
    VQRenderCodecVideoConverter m_converter;
};
