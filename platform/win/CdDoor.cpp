/*
 * Moves a CD tray by sending one ioctl request to a short list of device files, through an
 * installed function or else directly to the device.
 */
#include "platform/win/CdDoor.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace win {
namespace {

// Opened without blocking, so a drive without a disc opens too.
int DriveIoctl(const std::string& device, unsigned long request) {
  const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  // errno is read before close, which could overwrite it.
  const int result = ioctl(fd, request, 0) < 0 ? errno : 0;
  close(fd);
  return result;
}

TCdDriveIoctl& Installed() {
  static TCdDriveIoctl ioctl;
  return ioctl;
}

}  // namespace

void InstallCdDriveIoctl(TCdDriveIoctl Ioctl) { Installed() = std::move(Ioctl); }

int SetCdDoor(bool Open) {
  const unsigned long request = Open ? CDROMEJECT : CDROMCLOSETRAY;
  int result = ENOENT;
  for (const char* device : {"/dev/cdrom", "/dev/sr0"}) {
    result = Installed() ? Installed()(device, request) : DriveIoctl(device, request);
    // Only a missing device leads on to the next name; EBUSY from /dev/cdrom, for example, is
    // returned at once.
    if (result != ENOENT) break;
  }
  return result;
}

}  // namespace win
