// The procedure forms on the scripted host: each dialog function's form
// described (title, help, prompts, initial values, extras) against the text
// it must show, answered by a scripted user, and the calls its procedure
// and the views receive, recorded by stand-ins.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "export_test_env.h"
#include "procs/procedure_calls.h"
#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "shell/dialog_model.h"
#include "shell/paths.h"

namespace lexmere::procs::test {
namespace {

using xb::Item;
using End = xb::ScriptedHost::FormEnd;

// One turn of the user on a form.
struct Turn {
  std::vector<std::pair<size_t, std::string>> edits;
  std::vector<size_t> clicks = {};
  End end = End::Ok;
  bool describe = true;  // false: only where the focus went
};

// The functions whose calls are recorded.
const char* const kRecorded[] = {
    "SDFCOPY",   "DLMCOPY",  "DBFCOPY",  "EXPORT_SQL", "EXPORT_SQLITE", "ODBCCOPY",   "CCREAD",     "LEXIC",
    "RTF_TO_LXM_DIRECT",     "TEXT2DBF", "SQLITE2DBF", "TOHTML",        "CONVTABLE",  "ACCENTUATE", "ITALICIZE",
    "COLUMNS",   "COMPOSE",  "DECOMPOSE", "LANGINDEX", "NOTEFIELD",     "RECOVERY",   "REFERENCE",  "RENUMBER",
    "SUBJINDEX", "SUBSTITUTE", "MERGE_MANY", "REVER",  "SCREEN",        "BROWSENEW",  "OUT",        "PERCENTSTRING",
    "RICH_TERMINAL_MODE", "CONVGBIG5",
};

class ProcedureFormsTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    host_.gui = true;
    set_call_stand_in("LXCURRENTFILE", [this](std::vector<Item>&) { return xb::str(current_); });
    for (const char* name : kRecorded)
      set_call_stand_in(name, [this, name](std::vector<Item>& args) {
        calls_ += render_call(name, args) + "\n";
        auto it = results_.find(name);
        return it == results_.end() ? xb::lgc(true) : it->second;
      });
    make_table("words.dbf", {{xb::str("NAME"), xb::str("C"), xb::num(10), xb::num(0)},
                             {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)}},
               {{xb::str("one"), xb::str("alpha")}, {xb::str("two"), xb::str("beta")}});
    // A second table for MERGE, whose form refuses a table that is missing.
    make_table("b.dbf", {{xb::str("NAME"), xb::str("C"), xb::num(10), xb::num(0)}}, {});
    write_file(path("notes.txt"), "some text\r\n");
  }
  void TearDown() override {
    clear_call_stand_ins();
    ExportTest::TearDown();
  }

  // Paths shown with the test's folder as "D" and the private temporary
  // folder as "T/".
  std::string shortened(std::string s) const {
    for (size_t at; (at = s.find(dir_)) != std::string::npos;) s.replace(at, dir_.size(), "D");
    const std::string temp = shell::temp_dir();
    for (size_t at; (at = s.find(temp)) != std::string::npos;) s.replace(at, temp.size(), "T/");
    return s;
  }
  std::string render(const Item& v) const {
    if (v.isString()) {
      std::string out;
      for (unsigned char c : shortened(v.asString())) {
        char hex[8];
        if (c < 0x20) {
          snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
      }
      return "\"" + out + "\"";
    }
    if (v.isLogical()) return v.asLogical() ? ".T." : ".F.";
    if (v.isNumeric()) return std::to_string(v.asInt());
    if (v.isBlock()) return v.asBlock()->text();
    if (v.isArray()) {
      std::string s = "{";
      for (const Item& e : v.elements()) s += (s.size() > 1 ? ", " : "") + render(e);
      return s + "}";
    }
    return "NIL";
  }
  std::string render_call(const std::string& name, const std::vector<Item>& args) const {
    std::string s = name + "(";
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + render(args[i]);
    return s + ")";
  }
  std::string describe(shell::Dialog& d) const {
    std::string s = "form \"" + d.title() + "\"" + (d.help().empty() ? "" : " help \"" + d.help() + "\"") + "\n";
    for (const shell::DialogItem& it : d.items()) {
      s += "  " + std::to_string(it.type) + " \"" + it.prompt + "\"";
      if (it.type == shell::DI_CHECK)
        s += it.value.integer ? " = .T." : " = .F.";
      else if (it.type == shell::DI_INTEGER)
        s += " = " + std::to_string(it.value.integer);
      else if (!it.value.text.empty())
        s += " = " + render(xb::str(it.value.text));
      if (!it.extra.filter.empty()) s += ", \"" + it.extra.filter + "\"";
      if (!it.extra.choices.empty()) {
        std::vector<Item> choices;
        for (const std::string& c : it.extra.choices) choices.push_back(xb::str(c));
        s += ", " + render(xb::Item::array(std::move(choices)));
      }
      s += "\n";
    }
    return s;
  }
  void play(const std::vector<Turn>& turns) {
    for (const Turn& t : turns) {
      xb::ScriptedHost::FormTurn turn;
      for (const auto& [i, text] : t.edits) turn.edits.emplace_back(i, shortened_back(text));
      turn.clicks = t.clicks;
      turn.end = t.end;
      turn.inspect = [this, describe = t.describe](xb::FormDriver& f) {
        forms_ += describe ? this->describe(dynamic_cast<shell::Dialog&>(f))
                           : "  focus " + std::to_string(f.focusedItem()) + "\n";
      };
      host_.forms.push_back(std::move(turn));
    }
  }
  // "D/x" in a scripted answer is the test's folder.
  std::string shortened_back(const std::string& text) const {
    return text.rfind("D/", 0) == 0 ? dir_ + text.substr(1) : text;
  }
  std::string messages() const {
    std::string s;
    for (const auto& m : shown()) s += m.text + "\n";
    return s;
  }
  Item run(const std::string& function) {
    std::vector<Item> none;
    return call(function, none);
  }

  std::string current_;
  std::string calls_, forms_;
  std::map<std::string, Item> results_;
};

struct FormCase {
  const char* function;
  const char* current;  // the active frame's file in the test's folder
  std::vector<Turn> turns;
  const char* forms;
  const char* calls;
  const char* result;
  const char* messages = "";
};

