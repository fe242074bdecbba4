// lxrun opens the drawing libraries (pango and cairo, and with them
// fontconfig, freetype, harfbuzz and X11's client libraries; gdk-pixbuf for
// pictures read from files) on the first call into them, not at every start:
// a script that draws nothing, which is nearly every script, starts without
// loading them (lazy_library.h).
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include "lazy_library.h"

namespace {

// Both handles and every forwarder below are given this same description.
constexpr const char* kDrawing = "drawing library";

// pangocairo depends on pango and cairo: one handle finds all three.
void* drawingLibrary() {
  // A function-local static is initialised once, on the first call, even when threads race. Every
  // later call returns the same handle without calling openLibrary again, whatever that first call
  // returned.
  static void* const handle = lxrun::openLibrary("libpangocairo-1.0.so.0", kDrawing);
  return handle;
}

// gdk-pixbuf has its own handle, so a script that draws but reads no picture from a file never
// opens it.
void* pictureLibrary() {
  static void* const handle = lxrun::openLibrary("libgdk_pixbuf-2.0.so.0", kDrawing);
  return handle;
}

}  // namespace

// Forwarders made with LXRUN_FORWARD take their symbols from the pangocairo handle.
// LXRUN_FORWARD_PICTURE sends the six gdk_pixbuf lines to the picture handle. Both pass kDrawing
// along as the description.
#define LXRUN_FORWARD(result, name, params, args) LXRUN_FORWARD_FROM(drawingLibrary, kDrawing, result, name, params, args)
#define LXRUN_FORWARD_PICTURE(result, name, params, args) \
  LXRUN_FORWARD_FROM(pictureLibrary, kDrawing, result, name, params, args)

