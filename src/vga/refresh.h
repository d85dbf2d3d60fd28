// The VGA's refresh in text mode, 70 times a second, and what it times: blinking text and the
// cursor turn on and off after whole numbers of refreshes. The display's refresh schedule
// (platform/shared/refresh_clock.h) and the recorder's video clock count the same refreshes.
#pragma once

namespace ansicomic {

inline constexpr long long kRefreshHz = 70;

// Blinking text: 16 refreshes on, 16 off.
inline constexpr long long kBlinkHalfPeriodUs = 16LL * 1'000'000 / kRefreshHz;
constexpr bool BlinkPhaseOn(long long time_us) { return (time_us / kBlinkHalfPeriodUs) % 2 == 0; }

// The cursor blinks twice as fast: 8 refreshes on, 8 off.
inline constexpr long long kCursorHalfPeriodUs = 8LL * 1'000'000 / kRefreshHz;
constexpr bool CursorPhaseOn(long long time_us) { return (time_us / kCursorHalfPeriodUs) % 2 == 0; }

// When the phase after the one at `time_us` begins, for something that flashes with half period
// `half_period_us` from time 0: blinking text, or the cursor.
constexpr long long NextPhaseStartUs(long long time_us, long long half_period_us) {
  return (time_us / half_period_us + 1) * half_period_us;
}

}  // namespace ansicomic
