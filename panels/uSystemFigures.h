#pragma once
// The system figures that the text macros show: memory, disks, processor,
// network traffic, time since boot and the speakers' volume. Tests install
// their own figures.
#include <cstdint>
#include <string>

// Memory in bytes, after the classic memory-status record:
//   TotalPhys      MemTotal of meminfo
//   AvailPhys      MemAvailable (MemFree + Buffers + Cached on old kernels)
//   TotalPageFile  the commit limit: MemTotal + SwapTotal
//   AvailPageFile  what may still be committed: AvailPhys + SwapFree
//   TotalVirtual   this process's address space: its RLIMIT_AS, else the
//                  128 TiB of a 64-bit user space
//   AvailVirtual   TotalVirtual less the process's VmSize
//   MemoryLoad     percent of physical memory in use
struct TMemoryStatus {
  uint32_t MemoryLoad = 0;
  uint64_t TotalPhys = 0, AvailPhys = 0;
  uint64_t TotalPageFile = 0, AvailPageFile = 0;
  uint64_t TotalVirtual = 0, AvailVirtual = 0;
};

class TSystemFigures {
 public:
  virtual ~TSystemFigures() = default;
  // False when the figures cannot be read.
  virtual bool MemoryStatus(TMemoryStatus& Status) = 0;
  // Size and bytes free to the user of the drive named by Letter
  // (DriveLetterRoot); false for an unknown letter or a failed query.
  virtual bool DiskSpace(char Letter, double& Total, double& FreeAvailable) = 0;
  // Total processor usage in percent, 0..100.
  virtual int CpuUsage() = 0;
  // The byte counters of interface Index (1 the first row of the kernel's
  // table); false when there is no such row.
  virtual bool InterfaceCounters(int Index, uint64_t& InBytes, uint64_t& OutBytes) = 0;
  // Milliseconds since the system started.
  virtual uint64_t MillisecondsSinceBoot() = 0;
  // The speakers' (master playback) volume, 0..65535; 0 without a mixer.
  virtual uint16_t SpeakersVolume() = 0;
};

TSystemFigures& SystemFigures();
// nullptr goes back to the real figures.
void InstallSystemFigures(TSystemFigures* Figures);

// Drive letters: "C" is the root file system "/"; "D", "E" ... are the
// other mounted file systems of block devices ("/dev/..."), in the order of
// their mount points. The letter's case does not matter. '' for a letter
// without a file system.
std::string DriveLetterRoot(char Letter);
