// The file-name functions: HB_FNAMESPLIT, HB_FNAMEMERGE, HB_FNAMEDIR,
// HB_FNAMENAME, HB_FNAMEEXT and HB_FNAMEEXTSET. They work on the text only;
// "/" and a backslash both end the folder part. There are no drive letters,
// so the drive part is always "".
#include <string>
#include <string_view>

#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"

namespace xb {

namespace {

struct NameParts {
  std::string dir;   // with its final separator
  std::string name;  // without the extension
  std::string ext;   // with its leading "."
};

// The extension is the part of the last component from its last "."; a
// name that only begins with "." (".profile") has none.
NameParts splitName(std::string_view path) {
  NameParts p;
  size_t sep = path.find_last_of("/\\");
  size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  p.dir = std::string(path.substr(0, start));
  std::string_view file = path.substr(start);
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    p.name = std::string(file);
  } else {
    p.name = std::string(file.substr(0, dot));
    p.ext = std::string(file.substr(dot));
  }
  return p;
}

std::string mergeName(std::string_view dir, std::string_view name, std::string_view ext) {
  std::string r(dir);
  if (!r.empty() && r.back() != '/' && r.back() != '\\') r += '/';
  r += name;
  if (!ext.empty() && ext[0] != '.') r += '.';
  r += ext;
  return r;
}

// HB_FNAMESPLIT(cPath, @cDir, @cName, @cExt, @cDrive)
Item fnSplit(Args& a) {
  NameParts p = splitName(a.strAt(0));
  a.setRef(1, Item::string(p.dir));
  a.setRef(2, Item::string(p.name));
  a.setRef(3, Item::string(p.ext));
  a.setRef(4, Item::string(""));
  return Item();
}

// HB_FNAMEMERGE(cDir, cName, cExt)
Item fnMerge(Args& a) { return Item::string(mergeName(a.strAt(0), a.strAt(1), a.strAt(2))); }

Item fnDir(Args& a) { return Item::string(splitName(a.strAt(0)).dir); }
Item fnName(Args& a) { return Item::string(splitName(a.strAt(0)).name); }
Item fnExt(Args& a) { return Item::string(splitName(a.strAt(0)).ext); }

// HB_FNAMEEXTSET(cPath [, cExt]): the path with its extension replaced by
// cExt (a "." is added when cExt lacks it), or removed when cExt is absent.
Item fnExtSet(Args& a) {
  NameParts p = splitName(a.strAt(0));
  return Item::string(p.dir + mergeName("", p.name, a.strAt(1)));
}

const FuncDef kFileNameFunctions[] = {
    {"HB_FNAMESPLIT", fnSplit}, {"HB_FNAMEMERGE", fnMerge}, {"HB_FNAMEDIR", fnDir},
    {"HB_FNAMENAME", fnName},   {"HB_FNAMEEXT", fnExt},     {"HB_FNAMEEXTSET", fnExtSet},
};

}  // namespace

void registerFileNameFunctions() { Registry::global().add(kFileNameFunctions); }

}  // namespace xb
