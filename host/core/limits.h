// The host's limits on what it reads from a module: each defined once, for
// the host, the mouse, the renderer and the validator alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace panel {

// The most characters a string element's text may hold; the host gives the
// record's number of characters and the end byte.
inline constexpr size_t kMaxTextChars = 255;
// The deepest element tree, and the most elements and children, of any gauge.
inline constexpr int kMaxElementDepth = 32;
inline constexpr size_t kMaxElements = 256;
inline constexpr size_t kMaxChildren = 64;
// The most calibration points a needle's table may have.
inline constexpr uint32_t kMaxCalibrationPoints = 256;
// The longest failure list.
inline constexpr size_t kMaxFailures = 32;
// A mouse rectangle list longer than this is taken to be unterminated.
inline constexpr size_t kMaxMouseRects = 256;
// Tooltips: arguments per record, bytes of a format text, bytes of one text insert.
inline constexpr size_t kMaxTooltipArgs = 16;
inline constexpr size_t kMaxTooltipFormat = 1024;
inline constexpr size_t kMaxTooltipInsert = 255;
// Images an icon may name.
inline constexpr int kMaxIconImages = 64;
// The most gauges a module's gauge table may hold before its null end. The
// host reads a table to that end; one that runs on this far without it has
// lost its end (what follows it is no gauge), and the host reads no further.
// A panel's module holds some dozens of gauges at the most.
inline constexpr size_t kMaxGauges = 256;
// The longest gauge name.
inline constexpr size_t kMaxGaugeName = 64;

}  // namespace panel
