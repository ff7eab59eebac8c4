// The checks that the two entry-rule targets share: what a call of
// ValidateEntries must leave behind, whatever the entries.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/FuzzCheck.h"
#include "wheel/EntryRules.h"
#include "wheel/NumParse.h"
#include "wheel/TrackPatterns.h"
#include "wheel/TrackRows.h"

namespace tarvex::fuzz {

// Texts for an entry box: mostly near what users type, sometimes anything.
inline std::string EntryText(FuzzedDataProvider& in) {
  static const char* const kNear[] = {
      "",     " ",      "0",     "1",          "2",     "3",    "8",    "9",   "-1",
      "0.1",  "0.11",   "0.5",   "2.0",        "2.4",   "1e39", "1e-50", "2,5", "+4",
      "1200", "12000",  "12001", "2147483647", "50000", "50001", "100000", "100001",
      "1100", "1021",   "10",    " > 0.1",     "1 to 8"};
  const uint8_t pick = in.ConsumeIntegral<uint8_t>();
  if (pick < sizeof kNear / sizeof kNear[0] * 4) return kNear[pick % (sizeof kNear / sizeof kNear[0])];
  return in.ConsumeRandomLengthString(48);
}

// A record with a value of its own in every field, to see what a failed
// validation wrote.
inline WheelDef Sentinel() {
  WheelDef d;
  d.WheelType = 77;
  d.NumTracks = 66;
  d.OuterDia = 5.5f;
  d.InnerDia = 4.25f;
  d.PixPerIn = 55;
  d.Direction = 44;
  d.NegImage = true;
  for (int i = 0; i <= kMaxTracks; ++i) {
    d.TrackCells[i] = 1000 + i;
    d.TrackData[i] = "sentinel";
    d.BlankTrack[i] = i % 2 == 1;
  }
  return d;
}

inline bool SameRecord(const WheelDef& a, const WheelDef& b) {
  return a.WheelType == b.WheelType && a.NumTracks == b.NumTracks &&
         std::memcmp(&a.OuterDia, &b.OuterDia, sizeof(float)) == 0 &&
         std::memcmp(&a.InnerDia, &b.InnerDia, sizeof(float)) == 0 && a.PixPerIn == b.PixPerIn &&
         a.Direction == b.Direction && a.NegImage == b.NegImage && a.TrackCells == b.TrackCells &&
         a.TrackData == b.TrackData && a.BlankTrack == b.BlankTrack;
}

// The report of rules 1 to 10, worked out from the rules themselves; None
// when the entries get past them.
inline EntryReport ScalarReport(const EntryInput& in) {
  EntryReport r;
  auto box = [&](int32_t b, const char* text) {
    r.Kind = EntryError::EditBox;
    r.Box = b;
    r.Text = text;
    return r;
  };
  float od = 0, id = 0;
  int32_t ppi = 0, n = 0;
  if (!ParseDecimal(in.ODText, in.DecimalSep, od) || !(od > 0.1f)) return box(ebOD, " > 0.1");
  if (!ParseDecimal(in.IDText, in.DecimalSep, id) || !(id > 0.1f)) return box(ebID, " > 0.1");
  if (!(od > id)) {
    r.Kind = EntryError::IDGreater;
    return r;
  }
  if (!ParseInteger(in.PixInText, ppi) || ppi <= 0) return box(ebPixIn, " > 0");
  if (static_cast<long double>(ppi) * od > 28800.5L) {  // 28800.5 itself rounds to even
    r.Kind = EntryError::TooLarge;
    return r;
  }
  if (!ParseInteger(in.NumTracksText, n) || n < 1 || n > kMaxTracks)
    return box(ebNumTracks, "1 to 8");
  return r;
}

// One call of ValidateEntries, checked. `arranged`: the entries are as the
// window arranges them, so the stricter facts of a window's wheel hold.
inline void CheckValidation(const EntryInput& in, bool arranged) {
  WheelDef def = Sentinel();
  EntryReport report;
  report.Kind = EntryError::IDGreater;
  report.Box = 9;
  report.Text = "stale";
  const bool ok = ValidateEntries(in, def, report);
  const EntryReport scalar = ScalarReport(in);

  // Every string built is within the bound and of cells only.
  for (int i = 0; i <= kMaxTracks; ++i) {
    if (ok || def.TrackData[i] != "sentinel") {
      FUZZ_CHECK(def.TrackData[i].size() <= static_cast<size_t>(kMaxTrackCells),
                 "track %d: %zu cells", i, def.TrackData[i].size());
      FUZZ_CHECK(def.TrackData[i].find_first_not_of("01") == std::string::npos,
                 "track %d holds more than 0 and 1", i);
    }
  }
  if (scalar.Kind != EntryError::None) {
    FUZZ_CHECK(!ok, "accepted entries that rules 1-10 refuse");
    FUZZ_CHECK(report.Kind == scalar.Kind && report.Box == scalar.Box && report.Text == scalar.Text,
               "report %d/%d/'%s', expected %d/%d/'%s'", static_cast<int>(report.Kind), report.Box,
               report.Text.c_str(), static_cast<int>(scalar.Kind), scalar.Box, scalar.Text.c_str());
    FUZZ_CHECK(SameRecord(def, Sentinel()), "an early failure wrote the record");
    return;
  }
  if (!ok) {
    FUZZ_CHECK(report.Kind == EntryError::TrackData && report.Box == 0 && report.Text.empty(),
               "report %d/%d/'%s' after rule 10", static_cast<int>(report.Kind), report.Box,
               report.Text.c_str());
    if (!SameRecord(def, Sentinel())) {  // a failure of rule 15: scalars and counts in place
      for (int i = 0; i <= kMaxTracks; ++i)
        FUZZ_CHECK(def.TrackData[i].empty(), "track %d has a string after a failure", i);
      FUZZ_CHECK(def.WheelType == in.WheelType, "wheel type not copied");
    }
    return;
  }
  FUZZ_CHECK(report.Kind == EntryError::None && report.Box == 0 && report.Text.empty(),
             "success with a report");
  FUZZ_CHECK(def.WheelType >= 0 && def.WheelType < kWheelTypeCount, "type %d", def.WheelType);
  FUZZ_CHECK(def.NumTracks >= 1 && def.NumTracks <= kMaxTracks, "%d tracks", def.NumTracks);
  FUZZ_CHECK(def.OuterDia > def.InnerDia && def.InnerDia > 0.1f, "diameters %g %g", def.OuterDia,
             def.InnerDia);
  FUZZ_CHECK(ImageSide(def.PixPerIn, def.OuterDia) <= kMaxImageSide, "image too large");
  FUZZ_CHECK(def.Direction == in.Direction && def.NegImage == in.NegImage, "flags not copied");
  for (int i = 1; i <= kMaxTracks; ++i) {
    const bool coded = i <= def.NumTracks && !def.BlankTrack[i];
    if (coded) {
      FUZZ_CHECK(def.TrackCells[i] >= 1 && def.TrackCells[i] <= kMaxTrackCells, "track %d: %d cells",
                 i, def.TrackCells[i]);
      FUZZ_CHECK(def.TrackData[i].size() == static_cast<size_t>(def.TrackCells[i]),
                 "track %d: %zu characters for %d cells", i, def.TrackData[i].size(),
                 def.TrackCells[i]);
    } else if (arranged) {
      FUZZ_CHECK(def.TrackData[i].empty(), "blank or missing track %d has a string", i);
      FUZZ_CHECK(i <= def.NumTracks || !def.BlankTrack[i], "track %d beyond the count is blank", i);
    }
  }
  if (arranged)
    FUZZ_CHECK(def.NumTracks >= MinimumTrackCount(def.WheelType), "%d tracks for type %d",
               def.NumTracks, def.WheelType);
}

}  // namespace tarvex::fuzz
