/*
 * Sends a list of names to the output sink at the error level; that level is tested before the
 * first message, and an empty list still gives the heading and the closing text.
 */
#include "assets/import/VQAssetReports.h"

#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"

void VQAssetReports::ReportNames(uint32_t colour, const char16_t* heading, const VQString& headingArgument,
                                 const char16_t* item, const VQStringList& names) {
    if (!VQOutput::IsEnabled(VQOutput::kLevelErrors)) return;
    WriteOutputMessage(VQOutput::kLevelErrors, colour, heading, headingArgument.c_str());
    for (const VQString& name : names) WriteOutputMessage(VQOutput::kLevelErrors, colour, item, name.c_str());
    WriteOutputMessage(VQOutput::kLevelErrors, colour, VQOutputText::kListEnd);
}
