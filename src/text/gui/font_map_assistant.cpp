/*
 * Drives the font-mapping assistant. It reads an RTF file, converts it, and asks the font map what
 * first stopped the conversion. It then questions the user through a file dialog or a form and
 * writes the answer into the configuration or into a conversion table. Each answer that returns
 * Step::Again runs the whole conversion again from the same text. Done ends with the closing
 * message, and Stop ends quietly after an error has been shown. Two command handlers put the
 * assistant and the plain conversion on the frames' menu.
 */
#include "text/gui/font_map_assistant.h"

#include <cstdio>
#include <filesystem>

#include "runtime/core/host.h"
#include "runtime/rtl/files.h"
#include "shell/dialog_model.h"
#include "shell/gui/view_links.h"
#include "text/font_map.h"
#include "text/font_map_question.h"
#include "text/rtf_reader.h"
#include "text/text_writer.h"

namespace lexmere::textgui {

namespace {

constexpr int kAssistantCommand = 2335;
constexpr int kConvertCommand = 2336;
constexpr const char* kDone = "Done! Please don't forget to save your configuration if you added any new fonts.";

void tell(const std::string& text, xb::Icon icon = xb::Icon::Information) {
  // Error messages get their own title, and every message offers only an OK button.
  xb::host().messageBox(text, icon == xb::Icon::Error ? "Lexmere error message" : "Lexmere", xb::Buttons::Ok, icon);
}

// Again converts once more with the new answer, Done ends with the closing message, and Stop ends
// after an error message.
enum class Step { Again, Done, Stop };

// A font of the document has no registry font: the user chooses or names
// its conversion table, which the configuration then lists for it.
Step askForTable(const std::string& font) {
  xb::FileDialogRequest req;
  req.title = "Choose or create a conversion table for " + font;
  req.filter = "*.lst";
  const std::optional<std::string> table = xb::host().fileDialog(req);
  // Cancelling the file dialog ends the assistant as done, with the closing message.
  if (!table) return Step::Done;
  std::error_code ec;
  // A table that does not exist yet is created empty. The error code keeps a failing check from
  // throwing, and in that case creation is tried.
  if (!std::filesystem::exists(*table, ec) && !xb::files::replaceContents(*table, "")) {
    tell("Could not create " + *table, xb::Icon::Error);
    return Step::Stop;
  }
  // The names go into the configuration as values: nothing built from the
  // document's font name is ever evaluated.
  if (!text::font_map_add_table(*table, font)) {
    tell("There is no configuration to add " + *table + " to", xb::Icon::Error);
    return Step::Stop;
  }
  return Step::Again;
}

std::string defaultTarget(const std::optional<char32_t>& code) {
  if (!code) return {};
  char buf[16];
  // The code is written with at least four upper-case hex digits: 0xE9 gives "{U+00E9}" and
  // 0x1F600 gives "{U+1F600}". The 16 bytes hold the longest form, eight digits with the braces
  // and the terminator.
  std::snprintf(buf, sizeof buf, "{U+%04X}", static_cast<unsigned>(*code));
  return buf;
}

// A character its font cannot name: the user gives the marked-up text it
// stands for, which goes into the font's table.
Step askForCharacter(const text::font_map_question& q) {
  const char32_t code = q.code.value_or(0);
  // A target the table cannot hold is reported, and the form stays.
  shell::Validator targetOk = [code](shell::ValueCell& cell, shell::Dialog&, size_t) {
    // The table line that the field's text would make for this code is built only to check it;
    // nothing is written here.
    if (text::font_map_lst_line(cell.text, code, false)) return true;
    tell(text::kFontMapBadTarget, xb::Icon::Error);
    return false;
  };
  std::vector<shell::DialogItem> items;
  items.push_back(shell::dialog_item_new(shell::DI_MARKUP, "Preceding text", {q.preceding}));
  items.push_back(shell::dialog_item_new(shell::DI_RTF, q.record, {q.preview}));
  items.push_back(shell::dialog_item_new(shell::DI_TEXT, "Enter target character(s)", {defaultTarget(q.code)}, {},
                                         targetOk));
  items.push_back(shell::dialog_item_new(shell::DI_CHECK, "Dead key (e.g. a diacritic placed over the next letter)", {}));
  // The values come in item order: [2] is the target text and [3] is the dead-key box.
  const auto values = shell::dialog_run("Map a character", "", std::move(items));
  if (!values) return Step::Done;
  if (!q.code) {
    tell("The character has no code: it cannot be mapped in " + q.font, xb::Icon::Error);
    return Step::Stop;
  }
  std::string error;
  if (!text::font_map_append_lst_line(q.font, (*values)[2].text, code, (*values)[3].integer != 0, error)) {
    tell(error, xb::Icon::Error);
    return Step::Stop;
  }
  // The configuration is reloaded so that the next round's conversion uses the new line.
  text::font_map_reload_configuration();
  return Step::Again;
}

}  // namespace

void font_map_assistant() {
  const std::optional<std::string> path = text::font_map_ask_rtf_file();
  if (!path) return;
  const std::optional<std::string> rtf = text::font_map_read_flat(*path);
  if (!rtf) {
    tell("Cannot open file " + *path, xb::Icon::Error);
    return;
  }
  for (;;) {
    // Each round converts the whole document again from the text read once. The loop ends on Done,
    // on Stop or on an unreadable record.
    const text::font_map_question q =
        text::font_map_next_question(text::rtf_to_lxm(*rtf, text::kReadCollect, "\r\n"));
    // A question of kind None leaves the step as Done, meaning the document converted whole.
    Step step = Step::Done;
    switch (q.kind) {
      case text::font_map_question::Kind::None: break;
      case text::font_map_question::Kind::Font: step = askForTable(q.font); break;
      case text::font_map_question::Kind::Character: step = askForCharacter(q); break;
      case text::font_map_question::Kind::Unreadable:
        tell("The assistant cannot read the record \"" + q.record + "\"", xb::Icon::Error);
        return;
    }
    if (step == Step::Stop) return;
    if (step == Step::Done) break;
  }
  tell(kDone);
}

void installFontMapCommands() {
  // Both handlers ignore their arguments and return 0.
  gui::setCommandHandler(kAssistantCommand, [](gui::LxFrame&, int, int) -> ui::Result {
    font_map_assistant();
    return 0;
  });
  gui::setCommandHandler(kConvertCommand, [](gui::LxFrame&, int, int) -> ui::Result {
    text::font_map_convert_rtf();
    return 0;
  });
}

}  // namespace lexmere::textgui
