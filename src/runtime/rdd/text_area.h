// The DELIM and SDF drivers: text files of one record per line, written by
// COPY TO ... DELIMITED / SDF and read by APPEND FROM ... DELIMITED / SDF.
// They take their structure from the table on the other side of the copy.
//
// DELIM, one line per record, ended by CR LF:
//   fields separated by "," (DELIMITED WITH BLANK: by one blank);
//   C values without trailing blanks, enclosed in the delimiter ('"' unless
//   another is given; none WITH BLANK); N without leading blanks; D as
//   YYYYMMDD; L as T or F; memo fields are left out.
// SDF, one line per record, ended by CR LF: every field in its full width
//   as the DBF record holds it (C padded, N right-aligned, D YYYYMMDD, L
//   T/F); memo fields are left out.
// Both end with the byte 0x1A after the last line. Reading takes lines
// ended by CR LF, LF or CR, ignores a final 0x1A, and converts each value
// to the type of its field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/rdd/db_file.h"
#include "runtime/rdd/workarea.h"

namespace xb::rdd {

class TextArea final : public WorkArea {
 public:
  enum class Kind { Delimited, Fixed };
  TextArea(Driver& d, Kind kind) : WorkArea(d), kind_(kind) {}

  // The structure (and the delimiter: "BLANK", one character, or empty for
  // '"') to use; set before open() or create().
  void setStructure(const std::vector<FieldDesc>& fields);
  void setDelimiter(const std::string& delimiter);

  bool goBottom() override;
  bool goTo(uint32_t recNo) override;
  bool goTop() override;
  bool skipRaw(long n) override;

  bool append(bool unlockAll) override;
  bool createFields(const std::vector<FieldSpec>& structure) override;
  bool deleteRec() override { return true; }
  bool deleted() override { return false; }
  bool flush() override;
  bool getRec(std::string& raw) override;
  Item getValue(int pos) override;
  bool goCold() override;
  bool putRec(std::string_view raw) override;
  bool putValue(int pos, const Item& value) override;
  bool recall() override { return true; }
  uint32_t recCount() override { return static_cast<uint32_t>(lines_.size()); }
  uint32_t recNo() override { return recNo_; }

  bool close() override;
  bool create(const CreateInfo& info) override;
  Item info(int code, const Item& value) override;
  bool open(const OpenInfo& info) override;
  size_t structSize() const override { return sizeof(TextArea); }
  std::string sysName() const override { return kind_ == Kind::Delimited ? "DELIM" : "SDF"; }
  const std::string& tablePath() const override { return path_; }

 private:
  Item convert(const FieldDesc& f, const std::string& text) const;
  std::vector<std::string> split(const std::string& line) const;
  std::string formatLine() const;

  Kind kind_;
  std::string path_;
  std::string quote_ = "\"";
  char separator_ = ',';
  std::unique_ptr<DbFile> out_;      // writing: the file being made
  uint64_t outPos_ = 0;
  std::vector<Item> values_;         // writing: the record being built
  bool pending_ = false;
  std::vector<std::string> lines_;   // reading: the file's lines
  std::vector<std::string> current_; // reading: the current line's values
  uint32_t recNo_ = 0;
};

}  // namespace xb::rdd
