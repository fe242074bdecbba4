// The About box and its update check against a file:// server folder:
// equal, CR LF, newer (screenshot kept), missing, lines that are no
// version, links, and an answer that arrives after the box closed.
#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "gui_fixture.h"
#include "shell/gui/about_box.h"
#include "shell/update_check.h"
#include "ui/event_loop.h"

namespace {

using lexmere::gui::aboutBoxShow;
namespace sh = lexmere::shell;

class AboutBox : public lxtest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    if (IsSkipped()) return;
    server_ = dir + "/server";
    g_mkdir_with_parents((server_ + "/download").c_str(), 0755);
    sh::update_set_server("file://" + server_);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      g_remove((server_ + "/download/LATEST-win32").c_str());
      g_rmdir((server_ + "/download").c_str());
      g_rmdir(server_.c_str());
    }
    sh::update_set_server("");
    GuiTest::TearDown();
  }
  void serve(const std::string& contents) {
    std::ofstream(server_ + "/download/LATEST-win32", std::ios::binary) << contents;
  }
  // Opens the box, waits for the answer's label, closes the box; the
  // label's text (and its link, when it has one) are kept.
  void showAndRead(const std::string& screenshotName = "") {
    answerText_.clear();
    answerLink_.clear();
    answerDialogs({[&](GtkDialog* d) {
      GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d));
      GtkWidget* label = nullptr;
      for (int i = 0; i < 500 && !label; ++i) {
        GList* kids = gtk_container_get_children(GTK_CONTAINER(area));
        if (g_list_length(kids) >= 3) label = GTK_WIDGET(g_list_last(kids)->data);
        g_list_free(kids);
        if (!label) {
          g_usleep(2000);
          ui::dispatchPending();
        }
      }
      if (label) {
        answerText_ = gtk_label_get_text(GTK_LABEL(label));
        std::string markup = gtk_label_get_label(GTK_LABEL(label));
        size_t h = markup.find("href=\"");
        if (h != std::string::npos) answerLink_ = markup.substr(h + 6, markup.find('"', h + 6) - h - 6);
        if (!screenshotName.empty()) lxtest::screenshot(GTK_WIDGET(d), screenshotName);
      }
      title_ = gtk_window_get_title(GTK_WINDOW(d));
      gtk_dialog_response(d, GTK_RESPONSE_OK);
    }});
    aboutBoxShow();
  }
  std::string server_, answerText_, answerLink_, title_;
};

TEST_F(AboutBox, AnswersOfTheServer) {
  const std::string installed = sh::kInstalledVersion;
  const std::string upToDate = "Your installed version of Lexmere is up-to-date.";
  struct Case {
    std::string contents;
    std::string text;  // what the label starts with
  } cases[] = {
      {installed + "\nrest of the file", upToDate},
      {installed + "\r\n", upToDate},  // a Windows line end is no newer version
      {installed, upToDate},           // no line feed: the whole file
      {"<b>9</b>\n", "Can't get update info: the server's answer is not a version"},
      {"javascript:alert(1)\n", "Can't get update info: the server's answer is not a version"},
      {std::string(65, '9') + "\n", "Can't get update info: the server's answer is not a version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    serve(c.contents);
    showAndRead();
    EXPECT_EQ(answerText_.rfind(c.text, 0), 0u) << answerText_;
    EXPECT_EQ(answerLink_, "");
  }
  EXPECT_EQ(title_, "About Lexmere...");

  g_remove((server_ + "/download/LATEST-win32").c_str());
  showAndRead();
  EXPECT_EQ(answerText_.rfind("Can't get update info: ", 0), 0u) << answerText_;
}

TEST_F(AboutBox, NewerVersionOffersOnlyItsInstaller) {
  serve("2.8.1+build-7\r\n");
  showAndRead("about_newer_version");
  const std::string installer = "file://" + server_ + "/download/lexmere4win-2.8.1+build-7.exe";
  EXPECT_EQ(answerText_, "A newer version, 2.8.1+build-7, is available at:\n" + installer);
  EXPECT_EQ(answerLink_, installer);

  std::vector<std::string> opened;
  lexmere::gui::setAboutLinkOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  EXPECT_TRUE(lexmere::gui::aboutLinkActivate(installer, installer));
  EXPECT_FALSE(lexmere::gui::aboutLinkActivate("file:///etc/passwd", installer));
  EXPECT_FALSE(lexmere::gui::aboutLinkActivate(installer, ""));
  EXPECT_EQ(opened, std::vector<std::string>{installer});
  lexmere::gui::setAboutLinkOpener(nullptr);
}

TEST_F(AboutBox, WithoutServerNothingIsAsked) {
  sh::update_set_server("");
  showAndRead();
  EXPECT_EQ(answerText_, "Can't get update info: no update server is set in this build");
  EXPECT_EQ(lexmere::gui::aboutChecksPending(), 0);
}

TEST_F(AboutBox, AnAnswerAfterClosingTouchesNoDialog) {
  std::string fifo = server_ + "/download/LATEST-win32";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int fd = -1;
  answerDialogs({[&](GtkDialog* d) {
    // Once the load has the pipe open (a writer can then open it), the box
    // is closed while the load still waits for the answer.
    for (int i = 0; i < 2000 && fd < 0; ++i) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) g_usleep(1000);
    }
    gtk_dialog_response(d, GTK_RESPONSE_OK);
  }});
  aboutBoxShow();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(lexmere::gui::aboutChecksPending(), 1);
  ASSERT_EQ(write(fd, "9.9.9\n", 6), 6);
  close(fd);
  for (int i = 0; i < 1000 && lexmere::gui::aboutChecksPending() > 0; ++i) {
    g_usleep(2000);
    ui::dispatchPending();
  }
  EXPECT_EQ(lexmere::gui::aboutChecksPending(), 0);
}

}  // namespace
