// A frame that goes away while the rich-edit layer works for it: closed by
// the link-notice handler, by the validation callback (a message box in a
// real one), or while a click's follow-up is still pending.
#include "rich_edit_fixture.h"
#include "shell/gui/frame.h"
#include "text/gui/rich_edit_hooks.h"
#include "ui/keys.h"

namespace lexmere::text::testing {
namespace {

using textgui::RichEdit;

class RichEditLifetime : public RichEditTest {
 protected:
  // A control in a frame's view area, shown.
  void makeInFrame() {
    frame_ = gui::frameNew(std::nullopt, false);
    ASSERT_TRUE(frame_);
    control = RichEdit::create(textgui::RE_MULTILINE, 1, false);
    gtk_container_add(GTK_CONTAINER(frame_->viewArea()), control->widget());
    gtk_widget_show_all(frame_->widget());
    pump();
    control->setMarkup("see \\X1Smith\\x here");
  }
  // A left click on the link's third character, as the text view gets it.
  void clickLink() {
    const auto [wx, wy] = charPoint(*control, 7, GTK_TEXT_WINDOW_TEXT);
    GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
    e->button.window = GDK_WINDOW(g_object_ref(gtk_text_view_get_window(control->view(), GTK_TEXT_WINDOW_TEXT)));
    e->button.x = wx;
    e->button.y = wy;
    e->button.button = 1;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(GTK_WIDGET(control->view()), e);
    gdk_event_free(e);
  }
  void TearDown() override {
    if (control) control->destroy();
    control.reset();
    if (frame_ && !frame_->destroyed()) frame_->destroy();
    frame_.reset();
    pump();
    RichEditTest::TearDown();
  }
  gui::FramePtr frame_;
  std::shared_ptr<RichEdit> control;
};

TEST_F(RichEditLifetime, FrameClosedByTheLinkNoticeHandler) {
  makeInFrame();
  int notices = 0;
  control->onLink = [&](const textgui::re_link_notice&) {
    ++notices;
    frame_->destroy();
    return true;
  };
  clickLink();
  pump();
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(control->destroyed());
}

TEST_F(RichEditLifetime, FrameClosedByTheValidationCallback) {
  makeInFrame();
  control->setValidator([&](const std::string&, RichEdit&) {
    frame_->destroy();
    return false;
  });
  control->setProp("fno", 1);
  control->setCaret(0);
  EXPECT_TRUE(control->keyDown(ui::VK_UP, ui::kModNone));  // re_caret_up validates first
  pump();
  EXPECT_TRUE(control->destroyed());
}

TEST_F(RichEditLifetime, ControlGoneWithAClickPending) {
  makeInFrame();
  int notices = 0;
  control->onLink = [&](const textgui::re_link_notice&) { return ++notices, true; };
  clickLink();
  frame_->destroy();  // before the click's follow-up runs
  pump();
  EXPECT_EQ(notices, 0);
}

}  // namespace
}  // namespace lexmere::text::testing
