// Writes the sample dictionary installation (samples/dictionary) from its
// word list, with the same writer the tests make their installations with:
//   make_sample_dictionary WORDLIST FOLDER
// (the build target sample_dictionary runs it on samples/dictionary).
#include <exception>
#include <iostream>

#include "../dictionary_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_sample_dictionary WORDLIST FOLDER\n";
    return 2;
  }
  try {
    lang::test::writeInstallation(argv[2], lang::DictionaryFormat::New, lang::test::readLemmaList(argv[1]));
  } catch (const std::exception& e) {
    std::cerr << "make_sample_dictionary: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
