// The text editor on a 10 MB RTF document with 1,000 footnotes: opening it
// (footnotes lifted into the note list, the text put into a rich-edit
// control), saving it (the control's RTF with the notes put back, written
// through a temporary file) and paginating it, in MB/s of RTF; beside the
// office suite converting the same document to PDF in one run, when it is
// installed. Goals: open and save at 10 MB/s or more each, pagination in a
// tenth of the office suite's time. Run under xvfb-run.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <fstream>
#include <string>

#include "random_words.h"
#include "ratio_reporter.h"
#include "scratch_dir.h"
#include "shell/gui/gui_startup.h"
#include "text/gui/rich_edit.h"
#include "text/gui/text_print.h"
#include "text/rtf_writer.h"
#include "text/text_document.h"

namespace {

using namespace lexmere;

constexpr size_t kRtfBytes = 10 * 1024 * 1024;
constexpr int kFootnotes = 1000;

struct Document {
  ScratchDir scratch{"lexmere-bench-editor"};
  std::string rtf;
  std::string path;
};

// Paragraphs of words, a bold or italic one here and there, and a footnote
// after every tenth paragraph until there are 1,000.
const Document& document() {
  static const Document doc = [] {
    Document d;
    RandomWords random;
    d.rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Times;}}\\f0\\fs24 ";
    std::string word;
    int notes = 0;
    for (int paragraph = 0; d.rtf.size() < kRtfBytes; ++paragraph) {
      for (int w = 0; w < 60; ++w) {
        random.fill(word, 2 + random.next() % 8);
        const uint64_t style = random.next() % 40;
        if (style == 0)
          d.rtf += "{\\b " + word + "} ";
        else if (style == 1)
          d.rtf += "{\\i " + word + "} ";
        else
          d.rtf += word + " ";
      }
      if (paragraph % 10 == 0 && notes < kFootnotes) {
        ++notes;
        d.rtf += "{\\super\\chftn{\\footnote\\pard\\plain\\fs20{\\super\\chftn} note " + std::to_string(notes) +
                 " with a few words of its own.}}";
      }
      d.rtf += "\\par\n";
    }
    d.rtf += "}";
    d.path = d.scratch.path() + "/document.rtf";
    std::ofstream(d.path, std::ios::binary) << d.rtf;
    return d;
  }();
  return doc;
}

bool display() {
  static const bool ok = gui::guiInit();
  return ok;
}

// The document as the editor has it after opening.
struct Opened {
  text::rtf_out ctx{false, true};
  std::shared_ptr<textgui::RichEdit> control;
};

Opened open(const Document& d) {
  Opened o;
  text::text_document_load(d.rtf, text::kKindRtf, o.ctx);
  o.control = textgui::RichEdit::create(textgui::RE_MULTILINE, 1, false);
  o.control->setLimit(long(d.rtf.size() * 3 / 2));
  o.control->setRtf(o.ctx.buffer);
  return o;
}

void BM_EditorOpen(benchmark::State& state) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  const Document& d = document();
  for (auto _ : state) {
    Opened o = open(d);
    state.PauseTiming();
    if (o.ctx.notes.size() != kFootnotes) state.SkipWithError("the footnotes did not all come");
    o.control->destroy();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * d.rtf.size()));
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EditorSave(benchmark::State& state) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  const Document& d = document();
  Opened o = open(d);
  const std::string target = d.scratch.path() + "/saved.rtf";
  for (auto _ : state) {
    const std::string bytes = text::text_save_bytes(target, o.control->rtf(), o.ctx, text::kKindRtf, false);
    std::string error;
    if (!text::text_file_replace(target, bytes, target + "~", &error)) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * d.rtf.size()));
  o.control->destroy();
}
BENCHMARK(BM_EditorSave)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EditorPaginate(benchmark::State& state) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  const Document& d = document();
  Opened o = open(d);
  const int margins[4] = {1440, 1440, 1440, 1440};
  long pages = 0;
  for (auto _ : state) pages = long(textgui::paginateControl(*o.control, margins).size());
  state.counters["pages"] = double(pages);
  state.SetBytesProcessed(int64_t(state.iterations() * d.rtf.size()));
  o.control->destroy();
}
BENCHMARK(BM_EditorPaginate)->Unit(benchmark::kMillisecond)->Iterations(2);

// The office suite converting the document to PDF, one process per run,
// with a profile folder of its own.
void BM_OfficeToPdf(benchmark::State& state) {
  gchar* soffice = g_find_program_in_path("soffice");
  if (!soffice) {
    state.SkipWithError("soffice is not installed");
    return;
  }
  const Document& d = document();
  const std::string profile = "-env:UserInstallation=file://" + d.scratch.path() + "/profile";
  for (auto _ : state) {
    gchar* argv[] = {soffice, const_cast<gchar*>(profile.c_str()), const_cast<gchar*>("--headless"),
                     const_cast<gchar*>("--convert-to"), const_cast<gchar*>("pdf"), const_cast<gchar*>("--outdir"),
                     const_cast<gchar*>(d.scratch.path().c_str()), const_cast<gchar*>(d.path.c_str()), nullptr};
    gint status = 0;
    g_spawn_sync(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                 nullptr, nullptr, nullptr, &status, nullptr);
  }
  g_free(soffice);
  state.SetBytesProcessed(int64_t(state.iterations() * d.rtf.size()));
}
BENCHMARK(BM_OfficeToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("pagination / office PDF conversion (goal 0.1 or less)", "BM_EditorPaginate", "BM_OfficeToPdf");
  benchmark::Shutdown();
  return 0;
}
