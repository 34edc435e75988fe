/*
 * Answers the queries of TSystemFigures from public fields, so a test writes a field and the next
 * query returns it. Nothing is read from the machine; the interface query also logs which index
 * was asked.
 */
#pragma once
// System figures that a test sets: memory, disks by letter, processor,
// network counters, uptime and volume.
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include "panels/uSystemFigures.h"

class FakeFigures : public TSystemFigures {
 public:
  bool MemoryStatus(TMemoryStatus& Status) override {
    Status = Memory;
    return MemoryReadable;
  }
  bool DiskSpace(char Letter, double& Total, double& FreeAvailable) override {
    // The key is upper-cased first, so 'c' finds the entry stored under 'C'; entries must
    // therefore be stored in upper case.
    auto it = Disks.find(static_cast<char>(std::toupper(static_cast<unsigned char>(Letter))));
    // An absent disk fails and leaves both outputs untouched.
    if (it == Disks.end()) return false;
    Total = it->second.first;
    FreeAvailable = it->second.second;
    return true;
  }
  int CpuUsage() override { return Cpu; }
  bool InterfaceCounters(int Index, uint64_t& InBytes, uint64_t& OutBytes) override {
    AskedInterfaces.push_back(Index);
    InBytes = In;
    OutBytes = Out;
    return InterfaceUp;
  }
  uint64_t MillisecondsSinceBoot() override { return Uptime; }
  uint16_t SpeakersVolume() override { return Volume; }

  TMemoryStatus Memory;
  bool MemoryReadable = true;
  std::map<char, std::pair<double, double>> Disks;
  int Cpu = 0;
  uint64_t In = 0, Out = 0;
  bool InterfaceUp = true;
  std::vector<int> AskedInterfaces;
  uint64_t Uptime = 0;
  uint16_t Volume = 0;
};
