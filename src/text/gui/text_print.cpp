// Printing and pagination of the text view on GtkPrintOperation: each
// paragraph of the control laid out with Pango in the width between the
// margins, the lines split into pages, page numbers in the bottom margin;
// and the page setup that stores margins and numbering.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <utility>

#include "runtime/core/host.h"
#include "shell/dialog_model.h"
#include "shell/gui/frame_utilities.h"
#include "text/encoding_registry.h"
#include "text/gui/rich_edit_impl.h"
#include "text/gui/text_print.h"
#include "text/gui/text_window.h"
#include "text/text_writer.h"
#include "ui/message_box.h"

namespace lexmere::textgui {

using gui::LxFrame;

namespace {

constexpr double kPointsPerTwip = 1.0 / 20.0;

// One paragraph of the control (a line of its buffer) as a Pango layout,
// hidden link targets left out, and where each piece of its text starts
// in the control.
struct Paragraph {
  PangoLayout* layout = nullptr;
  std::vector<std::pair<int, long>> pieces;  // layout byte index, control character offset

  Paragraph() = default;
  Paragraph(Paragraph&& o) noexcept : layout(std::exchange(o.layout, nullptr)), pieces(std::move(o.pieces)) {}
  Paragraph(const Paragraph&) = delete;
  ~Paragraph() {
    if (layout) g_object_unref(layout);
  }
  long offsetOf(int byteIndex) const {
    auto it = std::upper_bound(pieces.begin(), pieces.end(), std::make_pair(byteIndex, long(1) << 62));
    if (it == pieces.begin()) return pieces.empty() ? 0 : pieces.front().second;
    --it;
    const char* text = pango_layout_get_text(layout);
    return it->second + g_utf8_pointer_to_offset(text + it->first, text + byteIndex);
  }
};

// The places where a format starts or ends, met once in one walk over the
// whole text. Looking for the next one afresh in each paragraph would read
// line after line up to it: in a text of few formats, to the text's end
// from every paragraph.
class FormatEdges {
 public:
  explicit FormatEdges(const GtkTextIter& start) : next_(start) {}
  // The first edge after `a`, or the text's end when there is none.
  const GtkTextIter& after(const GtkTextIter& a) {
    while (more_ && gtk_text_iter_compare(&next_, &a) <= 0) more_ = gtk_text_iter_forward_to_tag_toggle(&next_, nullptr);
    return next_;
  }

