/*
 * Supplies memory, disk, processor, network and volume figures through one interface, read from
 * the kernel's proc files and the platform helpers. SystemFigures hands out the installed source,
 * or else a single built-in one that lives until the program ends. That built-in source samples
 * memory and processor at most once per clock second and gives the stored result to later callers,
 * while the other figures are queried on each call. Drive letters are resolved through the mount
 * table, which is read again for each letter from D on.
 */
#include "panels/uSystemFigures.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Timer.h"
#include "wkUnits/funVolume.h"
#include "platform/win/NetState.h"
#include "platform/win/SystemRoots.h"
#include "platform/win/TickCount.h"
#include "wkUnits/wkCPU.h"
#include "wkUnits/wkSystem.h"

namespace {

constexpr uint64_t kKiB = 1024;
// 2 to the 47th bytes, or 128 TiB; it serves both as the figure when no limit is set and as the
// cap on a larger limit.
constexpr uint64_t kUserAddressSpace = uint64_t{1} << 47;

// The memory figures the status needs, in bytes, from /proc/meminfo's
// "Name:   value kB" lines; a field the file lacks or spoils stays 0. The
// lines are read until all are found, far before the file's end.
struct TMemInfo {
  uint64_t MemTotal = 0, MemAvailable = 0, MemFree = 0, Buffers = 0, Cached = 0, SwapTotal = 0, SwapFree = 0;
  // Tells a MemAvailable that was read as 0 from one that is missing, so that the fallback sum is
  // used only for the latter.
  bool HasAvailable = false;
};

TMemInfo ReadMemInfo(const std::string& file) {
  TMemInfo info;
  const std::pair<std::string_view, uint64_t*> wanted[] = {
      {"MemTotal", &info.MemTotal}, {"MemAvailable", &info.MemAvailable}, {"MemFree", &info.MemFree},
      {"Buffers", &info.Buffers},   {"Cached", &info.Cached},             {"SwapTotal", &info.SwapTotal},
      {"SwapFree", &info.SwapFree}};
  // Counts the names matched, even when their value is spoiled, so a bad number does not force a
  // read to the end of the file.
  size_t found = 0;
  const std::string text = win::ReadKernelFile(file);
  for (size_t start = 0; start < text.size() && found < std::size(wanted);) {
    // Without a final line feed, find gives npos and the line ends at the end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    const size_t colon = text.find(':', start);
    // The search for the colon may run on into a later line or find none; both cases fail the test
    // against end.
    if (colon > start && colon < end) {
      const std::string_view name(text.data() + start, colon - start);
      for (const auto& [key, value] : wanted) {
        if (name != key) continue;
        const char* digits = text.c_str() + colon + 1;
        char* after = nullptr;
        // strtoull reports overflow only through errno and does not clear it on success, so an
        // older error would spoil a good value.
        errno = 0;
        const unsigned long long kib = std::strtoull(digits, &after, 10);
        // strtoull also skips line feeds, so a line with an empty value could take its digits from
        // the next one; the test against end refuses that. "MemTotal: 16384 kB" passes and is
        // stored as 16777216 bytes.
        if (after != digits && after <= text.c_str() + end && errno == 0) {
          *value = kib * kKiB;
          if (value == &info.MemAvailable) info.HasAvailable = true;
        }
        ++found;
        break;
      }
    }
    start = end + 1;
  }
  return info;
}

// The mount table's octal escapes ("\040" for a blank) decoded.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs a backslash and three digits: "My\040Disk" gives octal 40, character 32,
    // hence "My Disk". Anything shorter is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
        std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
        std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
      out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      // Together with the loop's own step this passes all four characters of the escape.
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The mount points of block devices other than "/", sorted, each once.
std::vector<std::string> OtherDeviceMounts() {
  std::vector<std::string> mounts;
  std::ifstream in(win::ProcRoot() + "/mounts");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string device, mountPoint;
    // Splitting at blanks works because blanks inside a path are still escaped here; decoding must
    // come afterwards. The prefix test drops entries such as proc or tmpfs.
    if (!(words >> device >> mountPoint) || device.rfind("/dev/", 0) != 0) continue;
    mountPoint = UnescapeMountField(mountPoint);
    if (mountPoint != "/") mounts.push_back(mountPoint);
  }
  // Sorting makes the order independent of when each file system was mounted, and unique removes
  // only neighbouring duplicates, so it has to come first.
  std::sort(mounts.begin(), mounts.end());
  mounts.erase(std::unique(mounts.begin(), mounts.end()), mounts.end());
  return mounts;
}

class TRealFigures final : public TSystemFigures {
 public:
  // One sample a second, as for the processor: a panel's bar and its text
  // show the same figure.
  bool MemoryStatus(TMemoryStatus& Status) override {
    const int64_t second = CurrentSecond();
    // A changed ProcRoot forces a new reading even within the same second. A failed reading is
    // kept too, so callers get false until the next second.
    if (second != memorySecond_ || win::ProcRoot() != memoryRoot_) {
      memorySecond_ = second;
      memoryRoot_ = win::ProcRoot();
      memoryRead_ = ReadMemoryStatus(memory_);
    }
    Status = memory_;
    return memoryRead_;
  }

