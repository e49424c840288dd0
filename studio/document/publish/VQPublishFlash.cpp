/*
 * Turns a presentation into SWF bytes in memory and writes them to disk with the HTML page that
 * shows them. BuildFlashMovie takes a publish dictionary from VQPublishDictionary, saves it
 * through the SWF filter and releases it again on each path it returns by. WriteFlashMovie runs
 * that build first, so a presentation that cannot be converted fails before a file is begun.
 * WriteFlashHtmlPage makes the page alone, through the same helper, so both ways give the same
 * page for the same path and colour.
 */
#include "studio/document/publish/VQPublishFlash.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "platform/files/VQReplacementFile.h"
#include "presentation/document/VQPresentation.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/publish/VQFlashPage.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishImage.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"

bool VQPublishFlash::BuildFlashMovie(const VQPublishContext& context, std::vector<uint8_t>& out,
                                     VQPublishFailure* failure, bool* embeddedMovies) {
    // Cleared before anything can fail, so a false return leaves no bytes of an earlier movie
    // behind.
    out.clear();
    if (embeddedMovies) *embeddedMovies = false;
    VQString problem;
    VQRenderDictionary* dictionary = VQPublishDictionary::Build(context, true, &problem);
    if (!dictionary) {
        if (failure) failure->reason = problem;
        return false;
    }
    // The test is made just for a caller that passes the flag; without it, a movie with embedded
    // movies is written like any other. When the test stops the build, the flag tells this case
    // from the other failures.
    if (embeddedMovies && dictionary->HasEmbeddedMovies()) {
        dictionary->Release();
        *embeddedMovies = true;
        if (failure) failure->reason = VQDocumentString(20052);
        return false;
    }
    const VQPresentationAspect& aspect = context.presentation->GetAspect();
    // The rectangle includes its last column and row, hence the minus one: a width of 800 runs
    // from 0 to 799.
    const VQRect frame(0, 0, aspect.GetWidth() - 1, aspect.GetHeight() - 1);
    bool written = false;
    try {
        VQMemoryFile file(0x80000);
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode | VQArchive::noFlushOnDelete);
        VQRenderSWFFilter writer;
        writer.SaveToArchive(archive, dictionary, context.presentation->GetBackgroundColor(), frame, true, false);
        archive.Close();
        // The bytes are copied while the memory file still exists, and after the archive on top of
        // it has been closed.
        out.assign(file.GetData(), file.GetData() + file.GetLength());
        // An empty result counts as a failure even when nothing was thrown.
        written = !out.empty();
    } catch (const VQException&) {
        written = false;
    }
    // Reached after a good save and after a caught exception, so one release serves both.
    dictionary->Release();
    if (!written) {
        out.clear();
        if (failure) failure->reason = VQString(u"The presentation could not be written as a SWF movie.");
    }
    return written;
}

namespace {

std::string FlashPageOf(const std::string& swfPath, uint32_t backgroundRgba) {
    const size_t slash = swfPath.rfind('/');
    // The page lies in the movie's folder, so it needs the file name without the path.
    const VQString movieFile = VQString::FromUtf8(slash == std::string::npos ? swfPath : swfPath.substr(slash + 1));
    return VQFlashPage::PageText(movieFile, VQFlashPage::TitleName(swfPath), backgroundRgba);
}

}  // namespace

bool VQPublishFlash::WriteFlashMovie(const VQPublishContext& context, const std::string& path,
                                     VQPublishFailure* failure) {
    std::vector<uint8_t> movie;
    // Passes no flag for embedded movies, so that test is skipped here.
    if (!BuildFlashMovie(context, movie, failure)) return false;
    const std::string page = FlashPageOf(path, context.presentation->GetBackgroundColor());
    const std::string pagePath = VQFlashPage::PagePath(path);
    // Both files are written whole before either replaces what was there, so that a full
    // disk leaves the old movie and page together.
    VQReplacementFile movieFile, pageFile;
    VQFileException error;
    if (!movieFile.Begin(path, 0666, &error) || !movieFile.Write(movie.data(), movie.size(), &error)) {
        if (failure) failure->SetFileError(error, path);
        return false;
    }
    if (!pageFile.Begin(pagePath, 0666, &error) || !pageFile.Write(page.data(), page.size(), &error)) {
        // The failure names the page's path here and the movie's above, so the user learns which
        // file could not be written.
        if (failure) failure->SetFileError(error, pagePath);
        return false;
    }
    if (!movieFile.Commit(&error)) {
        if (failure) failure->SetFileError(error, path);
        return false;
    }
    if (!pageFile.Commit(&error)) {
        if (failure) failure->SetFileError(error, pagePath);
        return false;
    }
    return true;
}

bool VQPublishFlash::WriteFlashHtmlPage(const std::string& swfPath, uint32_t backgroundRgba,
                                        VQPublishFailure* failure) {
    // The SWF's path serves for the names alone; the movie is neither opened nor checked for.
    const std::string page = FlashPageOf(swfPath, backgroundRgba);
    const std::string pagePath = VQFlashPage::PagePath(swfPath);
    VQFileException error;
    if (VQReplaceFileContents(pagePath, page.data(), page.size(), 0666, &error)) return true;
    if (failure) failure->SetFileError(error, pagePath);
    return false;
}