const char* const kInit = "{|n| PERCENTINIT(n)}";
const char* const kStep = "{|n| PERCENTSTRING(.T.)}";

const FormCase kCases[] = {
    {"LXMPROC_SDFCOPY_UI", "words.dbf", {{{{1, "D/out.txt"}}, {2}}},
     "form \"SDF copy\"\n"
     "  5 \"Source file (with extension)\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  9 \"Target file\", \"*.txt;*\"\n"
     "  1 \"Include field names\" = .F.\n",
     "SDFCOPY(\"D/words.dbf\", \"D/out.txt\", .T., {|n| PERCENTINIT(n)}, {|n| PERCENTSTRING(.T.)})\n"
     "PERCENTSTRING(0)\nSCREEN(\"D/out.txt\")\n",
     ".T."},
    {"LXMPROC_DLMCOPY_UI", "words.dbf", {{{{2, "tab  "}, {4, "Legacy Lexmere"}, {5, "Basic Latin"}}, {6}}},
     "form \"CSV export\"\n"
     "  5 \"Source file (with extension)\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  9 \"Target file\" = \"D/words.csv\", \"*.csv;*\"\n"
     "  0 \"Delimiter string (or enter 'TAB' for Tab character)\" = \",\"\n"
     "  0 \"Parentheses\" = \"\"\"\n"
     "  2 \"Encoding\" = \"UTF-8\", {\"Legacy Lexmere\", \"UTF-8\", \"UCS-2\"}\n"
     "  2 \"Convert ^, ~, __ to Unicode as\" = \"Combining Diacritical Marks\", {\"Basic Latin\", \"Combining "
     "Diacritical Marks\"}\n"
     "  1 \"Replace newline characters in data by spaces\" = .T.\n"
     "  1 \"Show the result after completion\" = .T.\n",
     "DLMCOPY(\"D/words.dbf\", \"D/words.csv\", \"\\x09\", \"\"\", \"Legacy Lexmere\", {|n| PERCENTINIT(n)}, {|n| "
     "PERCENTSTRING(.T.)}, .T., .F.)\n"
     "SCREEN(\"D/words.csv\")\n",
     ".T."},
    // UTF-8 is shown as a UTF-8 text (kind 5).
    {"LXMPROC_DLMCOPY_UI", "words.dbf", {{{}, {}, End::Ok, false}},
     "  focus -1\n",
     "DLMCOPY(\"D/words.dbf\", \"D/words.csv\", \",\", \"\"\", \"UTF-8\", {|n| PERCENTINIT(n)}, {|n| "
     "PERCENTSTRING(.T.)}, .F., .T.)\n"
     "SCREEN(\"D/words.csv\", 5)\n",
     ".T."},
    // With a text in the frame: no source, the target ".csv".
    {"LXMPROC_DLMCOPY_UI", "notes.txt", {{{}, {}, End::Cancel}},
     "form \"CSV export\"\n"
     "  5 \"Source file (with extension)\", \"*.txt;*\"\n"
     "  9 \"Target file\" = \".csv\", \"*.csv;*\"\n"
     "  0 \"Delimiter string (or enter 'TAB' for Tab character)\" = \",\"\n"
     "  0 \"Parentheses\" = \"\"\"\n"
     "  2 \"Encoding\" = \"UTF-8\", {\"Legacy Lexmere\", \"UTF-8\", \"UCS-2\"}\n"
     "  2 \"Convert ^, ~, __ to Unicode as\" = \"Combining Diacritical Marks\", {\"Basic Latin\", \"Combining "
     "Diacritical Marks\"}\n"
     "  1 \"Replace newline characters in data by spaces\" = .T.\n"
     "  1 \"Show the result after completion\" = .T.\n",
     "", ".F."},
    // 0 is refused, 65519 accepted.
    {"LXMPROC_DBFCOPY_UI", "words.dbf", {{{{1, "D/plain.dbf"}, {2, "0"}}}, {{{2, "65519"}}, {}, End::Ok, false}},
     "form \"Convert to standard DBF\"\n"
     "  5 \"Source file (with extension)\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  9 \"Target file\", \"*.dbf;*\"\n"
     "  3 \"Maximum character field length (255 for Excel, max 65519)\" = 255\n"
     "  focus 2\n",
     "DBFCOPY(\"D/words.dbf\", \"D/plain.dbf\", 65519, {|n| PERCENTINIT(n)}, {|n| PERCENTSTRING(.T.)})\n", "NIL"},
    {"LXMPROC_EXPORT_SQL_UI", "words.dbf", {{{{1, "D/w.sql"}, {3, "NAME='a'"}}, {4}}},
     "form \"Export SQL\"\n"
     "  5 \"Source file (with extension)\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  9 \"Target file\", \"*.sql;*\"\n"
     "  2 \"SQL dialect\" = \"PostgreSQL/SQLite\", {\"PostgreSQL/SQLite\"}\n"
     "  0 \"Condition\" = \".T.\"\n"
     "  1 \"Remove Lexmere style tags\" = .T.\n"
     "  2 \"Convert ^, ~, __ to Unicode as\" = \"Combining Diacritical Marks\", {\"Basic Latin\", \"Combining "
     "Diacritical Marks\"}\n",
     "EXPORT_SQL(\"D/words.dbf\", \"D/w.sql\", \"PostgreSQL/SQLite\", \"NAME='a'\", .F., {|n| PERCENTINIT(n)}, {|n| "
     "PERCENTSTRING(.T.)}, .F.)\n",
     ".T."},
    {"LXMPROC_CCREAD_UI", "notes.txt", {{{{1, "D/cc.txt"}, {2, "GB"}}}},
     "form \"Chinese to Lexmere encoding\"\n"
     "  5 \"Source file (with extension)\" = \"D/notes.txt\", \"*.txt;*\"\n"
     "  9 \"Target file\", \"*.txt;*\"\n"
     "  2 \"Encoding\" = \"Big5\", {\"GB\", \"Big5\"}\n",
     "CCREAD(\"D/notes.txt\", \"D/cc.txt\", \"GB\")\nSCREEN(\"D/cc.txt\")\n", ".T."},
    {"LXMPROC_LEXIC_UI", "notes.txt", {{{{1, "D/lx.txt"}}}},
     "form \"Converting Lexicon -> Lexmere\"\n"
     "  5 \"Source file (with extension)\" = \"D/notes.txt\", \"*.txt;*\"\n"
     "  9 \"Target file\", \"*.txt;*\"\n",
     "LEXIC(\"D/notes.txt\", \"D/lx.txt\")\nSCREEN(\"D/lx.txt\")\n", ".T."},
    {"LXMPROC_RTF_TO_LXM_DIRECT_UI", "notes.txt", {{{{1, "D/r.txt"}}}},
     "form \"Direct RTF -> Lexmere Raw text file conversion\"\n"
     "  5 \"Source file (with extension)\" = \"D/notes.txt\", \"*.txt;*\"\n"
     "  9 \"Target file\", \"*.txt;*\"\n",
     "RTF_TO_LXM_DIRECT(\"D/notes.txt\", \"D/r.txt\")\nSCREEN(\"D/r.txt\")\n", ".T."},
    {"LXMPROC_TEXT2DBF_UI", "notes.txt", {{{{1, "D/t.dbf"}, {2, "UTF-8"}, {3, ";"}, {4, "'"}}}},
     "form \"Text to DBF\"\n"
     "  5 \"Source file (with extension)\" = \"D/notes.txt\", \"*.txt;*\"\n"
     "  9 \"Target file\", \"*.dbf\"\n"
     "  2 \"Source encoding\" = \"UTF-8\", {\"Legacy Lexmere\", \"UTF-8\", \"RTF\"}\n"
     "  0 \"Delimiter string (or enter 'TAB' for Tab character)\" = \",\"\n"
     "  0 \"Parentheses\" = \"\"\"\n"
     "  1 \"First row contains field names\" = .T.\n",
     "TEXT2DBF(\"D/notes.txt\", \"D/t.dbf\", .T., \";\", \"'\", .T., {|x| STATUSSTRING(x)})\n"
     "BROWSENEW(\"D/t.dbf\")\n",
     ".T."},
    {"LXMPROC_TOHTML_UI", "notes.txt", {{{}}},
     "form \"Convert to HTML\" help \"proc.htm\"\n"
     "  5 \"Text to convert\" = \"D/notes.txt\", \"*.txt;*\"\n",
     "TOHTML(\"D/notes.txt\", {|n| STATUSSTRING(HB_STRFORMAT(\"Line: %d\", n))})\n", "NIL"},
    // The delimiters come before the conversion fields on the form, after
    // them in the call.
    {"CONVSTAND", "words.dbf",
     {{{{1, "D/conv.dbf"}, {2, "NAME"}, {3, "D/table.dbf"}, {4, "SRC"}, {5, "DST"}, {6, "<"}, {7, ">"}}}},
     "form \"Convert using conversion tables\"\n"
     "  5 \"Source file (with extension)\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  9 \"Target file\", \"*.dbf;*\"\n"
     "  0 \"Field (do not edit if source is not a DBF or if all fields should be processed)\"\n"
     "  5 \"Conversion table\", \"*.dbf\"\n"
     "  0 \"Source conversion field\"\n"
     "  0 \"Target conversion field\"\n"
     "  0 \"Target opening delimiter\"\n"
     "  0 \"Target closing delimiter\"\n",
     "CONVTABLE(\"D/words.dbf\", \"D/conv.dbf\", \"NAME\", \"D/table.dbf\", \"<\", \">\", \"SRC\", \"DST\", {|x| "
     "STATUSSTRING(x)})\n"
     "BROWSENEW(\"D/conv.dbf\")\n",
     ".T."},
    {"CONVGBIG5", "notes.txt", {{{{1, "D/big5.txt"}, {3, "Big5"}}}},
     "form \"Convert GB <-> BIG5\"\n"
     "  5 \"Source file (with extension)\" = \"D/notes.txt\", \"*.txt;*\"\n"
     "  9 \"Target file\", \"*.txt;*\"\n"
     "  0 \"Field (do not edit if source is not a DBF or if all fields should be processed)\"\n"
     "  2 \"Source encoding\" = \"GB\", {\"GB\", \"Big5\"}\n",
     "CONVTABLE(\"D/notes.txt\", \"D/big5.txt\", \"\", \"Big5\")\n", ".T."},
    {"CONVFOX", "", {}, "", "", "NIL", "Just modify the table structure\n"},
    {"LXMPROC_ACCENTUATE_UI", "notes.txt", {{{}}},
     "form \"Accentuate text file\"\n"
     "  5 \"Source file (with extension)\" = \"D/notes.txt\", \"*.txt;*\"\n",
     "ACCENTUATE(\"D/notes.txt\", {|n| SAFESTRING(HB_STRFORMAT(\"Line %d\", n))})\nSCREEN(\"D/notes.acc\")\n", ".T."},
    {"LXMPROC_ITALICIZE_UI", "notes.txt", {{{{1, "<i>"}}}},
     "form \"Insert styles into text file\"\n"
     "  5 \"Source file (with extension)\" = \"D/notes.txt\", \"*.txt;*\"\n"
     "  0 \"Opening delimiter (default: \\I)\"\n"
     "  0 \"Closing delimiter (default: \\i)\"\n",
     "ITALICIZE(\"D/notes.txt\", \"<i>\", NIL, {|x| SAFESTRING(x)})\nSCREEN(\"D/notes.itc\")\n", ".T."},
    {"LXMPROC_COLUMNS_UI", "notes.txt", {{{{1, "D/cols.txt"}, {2, "3"}, {3, "60"}, {4, "50"}}}},
     "form \"Columnate:\" help \"proc.htm\"\n"
     "  5 \"Source file: \" = \"D/notes.txt\", \"*.txt;*\"\n"
     "  9 \"Target file: \", \"*.txt;*\"\n"
     "  3 \"Number of columns: \" = 0\n"
     "  3 \"Page width (in characters): \" = 0\n"
     "  3 \"Page length (in lines): \" = 0\n",
     "COLUMNS(\"D/notes.txt\", \"D/cols.txt\", 3, 60, 50)\nSCREEN(\"D/cols.txt\")\n", "NIL"},
    {"LXMPROC_COMPOSE_UI", "words.dbf", {{{{1, "D/comp"}, {2, "NAME"}, {3, "; "}}}},
     "form \"COMPOSE\" help \"proc.htm\"\n"
     "  5 \"Database file name\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  9 \"New file name\", \"*.dbf;*\"\n"
     "  0 \"Basic field name(s, comma-delimited)\"\n"
     "  0 \"Delimiter\"\n",
     "COMPOSE(\"D/words.dbf\", \"D/comp\", \"NAME\", \";\")\nBROWSENEW(\"D/comp\")\n", "NIL"},
    {"LXMPROC_DECOMPOSE_UI", "words.dbf", {{{{1, "D/dec.dbf"}, {2, "GLOSS"}, {3, ","}}, {4}}},
     "form \"Decompose\" help \"proc.htm\"\n"
     "  5 \"Database file name:\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  9 \"New file name:\", \"*.dbf;*\"\n"
     "  0 \"Field name(s delimited by commas):\"\n"
     "  0 \"Delimiter:\"\n"
     "  1 \"Report records with invalid delimiter count\" = .F.\n",
     "DECOMPOSE(\"D/words.dbf\", \"D/dec.dbf\", \"GLOSS\", \",\", .T.)\nBROWSENEW(\"D/dec.dbf\")\n", ".T."},
    {"LXMPROC_LANGINDEX_UI", "notes.txt", {{{{1, "["}, {4, "D/ref.dbf"}}}},
     "form \"Language index\" help \"proc.htm\"\n"
     "  5 \"Text file: \" = \"D/notes.txt\", \"*.txt;*\"\n"
     "  0 \"Opening delimiter\"\n"
     "  0 \"Closing delimiter (optional)\"\n"
     "  3 \"Count first page as :\" = 1\n"
     "  5 \"DBF reference file:\", \"*.dbf\"\n",
     "LANGINDEX({\"D/notes.txt\", \"[\", \"\", 1, \"D/ref.dbf\"}, NIL, {|x| STATUSSTRING(x)})\n"
     "BROWSENEW(\"D/ref.dbf\")\n",
     ".T."},
    {"LXMPROC_NOTEFIELD_UI", "words.dbf", {{{{1, "NOTES"}}}},
     "form \"Notefield\" help \"proc.htm\"\n"
     "  5 \"Database file name: \" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  0 \"Name of the field to store notes: \"\n",
     "NOTEFIELD(\"D/words.dbf\", \"NOTES\", {|x| STATUSSTRING(x)})\nBROWSENEW(\"D/words.dbf\")\n", ".T."},
    // The recovered table is made beside the heap.
    {"LXMPROC_RECOVERY_UI", "", {{{{0, "D/words.var"}}}},
     "form \"Recover\" help \"proc.htm\"\n"
     "  5 \".VAR file name: \", \"*.var\"\n",
     "RECOVERY(\"D/words.var\", \"D/temp.dbf\", {|n| STATUSSTRING(HB_STRFORMAT(\"Record %d\", n))})\n"
     "BROWSENEW(\"D/temp.dbf\")\n",
     "NIL"},
    {"LXMPROC_REFERENCE_UI", "words.dbf", {{{{1, "D/ref.dbf"}, {2, "GLOSS"}, {3, "NAME"}}}},
     "form \"Reference\" help \"proc.htm\"\n"
     "  5 \"Database file: \" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  5 \"Reference file name: \", \"*.dbf\"\n"
     "  0 \"Field in source file: \"\n"
     "  0 \"Reference field: \"\n"
     "  0 \"Marker: \" = \"\\x10\"\n",
     "REFERENCE(\"D/words.dbf\", \"D/ref.dbf\", \"GLOSS\", \"NAME\", \"\\x10\", {|n| PERCENTINIT(n)}, {|n| "
     "PERCENTSTRING(.T.)})\n"
     "BROWSENEW(\"D/ref.dbf\")\n",
     ".T."},
    // The name goes as typed, in its case.
    {"LXMPROC_RENUMBER_UI", "words.dbf", {{{{0, "D/Words.DBF  "}}}},
     "form \"Renumber\" help \"proc.htm\"\n"
     "  5 \"Renumbered file: \" = \"D/words.dbf\", \"*.dbf;*\"\n",
     "RICH_TERMINAL_MODE(.T.)\nRENUMBER(\"D/Words.DBF\", {|s| OUT(s, .T.)})\nOUT(\"Done.\")\nRICH_TERMINAL_MODE(.F.)\n",
     "NIL"},
    {"LXMPROC_SUBJINDEX_UI", "notes.txt", {{{{0, "D/list.txt"}}, {3}}},
     "form \"Subjindex\" help \"proc.htm\"\n"
     "  5 \"List file:\", \"*\"\n"
     "  5 \"Search file:\" = \"D/notes.txt\", \"*.txt;*\"\n"
     "  3 \"Initial page number:\" = 1\n"
     "  1 \"Uppercase search\" = .F.\n",
     "SUBJINDEX(\"D/list.txt\", \"D/notes.txt\", 1, .T., {|x| STATUSSTRING(x)})\nSCREEN(\"D/list.txt\")\n", ".T."},
    {"LXMPROC_SUBSTITUTE_UI", "words.dbf", {{{{1, "GLOSS"}, {2, "xy  "}}}},
     "form \"Substitute\" help \"proc.htm\"\n"
     "  5 \"Database to modify\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  0 \"Field name\"\n"
     "  0 \"Replica\"\n",
     "SUBSTITUTE(\"D/words.dbf\", \"GLOSS\", \"xy\", {|n| PERCENTINIT(n)}, {|n| PERCENTSTRING(.T.)})\n", "NIL"},
    {"LXMPROC_CHECK_VAR_UI", "words.dbf", {{{}}},
     "form \"Check Variable fields consistency\"\n"
     "  5 \"DBF file:\" = \"D/words.dbf\", \"*.dbf\"\n",
     "OUT(\"The file either is OK or has no variable fields.\")\n", "NIL"},
    // The merged file must not exist.
    {"MERGE", "words.dbf", {{{{1, "D/b.dbf"}, {6, "D/words.dbf"}}}, {{{6, "D/merged.dbf"}}, {}, End::Ok, false}},
     "form \"Merge\" help \"proc.htm\"\n"
     "  5 \"Database file 1:\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  5 \"Database file 2:\", \"*.dbf;*\"\n"
     "  5 \"Database file 3:\", \"*.dbf;*\"\n"
     "  5 \"Database file 4:\", \"*.dbf;*\"\n"
     "  5 \"Database file 5:\", \"*.dbf;*\"\n"
     "  5 \"Database file 6:\", \"*.dbf;*\"\n"
     "  9 \"Merged file name (must not exist): \", \"*.dbf;*\"\n"
     "  focus 6\n",
     "MERGE_MANY({\"D/words.dbf\", \"D/b.dbf\"}, \"D/merged.dbf\", {|n| STATUSSTRING(HB_STRFORMAT(\"Record %d\", n))})\n"
     "BROWSENEW(\"D/merged.dbf\")\n",
     ".T."},
    // One file: nothing happens, nothing is said.
    {"MERGE", "words.dbf", {{{{6, "D/merged.dbf"}}, {}, End::Ok, false}}, "  focus -1\n", "", ".F."},
    {"REVERT", "words.dbf", {{{{1, "D/rev.dbf"}}}},
     "form \"Transpose a table\"\n"
     "  5 \"Source file (with extension)\" = \"D/words.dbf\", \"*.dbf;*\"\n"
     "  9 \"Target file\", \"*.dbf;*\"\n",
     "REVER(\"D/words.dbf\", \"D/rev.dbf\", {|n| PERCENTINIT(n)}, {|n| PERCENTSTRING(.T.)})\nBROWSENEW(\"D/rev.dbf\")\n",
     ".T."},
};

