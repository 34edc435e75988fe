#pragma once
// What lower units ask of the main window: the tray balloon, the reminder
// sound player, the skinned message box and the weather timer. The main
// window installs itself; until then (tools, tests) the calls do nothing.
#include <string>

class TAppServices {
 public:
  virtual ~TAppServices() = default;
  // An information balloon at the tray icon, shown for Seconds.
  virtual void ShowBalloon(const std::string& Title, const std::string& Text, int Seconds) = 0;
  // Plays FileName on the main window's player; it starts again whenever it
  // reaches its end, until StopSound. Errors are ignored.
  virtual void PlaySoundFile(const std::string& FileName) = 0;
  virtual void StopSound() = 0;
  // The main window's warning box with OK (and Cancel when OkCancel): 1 for
  // OK, 2 for Cancel. The silent default answers 1 without showing anything.
  virtual int MessageBox(const std::string& Msg, const std::string& Title, bool OkCancel);
  // The main window's weather timer enabled: its next tick runs the
  // program's weather. The silent default does nothing.
  virtual void EnableWeatherTimer() {}
};

TAppServices& AppServices();
// nullptr goes back to the silent default.
void InstallAppServices(TAppServices* Services);
