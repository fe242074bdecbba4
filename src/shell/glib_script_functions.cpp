/*
 * Exposes a few GLib and GIO calls as script functions, registered by name in the global registry.
 * Each function checks its arguments first and returns the argument error on any mismatch. It then
 * passes C strings to GLib, copies the result into a script string and frees GLib's buffer. File
 * objects travel as pointer items tagged with kFileTag, whose shared pointer owns one GObject
 * reference. fileArg is the one gate for every file argument, and G_OBJECT_UNREF empties the
 * pointer so that later uses fail that gate. G_FILE_COPY carries GIO's progress callback into a
 * script block, and any exception from the block back across GIO's C call.
 */
#include "shell/glib_script_functions.h"

#include <gio/gio.h>

#include <exception>
#include <memory>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "shell/log.h"

namespace lexmere::shell {

namespace {

using xb::Item;

// The tag that marks a pointer item as a file; fileItem sets it and fileArg compares against it,
// so pointers of any other kind never reach GIO.
constexpr const char* kFileTag = "GFile";
// Every GFileCopyFlags bit that GLib 2.74 knows.
constexpr int64_t kCopyFlagsMask = G_FILE_COPY_OVERWRITE | G_FILE_COPY_BACKUP | G_FILE_COPY_NOFOLLOW_SYMLINKS |
                                   G_FILE_COPY_ALL_METADATA | G_FILE_COPY_NO_FALLBACK_FOR_MOVE |
                                   G_FILE_COPY_TARGET_DEFAULT_PERMS;

// The common failure of every function here: the argument error, naming the function and all the
// arguments it received.
Item argError(xb::Args& a) { return xb::errorSubst(xb::EG_ARG, 0, a.name(), a.all()); }

// The item takes over the reference the caller passes in (a fresh one from g_file_new_*); the
// deleter drops it when the last holder of the shared pointer goes away or when it is reset.
Item fileItem(GFile* file) {
  return Item::pointer(xb::PointerValue{std::shared_ptr<void>(file, [](void* p) { g_object_unref(p); }), kFileTag});
}

// The live file object of argument i; nullptr for anything else (another
// kind of pointer, a released one, not a pointer).
GFile* fileArg(const xb::Args& a, size_t i) {
  xb::PointerObj* p = a[i].asPointer();
  if (!p || p->value.tag != std::string_view(kFileTag) || !p->value.ptr) return nullptr;
  return static_cast<GFile*>(p->value.ptr.get());
}

// Argument 0 is the separator and the rest are the elements; every argument must be a string. For
// example G_BUILD_PATH("/", "usr", "lib") passes {"usr", "lib", NULL} to g_build_pathv.
Item fnBuildPath(xb::Args& a) {
  if (a.size() < 1) return argError(a);
  for (size_t i = 0; i < a.size(); ++i)
    if (!a.isString(i)) return argError(a);
  std::vector<std::string> parts;
  for (size_t i = 1; i < a.size(); ++i) parts.push_back(a[i].asString());
  std::vector<gchar*> argv;
  // The pointers point into the strings kept in parts, which is not changed again, so they stay
  // valid until g_build_pathv has returned.
  for (std::string& p : parts) argv.push_back(p.data());
  argv.push_back(nullptr);
  std::string sep = a[0].asString();
  gchar* joined = g_build_pathv(sep.c_str(), argv.data());
  // A null result from GLib becomes the empty string rather than a null std::string construction.
  std::string out = joined ? joined : "";
  g_free(joined);
  return xb::str(out);
}

// Follows g_path_get_dirname: "a/b.txt" gives "a", and a bare file name gives ".".
Item fnPathGetDirname(xb::Args& a) {
  if (!a.isString(0)) return argError(a);
  std::string path = a[0].asString();
  gchar* dir = g_path_get_dirname(path.c_str());
  std::string out = dir;
  g_free(dir);
  return xb::str(out);
}

Item fnGetHomeDir(xb::Args&) { return xb::str(g_get_home_dir()); }

// g_file_new_for_path never fails, so any string, even one naming nothing on disk, gives a file
// item; missing files only show up when the file is used.
Item fnFileNewForPath(xb::Args& a) {
  if (!a.isString(0)) return argError(a);
  return fileItem(g_file_new_for_path(a[0].asString().c_str()));
}

Item fnFileNewForUri(xb::Args& a) {
  if (!a.isString(0)) return argError(a);
  return fileItem(g_file_new_for_uri(a[0].asString().c_str()));
}

// Only a live file item is accepted. Resetting the shared pointer inside the item's PointerObj
// drops the reference at once, so every copy of the item now sees null and fails fileArg. The
// function returns NIL.
Item fnObjectUnref(xb::Args& a) {
  if (!fileArg(a, 0)) return argError(a);
  a[0].asPointer()->value.ptr.reset();
  return Item();
}

// What a copy's progress callback needs: the block, and what it raised
// (an error or BREAK of the block cancels the copy and is raised again once
// GIO has returned).
struct CopyProgress {
  // The script block called for each progress report; null when no block was given.
  xb::BlockObj* block;
  // The copy's own cancellable, cancelled when the block raises.
  GCancellable* cancel;
  // The first exception the block threw; empty while none has been thrown.
  std::exception_ptr raised;
};

// Called by GIO while it copies. It passes the bytes done and the total to the block. After the
// block has raised once, later reports are ignored, so the block is not called again while the
// cancellation takes effect.
void copyProgress(goffset done, goffset total, gpointer data) {
  auto* p = static_cast<CopyProgress*>(data);
  if (p->raised) return;
  try {
    Item args[] = {Item::integer(done), Item::integer(total)};
    p->block->call(args);
  } catch (...) {
    p->raised = std::current_exception();
    g_cancellable_cancel(p->cancel);
  }
}

// G_FILE_COPY(oSource, oTarget, nFlags, pCancellable, [bProgress]).
Item fnFileCopy(xb::Args& a) {
  GFile* source = fileArg(a, 0);
  GFile* target = fileArg(a, 1);
  // Flags are NIL or a non-negative number with no bit outside kCopyFlagsMask. For example 1
  // (overwrite) is accepted, while 1024 or -1 is the argument error.
  bool flagsOk = a.isNil(2) || (a.isNumeric(2) && a.intAt(2) >= 0 && (a.intAt(2) & ~kCopyFlagsMask) == 0);
  // Argument 3 (pCancellable) must be NIL; cancelling is only possible from the progress block,
  // through the cancellable made below.
  if (!source || !target || !flagsOk || !a.isNil(3) || !(a.isNil(4) || a[4].isBlock())) return argError(a);
  auto flags = static_cast<GFileCopyFlags>(a.intAt(2));
  // The copy holds references of its own: the progress block may release
  // the items' (G_OBJECT_UNREF) while GIO still uses both files.
  using FileRef = std::unique_ptr<GFile, void (*)(gpointer)>;
  FileRef holdSource(G_FILE(g_object_ref(source)), g_object_unref);
  FileRef holdTarget(G_FILE(g_object_ref(target)), g_object_unref);
  // A cancellable of the copy's own, owned here and unreferenced when the function returns, so
  // copyProgress can stop g_file_copy.
  std::unique_ptr<GCancellable, void (*)(gpointer)> cancel(g_cancellable_new(), g_object_unref);
  CopyProgress progress{a[4].asBlock(), cancel.get(), nullptr};
  GError* error = nullptr;
  // With no block, GIO gets neither a callback nor data and reports no progress.
  gboolean ok = g_file_copy(source, target, flags, cancel.get(), progress.block ? copyProgress : nullptr,
                            progress.block ? &progress : nullptr, &error);
  // An exception from the block takes priority over GIO's error (which then comes from the
  // cancellation). The error is freed and the script sees the block's own error or BREAK.
  if (progress.raised) {
    if (error) g_error_free(error);
    std::rethrow_exception(progress.raised);
  }
  // A copy that fails on its own is not raised: it logs a warning with GIO's message and returns
  // .F.
  if (!ok) {
    log_text(std::string("WARNING: G_FILE_COPY: ") + (error ? error->message : "copy failed"));
    if (error) g_error_free(error);
    return xb::lgc(false);
  }
  return xb::lgc(true);
}

// G_UTF8_NORMALIZE(cText, nMode): GLib's modes 0 (G_NORMALIZE_DEFAULT) to
// 3 (G_NORMALIZE_ALL_COMPOSE).
Item fnUtf8Normalize(xb::Args& a) {
  // The mode must be a number from 0 to 3; any other value is the argument error before GLib is
  // called.
  if (!a.isString(0) || !a.isNumeric(1) || a.intAt(1) < 0 || a.intAt(1) > 3) return argError(a);
  std::string_view text = a[0].str();
  // Text that is not valid UTF-8 is rejected here, so g_utf8_normalize only ever sees valid input
  // of the given length.
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) return argError(a);
  gchar* norm = g_utf8_normalize(text.data(), static_cast<gssize>(text.size()),
                                 static_cast<GNormalizeMode>(a.intAt(1)));
  if (!norm) return argError(a);
  std::string out = norm;
  g_free(norm);
  return xb::str(out);
}

}  // namespace

// Only G_FILE_COPY is marked as having a side effect; the other functions just compute a value or
// create an object.
void register_glib_script_functions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"G_BUILD_PATH", fnBuildPath},
      {"G_PATH_GET_DIRNAME", fnPathGetDirname},
      {"G_GET_HOME_DIR", fnGetHomeDir},
      {"G_FILE_NEW_FOR_PATH", fnFileNewForPath},
      {"G_FILE_NEW_FOR_URI", fnFileNewForUri},
      {"G_FILE_COPY", fnFileCopy, xb::kSideEffect},
      {"G_OBJECT_UNREF", fnObjectUnref},
      {"G_UTF8_NORMALIZE", fnUtf8Normalize},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::shell