TEST_F(ProcedureFormsTest, EveryFormAsDescribedAndTheCallItMakes) {
  for (const FormCase& c : kCases) {
    SCOPED_TRACE(std::string(c.function) + " with " + c.current);
    calls_.clear();
    forms_.clear();
    host_.shown.clear();
    host_.forms.clear();
    current_ = *c.current ? path(c.current) : "";
    play(c.turns);
    EXPECT_EQ(render(run(c.function)), c.result);
    EXPECT_EQ(forms_, c.forms);
    EXPECT_EQ(calls_, c.calls);
    EXPECT_EQ(messages(), c.messages);
  }
}

// A second way to a form: EXPORT_SQLITE refuses a source that is not a
// table and reports a failed export.
TEST_F(ProcedureFormsTest, SqliteExportFormChecksItsSourceAndReportsFailure) {
  current_ = path("notes.txt");
  results_["EXPORT_SQLITE"] = xb::lgc(false);
  play({{{{0, "D/notes.txt"}, {1, "D/w.db"}}}, {{{0, "D/words.dbf"}}, {}, End::Ok, false}});
  EXPECT_EQ(render(run("LXMPROC_EXPORT_SQLITE_UI")), ".F.");
  EXPECT_EQ(forms_,
            "form \"Export to SQLite3 database\"\n"
            "  5 \"Source file (with extension)\", \"*.txt;*\"\n"
            "  9 \"Target SQLite3 database\", \"*.db;*\"\n"
            "  0 \"Condition\" = \".T.\"\n"
            "  1 \"Remove Lexmere style tags\" = .T.\n"
            "  2 \"Convert ^, ~, __ to Unicode as\" = \"Combining Diacritical Marks\", {\"Basic Latin\", \"Combining "
            "Diacritical Marks\"}\n"
            "  focus 0\n");
  EXPECT_EQ(calls_, "EXPORT_SQLITE(\"D/words.dbf\", \"D/w.db\", \".T.\", .T., {|n| PERCENTINIT(n)}, {|n| "
                    "PERCENTSTRING(.T.)}, .F.)\n");
  EXPECT_EQ(messages(), "Error during export\n");
}

