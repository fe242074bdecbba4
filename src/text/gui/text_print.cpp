// Printing and pagination of the text view on GtkPrintOperation: the
// control's text laid out with Pango in the width between the margins,
// split into pages by whole layout lines, page numbers in the bottom
// margin; and the page setup that stores margins and numbering.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cmath>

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

// The control's text as a Pango layout (hidden link targets left out), and
// where each piece of the layout's text starts in the control.
struct PrintLayout {
  PangoLayout* layout = nullptr;
  std::vector<std::pair<int, long>> pieces;  // layout byte index, control character offset
  long end = 0;                              // the control's length

  ~PrintLayout() {
    if (layout) g_object_unref(layout);
  }
  long offsetOf(int byteIndex) const {
    auto it = std::upper_bound(pieces.begin(), pieces.end(), std::make_pair(byteIndex, long(1) << 62));
    if (it == pieces.begin()) return 0;
    --it;
    const char* text = pango_layout_get_text(layout);
    return it->second + g_utf8_pointer_to_offset(text + it->first, text + byteIndex);
  }
};

void fillLayout(PrintLayout& out, RichEdit& control, PangoLayout* layout, double widthPoints) {
  RichEdit::Impl& d = control.impl();
  out.layout = layout;
  out.end = control.length();
  std::string text;
  PangoAttrList* attrs = pango_attr_list_new();
  GtkTextIter a, stop;
  gtk_text_buffer_get_bounds(control.buffer(), &a, &stop);
  const bool textMode = control.textMode();
  while (gtk_text_iter_compare(&a, &stop) < 0) {
    GtkTextIter b = a;
    if (!gtk_text_iter_forward_to_tag_toggle(&b, nullptr) || gtk_text_iter_compare(&b, &stop) > 0) b = stop;
    const char_format f = d.formats.format_at(a);
    if (!f.hidden) {
      const unsigned startByte = unsigned(text.size());
      out.pieces.emplace_back(int(startByte), long(gtk_text_iter_get_offset(&a)));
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
      if (std::optional<std::string> face = text::encoding_font_name(f.font, textMode)) add(pango_attr_family_new(face->c_str()));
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
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_width(layout, int(widthPoints * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
}

// The lines of the layout as the pagination sees them (points).
std::vector<text::page_line> layoutLines(const PrintLayout& p) {
  std::vector<text::page_line> lines;
  PangoLayoutIter* it = pango_layout_get_iter(p.layout);
  do {
    int y0, y1;
    pango_layout_iter_get_line_yrange(it, &y0, &y1);
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    lines.push_back({p.offsetOf(line->start_index), double(y0) / PANGO_SCALE, double(y1 - y0) / PANGO_SCALE});
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return lines;
}

// One print or pagination run: the layout, the page geometry in points,
// the page starts.
struct PrintJob {
  RichEdit* control;
  ui::WindowRef editorRef;  // printing stops when the editor is gone
  int margins[4];
  text::text_pages numbering;
  PrintLayout layout;
  std::vector<text::page_line> lines;
  std::vector<long> starts;
  int firstPage = 0, lastPage = 0;  // an export's range (0: every page)
  double left = 72, right = 72, top = 72, bottom = 72, pageWidth = 0, pageHeight = 0;

  void measure(PangoLayout* l, double width, double height) {
    const int* m = margins;
    // Margins still 0 become an inch.
    left = (m[0] ? m[0] : 1440) * kPointsPerTwip;
    right = (m[1] ? m[1] : 1440) * kPointsPerTwip;
    top = (m[2] ? m[2] : 1440) * kPointsPerTwip;
    bottom = (m[3] ? m[3] : 1440) * kPointsPerTwip;
    pageWidth = width;
    pageHeight = height;
    fillLayout(layout, *control, l, std::max(1.0, width - left - right));
    lines = layoutLines(layout);
    starts = text::paginate_lines(lines, std::max(1.0, height - top - bottom), layout.end);
  }
  // Lines [first, last) of a page (0-based).
  std::pair<size_t, size_t> linesOf(size_t page) const {
    const long from = page == 0 ? 0 : starts[page - 1];
    const long to = starts[page];
    size_t first = 0, last = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].start < from) first = i + 1;
      if (lines[i].start < to || (i == 0 && to == from)) last = i + 1;
    }
    return {first, std::max(first, last)};
  }
  void drawPage(cairo_t* cr, size_t page, int fromPage) {
    if (page >= starts.size()) return;
    auto [first, last] = linesOf(page);
    if (first < lines.size()) {
      const double pageTop = lines[first].top;
      PangoLayoutIter* it = pango_layout_get_iter(layout.layout);
      for (size_t i = 0; i < last; ++i, pango_layout_iter_next_line(it)) {
        if (i < first) continue;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        const double baseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
        cairo_move_to(cr, left + double(logical.x) / PANGO_SCALE, top + baseline - pageTop);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(it));
      }
      pango_layout_iter_free(it);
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
  job.measure(pango_layout_new(pc), width, height);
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
      job.measure(gtk_print_context_create_pango_layout(ctx), gtk_print_context_get_width(ctx),
                  gtk_print_context_get_height(ctx));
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
  for (int i = 0; i < 4; ++i) {
    ValueCell v;
    v.number = m[i] / 1440.0;
    items.push_back(dialog_item_new(DI_NUMBER, prompts[i], v));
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
