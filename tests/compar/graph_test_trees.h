// Small genealogy trees for the drawing engine's tests, built as the
// script level builds them: arrays of {value, name or members, label}.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::compar::test {

inline xb::Item leaf(double value, const std::string& name, const std::string& label = "") {
  return xb::Item::array({xb::Item::number(value, 2), xb::Item::string(name), xb::Item::string(label)});
}

inline xb::Item inner(double value, std::vector<std::string> members, const std::string& label = "", int extra = -2) {
  std::vector<xb::Item> names;
  for (auto& m : members) names.push_back(xb::Item::string(m));
  std::vector<xb::Item> row{xb::Item::number(value, 2), xb::Item::array(std::move(names)), xb::Item::string(label)};
  if (extra > -2) row.push_back(xb::Item::integer(extra));
  return xb::Item::array(std::move(row));
}

// Proto (0.37) over West (1.20: English, German) and North (1.10:
// Icelandic, Swedish), every leaf at 1.95.
inline xb::Item germanic_tree() {
  return xb::Item::array({
      inner(0.37, {"ENG", "ISL"}, "Proto-Germanic"),
      inner(1.20, {"ENG", "DEU"}, "West Germanic"),
      leaf(1.95, "ENG", "English"),
      leaf(1.95, "DEU", "German"),
      inner(1.10, {"ISL", "SWE"}, "North Germanic"),
      leaf(1.95, "ISL", "Icelandic"),
      leaf(1.95, "SWE", "Swedish"),
  });
}

// A private folder removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lxgraph-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace lexmere::compar::test