TEST_F(ProcedureFormsTest, OdbcFormPresetsTheExcelDriverAndNeedsOne) {
  std::vector<std::string> drivers = {"SQLite3", "Microsoft Excel Driver (*.xls)", "Other"};
  set_call_stand_in("ODBC_INIT", [](std::vector<Item>&) { return xb::num(1); });
  set_call_stand_in("ODBC_DEINIT", [](std::vector<Item>&) { return Item(); });
  set_call_stand_in("ODBC_DRIVERS", [&](std::vector<Item>&) {
    std::vector<Item> list;
    for (const std::string& d : drivers) list.push_back(xb::str(d));
    return xb::Item::array(std::move(list));
  });
  current_ = path("words.dbf");
  play({{{{1, "D/w.xls"}}}});
  EXPECT_EQ(render(run("LXMPROC_ODBCCOPY_UI")), ".T.");
  EXPECT_EQ(forms_,
            "form \"Convert to ODBC\"\n"
            "  5 \"Source file (with extension)\" = \"D/words.dbf\", \"*.dbf;*\"\n"
            "  9 \"Target file\", \"*.xls;*\"\n"
            "  2 \"ODBC driver\" = \"Microsoft Excel Driver (*.xls)\", {\"SQLite3\", \"Microsoft Excel Driver (*.xls)\", "
            "\"Other\"}\n"
            "  0 \"Condition\" = \".T.\"\n"
            "  1 \"Remove Lexmere style tags\" = .T.\n");
  EXPECT_EQ(calls_, "ODBCCOPY(\"D/words.dbf\", \"D/w.xls\", \"Microsoft Excel Driver (*.xls)\", \".T.\", .T., {|n| "
                    "PERCENTINIT(n)}, {|n| PERCENTSTRING(.T.)})\n");
  // Without an Excel driver the first is preset; without any the form is not shown.
  drivers = {"SQLite3"};
  forms_.clear();
  play({{{}, {}, End::Cancel}});
  EXPECT_EQ(render(run("LXMPROC_ODBCCOPY_UI")), ".F.");
  EXPECT_NE(forms_.find("2 \"ODBC driver\" = \"SQLite3\", {\"SQLite3\"}"), std::string::npos) << forms_;
  drivers.clear();
  host_.formTitles.clear();
  EXPECT_EQ(render(run("LXMPROC_ODBCCOPY_UI")), ".F.");
  EXPECT_EQ(messages(), "No ODBC drivers found.\n");
  EXPECT_TRUE(host_.formTitles.empty());
}

