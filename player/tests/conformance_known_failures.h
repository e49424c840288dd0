#pragma once
// Corpus movies whose trace differs from the reference player's, with the reason.

#include <map>
#include <string>

const std::map<std::string, std::string>& VQConformanceKnownFailures();
