// G_FILE_COPY keeps both file objects alive for the whole copy, even when
// its progress block releases the items that hold them.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/core/registry.h"
#include "shell/glib_script_functions.h"
#include "shell/native_block.h"

namespace {

using xb::Item;

Item call(const char* name, const std::vector<Item>& args) {
  const xb::Function* fn = xb::Registry::global().find(name);
  xb::Args a(fn, args);
  return fn->fn(a);
}

TEST(GlibFileCopy, ProgressBlockReleasingTheFilesFreesNeitherDuringTheCopy) {
  lexmere::shell::register_glib_script_functions();
  char tmpl[] = "/tmp/lexmere-gcopy-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, source = dir + "/in.bin", target = dir + "/out.bin";
  std::ofstream(source, std::ios::binary) << std::string(4 << 20, 'x');

  Item s = call("G_FILE_NEW_FOR_PATH", {xb::str(source)});
  Item t = call("G_FILE_NEW_FOR_PATH", {xb::str(target)});
  // A weak reference tells when GLib finalizes each file.
  int finalized = 0;
  for (Item* item : {&s, &t})
    g_object_weak_ref(G_OBJECT(item->asPointer()->value.ptr.get()), [](gpointer n, GObject*) { ++*static_cast<int*>(n); },
                      &finalized);
  int finalized_during_copy = -1;
  const Item progress = lexmere::shell::make_native_block([&](std::span<const Item>) {
    if (finalized_during_copy < 0) {
      call("G_OBJECT_UNREF", {s});
      call("G_OBJECT_UNREF", {t});
      finalized_during_copy = finalized;
    }
    return Item();
  });
  const Item copied = call("G_FILE_COPY", {s, t, xb::num(0), Item(), progress});
  EXPECT_EQ(finalized_during_copy, 0);
  EXPECT_TRUE(copied.asLogical());
  EXPECT_EQ(finalized, 2);  // both went once the copy was over
  EXPECT_EQ(std::filesystem::file_size(target), 4u << 20);
  std::filesystem::remove_all(dir);
}

}  // namespace
