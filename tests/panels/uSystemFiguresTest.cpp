// The real system figures read from fixture trees in place of /proc: the
// memory status, the drive letters of the mount table, the interface
// counters, the processor load and the time since boot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "panels/uSystemFigures.h"
#include "platform/rtl/DateTime.h"
#include "platform/win/SystemRoots.h"
#include "tests/TestSupport.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// Points the process-wide proc root and clock at a temp folder and a fake clock. A test writes the
// tables it needs and then asks SystemFigures, stepping the clock whenever a new sample has to be
// taken.
class SystemFiguresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "self");
    std::filesystem::create_directories(dir_ / "net");
    win::SetProcRoot(dir_.Path().substr(0, dir_.Path().size() - 1));
    InstallClock(&clock_);
  }
  // Both settings are global and the clock is a member of this fixture, so it is uninstalled
  // before it is destroyed.
  void TearDown() override {
    InstallClock(nullptr);
    win::SetProcRoot("");
  }

  void Write(const std::string& name, const std::string& text) { WriteBytes(dir_ / name, text); }

  TempDir dir_;
  // Starts 100 ms into a second. A step of 0.5 therefore ends at 600 ms, still in the same second,
  // while a step of 1 reaches the next one.
  TFakeClock clock_{EncodeDate(2026, 3, 1) + EncodeTime(9, 0, 0, 100)};
};

TEST_F(SystemFiguresTest, MemoryStatusFromMeminfo) {
  Write("meminfo",
        "MemTotal:        8388608 kB\n"
        "MemFree:          524288 kB\n"
        "MemAvailable:    2097152 kB\n"
        "Buffers:           10000 kB\n"
        "SwapTotal:       1048576 kB\n"
        "SwapFree:         524288 kB\n");
  // The first field of statm counts pages, so 1024 MiB is divided by the page size of the running
  // machine; with 4096-byte pages that is 262144.
  Write("self/statm", std::to_string(1024 * kMiB / ::sysconf(_SC_PAGESIZE)) + " 1000 500 10 0 300 0\n");
  TMemoryStatus mem;
  ASSERT_TRUE(SystemFigures().MemoryStatus(mem));
  EXPECT_EQ(mem.TotalPhys, 8192 * kMiB);
  EXPECT_EQ(mem.AvailPhys, 2048 * kMiB);
  // 8192 MiB less the 2048 available leaves 6144 in use, which is 75 percent. The page file
  // figures add swap to memory: 8192 + 1024 = 9216 in total and 2048 + 512 = 2560 available.
  EXPECT_EQ(mem.MemoryLoad, 75u);
  EXPECT_EQ(mem.TotalPageFile, 9216 * kMiB);
  EXPECT_EQ(mem.AvailPageFile, 2560 * kMiB);
  EXPECT_GT(mem.TotalVirtual, 1024 * kMiB);
  EXPECT_EQ(mem.TotalVirtual - mem.AvailVirtual, 1024 * kMiB);
}

TEST_F(SystemFiguresTest, MemoryAvailableOnOlderKernelsAndUnreadableTables) {
  Write("meminfo", "MemTotal: 4096 kB\nMemFree: 1024 kB\nBuffers: 512 kB\nCached: 512 kB\n");
  TMemoryStatus mem;
  ASSERT_TRUE(SystemFigures().MemoryStatus(mem));
  // Without MemAvailable the free, buffer and cache figures are added: 1024 + 512 + 512 = 2048 kB,
  // half of the total. With no swap lines the page file equals physical memory.
  EXPECT_EQ(mem.AvailPhys, 2048u * 1024);
  EXPECT_EQ(mem.MemoryLoad, 50u);
  EXPECT_EQ(mem.TotalPageFile, mem.TotalPhys);

  // The fields in any order among others; a spoilt MemAvailable counts as
  // missing, a name that only begins like a wanted one is another field.
  Write("meminfo",
        "Active: 9999 kB\nSwapFree: 256 kB\nMemAvailable: x kB\nMemFreeX: 9999 kB\nCached: 512 kB\n"
        "MemTotal: 4096 kB\nBuffers: 512 kB\nMemFree: 1024 kB\nSwapTotal: 1024 kB\nHugePages_Total: 0\n");
  // Without this step the sample of the current second would be returned and the new table would
  // go unread.
  clock_.StepSeconds(1);
  ASSERT_TRUE(SystemFigures().MemoryStatus(mem));
  EXPECT_EQ(mem.AvailPhys, 2048u * 1024);
  EXPECT_EQ(mem.TotalPageFile, 5120u * 1024);
  // The fallback sum of 2048 kB plus 256 kB of free swap.
  EXPECT_EQ(mem.AvailPageFile, 2304u * 1024);

  // Lines are present but none carries a usable number, which must fail just as the absent file
  // does further down.
  Write("meminfo", "garbage\nMemTotal:\nMemFree: -\n");
  clock_.StepSeconds(1);
  EXPECT_FALSE(SystemFigures().MemoryStatus(mem));
  std::filesystem::remove(dir_ / "meminfo");
  clock_.StepSeconds(1);
  EXPECT_FALSE(SystemFigures().MemoryStatus(mem));
}

