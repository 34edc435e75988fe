#pragma once
// The tray door of the first CD drive, through the drive's ioctl. Tests
// install a fake drive, so no test moves a tray.
#include <functional>
#include <string>

namespace win {

// Opens (ejects) or closes the tray of /dev/cdrom, else of /dev/sr0. 0 when
// done; else the error number (ENOENT when the machine has no drive).
int SetCdDoor(bool Open);

// Receives the device file and the ioctl request (CDROMEJECT or
// CDROMCLOSETRAY); 0 or the error number, ENOENT for a missing device.
using TCdDriveIoctl = std::function<int(const std::string& Device, unsigned long Request)>;
// An empty one goes back to the drives themselves.
void InstallCdDriveIoctl(TCdDriveIoctl Ioctl);

}  // namespace win
