// GLib and GIO for scripts: path building, the home folder, file objects,
// copying with progress, Unicode normalisation.
//
// A file object is a pointer item tagged "GFile" that owns one reference;
// G_OBJECT_UNREF drops it at once, and any later use of that item (or of a
// pointer of another kind) is the argument error, never a GLib critical.
#pragma once

namespace lexmere::shell {

// Registers G_BUILD_PATH, G_PATH_GET_DIRNAME, G_GET_HOME_DIR,
// G_FILE_NEW_FOR_PATH, G_FILE_NEW_FOR_URI, G_FILE_COPY, G_OBJECT_UNREF and
// G_UTF8_NORMALIZE.
void register_glib_script_functions();

}  // namespace lexmere::shell
