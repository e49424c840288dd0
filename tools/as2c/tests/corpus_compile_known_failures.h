#pragma once
// Corpus movies whose compiled source traces differently from the corpus's own movie,
// with the reason.

#include <map>
#include <string>

const std::map<std::string, std::string>& VQAs2CorpusKnownDifferences();
