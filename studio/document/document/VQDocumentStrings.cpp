/*
 * Keeps the texts of the document's messages in one constant table and finds them by number. A
 * lookup walks the table and builds a string from the matching row, or an empty one when no row
 * matches; a second function does the same and then puts an argument in the place of "%1". File
 * errors go through one step more: the cause held in the exception is mapped to an id of this same
 * table, and that id can then be looked up with the file's name as the argument. Nothing here
 * changes after start-up, so the calls depend on no order.
 */
#include "studio/document/document/VQDocumentStrings.h"

#include "foundation/errors/VQException.h"

namespace {

// The closing advice of the sharing service's messages.
#define VQ_SHARING_ADVICE                                                                                        \
    u"Please check the sharing service's web site for news of an outage, and contact Velquar technical support " \
    u"if the problem persists."

// One row of the table. The text is a string literal, so the pointer stays valid for the whole run
// and nothing has to free it.
struct DocumentStringEntry {
    uint32_t id;
    // May hold placeholders. "%1" is filled by VQDocumentStringWith; "%s", "%d" and "%u" come back
    // from the functions here untouched, so a text such as 12104 or 26001 still needs its number
    // formatted in.
    const char16_t* text;
};

// The rows stand in ascending order of id, but the search does not rely on it. An id must appear
// once: the first match wins, so a later row with the same id would not be found. String 500
// alternates names and patterns, separated by "|". Its last pair has a special role, as the host's
// import dialog starts on the last one: a pair added after "All Supported Formats" would take that
// place. Strings 20053 and 20054 end in the shared advice, which the compiler joins to them as
// adjacent literals.
constexpr DocumentStringEntry kDocumentStrings[] = {
    {500,
     u"Supported Picture Files|*.png;*.jpg;*.bmp;*.dib;*.tif;*.tga|Supported Video Files|*.wmv;*.avi|"
     u"Supported Audio Files|*.wma;*.mp3|Portable Network Graphics Files (*.png)|*.png|"
     u"Flash Player Files (*.swf)|*.swf|Windows Bitmap Files (*.bmp,*.dib)|*.bmp;*.dib|JPEG Files (*.jpg)|*.jpg|"
     u"Truevision TARGA Files (*.tga)|*.tga|Tagged Image Format (*.tif)|*.tif|Windows Media Video (*.wmv)|*.wmv|"
     u"Windows AVI Files (*.avi)|*.avi|Windows Media Audio (*.wma)|*.wma|MP3 Audio Files (*.mp3)|*.mp3|"
     u"WAV Audio Files (*.wav)|*.wav|All Supported Formats|"
     u"*.wmv;*.avi;*.wma;*.mp3;*.wav;*.swf;*.bmp;*.dib;*.gif;*.jpg;*.png;*.tga;*.tif"},
    {501, u"swf"},
    {909, u"Updating Presentation Snapshots"},
    {2001, u"Auto-Saving..."},
    {12104, u"Import %u Dropped Theme Asset Files."},
    {20003,
     u"The file \"%s\" is either corrupt or is not a valid Corvantide theme file.  If you believe you have received "
     u"this message in error, please contact technical support."},
    {20004,
     u"Assets were deleted while updating the asset source file and the presentation was affected by those "
     u"deletions.\r\n\r\nThe following are the assets that affected the presentation because they were "
     u"deleted:\r\n%s\r\n"},
    {20007,
     u"The specified file failed to open.  Possible reasons for this failure are that the file may not exist or is "
     u"write protected.  Please verify that the file exists and that it is not write protected (read-only) and try "
     u"again."},
    {20008,
     u"Failure accessing the specified file.  Possible reasons for this failure are that the file may be corrupt or "
     u"is not a valid Corvantide file.  Please verify that the file is a valid Corvantide file and if so, please "
     u"contact Velquar technical support."},
    {20009, u"Error"},
    {20050,
     u"Errors were reported while attempting to upload your Corvantide for social media sharing.  The following are "
     u"the errors that were reported:\r\n\r\n%s\r\n\r\nIf you need help, please contact Velquar technical support."},
    {20051,
     u"An error was reported while uploading your Corvantide to our server.  The reported error was \"Error Number: "
     u"%d\".\r\n\r\nPlease try once more.  If you need help, please contact Velquar technical support."},
    {20052,
     u"We're sorry but this Corvantide contains embedded Adobe\u00AE Flash\u00AE movie clips which are not yet "
     u"supported for social media sharing.\r\n\r\nPlease let us know if this feature is important to you so we can "
     u"add it to our future feature list."},
    {20053,
     u"An error was reported while attempting to connect to the Velquar server.  The reported error was \"Error "
     u"Number: %d\".\r\n\r\n" VQ_SHARING_ADVICE},
    {20054, u"The Velquar server failed to respond to an internet request.\r\n\r\n" VQ_SHARING_ADVICE},
    {20055,
     u"You cannot exit Corvantide while uploading for social media sharing because it will leave the uploaded "
     u"corvantide in an undefined state.\r\n\r\nPlease cancel the current upload, then you will be able to exit the "
     u"application."},
    {20056,
     u"Corvantide cannot connect to the Velquar social media sharing servers.  It is possible that the server is "
     u"undergoing maintanence or is currently down.\r\n\r\nIf you need help, please contact Velquar technical "
     u"support."},
    {22001,
     u"The theme file associated with this presentation could not be found on your computer.  Therefore, editing of "
     u"this presentation will be limited to the content already in the presentation.  New content cannot be "
     u"added.\r\n\r\nTo resolve this problem, you will need to install the proper theme on your system."},
    {22003, u"Warning"},
    {22051,
     u"Corvantide is still in the process of converting imported media.  If you continue with exiting Corvantide, "
     u"the media you imported will not be available the next time you open the program.\r\n\r\nAdditionally, if you "
     u"continue exiting Corvantide, any other changes made since your last save will not be saved.\r\n\r\nWould you "
     u"like to continue exiting Corvantide?"},
    {22053,
     u"Corvantide is in the process of converting imported media and cannot save the current file until that "
     u"process is complete."},
    {22071,
     u"Auto-save will not begin functioning until your new Corvantide document is saved for the first "
     u"time.\r\n\r\nWe strongly recommend saving new documents as soon as possible to enable Corvantide's auto-save "
     u"feature for that document."},
    {22072,
     u"Auto-save information was found in the Corvantide document you are trying to open and can be recoverd at "
     u"this time.\r\n\r\nWould you like to recover the auto-saved version of this file rather than the last saved "
     u"version of the file?"},
    {22073,
     u"The auto-saved information was successfully restored for the document you are trying to open.  You should "
     u"inspect this recovered file and if you find it to be in satifactory condition, you should consider saving "
     u"the file immediately to ensure the information is saved permanently.\r\n\r\nAuto-save will be temporarily "
     u"disabled until you save this document to avoid overwriting the current auto-save data already in the file."},
    {22074,
     u"The current document is read-only so auto-save will be disabled.  Additionally, any changes made to this "
     u"document cannot be saved.  You need to change this file's read-only attribute in order to save this file or "
     u"re-enable auto-save."},
    {22075,
     u"Auto-save information was found for the Corvantide document you are trying to open, but it is older than "
     u"the last saved version of the file: recovering it would give back an earlier state of your work.\r\n\r\n"
     u"Would you like to recover the older auto-saved version anyway rather than the last saved version of the "
     u"file?"},
    {22076,
     u"The auto-saved information found for \"%1\" could not be read: it is damaged.\r\n\r\nThe last saved "
     u"version of the file is opened instead."},
    {26001, u"Act %d"},
    {61729, u"%1\nCannot find this file.\nVerify that the correct path and file name are given."},
    {61730, u"Destination disk drive is full."},
    {61731, u"Unable to read from %1, it is opened by someone else."},
    {61732, u"Unable to write to %1, it is read-only or opened by someone else."},
};

#undef VQ_SHARING_ADVICE

}  // namespace