// The SQLite import asks for the database, then for the table and target;
// a file that is no database gives a message and creates nothing; an
// existing target is replaced only when the user says so.
TEST_F(ProcedureFormsTest, SqliteImportTwoForms) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path("data.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE first(id INTEGER); CREATE TABLE second(name TEXT);", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  play({{{{0, "D/data.db"}}}, {{{0, "second"}, {1, "id > 1"}, {2, "D/imp.dbf"}}, {3}}});
  EXPECT_EQ(render(run("LXMPROC_SQLITE2DBF_UI")), ".T.");
  EXPECT_EQ(forms_,
            "form \"Convert from SQLite\"\n"
            "  5 \"SQLite file\", \"*.db;*.sqlite3;*\"\n"
            "form \"SQLite import\"\n"
            "  2 \"Table to import\" = \"first\", {\"first\", \"second\"}\n"
            "  0 \"SQL WHERE condition\"\n"
            "  9 \"Target DBF file\", \"*.dbf;*\"\n"
            "  1 \"Use Numeric fields instead of Integer\" = .F.\n"
            "  1 \"Open .dbf after importing\" = .T.\n");
  EXPECT_EQ(calls_, "SQLITE2DBF(\"D/data.db\", \"second\", \"D/imp.dbf\", .T., {|n| PERCENTINIT(n)}, {|n| "
                    "PERCENTSTRING(.T.)}, \"id > 1\")\nBROWSENEW(\"D/imp.dbf\")\n");

  calls_.clear();
  forms_.clear();
  play({{{{0, "D/notes.txt"}}}});
  EXPECT_EQ(render(run("LXMPROC_SQLITE2DBF_UI")), ".F.");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text.rfind("Cannot read the SQLite database " + path("notes.txt") + ": ", 0), 0u)
      << shown()[0].text;
  EXPECT_EQ(read_file(path("notes.txt")), "some text\r\n");
  EXPECT_EQ(calls_, "");

  host_.shown.clear();
  host_.answers = {xb::ID_NO};
  play({{{{0, "D/data.db"}}}, {{{2, "D/words.dbf"}}}});
  EXPECT_EQ(render(run("LXMPROC_SQLITE2DBF_UI")), ".F.");
  EXPECT_EQ(messages(), path("words.dbf") + " exists, overwrite?\n");
  EXPECT_EQ(shown()[0].title, "Warning");
  EXPECT_EQ(calls_, "");
}

