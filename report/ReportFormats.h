// The forms of a wheel report: plain text for a person, CSV for a
// spreadsheet, JSON for programs and a C header for firmware. Every number
// is written with a full stop, whatever the locale.
//
// JSON keys (version 1; every key is always present, null where it does not
// apply):
//   format "tarvex-wheel-report", version 1,
//   wheel    {type, caption, type_code, tracks, outer_diameter_in,
//             inner_diameter_in, pixels_per_inch, image_side_px, pen_px,
//             direction ("Incr CW"/"Incr CCW"), negative, outer_radius_px,
//             hole_radius_px, track_width_px, outer_radius_mm, hole_radius_mm,
//             track_width_mm, minimum_pixels_per_inch},
//   counts   {code ("none", "quadrature", "gray", "binary", "custom"),
//             code_bits, bit_order, positions_per_turn, degrees_per_position,
//             entered_count, cycles_per_turn, edges_per_turn_i,
//             edges_per_turn_q, counts_x4,
//             degrees_per_count, steps_forward, steps_backward, steps_invalid,
//             steps_none, pulses_per_turn, edges_per_turn,
//             index {start_deg, end_deg, against}, direction_text},
//   tracks   [{track, blank, role, cells, pitch_deg, outer_radius_mm,
//             inner_radius_mm, middle_radius_mm, width_mm, outer_radius_px,
//             inner_radius_px, middle_radius_px, width_px, cell_inner_mm,
//             cell_outer_mm, cell_inner_px, cell_outer_px, filled_cells,
//             filled_runs, edges_per_turn, ink_designed_percent,
//             ink_drawn_percent, narrowest_open_px, narrowest_filled_px}],
//   warnings [{kind, summary, track (null for the wheel), reason, action, code,
//             positions [..]}],
//   decode   [{index, start_deg, end_deg, bits, code, decodes_to}],
//   lookup   [position of code 0, 1, ...] or null.
//
// CSV: one header row, then one row per figure:
//   section,track,index,name,value,unit,start_deg,end_deg,bits,code,decodes_to,reason,action
// section "wheel" and "counts" rows use name/value/unit; "track" rows also
// track; "warning" rows name (the kind), value (a short summary), track,
// index (the positions,
// separated by blanks), code, reason and action; "decode" rows index,
// start_deg, end_deg, bits (track 1 first, separated by blanks so that a
// spreadsheet keeps them as text), code and decodes_to.
#pragma once

#include <string>

#include "report/WheelReport.h"

namespace tarvex {

enum class ReportFormat { Text, Csv, Json, CHeader };

// The format for a file name by its extension (.txt, .csv, .json, .h, any
// case); "-" is text. False for any other name.
[[nodiscard]] bool ReportFormatForPath(const std::string& path, ReportFormat& format);

[[nodiscard]] std::string ReportText(const WheelReport& r);
[[nodiscard]] std::string ReportCsv(const WheelReport& r);
[[nodiscard]] std::string ReportJson(const WheelReport& r);
[[nodiscard]] std::string ReportCHeader(const WheelReport& r);
[[nodiscard]] std::string FormatReport(const WheelReport& r, ReportFormat format);

// The warnings alone, one paragraph each ("warning: reason What to do:
// action"), for a terminal; empty without warnings.
[[nodiscard]] std::string ReportWarningsText(const WheelReport& r);
// The worst warning's summary in one line, with the number of the others,
// for a status line; empty without warnings.
[[nodiscard]] std::string ReportWarningSummary(const WheelReport& r);

}  // namespace tarvex