  bool DiskSpace(char Letter, double& Total, double& FreeAvailable) override {
    const std::string root = DriveLetterRoot(Letter);
    // Total and FreeAvailable are left untouched here.
    if (root.empty()) return false;
    GetDiskSpace(root, Total, FreeAvailable);
    return Total > 0;
  }

  // Every reader of one second shares one sample: a second sample moments
  // after the first covers a tick or two and reads as 0 or 100.
  int CpuUsage() override {
    const int64_t second = CurrentSecond();
    if (second != cpuSecond_) {
      cpuSecond_ = second;
      cpuUsage_ = GetTotalCPUUsage();
    }
    return cpuUsage_;
  }

  bool InterfaceCounters(int Index, uint64_t& InBytes, uint64_t& OutBytes) override {
    std::vector<win::TInterfaceRow> rows;
    // Index counts from 1, so 1 reads rows[0]; 0 and anything above the row count are refused
    // before the outputs are written.
    if (!win::GetIfTable(rows) || Index < 1 || Index > static_cast<int>(rows.size())) return false;
    InBytes = rows[Index - 1].InOctets;
    OutBytes = rows[Index - 1].OutOctets;
    return true;
  }

  uint64_t MillisecondsSinceBoot() override { return win::GetTickCount64(); }

  uint16_t SpeakersVolume() override { return GetMixerVolume(0).value_or(0); }

 private:
  // Whole seconds by truncation: 5200 and 5900 ms share second 5, and 6000 ms begins the next.
  static int64_t CurrentSecond() { return DateTimeToMilliseconds(vcl::TickNow()) / 1000; }

  static bool ReadMemoryStatus(TMemoryStatus& Status) {
    const TMemInfo mem = ReadMemInfo(win::ProcRoot() + "/meminfo");
    // Covers an unreadable file as well as a missing field, and keeps the division for MemoryLoad
    // from dividing by zero. Status is not touched in that case.
    if (mem.MemTotal == 0) return false;
    Status.TotalPhys = mem.MemTotal;
    Status.AvailPhys = mem.HasAvailable ? mem.MemAvailable : mem.MemFree + mem.Buffers + mem.Cached;
    // The figures are unsigned, so an available amount above the total would make the subtraction
    // for MemoryLoad wrap round.
    Status.AvailPhys = std::min(Status.AvailPhys, Status.TotalPhys);
    Status.TotalPageFile = Status.TotalPhys + mem.SwapTotal;
    Status.AvailPageFile = Status.AvailPhys + mem.SwapFree;
    // With 16000 in total and 4000 available this gives 12000 * 100 / 16000 = 75; fractions are
    // cut off.
    Status.MemoryLoad = static_cast<uint32_t>((Status.TotalPhys - Status.AvailPhys) * 100 / Status.TotalPhys);
    rlimit limit{};
    Status.TotalVirtual = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                              ? std::min<uint64_t>(limit.rlim_cur, kUserAddressSpace)
                              : kUserAddressSpace;
    // The first figure of statm is VmSize in pages, and the kernel writes it
    // far quicker than the whole status.
    const uint64_t used =
        std::strtoull(win::ReadKernelFile(win::ProcRoot() + "/self/statm", 64).c_str(), nullptr, 10) *
        uint64_t(::sysconf(_SC_PAGESIZE));
    // Limiting used to the total makes the result 0, not a wrapped huge number, when the process
    // has mapped more than TotalVirtual.
    Status.AvailVirtual = Status.TotalVirtual - std::min(used, Status.TotalVirtual);
    return true;
  }

  // No real second has this value, so the first call takes a sample.
  int64_t cpuSecond_ = INT64_MIN;
  int cpuUsage_ = 0;
  int64_t memorySecond_ = INT64_MIN;
  std::string memoryRoot_;
  bool memoryRead_ = false;
  TMemoryStatus memory_;
};

// Not owned: whoever installs figures must keep them alive until they are replaced or nullptr is
// installed.
TSystemFigures* installed = nullptr;

}  // namespace

TSystemFigures& SystemFigures() {
  static TRealFigures real;
  return installed ? *installed : real;
}

void InstallSystemFigures(TSystemFigures* Figures) { installed = Figures; }

std::string DriveLetterRoot(char Letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(Letter)));
  if (upper == 'C') return "/";
  if (upper < 'D' || upper > 'Z') return "";
  const std::vector<std::string> mounts = OtherDeviceMounts();
  const size_t index = static_cast<size_t>(upper - 'D');
  // With "/boot" and "/home" mounted, 'e' gives index 1 and so "/home"; 'F' is past the end and
  // gives ''. A new mount that sorts earlier shifts the letters after it.
  return index < mounts.size() ? Utf8ToGbk(mounts[index]) : "";
}
