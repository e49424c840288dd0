// Hands the input to both import converters as a file, and its first bytes to the
// header length check. Every input must end in an imported definition or a failure with
// a reason, never in a crash, a hang, a leak or an unbounded allocation. The converters
// take files, so the input lives in an anonymous memory file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "foundation/text/VQPath.h"
#include "media/import/VQMediaContainerCheck.h"
#include "media/import/VQRenderCodecAudioConverter.h"
#include "media/import/VQRenderCodecVideoConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VQMediaContainerCheck::IsTruncated(data, size, size);
    int fd = memfd_create("media", MFD_CLOEXEC);
    if (fd < 0) return 0;
    for (size_t written = 0; written < size;) {
        ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    VQString path = VQPathFromNative("/proc/self/fd/" + std::to_string(fd));
    {
        // The lowest quality and rate keep the work per input small.
        VQRenderCodecVideoConverter video;
        video.SetSource(path, VQRenderCodecVideoConverter::videoH263, 0, VQRenderCodecVideoConverter::soundADPCM, 0);
        video.SetTarget(nullptr, -1, 1, 2);
        video.Convert();
        VQRenderCodecAudioConverter audio;
        audio.SetSource(path, true, 0);
        audio.SetTarget(nullptr, 1, nullptr);
        audio.Convert();
    }
    close(fd);
    return 0;
}
