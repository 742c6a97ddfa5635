#include "gui/dialogs/mesh/UILogSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDefaultDecimals = 2;
constexpr int kMostDecimals = 15;  // beyond this a double carries no more digits

// The value as `format` prints it, read back.
double AsShown(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return std::strtod(text, nullptr);
}

// The position nearest `value` among sizes spaced by `step` in their logarithm from e^a: clamped
// to -1 .. count, which the control clamps further; 0 for a zero-width range or a value without a
// logarithm.
int NearestPosition(double value, double a, double step, int count) {
  if (!(step > 0.0) || !(value > 0.0) || !std::isfinite(value)) return 0;
  const double exact = (std::log(value) - a) / step + 0.5;
  return static_cast<int>(std::clamp(exact, -1.0, static_cast<double>(count)));
}

bool ValidRange(double low, double high) {
  return std::isfinite(low) && std::isfinite(high) && low > 0.0 && high >= low;
}

}  // namespace

bool UIInitLogSlider(CSliderCtrl* slider, const double* value, const double* minimum, const double* maximum,
                     const char* format, int count, double* table) {
  if (!slider || !value || !minimum || !maximum || !format || !table || count < 2) return false;
  const double low = *minimum;
  const double high = *maximum;
  if (!ValidRange(low, high)) return false;

  const double a = std::log(low);
  const double step = (std::log(high) - a) / (count - 1);
  slider->SetRange(0, count - 1, FALSE);
  for (int i = 0; i < count; ++i) {
    slider->SetTic(i + 1);
    table[i] = AsShown(format, std::exp(a + i * step));
  }
  // A zero-width range, or a value without a logarithm, sits at the first position.
  slider->SetPos(NearestPosition(*value, a, step, count));  // the control clamps to its range
  return true;
}

std::string UISizeFormat(double minimum) {
  int decimals = kDefaultDecimals;
  if (minimum > 0.0 && std::isfinite(minimum))
    decimals = std::clamp(2 - static_cast<int>(std::trunc(std::log10(minimum))), 0, kMostDecimals);
  char text[16];
  std::snprintf(text, sizeof text, "%%.%dlf", decimals);
  return text;
}

bool UISizeSlider::Init(CSliderCtrl* slider, double value, double minimum, double maximum) {
  format = UISizeFormat(minimum);
  ready = UIInitLogSlider(slider, &value, &minimum, &maximum, format.c_str(), kPositions, table);
  return ready;
}

double UISizeSlider::At(int position) const {
  if (!ready) return 0.0;
  return table[std::clamp(position, 0, kPositions - 1)];
}

double UISizeSlider::Nearest(double value, double minimum, double maximum) {
  if (!ValidRange(minimum, maximum)) return value;
  const double a = std::log(minimum);
  const double step = (std::log(maximum) - a) / (kPositions - 1);
  const int position = std::clamp(NearestPosition(value, a, step, kPositions), 0, kPositions - 1);
  return AsShown(UISizeFormat(minimum).c_str(), std::exp(a + position * step));
}

CString UISizeSlider::Show(double value) const {
  char text[512];
  std::snprintf(text, sizeof text, format.c_str(), value);
  return CString(text);
}
