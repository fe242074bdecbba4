// Marked-up text in and out of the rich-edit control.
#include "markup_corpus.h"
#include "rich_edit_fixture.h"
#include "text/text_writer.h"

namespace lexmere::text::testing {
namespace {

using textgui::RichEdit;

TEST_F(RichEditTest, CorpusComesBackInBothModesAndAfterSwitching) {
  for (bool textMode : {false, true}) {
    auto c = make(textgui::RE_MULTILINE, textMode);
    for (const char* text : kCorpus) {
      c->setMarkup(text);
      EXPECT_EQ(hex(c->markup()), hex(text)) << "text mode " << textMode << ": " << text;
      c->setTextMode(!textMode);
      c->setTextMode(textMode);
      EXPECT_EQ(hex(c->markup()), hex(text)) << "switched, text mode " << textMode << ": " << text;
    }
    control_->destroy();
    control_.reset();
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

}  // namespace
}  // namespace lexmere::text::testing
