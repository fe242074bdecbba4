#include "db/field_rename.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "db/field_name_rules.h"
#include "db/table_use.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/rdd_codes.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {

std::string trimmedUpper(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return xb::upperAscii(s.substr(b, e - b + 1));
}

// A field named as the header holds names: a longer name finds it by its
// first ten characters.
std::string upperName(std::string_view s) {
  std::string n = trimmedUpper(s);
  if (n.size() > kFieldNameMax) n.resize(kFieldNameMax);
  return n;
}

// Writes the name bytes of descriptor `pos` (1-based) of the table file,
// read afresh; errno is left set when it fails.
bool writeFieldName(const std::string& path, int pos, const std::string& name) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = false;
  uint8_t head[32];
  if (::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)) {
    uint16_t hlen = xb::rdd::codec::le16(head + 8);
    std::vector<uint8_t> hdr(hlen);
    if (hlen >= 32 && ::pread(fd, hdr.data(), hlen, 0) == static_cast<ssize_t>(hlen)) {
      size_t at = 32;
      for (int i = 1; i < pos && at < hlen && hdr[at] != 0x0D; ++i) at += 32;
      if (at + 32 <= hlen && hdr[at] != 0x0D) {
        uint8_t bytes[11] = {};
        std::memcpy(bytes, name.data(), name.size());
        ok = ::pwrite(fd, bytes, sizeof bytes, static_cast<off_t>(at)) == static_cast<ssize_t>(sizeof bytes);
      } else {
        errno = EINVAL;
      }
    }
  }
  int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

}  // namespace

bool lx_field_set_name(const xb::Item& field, std::string_view newName) {
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  xb::rdd::WorkArea* w = t.currentArea();
  if (!w) return false;
  const auto& fields = w->fields();
  int pos = 0;
  if (field.isNumeric()) {
    pos = static_cast<int>(field.asInt());
  } else if (field.isString()) {
    std::string wanted = upperName(field.asString());
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == wanted) pos = static_cast<int>(i) + 1;
  }
  if (pos < 1 || pos > static_cast<int>(fields.size())) return false;
  // The new name is taken whole: one too long for the header is refused.
  std::string name = trimmedUpper(newName);
  std::string current = fields[static_cast<size_t>(pos - 1)].name;
  if (name == current) return true;
  if (name.empty()) {
    xb::errorRT(xb::EG_ARG, 1, "LXFIELDSETNAME", {}, "Argument error: a field needs a name");
    return false;
  }
  if (auto fault = field_name_fault(name)) {
    xb::errorRT(xb::EG_ARG, 1, "LXFIELDSETNAME", {}, "Argument error: " + *fault);
    return false;
  }
  for (const auto& f : fields)
    if (f.name == name) {
      xb::errorRT(xb::EG_ARG, 1, "LXFIELDSETNAME", {}, "Argument error: the table has a field " + name + " already");
      return false;
    }

  xb::Item alias;
  if (auto a = shell::call_registered("LXFIELDALIAS", {xb::num(pos)})) alias = *a;
  // LXFIELDALIAS answers the field's own name when it has no alias: that is
  // no alias to carry over to the new name.
  bool hasAlias = alias.isString() && !alias.asString().empty() && upperName(alias.asString()) != current;
  if (hasAlias) shell::call_registered("LXFIELDSETALIAS", {xb::num(pos), xb::str("")});

  std::string path = w->info(xb::rdd::DBI_FULLPATH, xb::Item()).asString();
  int area = t.current();
  lx_use_close();
  bool written = writeFieldName(path, pos, name);
  int osError = errno;
  UseRequest again;
  again.file = path;
  again.area = area;
  lx_use(again);
  if (!written) {
    xb::errorRT(xb::EG_WRITE, xb::rdd::EDBF_WRITE, "LXFIELDSETNAME", {},
                "Write error: cannot rename field " + current + " in " + path + " (" + std::strerror(osError) + ")");
    if (hasAlias) shell::call_registered("LXFIELDSETALIAS", {xb::num(pos), alias});
    return false;
  }
  if (hasAlias) shell::call_registered("LXFIELDSETALIAS", {xb::str(name), alias});
  return true;
}

}  // namespace lexmere::db
