/*
 * Reads and sets mixer lines by opening the mixer anew in each call, finding the control by its
 * name and converting between the card's raw steps and the 0..65535 scale. Reading goes through
 * Scaled; setting goes through ChooseRaw, which starts from the current raw value so that even a
 * small change moves the card by a step. The percent functions are plain arithmetic on the same
 * scale.
 */
#include "wkUnits/funVolume.h"

#include <algorithm>
#include <memory>

#include "platform/win/Mixer.h"
#include "wkUnits/wkAppServices.h"

namespace {

constexpr int64_t kFullScale = 65535;

const char* ControlName(uint8_t Line) {
  switch (Line) {
    case 0:
      return "Master";
    case 1:
      return "Mic";
    case 2:
      return "PCM";
    case 3:
      return "Synth";
    default:
      return nullptr;
  }
}

void ShowError(const char* Text) { AppServices().MessageBox(Text, "", false); }

// Opens the mixer and finds the line's control; Control stays nullptr when
// the line is missing. The result as the setters return it.
int OpenLine(uint8_t Line, std::unique_ptr<win::TMixer>& Mixer, win::TMixerControl*& Control) {
  Control = nullptr;
  const int opened = win::OpenMixer(Mixer);
  if (opened != 0 || !Mixer) return opened != 0 ? opened : win::kNoMixer;
  if (const char* name = ControlName(Line)) Control = Mixer->Control(name);
  return 0;
}

// The 0..65535 reading of a raw value in Low..High.
int64_t Scaled(long Raw, long Low, long High) {
  // Computed in 64 bits, since the product with 65535 can overflow a 32-bit long. In a range of
  // 0..31, raw 16 reads 33824.
  return (std::clamp(Raw, Low, High) - int64_t{Low}) * kFullScale / (int64_t{High} - Low);
}

// The raw value to set for Value, from the raw value Current (when known).
long ChooseRaw(uint16_t Value, long Low, long High, const long* Current) {
  // In a range of 0..31 with raw 16, which reads 33824, a Value of 34000 gives step 17 and 33000
  // gives 15. Rounding to the nearest step would pick 16 both times and the volume would stay put.
  const int64_t span = int64_t{High} - Low;
  const int64_t below = Value * span / kFullScale;  // largest step reading at most Value
  const int64_t above = (Value * span + kFullScale - 1) / kFullScale;  // smallest reading at least Value
  if (!Current) return static_cast<long>(Low + (Value * span * 2 + kFullScale) / (kFullScale * 2));
  const long current = std::clamp(*Current, Low, High);
  const int64_t now = Scaled(current, Low, High);
  if (Value > now) return static_cast<long>(std::min<int64_t>(High, std::max<int64_t>(Low + above, current + 1)));
  if (Value < now) return static_cast<long>(std::max<int64_t>(Low, std::min<int64_t>(Low + below, current - 1)));
  // An equal reading keeps the step, so writing back a volume just read changes nothing.
  return current;
}

}  // namespace

std::optional<uint16_t> GetMixerVolume(uint8_t Line) {
  std::unique_ptr<win::TMixer> mixer;
  win::TMixerControl* control = nullptr;
  if (OpenLine(Line, mixer, control) != 0 || !control) return std::nullopt;
  long low = 0, high = 0, raw = 0;
  if (!control->VolumeRange(low, high)) {
    ShowError("GetLineInfo Error");
    return std::nullopt;
  }
  if (!control->Volume(raw)) {
    ShowError("GetControlDetails Error");
    return std::nullopt;
  }
  return static_cast<uint16_t>(Scaled(raw, low, high));
}

int SetMixerVolume(uint8_t Line, uint16_t Value) {
  std::unique_ptr<win::TMixer> mixer;
  win::TMixerControl* control = nullptr;
  const int opened = OpenLine(Line, mixer, control);
  // A missing line returns 0 here and shows no error.
  if (opened != 0 || !control) return opened;
  long low = 0, high = 0, raw = 0;
  if (!control->VolumeRange(low, high)) {
    ShowError("GetLineInfo Error");
    return 0;
  }
  // A failed read does not stop the setting: ChooseRaw then takes the nearest step.
  const bool known = control->Volume(raw);
  if (!control->SetVolume(ChooseRaw(Value, low, high, known ? &raw : nullptr))) ShowError("SetControlDetails Error");
  return 0;
}

int SetMixerMute(uint8_t Line, bool Mute) {
  std::unique_ptr<win::TMixer> mixer;
  win::TMixerControl* control = nullptr;
  const int opened = OpenLine(Line, mixer, control);
  if (opened != 0 || !control) return opened;
  if (!control->HasSwitch()) {
    ShowError("GetLineInfo Error");
    return 0;
  }
  if (!control->SetSwitch(!Mute)) ShowError("SetControlDetails Error");
  return 0;
}

int PercentOfVolume(uint16_t Volume) { return static_cast<int>(Volume * int64_t{100} / kFullScale); }

uint16_t VolumeOfPercent(int Percent) {
  const int64_t p = std::clamp(Percent, 0, 100);
  // Rounded up to undo the truncation in PercentOfVolume: 50 gives 32768, which reads 50, while
  // 32767 reads 49.
  return static_cast<uint16_t>((p * kFullScale + 99) / 100);
}
