/*
 * Supplies the English texts of the media assets, of imports and of source updates as one module,
 * which pairs each text with a numeric id. The same numbers stand as named constants in
 * VQAssetMediaText.h, so a text can change here while callers keep using its name. Many texts are
 * format strings whose placeholders are filled at the call, which ties their order and type to the
 * calling code.
 */
#include "assets/core/VQAssetStrings.h"

const VQResourceModule& VQAssetMediaStrings() {
    // Rows run in ascending order of id, with no id twice. The placeholders are a contract with
    // the callers: id 27629 takes an integer, a double and two integers, just as
    // VQCAssetMovieClip::UpdateDescription passes them, and a row changed alone would misread its
    // arguments.
    static const VQStringTableEntry strings[] = {
        {604, u"Sound"},
        {605, u"Video"},
        {607, u"Movie Clip"},
        {608, u"Font"},
        {610, u"Sequence Action"},
        {621, u"Sequence Actions"},
        {900, u"Analyzing Asset: %s"},
        {901, u"Merging New Assets"},
        {903, u"Removing Obsolete Asset: %s"},
        {904, u"Removing Changed Asset: %s"},
        {905, u"Updating Asset: %s"},
        {12100, u"Import Theme Assets: %s"},
        {12101, u"Update Theme Assets: %s"},
        {12103, u"Remove Asset Source: %s"},
        {20002, u"Failed to add asset file.\r\n\r\nThe file \"%s\" is already used by an asset source of this theme."},
        {20010, u"While attempting to remove duplicate assets from the new asset file, resources that were shared "
                u"between the duplicate assets and the non-duplicate assets were recovered.\r\n\r\nDo you want to "
                u"continue loading the asset file?"},
        {20011, u"Duplicate asset names were encounted when attempting to load the asset file:  %s\r\n\r\nThe "
                u"duplicate assets will use the assets already in the theme. Do you want to continue loading the "
                u"asset file?"},
        {20012, u"The source asset \"%s\" cannot be removed while other assets of the theme depend on it. Remove "
                u"the sources that depend on it before removing \"%s\":%s"},
        {20030, u"The file \"%s\" is a valid video file, but it cannot be read. A decompressor it needs is missing."},
        {20031, u"The file \"%s\" is a valid audio file, but it cannot be read. A decompressor it needs is missing."},
        {20032, u"The file \"%s\" cannot be imported: files of its kind are not supported."},
        {20033, u"The movie \"%s\" was stopped because one of its scripts ran too long."},
        {20034, u"The file \"%s\" cannot be imported: it is not a movie, or the movie is damaged."},
        {20035, u"The asset source \"%s\" was not updated: its file \"%s\" cannot be found."},
        {20036, u"The asset source \"%s\" was not updated: its file \"%s\" cannot be read, or it is not a "
                u"file of the source's kind."},
        {27626, u"Width: \t\t\t\t%d\nHeight:\t\t\t\t%d\nBits Per Pixel:\t\t%d"},
        {27627, u"Duration:\t\t\t%s\nSample Rate:\t%dKHz\nChannels:\t\t\t\t%d"},
        {27628, u"Duration:\t\t\t%s\nFrames:\t\t\t\t\t%d\nWidth:\t\t\t\t\t%d\nHeight:\t\t\t\t\t%d"},
        {27629, u"File Size:\t\t\t%dKB\nFrame Rate:\t\t%0.2f\nWidth: \t\t\t\t%d\nHeight:\t\t\t\t%d"},
    };
    // The row count is computed from the array, so it follows when a row is added. Both objects
    // are static, so the returned reference outlives the call.
    static const VQResourceModule module = {"assets-media", strings, int(sizeof strings / sizeof strings[0])};
    return module;
}
