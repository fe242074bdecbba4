// The sample dictionary (samples/dictionary): the installation is what its
// generator writes from its word list.
#include <gtest/gtest.h>

#include <filesystem>

#include "analyser_fixture.h"

namespace lang {
namespace {

const std::string kSample = std::string(LEXMERE_SOURCE_DIR) + "/samples/dictionary";
constexpr const char* kInstallationFiles[] = {"dict_ru.dct", "r_header", "dict_eng.dct", "e_header"};

TEST(SampleDictionary, IsWhatItsGeneratorWritesFromItsWordList) {
  test::TempDir written;
  test::writeInstallation(written.path(), DictionaryFormat::New, test::readLemmaList(kSample + "/words.txt"));
  for (const char* f : kInstallationFiles)
    EXPECT_TRUE(test::readFile(written.file(f)) == test::readFile(kSample + "/" + f))
        << f << " differs from what the word list gives: build the target sample_dictionary";
}

}  // namespace
}  // namespace lang
