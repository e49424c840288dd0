#pragma once
// VQConverterConversion: the background conversion of a media file by one converter
// (the audio converter for a sound; the video converter for a video stream and the
// sprite that plays it with its sound). The converter and its dictionary belong to the
// conversion: the source moves the finished definitions into the library on the
// user-interface thread.

#include <string>

#include "assets/conversion/VQMediaConversion.h"

template <typename Converter>
class VQConverterConversion : public VQMediaConversion {
public:
    explicit VQConverterConversion(VQConversionHandOver& handOver) : VQMediaConversion(handOver) {}
    // The worker runs the converter: it is joined before the converter goes.
    ~VQConverterConversion() override { Stop(); }

    // Set up before Begin; read while the worker is parked in its first report or after
    // it ended.
    Converter& GetConverter() { return m_converter; }
    std::string GetError() const override { return m_converter.GetError(); }

protected:
    bool RunConverter(VQImportProgressCallback callback, void* context) override {
        m_converter.SetProgressCallback(callback, context);
        return m_converter.Convert();
    }

private:
    Converter m_converter;
};
