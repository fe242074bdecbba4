// lxrun opens GIO (and with it GModule, libmount, libblkid, libselinux) and
// GObject on the first call into them, not at every start: only the file
// objects of G_FILE_NEW_FOR_PATH and G_FILE_COPY need them
// (lazy_library.h). The object functions also serve the drawing libraries'
// objects, which come with GObject loaded.
#include <gio/gio.h>

#include "lazy_library.h"

// GLib's header makes it a macro that keeps the argument's type.
#undef g_object_ref

namespace {

constexpr const char* kGio = "GIO library";
constexpr const char* kGobject = "GObject library";

void* gioLibrary() {
  static void* const handle = lxrun::openLibrary("libgio-2.0.so.0", kGio);
  return handle;
}

void* gobjectLibrary() {
  static void* const handle = lxrun::openLibrary("libgobject-2.0.so.0", kGobject);
  return handle;
}

}  // namespace

#define LXRUN_FORWARD_GIO(result, name, params, args) LXRUN_FORWARD_FROM(gioLibrary, kGio, result, name, params, args)
#define LXRUN_FORWARD_GOBJECT(result, name, params, args) \
  LXRUN_FORWARD_FROM(gobjectLibrary, kGobject, result, name, params, args)

LXRUN_FORWARD_GIO(void, g_cancellable_cancel, (GCancellable* cancellable), (cancellable))
LXRUN_FORWARD_GIO(GCancellable*, g_cancellable_new, (), ())
LXRUN_FORWARD_GIO(gboolean, g_file_copy, (GFile* source, GFile* destination, GFileCopyFlags flags, GCancellable* cancellable, GFileProgressCallback progress_callback, gpointer progress_callback_data, GError** error), (source, destination, flags, cancellable, progress_callback, progress_callback_data, error))
LXRUN_FORWARD_GIO(GType, g_file_get_type, (), ())
LXRUN_FORWARD_GIO(GFile*, g_file_new_for_path, (const char* path), (path))
LXRUN_FORWARD_GIO(GFile*, g_file_new_for_uri, (const char* uri), (uri))
LXRUN_FORWARD_GOBJECT(gpointer, g_object_ref, (gpointer object), (object))
LXRUN_FORWARD_GOBJECT(void, g_object_unref, (gpointer object), (object))
LXRUN_FORWARD_GOBJECT(GTypeInstance*, g_type_check_instance_cast, (GTypeInstance* instance, GType iface_type), (instance, iface_type))
