#include "db/inf_versions.h"

#include <string>
#include <unordered_map>

#include "shell/paths.h"

namespace lexmere::db {

namespace {

struct Versions {
  InfStamp clock = 0;
  InfStamp forcedAt = 0;
  std::unordered_map<std::string, InfStamp> changedAt;  // by full path, lower case
};

Versions& versions() {
  static Versions v;
  return v;
}

// Files are found without regard to case, so names that differ only in
// case are one file here.
std::string fileKey(std::string_view infPath) { return shell::lower_ascii(shell::path_get_full(infPath)); }

}  // namespace

InfStamp inf_stamp_now() { return versions().clock; }

void inf_file_changed(std::string_view infPath) { versions().changedAt[fileKey(infPath)] = ++versions().clock; }

void inf_force_reread() { versions().forcedAt = ++versions().clock; }

bool inf_cache_stale(std::string_view infPath, InfStamp readAt) {
  const Versions& v = versions();
  if (v.forcedAt > readAt) return true;
  auto it = v.changedAt.find(fileKey(infPath));
  return it != v.changedAt.end() && it->second > readAt;
}

}  // namespace lexmere::db