 private:
  GtkTextIter next_;
  bool more_ = true;
};

// The runs of [a, stop) with their formats as the text and attributes of
// a paragraph's layout.
void fillParagraph(Paragraph& p, RichEdit::Impl& d, FormatEdges& edges, GtkTextIter a, const GtkTextIter& stop,
                   bool textMode) {
  std::string text;
  PangoAttrList* attrs = pango_attr_list_new();
  p.pieces.emplace_back(0, long(gtk_text_iter_get_offset(&a)));
  while (gtk_text_iter_compare(&a, &stop) < 0) {
    GtkTextIter b = edges.after(a);
    if (gtk_text_iter_compare(&b, &stop) > 0) b = stop;
    const char_format f = d.formats.format_at(a);
    if (!f.hidden) {
      const unsigned startByte = unsigned(text.size());
      p.pieces.emplace_back(int(startByte), long(gtk_text_iter_get_offset(&a)));
      gchar* run = gtk_text_iter_get_text(&a, &b);
      text += run;
      g_free(run);
      const unsigned endByte = unsigned(text.size());
      auto add = [&](PangoAttribute* attr) {
        attr->start_index = startByte;
        attr->end_index = endByte;
        pango_attr_list_insert(attrs, attr);
      };
      const double points = (f.size > 0 ? f.size : text::encoding_default_size()) / 2.0;
      add(pango_attr_size_new(int(points * PANGO_SCALE)));
      if (std::optional<std::string> face = text::encoding_font_name(f.font, textMode))
        add(pango_attr_family_new(face->c_str()));
      if (f.styles & text::kStyleBold) add(pango_attr_weight_new(PANGO_WEIGHT_BOLD));
      if (f.styles & text::kStyleItalic) add(pango_attr_style_new(PANGO_STYLE_ITALIC));
      if (f.styles & text::kStyleUnderline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (f.styles & text::kStyleSmallCaps) add(pango_attr_variant_new(PANGO_VARIANT_SMALL_CAPS));
      if (f.styles & (text::kStyleSuper | text::kStyleSub)) {
        add(pango_attr_rise_new(int(points / 3 * PANGO_SCALE) * (f.styles & text::kStyleSuper ? 1 : -1)));
        add(pango_attr_scale_new(PANGO_SCALE_SMALL));
      }
    }
    a = b;
  }
  pango_layout_set_text(p.layout, text.c_str(), int(text.size()));
  pango_layout_set_attributes(p.layout, attrs);
  pango_attr_list_unref(attrs);
}

// A laid-out line: its paragraph, its place there, and where it stands on
// the unbroken run of all pages (points).
struct PrintLine {
  size_t paragraph;
  int index;
  long start;
  double top, height, baseline, x;
};

// One print or pagination run: the paragraphs laid out, their lines, the
// page geometry in points, the page starts.
struct PrintJob {
  RichEdit* control;
  ui::WindowRef editorRef;  // printing stops when the editor is gone
  int margins[4];
  text::text_pages numbering;
  std::vector<Paragraph> paragraphs;
  std::vector<PrintLine> lines;
  std::vector<long> starts;
  std::vector<size_t> pageFirstLine;  // one more entry than pages
  int firstPage = 0, lastPage = 0;    // an export's range (0: every page)
  double left = 72, right = 72, top = 72, bottom = 72, pageWidth = 0, pageHeight = 0;

  void measure(PangoContext* pc, double width, double height) {
    const int* m = margins;
    // Margins still 0 become an inch.
    left = (m[0] ? m[0] : 1440) * kPointsPerTwip;
    right = (m[1] ? m[1] : 1440) * kPointsPerTwip;
    top = (m[2] ? m[2] : 1440) * kPointsPerTwip;
    bottom = (m[3] ? m[3] : 1440) * kPointsPerTwip;
    pageWidth = width;
    pageHeight = height;
    layOut(pc, std::max(1.0, width - left - right));
    std::vector<text::page_line> plain;
    plain.reserve(lines.size());
    for (const PrintLine& l : lines) plain.push_back({l.start, l.top, l.height});
    starts = text::paginate_lines(plain, std::max(1.0, height - top - bottom), control->length());
    pageFirstLine.assign(1, 0);
    for (size_t page = 0, i = 0; page < starts.size(); ++page) {
      while (i < lines.size() && lines[i].start < starts[page]) ++i;
      pageFirstLine.push_back(i);
    }
    pageFirstLine.back() = lines.size();
  }

  // A layout per paragraph (a paragraph laid out alone is quick; one
  // layout of a whole long text is not), the lines one below the other.
  void layOut(PangoContext* pc, double width) {
    RichEdit::Impl& d = control->impl();
    const bool textMode = control->textMode();
    PangoFontDescription* base = pango_font_description_new();
    if (std::optional<std::string> face = text::encoding_font_name(0, textMode))
      pango_font_description_set_family(base, face->c_str());
    pango_font_description_set_size(base, int(text::encoding_default_size() / 2.0 * PANGO_SCALE));
    GtkTextIter a, end;
    gtk_text_buffer_get_bounds(control->buffer(), &a, &end);
    FormatEdges edges(a);
    double y = 0;
    for (;;) {
      GtkTextIter lineEnd = a;
      if (!gtk_text_iter_ends_line(&lineEnd)) gtk_text_iter_forward_to_line_end(&lineEnd);
      Paragraph p;
      p.layout = pango_layout_new(pc);
      pango_layout_set_font_description(p.layout, base);
      pango_layout_set_width(p.layout, int(width * PANGO_SCALE));
      pango_layout_set_wrap(p.layout, PANGO_WRAP_WORD_CHAR);
      fillParagraph(p, d, edges, a, lineEnd, textMode);
      PangoLayoutIter* it = pango_layout_get_iter(p.layout);
      int index = 0;
      do {
        int y0, y1;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        lines.push_back({paragraphs.size(), index++, p.offsetOf(line->start_index), y + double(y0) / PANGO_SCALE,
                         double(y1 - y0) / PANGO_SCALE, y + double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE,
                         double(logical.x) / PANGO_SCALE});
      } while (pango_layout_iter_next_line(it));
      pango_layout_iter_free(it);
      int w, h;
      pango_layout_get_size(p.layout, &w, &h);
      y += double(h) / PANGO_SCALE;
      paragraphs.push_back(std::move(p));
      a = lineEnd;
      if (!gtk_text_iter_forward_line(&a)) break;
    }
    pango_font_description_free(base);
  }

  void drawPage(cairo_t* cr, size_t page, int fromPage) {
    if (page >= starts.size()) return;
    const size_t first = pageFirstLine[page], last = pageFirstLine[page + 1];
    if (first < last) {
      const double pageTop = lines[first].top;
      for (size_t i = first; i < last; ++i) {
        const PrintLine& l = lines[i];
        cairo_move_to(cr, left + l.x, top + l.baseline - pageTop);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(paragraphs[l.paragraph].layout, l.index));
      }
    }
    const text::text_pages& pages = numbering;
    if (pages.first_number == 0) return;
    const long number = pages.first_number + long(page) + 1 - fromPage;
    PangoLayout* n = pango_cairo_create_layout(cr);
    pango_layout_set_text(n, std::to_string(number).c_str(), -1);
    int w, h;
    pango_layout_get_size(n, &w, &h);
    const double width = double(w) / PANGO_SCALE;
    const double boxLeft = left, boxRight = pageWidth - right;
    double x = (boxLeft + boxRight - width) / 2;
    switch (text::page_number_place_for(number, pages.odd_even)) {
      case text::page_number_place::left: x = boxLeft; break;
      case text::page_number_place::right: x = boxRight - width; break;
      case text::page_number_place::centre: break;
    }
    cairo_move_to(cr, x, pageHeight - bottom);
    pango_cairo_show_layout(cr, n);
    g_object_unref(n);
  }
};

}  // namespace

std::vector<long> paginateControl(RichEdit& control, const int margins[4]) {
  GtkPageSetup* setup = gtk_page_setup_new();
  const double width = gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS);
  const double height = gtk_page_setup_get_paper_height(setup, GTK_UNIT_POINTS);
  g_object_unref(setup);
  // Measured as a print in points measures it: on a vector surface (that
  // writes nothing) at 72 units an inch, without hinted metrics.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, width, height);
  cairo_t* cr = cairo_create(surface);
  PangoContext* pc = pango_cairo_create_context(cr);
  pango_cairo_context_set_resolution(pc, 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(pc, options);
  cairo_font_options_destroy(options);
  PrintJob job{&control, {}, {margins[0], margins[1], margins[2], margins[3]}};
  job.measure(pc, width, height);
  g_object_unref(pc);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return job.starts;
}

long TextWindow::paginate() {
  pages_.starts = paginateControl(*control_, doc_.margins);
  pages_.count = long(pages_.starts.size());
  return pages_.count;
}

bool TextWindow::print(const std::string& exportPdf, int firstPage, int lastPage) {
  LxFrame* f = frame();
  if (!f) return false;
  GtkPrintOperation* op = gtk_print_operation_new();
  gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
  // The whole sheet, on the paper the pagination measures with: the
  // margins are the editor's own.
  gtk_print_operation_set_use_full_page(op, TRUE);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_print_operation_set_default_page_setup(op, setup);
  g_object_unref(setup);
  gtk_print_operation_set_job_name(op, f->file.c_str());
  auto job = std::make_shared<PrintJob>(
      PrintJob{control_.get(), ref(), {doc_.margins[0], doc_.margins[1], doc_.margins[2], doc_.margins[3]}, pages_});
  // The print dialog applies the range the user chooses; an export, which
  // has no dialog, prints the pages asked for here.
  if (firstPage > 0) {
    job->firstPage = firstPage;
    job->lastPage = std::max(firstPage, lastPage);
  }
  struct Hooks {
    static void begin(GtkPrintOperation* op, GtkPrintContext* ctx, gpointer data) {
      auto& job = **static_cast<std::shared_ptr<PrintJob>*>(data);
      if (job.editorRef.expired()) {
        gtk_print_operation_cancel(op);
        return;
      }
      PangoContext* pc = gtk_print_context_create_pango_context(ctx);
      job.measure(pc, gtk_print_context_get_width(ctx), gtk_print_context_get_height(ctx));
      g_object_unref(pc);
      int pages = int(job.starts.size());
      if (job.firstPage > 0) pages = std::max(0, std::min(pages, job.lastPage) - job.firstPage + 1);
      // No page at all would be refused: the first page stands in.
      gtk_print_operation_set_n_pages(op, std::max(1, pages));
    }
    static void draw(GtkPrintOperation* op, GtkPrintContext* ctx, int page, gpointer data) {
      auto& job = **static_cast<std::shared_ptr<PrintJob>*>(data);
      if (job.firstPage > 0) {
        job.drawPage(gtk_print_context_get_cairo_context(ctx), size_t(page + job.firstPage - 1), job.firstPage);
        return;
      }
      if (page < 0 || size_t(page) >= job.starts.size()) return;
      int fromPage = 1;
      GtkPrintSettings* s = gtk_print_operation_get_print_settings(op);
      if (s && gtk_print_settings_get_print_pages(s) == GTK_PRINT_PAGES_RANGES) {
        int n = 0;
        GtkPageRange* ranges = gtk_print_settings_get_page_ranges(s, &n);
        if (n > 0) fromPage = ranges[0].start + 1;
        g_free(ranges);
      }
      job.drawPage(gtk_print_context_get_cairo_context(ctx), size_t(page), fromPage);
    }
  };
  auto* data = new std::shared_ptr<PrintJob>(job);
  g_signal_connect(op, "begin-print", G_CALLBACK(Hooks::begin), data);
  g_signal_connect(op, "draw-page", G_CALLBACK(Hooks::draw), data);
  gui::waitCursor(true);
  GError* error = nullptr;
  GtkPrintOperationResult result;
  if (!exportPdf.empty()) {
    gtk_print_operation_set_export_filename(op, exportPdf.c_str());
    result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, &error);
  } else {
    result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG,
                                     GTK_WINDOW(gtk_widget_get_toplevel(widget())), &error);
  }
  gui::waitCursor(false);
  g_object_unref(op);
  delete data;
  if (error) {
    ui::lxErrorMessage("Printing failed: %s", error->message);
    g_error_free(error);
    return false;
  }
  if (result != GTK_PRINT_OPERATION_RESULT_APPLY) return false;
  // Still here: the page table of what was printed; the count goes.
  if (!job->editorRef.expired()) {
    pages_.starts = job->starts;
    pages_.count = 0;
  }
  return true;
}

