// Storage archives: the archive reads and writes one named stream of a storage
// container at a time, through a stream file it owns.
#include <memory>

#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"

VQString VQArchive::StoragePath(VQStorage* storage) { return storage->GetFilePath(); }

VQStreamFile* VQArchive::OpenStream(const VQString& name, uint32_t flags, VQFileException* error) {
    if (!m_storage) return nullptr;
    CloseStream();
    auto file = std::make_unique<VQStreamFile>();
    if (!file->Open(m_storage, name, flags, error)) return nullptr;
    m_stream = file.release();
    m_file = m_stream;
    m_streamName = name;
    m_streamFlags = flags;
    ResetBuffer();
    m_tags.clear();
    m_tagHandler = nullptr;
    return m_stream;
}

void VQArchive::CloseStream() {
    // The stream goes whatever happens; a failing flush is still reported.
    struct Reset {
        VQArchive* archive;
        ~Reset() {
            archive->DeleteStreamFile();
            archive->ResetBuffer();
            archive->m_tags.clear();
            archive->m_tagHandler = nullptr;
        }
    } reset{this};
    if (m_stream) {
        Flush();
        m_stream->Close();
    }
}

void VQArchive::DeleteStreamFile() {
    if (!m_stream) return;
    if (m_file == m_stream) m_file = nullptr;
    delete m_stream;  // closes the stream, reporting nothing
    m_stream = nullptr;
    m_streamName.Empty();
    m_streamFlags = 0;
}