// An RTF source is converted into a private temporary file first, which is
// gone afterwards.
TEST_F(ProcedureFormsTest, TextToDbfReadsAnRtfSourceThroughATemporaryText) {
  std::string converted;
  set_call_stand_in("RTF_TO_LXM_DIRECT", [&](std::vector<Item>& args) {
    converted = args[1].asString();
    write_file(converted, "A;B\r\n");
    calls_ += render_call("RTF_TO_LXM_DIRECT", args) + "\n";
    return xb::lgc(true);
  });
  write_file(path("doc.rtf"), "{\\rtf1 A;B}");
  current_ = path("doc.rtf");
  play({{{{1, "D/t.dbf"}, {2, "RTF"}, {3, ";"}}}});
  EXPECT_EQ(render(run("LXMPROC_TEXT2DBF_UI")), ".T.");
  EXPECT_EQ(calls_, "RTF_TO_LXM_DIRECT(\"D/doc.rtf\", \"T/doc.txt\")\n"
                    "TEXT2DBF(\"T/doc.txt\", \"D/t.dbf\", .F., \";\", \"\"\", .T., {|x| STATUSSTRING(x)})\n"
                    "BROWSENEW(\"D/t.dbf\")\n");
  EXPECT_FALSE(converted.empty());
  EXPECT_FALSE(std::filesystem::exists(converted));
}

// The recovered table goes beside the heap; an older one there is replaced
// only when the user says so.
TEST_F(ProcedureFormsTest, RecoveryAsksBeforeReplacingItsTable) {
  write_file(path("temp.dbf"), "older");
  host_.answers = {xb::ID_NO};
  play({{{{0, "D/words.var"}}}});
  EXPECT_EQ(render(run("LXMPROC_RECOVERY_UI")), ".F.");
  EXPECT_EQ(messages(), path("temp.dbf") + " exists, overwrite?\n");
  EXPECT_EQ(calls_, "");
  EXPECT_EQ(read_file(path("temp.dbf")), "older");
  host_.answers = {xb::ID_YES};
  play({{{{0, "D/words.var"}}, {}, End::Ok, false}});
  run("LXMPROC_RECOVERY_UI");
  EXPECT_EQ(calls_, "RECOVERY(\"D/words.var\", \"D/temp.dbf\", {|n| STATUSSTRING(HB_STRFORMAT(\"Record %d\", n))})\n"
                    "BROWSENEW(\"D/temp.dbf\")\n");
}

// The heap of a table with a substring index is the .vdx; an overlap there
// is reported.
TEST_F(ProcedureFormsTest, CheckVarFindsTheHeapOfTheTable) {
  const std::string table = make_table("w.sdx", {{xb::str("NAME"), xb::str("C"), xb::num(10), xb::num(0)},
                                                 {xb::str("TEXT"), xb::str("V"), xb::num(6), xb::num(0)}},
                                       {{xb::str("one"), xb::str("alpha beta gamma")},
                                        {xb::str("two"), xb::str("delta epsilon")}});
  ASSERT_TRUE(std::filesystem::exists(path("w.vdx")));
  // Record 2's reference made to point at record 1's value.
  std::string bytes = read_file(table);
  const size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const size_t record = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  bytes.replace(header + record + 11, 6, bytes.substr(header + 11, 6));
  write_file(table, bytes);
  play({{{{0, "D/w.sdx"}}}, });
  run("LXMPROC_CHECK_VAR_UI");
  EXPECT_EQ(calls_, "OUT(\"Record 2 field offset 11 points to var offset 0x1 where record 1 field offset 11 data is "
                    "stored\")\n");
}

struct ExistenceCase {
  const char* what;
  std::vector<std::string> items;  // values; the first is the source
  bool no_target;
  std::vector<int> answers;
  const char* ok;
  const char* messages;
};