void TextWindow::pageSetup() {
  using namespace shell;
  const int* m = doc_.margins;
  std::vector<DialogItem> items;
  const char* const prompts[] = {"_Left margin (in)", "_Right margin (in)", "_Top margin (in)", "_Bottom margin (in)"};
  GtkPageSetup* paper = gtk_page_setup_new();
  const double width = gtk_page_setup_get_paper_width(paper, GTK_UNIT_INCH);
  const double height = gtk_page_setup_get_paper_height(paper, GTK_UNIT_INCH);
  g_object_unref(paper);
  for (int i = 0; i < 4; ++i) {
    ValueCell v;
    v.number = m[i] / 1440.0;
    const double side = i < 2 ? width : height;
    Validator fits = [side](ValueCell& c, Dialog& d, size_t index) {
      const std::string why = text::page_margin_refusal(c.number, side);
      if (why.empty()) return true;
      xb::host().messageBox(dialog_prompt_text(d.items().at(index).prompt) + ": " + why, "Lexmere error message",
                            xb::Buttons::Ok, xb::Icon::Error);
      return false;
    };
    items.push_back(dialog_item_new(DI_NUMBER, prompts[i], v, {}, fits));
  }
  ValueCell numbers, oddEven, start;
  numbers.integer = pages_.first_number != 0;
  oddEven.integer = pages_.odd_even;
  start.integer = pages_.first_number != 0 ? pages_.first_number : 1;
  items.push_back(dialog_item_new(DI_CHECK, "_Print page numbers", numbers));
  items.push_back(dialog_item_new(DI_CHECK, "_Odd/Even positioning", oddEven));
  items.push_back(dialog_item_new(DI_INTEGER, "_Start page numbering with: ", start));
  auto values = dialog_run("Page setup", "", std::move(items));
  if (!values || values->size() < 7) return;
  const double inches[4] = {(*values)[0].number, (*values)[1].number, (*values)[2].number, (*values)[3].number};
  text::page_setup_margins(inches, doc_.margins);
  pages_.first_number = (*values)[4].integer ? (*values)[6].integer : 0;
  pages_.odd_even = (*values)[5].integer != 0;
}

}  // namespace lexmere::textgui
