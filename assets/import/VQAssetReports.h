#pragma once
// The asset library's reports to the theme author in the Designer (through the
// process-wide output sink; nothing without a receiver): a heading, one line per name
// and a closing line feed.

#include <cstdint>

#include "foundation/collections/VQList.h"
#include "foundation/text/VQString.h"

namespace VQAssetReports {
// heading is a format with at most one "%s" (headingArgument); item has one "%s".
void ReportNames(uint32_t colour, const char16_t* heading, const VQString& headingArgument, const char16_t* item,
                 const VQStringList& names);
}  // namespace VQAssetReports
