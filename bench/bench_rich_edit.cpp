// The rich-edit control: filling a control with 10 MB of marked-up text and
// reading it back, beside gtk_text_buffer_set_text of the same text as
// plain UTF-8 (goal: within 3 times); closing the filled control, beside
// closing a text view of the plain text; an absent needle searched through
// it (goal: 10 MB/s or more). Run under xvfb-run.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "ratio_reporter.h"
#include "shell/gui/gui_startup.h"
#include "text/gui/rich_edit.h"
#include "text/lxm_codec.h"

namespace {

constexpr size_t kTextBytes = 10 * 1024 * 1024;

// Lines of words with a bold word, an italic one and a superscript here
// and there.
const std::string& markedUpText() {
  static const std::string text = [] {
    std::string t;
    t.reserve(kTextBytes + 200);
    for (int line = 0; t.size() < kTextBytes; ++line) {
      t += "word list entry ";
      t += line % 3 == 0 ? "\\Bbold\\b " : "plain ";
      t += line % 5 == 0 ? "\\Iitalic\\i " : "text ";
      t += line % 7 == 0 ? "x\\H2\\h " : "more ";
      t += "and the rest of the line number " + std::to_string(line) + "\n";
    }
    return t;
  }();
  return text;
}

bool display() {
  static const bool ok = lexmere::gui::guiInit();
  return ok;
}

// Runs first, in a process that no rich-edit control has used yet: after
// the controls' many small allocations and frees, the same set_text can
// take half as long again, which would flatter the ratio. Neither side
// lays the text out: the view is never shown, and the control fills its
// buffer with no view attached.
void BM_GtkSetTextPlain(benchmark::State& state) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  const std::string utf8 = lexmere::text::lxm_to_utf8(markedUpText());
  for (auto _ : state) {
    GtkWidget* view = gtk_text_view_new();
    g_object_ref_sink(view);
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_text_buffer_set_text(b, utf8.data(), static_cast<int>(utf8.size()));
    GtkTextIter s, e;
    gtk_text_buffer_get_bounds(b, &s, &e);
    gchar* back = gtk_text_buffer_get_text(b, &s, &e, TRUE);
    benchmark::DoNotOptimize(back);
    g_free(back);
    state.PauseTiming();
    g_object_unref(view);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_GtkSetTextPlain)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RichEditFillAndRead(benchmark::State& state) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  const std::string& text = markedUpText();
  for (auto _ : state) {
    auto c = lexmere::textgui::RichEdit::create(lexmere::textgui::RE_MULTILINE, 1, false);
    c->setMarkup(text);
    const std::string back = c->markup();
    state.PauseTiming();
    if (back != text) std::fprintf(stderr, "the text did not come back\n");
    c->destroy();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RichEditFillAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Closing: the view and its buffer freed, the text filled beforehand.
void BM_GtkViewClosePlain(benchmark::State& state) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  const std::string utf8 = lexmere::text::lxm_to_utf8(markedUpText());
  for (auto _ : state) {
    state.PauseTiming();
    GtkWidget* view = gtk_text_view_new();
    g_object_ref_sink(view);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), utf8.data(), static_cast<int>(utf8.size()));
    state.ResumeTiming();
    gtk_widget_destroy(view);
    g_object_unref(view);
  }
}
BENCHMARK(BM_GtkViewClosePlain)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RichEditClose(benchmark::State& state) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto c = lexmere::textgui::RichEdit::create(lexmere::textgui::RE_MULTILINE, 1, false);
    c->setMarkup(markedUpText());
    state.ResumeTiming();
    c->destroy();
    c.reset();
  }
}
BENCHMARK(BM_RichEditClose)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RichEditSearchAbsent(benchmark::State& state) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  auto c = lexmere::textgui::RichEdit::create(lexmere::textgui::RE_MULTILINE, 1, false);
  c->setMarkup(markedUpText());
  for (auto _ : state)
    if (c->search("absent needle", false, true, false, 0, -1)) state.SkipWithError("found the absent needle");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * markedUpText().size()));
  c->destroy();
}
BENCHMARK(BM_RichEditSearchAbsent)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.printRatio("rich-edit fill and read / gtk_text_buffer_set_text of the same text", "BM_RichEditFillAndRead",
                      "BM_GtkSetTextPlain");
  reporter.printRatio("rich-edit close / a plain text view's close", "BM_RichEditClose", "BM_GtkViewClosePlain");
  return 0;
}