TEST_F(SystemFiguresTest, EveryReaderOfOneSecondSharesOneMemorySample) {
  Write("meminfo", "MemTotal: 4096 kB\nMemAvailable: 1024 kB\n");
  TMemoryStatus mem;
  ASSERT_TRUE(SystemFigures().MemoryStatus(mem));
  EXPECT_EQ(mem.MemoryLoad, 75u);
  Write("meminfo", "MemTotal: 4096 kB\nMemAvailable: 2048 kB\n");
  // The file already says 50 percent, but this is still the same second, so the earlier 75 has to
  // come back.
  clock_.StepSeconds(0.5);
  ASSERT_TRUE(SystemFigures().MemoryStatus(mem));
  EXPECT_EQ(mem.MemoryLoad, 75u);
  clock_.StepSeconds(1);
  ASSERT_TRUE(SystemFigures().MemoryStatus(mem));
  EXPECT_EQ(mem.MemoryLoad, 50u);
}

TEST_F(SystemFiguresTest, DriveLettersFollowTheMountTable) {
  Write("mounts",
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /mnt/data ext4 rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/sda2 /boot ext4 rw 0 0\n"
        "/dev/sdc1 /media/my\\040disk vfat rw 0 0\n"
        "/dev/sdb1 /mnt/data ext4 rw 0 0\n");
  // The root is C, and the other device mounts follow in path order, not table order: /mnt/data is
  // listed before /boot yet gets F. proc and tmpfs get no letter, the repeated line adds none, and
  // \040 is read as a blank.
  struct Case {
    char letter;
    std::string root;
  };
  const Case cases[] = {{'C', "/"}, {'c', "/"}, {'D', "/boot"}, {'e', "/media/my disk"}, {'F', "/mnt/data"}, {'G', ""},
                        {'A', ""},  {'B', ""},  {'1', ""}};
  for (const Case& c : cases) EXPECT_EQ(DriveLetterRoot(c.letter), c.root) << c.letter;
}

TEST_F(SystemFiguresTest, DiskSpaceOfALetterAsksItsFileSystem) {
  // The temp folder is a real directory, so its file system can be asked. The sizes depend on the
  // machine, hence the loose bounds.
  Write("mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdz9 " + dir_.Path() + " ext4 rw 0 0\n");
  double total = 0, free = 0;
  ASSERT_TRUE(SystemFigures().DiskSpace('D', total, free));
  EXPECT_GT(total, 0);
  EXPECT_LE(free, total);
  EXPECT_FALSE(SystemFigures().DiskSpace('E', total, free));
  // The mount table is read anew without a clock step. D now names a folder that does not exist,
  // and the query fails.
  Write("mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdz9 /no/such/folder ext4 rw 0 0\n");
  EXPECT_FALSE(SystemFigures().DiskSpace('D', total, free));
}

TEST_F(SystemFiguresTest, InterfaceCountersByRowNumber) {
  Write("net/dev",
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
        "carrier compressed\n"
        "    lo:    1000      10    0    0    0     0          0         0     2000      20    0    0    0     0       "
        "0          0\n"
        "  eth0: 5000000    4000    0    0    0     0          0         0   700000    3000    0    0    0     0       "
        "0          0\n");
  // Rows count from 1 after the two heading lines. Received bytes are the first number of a row
  // and sent bytes the ninth.
  struct Case {
    int index;
    bool found;
    uint64_t in, out;
  };
  const Case cases[] = {{1, true, 1000, 2000}, {2, true, 5000000, 700000}, {0, false, 0, 0}, {3, false, 0, 0}};
  for (const Case& c : cases) {
    uint64_t in = 0, out = 0;
    EXPECT_EQ(SystemFigures().InterfaceCounters(c.index, in, out), c.found) << c.index;
    if (c.found) {
      EXPECT_EQ(in, c.in) << c.index;
      EXPECT_EQ(out, c.out) << c.index;
    }
  }
}

TEST_F(SystemFiguresTest, TimeSinceBootFromUptime) {
  Write("uptime", "93784.56 1234.00\n");
  // Seconds become milliseconds with the fraction kept; the second number of the file plays no
  // part.
  EXPECT_EQ(SystemFigures().MillisecondsSinceBoot(), 93784560u);
}

TEST_F(SystemFiguresTest, EveryReaderOfOneSecondSharesOneProcessorSample) {
  const auto sample = [&](const std::string& fields) { Write("stat", "cpu  " + fields + "\n"); };
  sample("0 0 0 0");
  clock_.StepSeconds(1);
  // Usage is a difference between two samples, so this call sets the starting point and its result
  // is ignored.
  SystemFigures().CpuUsage();
  // Half a second on: 50 of 100 ticks busy.
  sample("50 0 0 50");
  clock_.StepSeconds(1);
  EXPECT_EQ(SystemFigures().CpuUsage(), 50);
  // A moment later, one busy tick: the second's sample again, not 100.
  sample("51 0 0 50");
  clock_.StepSeconds(0.2);
  EXPECT_EQ(SystemFigures().CpuUsage(), 50);
  // The next second takes its own.
  sample("51 0 0 150");
  clock_.StepSeconds(1);
  // Measured from the sample 50/50, one tick of 101 was busy, which rounds to 1. Had the reading
  // in between become the new base, the result would be 0 of 100.
  EXPECT_EQ(SystemFigures().CpuUsage(), 1);
}

}  // namespace