TEST_F(ProcedureFormsTest, CheckExistenceCases) {
  write_file(path("other.txt"), "x");
  ASSERT_EQ(::symlink(path("notes.txt").c_str(), path("link.txt").c_str()), 0);
  const ExistenceCase cases[] = {
      {"missing source", {"D/none.txt", "D/new.txt"}, false, {}, ".F.", "Source file not found!\n"},
      {"empty target", {"D/notes.txt", ""}, false, {}, ".F.", "Please enter a target file name!\n"},
      {"existing target, Yes", {"D/notes.txt", "D/other.txt"}, false, {xb::ID_YES}, ".T.",
       "D/other.txt exists, overwrite?\n"},
      {"existing target, No", {"D/notes.txt", "D/other.txt"}, false, {xb::ID_NO}, ".F.",
       "D/other.txt exists, overwrite?\n"},
      {"no target asked for", {"D/notes.txt", "D/other.txt"}, true, {}, ".T.", ""},
      {"one item", {"D/notes.txt"}, false, {}, ".T.", ""},
      {"new target", {"D/notes.txt", "D/new.txt"}, false, {}, ".T.", ""},
      {"the source through a link", {"D/notes.txt", "D/link.txt"}, false, {}, ".F.",
       "The target D/link.txt is the source file itself!\n"},
      {"the source in another case", {"D/notes.txt", "D/NOTES.TXT"}, false, {}, ".F.",
       "The target D/NOTES.TXT is the source file itself!\n"},
      {"the table the name means", {"D/words.dbf", "D/words"}, false, {}, ".F.",
       "The target D/words is the source file itself!\n"},
  };
  for (const ExistenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    host_.shown.clear();
    host_.answers.assign(c.answers.begin(), c.answers.end());
    std::vector<Item> items;
    for (size_t i = 0; i < c.items.size(); ++i)
      items.push_back(xb::makeArray({xb::num(i ? 9 : 5), xb::str(i ? "Target" : "Source"),
                                     xb::str(shortened_back(c.items[i]))}));
    play({{{}}});
    Item ok = xb::lgc(true);
    Item result = call("CHECKEXISTENCE", {ok, xb::str("Title"), xb::Item::array(std::move(items)), xb::lgc(c.no_target)},
                       {&ok});
    EXPECT_EQ(render(ok), c.ok);
    EXPECT_EQ(shortened(messages()), c.messages);
    EXPECT_EQ(result.arrayLen(), c.items.size());
    for (const auto& m : shown())
      if (m.text.find("overwrite") != std::string::npos) EXPECT_EQ(m.title, "Warning");
  }
  // Cancel: {} and .F.
  play({{{}, {}, End::Cancel}});
  Item ok = xb::lgc(true);
  Item result = call("CHECKEXISTENCE", {ok, xb::str("Title"), xb::makeArray({xb::makeArray({xb::num(5), xb::str("S")})})},
                     {&ok});
  EXPECT_EQ(render(ok), ".F.");
  EXPECT_EQ(render(result), "{}");
}

TEST_F(ProcedureFormsTest, CurrentFileDefaults) {
  std::filesystem::copy_file(path("words.dbf"), path("WORDS.DBF"));
  write_file(path("README"), "text");
  std::filesystem::create_directory(path("a.b"));
  write_file(path("a.b/notes"), "text");
  struct {
    const char* file;
    const char* text;
    const char* dbf;
    const char* mask;
    const char* non_dbf_mask;
  } cases[] = {
      {"", "\"\"", "\"\"", "\"*\"", "\"*\""},
      {"words.dbf", "\"\"", "\"D/words.dbf\"", "\"*.dbf;*\"", "\"*\""},
      {"WORDS.DBF", "\"\"", "\"D/WORDS.DBF\"", "\"*.DBF;*\"", "\"*\""},
      {"notes.txt", "\"D/notes.txt\"", "\"\"", "\"*.txt;*\"", "\"*.txt;*\""},
      {"README", "\"D/README\"", "\"\"", "\"*\"", "\"*\""},
      {"a.b/notes", "\"D/a.b/notes\"", "\"\"", "\"*\"", "\"*\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    current_ = *c.file ? path(c.file) : "";
    EXPECT_EQ(render(run("LXCURRENTTEXT")), c.text);
    EXPECT_EQ(render(run("LXCURRENTDBF")), c.dbf);
    EXPECT_EQ(render(run("LXCURRENTMASK")), c.mask);
    EXPECT_EQ(render(run("LXCURRENTNONDBFMASK")), c.non_dbf_mask);
  }
}

// PROCEDURES gives the table back (same file, index file and record) after
// a procedure that fails, one that BREAKs and one that closes the table.
TEST_F(ProcedureFormsTest, ProceduresGivesTheTableBack) {
  std::vector<std::vector<Item>> records;
  for (int i = 1; i <= 10; ++i) records.push_back({xb::str("w" + std::to_string(11 - i)), xb::str("g")});
  make_table("list.dbf", {{xb::str("NAME"), xb::str("C"), xb::num(10), xb::num(0)},
                          {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)}},
             records);
  xb::macro::eval("LXUSE('" + path("list.dbf") + "'), ORDCREATE('" + path("list.ntx") + "',, 'NAME'), LXUSE()");
  xb::macro::eval("LXUSE('" + path("list.dbf") + "', '" + path("list.ntx") + "'), DBGOTO(7)");
  const std::string table = xb::macro::eval("LXDBFNAMEEXT()").asString();
  const std::string index = xb::macro::eval("ORDFNAME()").asString();
  ASSERT_FALSE(index.empty());
  const std::function<Item(std::vector<Item>&)> procedures[] = {
      [](std::vector<Item>&) -> Item {
        xb::errorRT(xb::EG_ARG, 1, "TEST", {}, "a procedure that fails");
        return Item();
      },
      [](std::vector<Item>&) -> Item { throw xb::Break{}; },
      [](std::vector<Item>&) -> Item { return xb::macro::eval("DBCLOSEAREA(), DBSELECTAREA(5)"); },
  };
  for (const auto& procedure : procedures) {
    set_call_stand_in("COMPOSE", procedure);
    host_.shown.clear();
    play({{{{0, "COMPOSE"}}}});
    EXPECT_EQ(render(run("PROCEDURES")), ".T.");
    EXPECT_EQ(xb::macro::eval("LXDBFNAMEEXT()").asString(), table);
    EXPECT_EQ(xb::macro::eval("ORDFNAME()").asString(), index);
    EXPECT_EQ(xb::macro::eval("RECNO()").asInt(), 7);
  }
  play({{{}, {}, End::Cancel}});
  EXPECT_EQ(render(run("PROCEDURES")), ".F.");
}

