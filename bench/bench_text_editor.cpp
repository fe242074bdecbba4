// The text editor on a 10 MB RTF document with 1,000 footnotes: opening it
// (footnotes lifted into the note list, the text put into a rich-edit
// control), saving it (the control's RTF with the notes put back, written
// through a temporary file) and paginating it, in MB/s of RTF; beside the
// office suite converting the same document to PDF in one run, when it is
// installed; and pagination of that document and of a text of 60,000 short
// lines, each beside its floor: the same paragraphs laid out by Pango alone.
// Goals: open and save at 10 MB/s or more each, pagination in a tenth of the
// office suite's time and within twice its floor. Run under xvfb-run.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "random_words.h"
#include "ratio_reporter.h"
#include "scratch_dir.h"
#include "shell/gui/gui_startup.h"
#include "text/gui/rich_edit.h"
#include "text/encoding_registry.h"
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

constexpr int kShortLines = 60000;

// A text of many short lines and no formats beyond the plain one.
const Document& shortLines() {
  static const Document doc = [] {
    Document d;
    d.rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Times;}}\\f0\\fs24 ";
    for (int line = 1; line <= kShortLines; ++line) d.rtf += "line " + std::to_string(line) + " of a short text\\par\n";
    d.rtf += "}";
    d.path = d.scratch.path() + "/short-lines.rtf";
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

void paginate(benchmark::State& state, const Document& d) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  Opened o = open(d);
  const int margins[4] = {1440, 1440, 1440, 1440};
  long pages = 0;
  for (auto _ : state) pages = long(textgui::paginateControl(*o.control, margins).size());
  state.counters["pages"] = double(pages);
  state.SetBytesProcessed(int64_t(state.iterations() * d.rtf.size()));
  o.control->destroy();
}

// What pagination cannot go below: each paragraph of the control's text,
// plain, laid out by Pango alone in the same width, font and context, its
// lines measured, the layouts kept until the end as pagination keeps them.
void layOutWithPangoAlone(benchmark::State& state, const Document& d) {
  if (!display()) {
    state.SkipWithError("no display");
    return;
  }
  Opened o = open(d);
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(o.control->buffer(), &a, &b);
  gchar* all = gtk_text_buffer_get_text(o.control->buffer(), &a, &b, FALSE);
  std::vector<std::string> paragraphs;
  for (const char *p = all, *nl; ; p = nl + 1) {
    nl = std::strchr(p, '\n');
    paragraphs.emplace_back(p, nl ? size_t(nl - p) : std::strlen(p));
    if (!nl) break;
  }
  g_free(all);
  o.control->destroy();
  GtkPageSetup* setup = gtk_page_setup_new();
  const double width = gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS) - 2 * 72;
  g_object_unref(setup);
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 612, 792);
  cairo_t* cr = cairo_create(surface);
  PangoContext* pc = pango_cairo_create_context(cr);
  pango_cairo_context_set_resolution(pc, 72);
  PangoFontDescription* base = pango_font_description_new();
  if (std::optional<std::string> face = text::encoding_font_name(0, false))
    pango_font_description_set_family(base, face->c_str());
  pango_font_description_set_size(base, int(text::encoding_default_size() / 2.0 * PANGO_SCALE));
  long lines = 0;
  for (auto _ : state) {
    std::vector<PangoLayout*> layouts;
    layouts.reserve(paragraphs.size());
    double y = 0;
    for (const std::string& text : paragraphs) {
      PangoLayout* layout = pango_layout_new(pc);
      pango_layout_set_font_description(layout, base);
      pango_layout_set_width(layout, int(width * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_text(layout, text.c_str(), int(text.size()));
      PangoLayoutIter* it = pango_layout_get_iter(layout);
      do {
        int y0, y1;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        benchmark::DoNotOptimize(pango_layout_iter_get_baseline(it));
        ++lines;
      } while (pango_layout_iter_next_line(it));
      pango_layout_iter_free(it);
      int w, h;
      pango_layout_get_size(layout, &w, &h);
      y += double(h) / PANGO_SCALE;
      layouts.push_back(layout);
    }
    benchmark::DoNotOptimize(y);
    for (PangoLayout* layout : layouts) g_object_unref(layout);
  }
  state.counters["lines"] = double(lines) / double(state.iterations());
  pango_font_description_free(base);
  g_object_unref(pc);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_EditorPaginate(benchmark::State& state) { paginate(state, document()); }
BENCHMARK(BM_EditorPaginate)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PangoFloor(benchmark::State& state) { layOutWithPangoAlone(state, document()); }
BENCHMARK(BM_PangoFloor)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ShortLinesPaginate(benchmark::State& state) { paginate(state, shortLines()); }
BENCHMARK(BM_ShortLinesPaginate)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ShortLinesPangoFloor(benchmark::State& state) { layOutWithPangoAlone(state, shortLines()); }
BENCHMARK(BM_ShortLinesPangoFloor)->Unit(benchmark::kMillisecond)->Iterations(2);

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
  reporter.printRatio("pagination / Pango alone (goal 2 or less)", "BM_EditorPaginate", "BM_PangoFloor");
  reporter.printRatio("pagination of short lines / Pango alone (goal 2 or less)", "BM_ShortLinesPaginate",
                      "BM_ShortLinesPangoFloor");
  benchmark::Shutdown();
  return 0;
}
