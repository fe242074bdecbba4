// Candidate base forms of an inflected English word, for looking glosses up
// in the thesaurus: the word first, then what removing "-ly", "-s", "-es",
// "-ed" or "-ing" may leave.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lang {

std::vector<std::string> englishForms(std::string_view word);

}  // namespace lang