TEST_F(ProcedureFormsTest, ProceduresListAndCheckVarDirectly) {
  play({{{{0, "CHECK_VAR"}}}, {{}, {}, End::Cancel}});
  run("PROCEDURES");
  EXPECT_EQ(forms_,
            "form \"Procedures\" help \"proc.htm\"\n"
            "  2 \"Procedures list\" = \"COMPOSE\", {\"ACCENTUATE\", \"CHECK_VAR\", \"COLUMNS\", \"COMPOSE\", "
            "\"CONVERT\", \"DECOMPOSE\", \"ITALICIZE\", \"LANGINDEX\", \"MERGE\", \"NOTEFIELD\", \"RECOVERY\", "
            "\"REFERENCE\", \"RENUMBER\", \"REVERT\", \"SUBJINDEX\", \"SUBSTITUTE\"}\n"
            "form \"Check Variable fields consistency\"\n"
            "  5 \"DBF file:\", \"*.dbf\"\n");
  EXPECT_EQ(host_.formTitles, (std::vector<std::string>{"Procedures", "Check Variable fields consistency"}));
}

// CONVERT calls the converter of the chosen description, with SET EXACT
// on, and restores SET EXACT also when the converter fails.
TEST_F(ProcedureFormsTest, ConvertFindsTheConverterAndRestoresExact) {
  play({{{{0, "Convert GB <-> BIG5"}}}});
  EXPECT_EQ(render(run("CONVERT")), "NIL");
  EXPECT_EQ(calls_, "CONVGBIG5()\n");
  EXPECT_NE(forms_.find("2 \"List of converters\" = \"Converting DBF's to text files /SDF\", {\"Converting DBF's to "
                        "text files /SDF\", \"Converting DBF files to CSV/TSV (delimited text) files\""),
            std::string::npos)
      << forms_;
  bool exact_inside = false;
  set_call_stand_in("CONVFOX", [&](std::vector<Item>&) -> Item {
    exact_inside = xb::sets().exact;
    xb::errorRT(xb::EG_ARG, 1, "TEST", {}, "a converter that fails");
    return Item();
  });
  play({{{{0, "Converting FOXPRO to LEXMERE files"}}}});
  xb::sets().exact = false;
  EXPECT_THROW(run("CONVERT"), xb::ErrorThrow);
  EXPECT_TRUE(exact_inside);
  EXPECT_FALSE(xb::sets().exact);
}

// A form whose procedure is not there yet says so and shows nothing.
TEST_F(ProcedureFormsTest, FormOfAProcedureNotThereYet) {
  clear_call_stand_ins();
  const char* const batch[] = {"ACCENTUATE", "COLUMNS",  "COMPOSE",  "DECOMPOSE", "ITALICIZE", "LANGINDEX",
                               "NOTEFIELD",  "RECOVERY", "REFERENCE", "RENUMBER", "SUBJINDEX", "SUBSTITUTE"};
  const char* missing = nullptr;
  for (const char* name : batch)
    if (!xb::Registry::global().find(name)) missing = name;
  if (!missing) GTEST_SKIP() << "every batch procedure is registered";
  EXPECT_EQ(render(run(std::string("LXMPROC_") + missing + "_UI")), ".F.");
  EXPECT_EQ(messages(), "Not available yet\n");
  EXPECT_TRUE(host_.formTitles.empty());
  // Chosen in the Procedures list.
  host_.shown.clear();
  play({{{{0, missing}}}});
  EXPECT_EQ(render(run("PROCEDURES")), ".T.");
  EXPECT_EQ(messages(), "Not available yet\n");
}

// Cancel in any form ends its function with .F. or NIL, and nothing else
// happens.
TEST_F(ProcedureFormsTest, CancelInEveryFormDoesNothingMore) {
  set_call_stand_in("ODBC_INIT", [](std::vector<Item>&) { return xb::num(1); });
  set_call_stand_in("ODBC_DEINIT", [](std::vector<Item>&) { return Item(); });
  set_call_stand_in("ODBC_DRIVERS", [](std::vector<Item>&) { return xb::makeArray({xb::str("Excel")}); });
  const char* const functions[] = {
      "LXMPROC_SDFCOPY_UI",   "LXMPROC_DLMCOPY_UI",    "LXMPROC_DBFCOPY_UI",   "LXMPROC_EXPORT_SQL_UI",
      "LXMPROC_EXPORT_SQLITE_UI", "LXMPROC_ODBCCOPY_UI", "LXMPROC_CCREAD_UI",  "LXMPROC_LEXIC_UI",
      "LXMPROC_RTF_TO_LXM_DIRECT_UI", "LXMPROC_TEXT2DBF_UI", "LXMPROC_SQLITE2DBF_UI", "LXMPROC_TOHTML_UI",
      "LXMPROC_CONVTABLE_UI", "CONVSTAND",             "CONVGBIG5",            "LXMPROC_ACCENTUATE_UI",
      "LXMPROC_ITALICIZE_UI", "LXMPROC_COLUMNS_UI",    "LXMPROC_COMPOSE_UI",   "LXMPROC_DECOMPOSE_UI",
      "LXMPROC_LANGINDEX_UI", "LXMPROC_NOTEFIELD_UI",  "LXMPROC_RECOVERY_UI",  "LXMPROC_REFERENCE_UI",
      "LXMPROC_RENUMBER_UI",  "LXMPROC_SUBJINDEX_UI",  "LXMPROC_SUBSTITUTE_UI", "LXMPROC_CHECK_VAR_UI",
      "MERGE",                "REVERT",                "PROCEDURES",           "CONVERT",
  };
  current_ = path("words.dbf");
  for (const char* function : functions) {
    SCOPED_TRACE(function);
    calls_.clear();
    host_.shown.clear();
    host_.formTitles.clear();
    play({{{}, {}, End::Cancel}});
    const std::string result = render(run(function));
    EXPECT_TRUE(result == ".F." || result == "NIL") << result;
    EXPECT_EQ(host_.formTitles.size(), 1u);
    EXPECT_EQ(calls_, "");
    EXPECT_EQ(messages(), "");
  }
}

}  // namespace
}  // namespace lexmere::procs::test
