// Reads through the map of a file: they show every write at once, bytes
// written past the mapped size, and a truncation (a read past the new end
// is a short read, never a fault), and a fault outside the maps still ends
// the process.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "rdd_test_env.h"
#include "runtime/rdd/db_file.h"

namespace xb::rddtest {
namespace {

using DbFileTest = TableTest;

TEST_F(DbFileTest, MappedReadsSeeWritesGrowthAndTruncation) {
  writeFile("f.bin", std::string(10000, 'a'));
  auto f = rdd::DbFile::open(path("f.bin"), rdd::DbFile::Mode::ReadWrite, nullptr);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->mapForReading());
  auto read = [&](uint64_t off, size_t n) {
    std::string s(n, '\0');
    return f->readAt(off, s.data(), n) ? s : std::string("<short>");
  };
  EXPECT_EQ(read(9996, 4), "aaaa");
  // An empty read (an empty vector's null data, as a damaged index's empty
  // journal gives) reads nothing and succeeds.
  EXPECT_TRUE(f->readAt(100, nullptr, 0));
  ASSERT_TRUE(f->writeAt(100, "bbbb", 4));
  EXPECT_EQ(read(98, 8), "aabbbbaa");
  ASSERT_TRUE(f->writeAt(10000, "tail", 4));
  EXPECT_EQ(read(9998, 6), "aatail");
  ASSERT_TRUE(f->truncate(50));
  EXPECT_EQ(read(100, 4), "<short>");
  EXPECT_EQ(read(5000, 4), "<short>");  // a page the file no longer has
  EXPECT_EQ(f->lastError(), 0);
  EXPECT_EQ(read(46, 4), "aaaa");
}

TEST_F(DbFileTest, AFaultOutsideTheGuardedMapsStillEndsTheProcess) {
  writeFile("f.bin", std::string(10000, 'a'));
  writeFile("g.bin", std::string(10000, 'a'));
  auto f = rdd::DbFile::open(path("f.bin"), rdd::DbFile::Mode::ReadOnly, nullptr);
  ASSERT_TRUE(f && f->mapForReading());
  EXPECT_EXIT(
      {
        int fd = ::open(path("g.bin").c_str(), O_RDWR);
        auto* p = static_cast<volatile char*>(::mmap(nullptr, 10000, PROT_READ, MAP_SHARED, fd, 0));
        if (fd < 0 || p == MAP_FAILED || ::ftruncate(fd, 0) != 0) _exit(1);
        _exit(p[8192]);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
}  // namespace xb::rddtest