// Each line defines a function with the library's own name, result type and parameter list, so
// callers link to it and not to the library. `params` declares the parameters, and `args` passes
// the same names on in the same order. The cairo, pango and gdk-pixbuf headers above declare these
// names too, so each line's result and parameters must match its header's declaration.
LXRUN_FORWARD(void, cairo_arc, (cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2), (cr, xc, yc, radius, angle1, angle2))
LXRUN_FORWARD(void, cairo_clip, (cairo_t* cr), (cr))
LXRUN_FORWARD(void, cairo_close_path, (cairo_t* cr), (cr))
LXRUN_FORWARD(cairo_t*, cairo_create, (cairo_surface_t* target), (target))
LXRUN_FORWARD(void, cairo_destroy, (cairo_t* cr), (cr))
LXRUN_FORWARD(void, cairo_fill, (cairo_t* cr), (cr))
LXRUN_FORWARD(void, cairo_fill_preserve, (cairo_t* cr), (cr))
LXRUN_FORWARD(cairo_font_options_t*, cairo_font_options_create, (), ())
LXRUN_FORWARD(void, cairo_font_options_destroy, (cairo_font_options_t* options), (options))
LXRUN_FORWARD(void, cairo_font_options_set_hint_metrics, (cairo_font_options_t* options, cairo_hint_metrics_t hint_metrics), (options, hint_metrics))
LXRUN_FORWARD(void, cairo_font_options_set_hint_style, (cairo_font_options_t* options, cairo_hint_style_t hint_style), (options, hint_style))
LXRUN_FORWARD(cairo_surface_t*, cairo_get_target, (cairo_t* cr), (cr))
LXRUN_FORWARD(cairo_surface_t*, cairo_image_surface_create, (cairo_format_t format, int width, int height), (format, width, height))
LXRUN_FORWARD(unsigned char*, cairo_image_surface_get_data, (cairo_surface_t* surface), (surface))
LXRUN_FORWARD(int, cairo_image_surface_get_stride, (cairo_surface_t* surface), (surface))
LXRUN_FORWARD(void, cairo_line_to, (cairo_t* cr, double x, double y), (cr, x, y))
LXRUN_FORWARD(void, cairo_move_to, (cairo_t* cr, double x, double y), (cr, x, y))
LXRUN_FORWARD(void, cairo_new_path, (cairo_t* cr), (cr))
LXRUN_FORWARD(void, cairo_paint, (cairo_t* cr), (cr))
LXRUN_FORWARD(cairo_surface_t*, cairo_ps_surface_create_for_stream, (cairo_write_func_t write_func, void* closure, double width_in_points, double height_in_points), (write_func, closure, width_in_points, height_in_points))
LXRUN_FORWARD(void, cairo_ps_surface_set_eps, (cairo_surface_t* surface, cairo_bool_t eps), (surface, eps))
LXRUN_FORWARD(cairo_surface_t*, cairo_recording_surface_create, (cairo_content_t content, const cairo_rectangle_t* extents), (content, extents))
LXRUN_FORWARD(void, cairo_recording_surface_ink_extents, (cairo_surface_t* surface, double* x0, double* y0, double* width, double* height), (surface, x0, y0, width, height))
LXRUN_FORWARD(void, cairo_rectangle, (cairo_t* cr, double x, double y, double width, double height), (cr, x, y, width, height))
LXRUN_FORWARD(void, cairo_restore, (cairo_t* cr), (cr))
LXRUN_FORWARD(void, cairo_save, (cairo_t* cr), (cr))
LXRUN_FORWARD(void, cairo_scale, (cairo_t* cr, double sx, double sy), (cr, sx, sy))
LXRUN_FORWARD(void, cairo_set_dash, (cairo_t* cr, const double* dashes, int num_dashes, double offset), (cr, dashes, num_dashes, offset))
LXRUN_FORWARD(void, cairo_set_line_width, (cairo_t* cr, double width), (cr, width))
LXRUN_FORWARD(void, cairo_set_source_rgb, (cairo_t* cr, double red, double green, double blue), (cr, red, green, blue))
LXRUN_FORWARD(void, cairo_set_source_surface, (cairo_t* cr, cairo_surface_t* surface, double x, double y), (cr, surface, x, y))
LXRUN_FORWARD(cairo_status_t, cairo_status, (cairo_t* cr), (cr))
LXRUN_FORWARD(const char*, cairo_status_to_string, (cairo_status_t status), (status))
LXRUN_FORWARD(void, cairo_stroke, (cairo_t* cr), (cr))
LXRUN_FORWARD(void, cairo_surface_destroy, (cairo_surface_t* surface), (surface))
LXRUN_FORWARD(void, cairo_surface_finish, (cairo_surface_t* surface), (surface))
LXRUN_FORWARD(void, cairo_surface_flush, (cairo_surface_t* surface), (surface))
LXRUN_FORWARD(cairo_surface_type_t, cairo_surface_get_type, (cairo_surface_t* surface), (surface))
LXRUN_FORWARD(void, cairo_surface_mark_dirty, (cairo_surface_t* surface), (surface))
LXRUN_FORWARD(cairo_status_t, cairo_surface_status, (cairo_surface_t* surface), (surface))
LXRUN_FORWARD(cairo_status_t, cairo_surface_write_to_png_stream, (cairo_surface_t* surface, cairo_write_func_t write_func, void* closure), (surface, write_func, closure))
LXRUN_FORWARD(cairo_surface_t*, cairo_svg_surface_create_for_stream, (cairo_write_func_t write_func, void* closure, double width_in_points, double height_in_points), (write_func, closure, width_in_points, height_in_points))
LXRUN_FORWARD(void, cairo_svg_surface_set_document_unit, (cairo_surface_t* surface, cairo_svg_unit_t unit), (surface, unit))
LXRUN_FORWARD(void, cairo_translate, (cairo_t* cr, double tx, double ty), (cr, tx, ty))
LXRUN_FORWARD_PICTURE(int, gdk_pixbuf_get_height, (const GdkPixbuf* pixbuf), (pixbuf))
LXRUN_FORWARD_PICTURE(int, gdk_pixbuf_get_n_channels, (const GdkPixbuf* pixbuf), (pixbuf))
LXRUN_FORWARD_PICTURE(int, gdk_pixbuf_get_rowstride, (const GdkPixbuf* pixbuf), (pixbuf))
LXRUN_FORWARD_PICTURE(int, gdk_pixbuf_get_width, (const GdkPixbuf* pixbuf), (pixbuf))
LXRUN_FORWARD_PICTURE(GdkPixbuf*, gdk_pixbuf_new_from_file_at_scale, (const char* filename, int width, int height, gboolean preserve_aspect_ratio, GError** error), (filename, width, height, preserve_aspect_ratio, error))
LXRUN_FORWARD_PICTURE(const guint8*, gdk_pixbuf_read_pixels, (const GdkPixbuf* pixbuf), (pixbuf))
LXRUN_FORWARD(void, pango_attr_list_insert, (PangoAttrList* list, PangoAttribute* attr), (list, attr))
LXRUN_FORWARD(PangoAttrList*, pango_attr_list_new, (), ())
LXRUN_FORWARD(void, pango_attr_list_unref, (PangoAttrList* list), (list))
LXRUN_FORWARD(PangoAttribute*, pango_attr_underline_new, (PangoUnderline underline), (underline))
LXRUN_FORWARD(void, pango_cairo_context_set_font_options, (PangoContext* context, const cairo_font_options_t* options), (context, options))
LXRUN_FORWARD(PangoContext*, pango_cairo_create_context, (cairo_t* cr), (cr))
LXRUN_FORWARD(PangoFontMap*, pango_cairo_font_map_get_default, (), ())
LXRUN_FORWARD(void, pango_cairo_show_layout, (cairo_t* cr, PangoLayout* layout), (cr, layout))
LXRUN_FORWARD(void, pango_font_description_free, (PangoFontDescription* desc), (desc))
LXRUN_FORWARD(PangoFontDescription*, pango_font_description_new, (), ())
LXRUN_FORWARD(void, pango_font_description_set_absolute_size, (PangoFontDescription* desc, double size), (desc, size))
LXRUN_FORWARD(void, pango_font_description_set_family, (PangoFontDescription* desc, const char* family), (desc, family))
LXRUN_FORWARD(void, pango_font_description_set_style, (PangoFontDescription* desc, PangoStyle style), (desc, style))
LXRUN_FORWARD(void, pango_font_description_set_weight, (PangoFontDescription* desc, PangoWeight weight), (desc, weight))
LXRUN_FORWARD(const char*, pango_font_family_get_name, (PangoFontFamily* family), (family))
LXRUN_FORWARD(PangoContext*, pango_font_map_create_context, (PangoFontMap* fontmap), (fontmap))
LXRUN_FORWARD(void, pango_font_map_list_families, (PangoFontMap* fontmap, PangoFontFamily*** families, int* n_families), (fontmap, families, n_families))
LXRUN_FORWARD(int, pango_layout_get_baseline, (PangoLayout* layout), (layout))
LXRUN_FORWARD(void, pango_layout_get_pixel_extents, (PangoLayout* layout, PangoRectangle* ink_rect, PangoRectangle* logical_rect), (layout, ink_rect, logical_rect))
LXRUN_FORWARD(PangoLayout*, pango_layout_new, (PangoContext* context), (context))
LXRUN_FORWARD(void, pango_layout_set_attributes, (PangoLayout* layout, PangoAttrList* attrs), (layout, attrs))
LXRUN_FORWARD(void, pango_layout_set_font_description, (PangoLayout* layout, const PangoFontDescription* desc), (layout, desc))
LXRUN_FORWARD(void, pango_layout_set_text, (PangoLayout* layout, const char* text, int length), (layout, text, length))
LXRUN_FORWARD(gboolean, pango_layout_xy_to_index, (PangoLayout* layout, int x, int y, int* index, int* trailing), (layout, x, y, index, trailing))
