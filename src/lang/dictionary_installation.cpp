/*
 * Decides which dictionary layout is installed in the configured directory and answers lookups
 * from it. process() keeps one installation per configured directory. Each installation caches its
 * layout, resolved paths and both header tables on first use; letterGroup() and headers() call
 * format() first, so the layout is always decided before they answer. A lookup goes through
 * letterGroup() for the file and header line, then findBlock() for the block chosen by the header
 * table, then findEntries() over the block text.
 */
#include "lang/dictionary_installation.h"

#include <fstream>
#include <iterator>

#include "lang/dictionary_entry.h"
#include "shell/cfg_slots.h"
#include "shell/paths.h"

namespace lang {

namespace {

// Header lines beyond these counts are not parsed, and lines missing from the file stay empty.
constexpr int kRussianLinesNew = 29, kRussianLinesOld = 30, kEnglishLines = 26;

// The first word of the second "п" file sorts after this one.
constexpr LegacyView kLastWordOfFirstPe = "пообвиснуть"_ru;
// The first bytes of "z_164" in the OLD layout hold this word.
constexpr LegacyView kOldLayoutMarker = "ребенок"_ru;

// A missing file yields an empty text, whose table is empty, and headers() then answers nullptr.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

const char* formatName(DictionaryFormat f) {
  switch (f) {
    case DictionaryFormat::New: return "NEW";
    case DictionaryFormat::Old: return "OLD";
    case DictionaryFormat::Standard: return "STANDARD";
    case DictionaryFormat::None: break;
  }
  return "";
}

std::optional<DictionaryFile> DictionaryFile::open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  return DictionaryFile(f);
}

LegacyText DictionaryFile::readAt(long offset, size_t n) const {
  LegacyText buf(n, '\0');
  // A negative offset or a failed seek gives an empty text, which the lookup's read-on treats as
  // the end of the file.
  if (offset < 0 || std::fseek(file_.get(), offset, SEEK_SET) != 0) return {};
  // Shrinks the buffer to what was read, so a block near the end of the file is shorter than n.
  buf.resize(std::fread(buf.data(), 1, n, file_.get()));
  return buf;
}

// Trailing slashes are stripped but a lone "/" is kept, and path() joins to it without doubling
// the slash.
DictionaryInstallation::DictionaryInstallation(std::string directory) : dir_(std::move(directory)) {
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
}

DictionaryInstallation& DictionaryInstallation::process() {
  // The key is the configured directory, read on every call, so a changed setting switches
  // installation while each earlier one keeps its caches.
  static std::map<std::string, std::unique_ptr<DictionaryInstallation>> byDirectory;
  std::string dir = lexmere::shell::cfg_get_string(lexmere::shell::CFG_DICTIONARY).value_or("");
  std::unique_ptr<DictionaryInstallation>& inst = byDirectory[dir];
  if (!inst) inst = std::make_unique<DictionaryInstallation>(dir);
  return *inst;
}

std::string DictionaryInstallation::path(const std::string& name) const {
  auto known = resolved_.find(name);
  if (known != resolved_.end()) return known->second;
  // An empty directory leaves the bare name, which fopen resolves against the working directory.
  std::string p = dir_.empty() ? name : dir_ == "/" ? "/" + name : dir_ + "/" + name;
  std::string found = lexmere::shell::path_find_existing(p);
  // The answer is cached whether or not an existing file was found, so later calls never look at
  // the disk again for that name.
  return resolved_[name] = found.empty() ? p : found;
}

DictionaryFormat DictionaryInstallation::format() {
  if (format_) return *format_;
  if (DictionaryFile::open(path("dict_ru.dct"))) {
    format_ = DictionaryFormat::New;
  } else if (auto z = DictionaryFile::open(path("z_164"))) {
    // Only the first 10 bytes are searched for the marker.
    bool marked = z->readAt(0, 10).find(kOldLayoutMarker) != LegacyText::npos;
    format_ = marked ? DictionaryFormat::Old : DictionaryFormat::Standard;
  } else {
    format_ = DictionaryFormat::None;
  }
  return *format_;
}

DictionaryInstallation::LetterGroup DictionaryInstallation::letterGroup(LegacyView word, DictionaryLanguage lang) {
  DictionaryFormat f = format();
  if (f == DictionaryFormat::None || word.empty()) return {};
  int b = byteAt(word, 0);
  bool isNew = f == DictionaryFormat::New;
  if (lang == DictionaryLanguage::English) {
    int line = b - 96;
    if (isNew) return line >= 1 && line <= kEnglishLines ? LetterGroup{line, path("dict_eng.dct")} : LetterGroup{};
    if (line > kEnglishLines) return {1, path("m_z")};
    if (line < 1) return {};
    return {line, path(std::string("m_") + static_cast<char>(b))};
  }
  int line = 0;
  std::string file = "z_" + std::to_string(b);
  if (b >= 160 && b <= 174) {
    line = b - 159;
  } else if (b == 175) {
    line = 16;
    if (!isNew && word > kLastWordOfFirstPe) {
      line = 17;
      file = "z_175a";
    }
  } else if (b >= 224 && b <= 233) {
    line = f == DictionaryFormat::Standard ? b - 206 : b - 207;
  } else if (b >= 234 && b <= 239) {
    line = f == DictionaryFormat::Standard ? b - 209 : b - 210;
  } else {
    return {};
  }
  // In NEW every letter uses the one file; the per-letter name built above is used only by the
  // other layouts.
  return {line, path(isNew ? "dict_ru.dct" : file)};
}

const HeaderTable* DictionaryInstallation::headers(DictionaryLanguage lang) {
  DictionaryFormat f = format();
  if (f == DictionaryFormat::None) return nullptr;
  bool isNew = f == DictionaryFormat::New;
  // Each language's table is parsed once per installation; an empty table stays cached as well, so
  // the header file is not read again.
  std::optional<HeaderTable>& slot = lang == DictionaryLanguage::Russian ? russian_ : english_;
  if (!slot) {
    std::string name = lang == DictionaryLanguage::Russian ? (isNew ? "r_header" : "headers")
                                                           : (isNew ? "e_header" : "m_header");
    int lines = lang == DictionaryLanguage::English ? kEnglishLines : isNew ? kRussianLinesNew : kRussianLinesOld;
    // Only NEW numbers its blocks across the whole file.
    slot = parseHeaderTable(readWholeFile(path(name)), lines, isNew);
  }
  return slot->empty() ? nullptr : &*slot;
}

std::optional<DictionaryBlock> DictionaryInstallation::findBlock(const DictionaryFile& file, LegacyView word,
                                                                 DictionaryLanguage lang, int line) {
  const HeaderTable* t = headers(lang);
  if (!t) return std::nullopt;
  // Reads clamp to the last block, so a word past every header word of a per-letter line still
  // gets that line's last block.
  long offset = blockOffset(*t, line, word, true);
  return DictionaryBlock{offset, file.readAt(offset, kBlockRead)};
}

long DictionaryInstallation::offsetInLine(LegacyView word, DictionaryLanguage lang, int line) {
  const HeaderTable* t = headers(lang);
  return t ? lang::offsetInLine(*t, line, word) : 0;
}

LookupResult DictionaryInstallation::lookup(LegacyView word, DictionaryLanguage lang) {
  LookupResult r;
  if (!installed()) {
    r.status = LookupStatus::NotInstalled;
    return r;
  }
  if (!headers(lang)) {
    r.status = LookupStatus::NoHeaders;
    return r;
  }
  LetterGroup g = letterGroup(word, lang);
  if (g.line == 0) return r;
  std::optional<DictionaryFile> file = DictionaryFile::open(g.file);
  if (!file) return r;  // a missing letter file: the word is not found
  std::optional<DictionaryBlock> block = findBlock(*file, word, lang, g.line);
  if (!block) return r;
  // Further reads start right after the 2500 bytes already held, so the 500 bytes the block read
  // took from the next block are not read twice.
  long next = block->offset + static_cast<long>(kBlockRead);
  auto readOn = [&](LegacyText& text) {
    LegacyText piece = file->readAt(next, kBlockRead);
    next += static_cast<long>(kBlockRead);
    text += piece;
    // An empty piece answers false, which stops findEntries asking for more.
    return !piece.empty();
  };
  // Only English entries are read on; a Russian entry that runs past the block text ends with that
  // text.
  if (lang == DictionaryLanguage::English)
    r.entries = findEntries(block->text, word, readOn);
  else
    r.entries = findEntries(block->text, word);
  return r;
}

}  // namespace lang