// Compares the id with each row from the top and stops at the first match. Each call builds a
// string of its own, so a caller may edit the result without touching the table, as
// VQDocumentStringWith does.
VQString VQDocumentString(uint32_t id) {
    for (const DocumentStringEntry& entry : kDocumentStrings)
        if (entry.id == id) return VQString(entry.text);
    // An unknown id is no error, just an empty text. The 0 that VQFileErrorStringId may return
    // also ends here, because no row has the id 0.
    return VQString();
}

// The cause alone decides, except for a file that is denied or held, where the saving flag picks
// the wording: a lockViolation gives 61732 while saving and 61731 while reading. A full disk gives
// 61730 and a missing file 61729 whatever the flag says.
uint32_t VQFileErrorStringId(const VQFileException& error, bool saving) {
    switch (error.GetReportedCause()) {
    case VQFileException::fileNotFound:
    case VQFileException::badPath: return 61729;
    // A file another program holds (a reader while a writer saves it, or the other
    // way round) is in use: "opened by someone else", never damaged.
    case VQFileException::accessDenied:
    case VQFileException::sharingViolation:
    case VQFileException::lockViolation: return saving ? 61732 : 61731;
    case VQFileException::diskFull: return 61730;
    // 0 is not an id of the table, so a caller can tell "no text for this cause" from a real
    // string and must test for it before it shows a message.
    default: return 0;
    }
}

// Looks the text up first and then edits that copy. For example, 61731 with the argument "Plan"
// gives "Unable to read from Plan, it is opened by someone else." A text without "%1", such as
// 61730, comes back as it stands, so the ids of VQFileErrorStringId can all be passed here with a
// file name. An unknown id stays empty and the argument is dropped.
VQString VQDocumentStringWith(uint32_t id, const VQString& argument) {
    VQString text = VQDocumentString(id);
    text.Replace(u"%1", argument.c_str());
    return text;
}
