// The entry logic on the main window's controls: the track-row arrangement,
// the No Code rows, and validation of the entries into the wheel definition.
#pragma once

#include <cstdint>

class TMain;
namespace tarvex {
struct TrackRowsArrangement;
}

class TUIHandler {
 public:
  explicit TUIHandler(TMain& main) : main_(main) {}

  // Track rows (uUIHandler.cpp): the core's ArrangeTrackRows for the wheel
  // type and the count in its box, put onto the window's rows.
  void SetupTrackRows();
  void ResetTrackRows();
  void UpdateNoCodeRows();

  // Validation (uUIHandlerValidate.cpp): reads the controls, reports the
  // first error through the window's error display and returns false, or
  // fills the window's WheelDef with its cell strings and returns true.
  [[nodiscard]] bool ValidateData();

  int32_t FirstNoCodeRow = 0;
  int32_t LastNoCodeRow = 0;

 private:
  void ApplyTrackRows(const tarvex::TrackRowsArrangement& arrangement);

  TMain& main_;
};

extern TUIHandler* UIHandler;
