#include "solve/NodeHolds.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace fea_detail {

namespace {

// A direction whose part outside the span of others is shorter than this lies in that span.
constexpr double kIndependent = 1e-6;
// A direction cosine this small is nought: the hold has no part along that axis.
constexpr double kAlong = 1e-9;

// `d` less its parts along the orthonormal `basis`.
Triple3 Rejection(const Triple3& d, const std::vector<Triple3>& basis) {
  Triple3 r = d;
  for (const Triple3& b : basis) r = Minus(r, Scaled(b, Dot(r, b)));
  return r;
}

// Adds to the orthonormal `basis` the part of `d` outside it, when there is one.
void Extend(std::vector<Triple3>& basis, const Triple3& d) {
  if (basis.size() >= 3) return;
  const Triple3 r = Rejection(d, basis);
  const double length = Length(r);
  if (length > kIndependent) basis.push_back(Scaled(r, 1.0 / length));
}

// The holds that count, in order: each one whose direction leaves the span of those before it.
std::vector<DirectedHold> Counting(const std::vector<DirectedHold>& holds) {
  std::vector<Triple3> basis;
  std::vector<DirectedHold> counting;
  for (const DirectedHold& h : holds) {
    const std::size_t before = basis.size();
    Extend(basis, h.direction);
    if (basis.size() > before) counting.push_back(h);
  }
  return counting;
}

// Solves the square system `m` u = `v` in place (Gaussian elimination, partial pivoting); false
// when it is singular.
bool Solve(std::vector<std::vector<double>>& m, std::vector<double>& v) {
  const std::size_t n = v.size();
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t row = col + 1; row < n; ++row)
      if (std::abs(m[row][col]) > std::abs(m[pivot][col])) pivot = row;
    if (!(std::abs(m[pivot][col]) > kIndependent)) return false;
    std::swap(m[pivot], m[col]);
    std::swap(v[pivot], v[col]);
    for (std::size_t row = 0; row < n; ++row) {
      if (row == col) continue;
      const double factor = m[row][col] / m[col][col];
      for (std::size_t k = col; k < n; ++k) m[row][k] -= factor * m[col][k];
      v[row] -= factor * v[col];
    }
  }
  for (std::size_t i = 0; i < n; ++i) v[i] /= m[i][i];
  return true;
}

// The components along `axes` (numbered from `first`) that the holds fix, with their values:
// the counting holds must span exactly as many axes as there are of them.
bool Components(const std::vector<DirectedHold>& holds, const Axes3& axes, int first, std::map<int, double>& held) {
  const std::vector<DirectedHold> counting = Counting(holds);
  std::vector<int> along;
  for (int k = 0; k < 3; ++k)
    for (const DirectedHold& h : counting)
      if (std::abs(Dot(h.direction, axes[static_cast<std::size_t>(k)])) > kAlong) {
        along.push_back(k);
        break;
      }
  if (along.size() != counting.size()) return false;
  std::vector<std::vector<double>> m(counting.size(), std::vector<double>(counting.size()));
  std::vector<double> v(counting.size());
  for (std::size_t i = 0; i < counting.size(); ++i) {
    for (std::size_t j = 0; j < along.size(); ++j)
      m[i][j] = Dot(counting[i].direction, axes[static_cast<std::size_t>(along[j])]);
    v[i] = counting[i].value;
  }
  if (!Solve(m, v)) return false;
  for (std::size_t j = 0; j < along.size(); ++j) held[first + along[j]] = v[j];
  return true;
}

bool Expressible(const std::vector<StepHolds>& steps, const Axes3& axes, NodeHoldAxes& out) {
  out.axes = axes;
  out.held.assign(steps.size(), {});
  for (std::size_t s = 0; s < steps.size(); ++s)
    if (!Components(steps[s].moves, axes, 0, out.held[s]) || !Components(steps[s].turns, axes, 3, out.held[s]))
      return false;
  return true;
}

// Right-handed axes spanned first by the moves' directions, then by the turns'.
Axes3 BuiltAxes(const std::vector<StepHolds>& steps) {
  std::vector<Triple3> basis;
  for (const StepHolds& step : steps)
    for (const DirectedHold& h : step.moves) Extend(basis, h.direction);
  for (const StepHolds& step : steps)
    for (const DirectedHold& h : step.turns) Extend(basis, h.direction);
  // Completed by the global axes, the one least along the first axis first.
  if (basis.size() == 1) {
    std::size_t least = 0;
    for (std::size_t k = 1; k < 3; ++k)
      if (std::abs(basis[0][k]) < std::abs(basis[0][least])) least = k;
    Extend(basis, kGlobalAxes[least]);
  }
  for (const Triple3& e : kGlobalAxes) Extend(basis, e);
  return {basis[0], basis[1], Cross(basis[0], basis[1])};
}

}  // namespace

bool SameAxes(const Axes3& a, const Axes3& b, double tolerance) {
  for (std::size_t k = 0; k < 3; ++k)
    if (!(Dot(a[k], b[k]) >= 1.0 - tolerance)) return false;
  return true;
}

bool ResolveNodeHolds(const std::vector<StepHolds>& steps, const Axes3& preferred, NodeHoldAxes& out) {
  return Expressible(steps, preferred, out) || Expressible(steps, kGlobalAxes, out) ||
         Expressible(steps, BuiltAxes(steps), out);
}

}  // namespace fea_detail
