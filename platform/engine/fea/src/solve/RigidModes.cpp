#include "solve/RigidModes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace fea_detail {

namespace {

constexpr int kModes = 6;  // three translations, three turns
using Vector6 = std::array<double, kModes>;
using Matrix6 = std::array<Vector6, kModes>;

// A unit vector within this of a global axis (in each component) is named by that axis.
constexpr double kOnAxis = 1e-9;
// A free turn's axis this close to the centre, as a share of the body's size, passes through it.
constexpr double kThroughCentre = 1e-6;

const std::array<Triple3, 3> kAxes = {Triple3{1, 0, 0}, Triple3{0, 1, 0}, Triple3{0, 0, 1}};

struct Eigen {
  Vector6 values{};
  Matrix6 vectors{};  // vectors[k]: the eigenvector of values[k]
};

// The eigenvalues and eigenvectors of the leading n x n block of a symmetric matrix, by cyclic
// Jacobi rotations: exact to round-off for these small matrices, with orthonormal vectors.
Eigen SymmetricEigen(Matrix6 a, int n) {
  Matrix6 v{};
  for (int i = 0; i < n; ++i) v[i][i] = 1.0;
  for (int sweep = 0; sweep < 60; ++sweep) {
    double off = 0.0, all = 0.0;
    for (int p = 0; p < n; ++p)
      for (int q = 0; q < n; ++q) {
        all += a[p][q] * a[p][q];
        if (p != q) off += a[p][q] * a[p][q];
      }
    if (off <= 1e-32 * all) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        if (std::abs(a[p][q]) < 1e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::hypot(theta, 1.0));
        const double c = 1.0 / std::hypot(t, 1.0), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double kp = a[k][p], kq = a[k][q];
          a[k][p] = c * kp - s * kq;
          a[k][q] = s * kp + c * kq;
        }
        for (int k = 0; k < n; ++k) {
          const double pk = a[p][k], qk = a[q][k];
          a[p][k] = c * pk - s * qk;
          a[q][k] = s * pk + c * qk;
        }
        for (int k = 0; k < n; ++k) {
          const double kp = v[k][p], kq = v[k][q];
          v[k][p] = c * kp - s * kq;
          v[k][q] = s * kp + c * kq;
        }
      }
  }
  Eigen e;
  for (int k = 0; k < n; ++k) {
    e.values[k] = a[k][k];
    for (int i = 0; i < n; ++i) e.vectors[k][i] = v[i][k];
  }
  return e;
}

Triple3 MovePart(const Vector6& m) { return {m[0], m[1], m[2]}; }
Triple3 TurnPart(const Vector6& m) { return {m[3], m[4], m[5]}; }

void AddScaled(Vector6& to, const Vector6& what, double factor) {
  for (int i = 0; i < kModes; ++i) to[i] += factor * what[i];
}

// A direction's sign chosen so that its largest component is positive.
Triple3 Positive(const Triple3& d) {
  std::size_t largest = 0;
  for (std::size_t i = 1; i < 3; ++i)
    if (std::abs(d[i]) > std::abs(d[largest]) + 1e-12) largest = i;
  return d[largest] < 0 ? Scaled(d, -1.0) : d;
}

// An orthonormal basis of the span of the orthonormal `basis`: the global axes that lie in it
// first, then what the span holds besides them.
std::vector<Triple3> NamedBasis(const std::vector<Triple3>& basis) {
  std::vector<Triple3> named;
  for (const Triple3& axis : kAxes) {
    double inSpan = 0.0;
    for (const Triple3& b : basis) inSpan += Dot(axis, b) * Dot(axis, b);
    if (inSpan > 1.0 - 1e-9) named.push_back(axis);
  }
  for (Triple3 b : basis) {
    if (named.size() == basis.size()) break;
    for (const Triple3& before : named) b = Minus(b, Scaled(before, Dot(b, before)));
    if (Length(b) > 1e-3) named.push_back(Positive(Scaled(b, 1.0 / Length(b))));
  }
  return named;
}

// The turn of a free motion (t, w * size) about an axis: w x (x - p) moves x as t + w x (x - c)
// does, up to a slide along w, where p - c = w x t / |w|^2.
FreeTurn TurnOf(const Vector6& mode, const Triple3& centre, double size) {
  const Triple3 w = TurnPart(mode);
  const double length = Length(w);
  const Triple3 offset = Scaled(Cross(w, MovePart(mode)), size / (length * length));
  return {Positive(Scaled(w, 1.0 / length)), Plus(centre, offset), Length(offset) <= kThroughCentre * size};
}

// Free turns about axes that meet in one point (a body held at a point turns about it) are said
// to pass through that point, not each through its own point nearest the centre.
void ThroughOnePoint(std::vector<FreeTurn>& turns, const Triple3& centre, double size) {
  if (turns.size() < 2) return;
  // The point nearest every axis: sum (I - a a') q = sum (I - a a') p over the axes a through p,
  // whose matrix two or three square axes make positive definite.
  Matrix6 normal{};
  Triple3 right{};
  for (const FreeTurn& turn : turns)
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        const double across = (i == j ? 1.0 : 0.0) - turn.axis[i] * turn.axis[j];
        normal[i][j] += across;
        right[i] += across * turn.through[j];
      }
    }
  const Eigen e = SymmetricEigen(normal, 3);
  Triple3 point{};
  for (int k = 0; k < 3; ++k) {
    const Triple3 v = MovePart(e.vectors[k]);
    point = Plus(point, Scaled(v, Dot(v, right) / e.values[k]));
  }
  for (const FreeTurn& turn : turns) {
    const Triple3 off = Minus(point, turn.through);
    if (Length(Minus(off, Scaled(turn.axis, Dot(off, turn.axis)))) > kThroughCentre * size) return;
  }
  for (FreeTurn& turn : turns) turn = {turn.axis, point, Length(Minus(point, centre)) <= kThroughCentre * size};
}

std::string ComponentText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", std::abs(value) < 5e-4 ? 0.0 : value);
  return text;
}

std::string DirectionName(const Triple3& d) {
  static const char* const names[] = {"X", "Y", "Z"};
  for (std::size_t i = 0; i < 3; ++i)
    if (std::abs(std::abs(d[i]) - 1.0) <= kOnAxis) return names[i];
  return "(" + ComponentText(d[0]) + ", " + ComponentText(d[1]) + ", " + ComponentText(d[2]) + ")";
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

}  // namespace

RigidFreedom FreeRigidMotions(const std::vector<Triple3>& nodes, const std::vector<HeldDirection>& held) {
  if (nodes.empty()) return {};
  // The centre of the box around the nodes: a point the model's own faces place, where a mesh's
  // mean node would move with the mesh.
  Triple3 low = nodes.front(), high = nodes.front();
  for (const Triple3& x : nodes)
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], x[i]);
      high[i] = std::max(high[i], x[i]);
    }
  const Triple3 centre = Scaled(Plus(low, high), 0.5);
  const double size = Length(Minus(high, low)) / 2;
  if (size == 0.0) return {};

  // Turns are scaled by the size, so that a turn's constraints weigh as a move's do.
  Matrix6 gram{};
  for (const HeldDirection& h : held) {
    const Triple3 turn = h.turn ? h.direction : Scaled(Cross(Minus(h.point, centre), h.direction), 1.0 / size);
    const Triple3 move = h.turn ? Triple3{} : h.direction;
    const Vector6 a = {move[0], move[1], move[2], turn[0], turn[1], turn[2]};
    for (int i = 0; i < kModes; ++i)
      for (int j = 0; j < kModes; ++j) gram[i][j] += a[i] * a[j];
  }
  double trace = 0.0;
  for (int i = 0; i < kModes; ++i) trace += gram[i][i];
  RigidFreedom freedom;
  if (trace == 0.0) {
    freedom.moves.assign(kAxes.begin(), kAxes.end());
    for (const Triple3& axis : kAxes) freedom.turns.push_back({axis, centre, true});
    return freedom;
  }
  const double nought = kFreeMotionTolerance * trace;

  // The free translations: the null space of the moves' block (a motion (t, 0) is free when
  // t' G t is nought, G being positive semi-definite).
  const Eigen moves = SymmetricEigen(gram, 3);
  std::vector<Triple3> moveBasis;
  for (int k = 0; k < 3; ++k)
    if (moves.values[k] <= nought) moveBasis.push_back(MovePart(moves.vectors[k]));
  freedom.moves = NamedBasis(moveBasis);

  // The other free motions turn: their translations apart from the free ones, their turns made
  // orthonormal.
  const Eigen all = SymmetricEigen(gram, kModes);
  std::vector<Vector6> turning;
  for (int k = 0; k < kModes; ++k) {
    if (all.values[k] > nought) continue;
    Vector6 mode = all.vectors[k];
    for (const Triple3& t : moveBasis) AddScaled(mode, {t[0], t[1], t[2], 0, 0, 0}, -Dot(MovePart(mode), t));
    for (const Vector6& before : turning) AddScaled(mode, before, -Dot(TurnPart(mode), TurnPart(before)));
    const double length = Length(TurnPart(mode));
    if (length < 1e-6) continue;
    for (double& m : mode) m /= length;
    turning.push_back(mode);
  }
  std::vector<Triple3> turnBasis;
  for (const Vector6& mode : turning) turnBasis.push_back(TurnPart(mode));
  for (const Triple3& axis : NamedBasis(turnBasis)) {
    Vector6 about{};
    for (const Vector6& mode : turning) AddScaled(about, mode, Dot(axis, TurnPart(mode)));
    freedom.turns.push_back(TurnOf(about, centre, size));
  }
  ThroughOnePoint(freedom.turns, centre, size);
  return freedom;
}

std::string DescribeFreedom(const RigidFreedom& freedom, const std::function<std::string(const Triple3&)>& point) {
  std::vector<std::string> moves;
  for (const Triple3& d : freedom.moves) moves.push_back(DirectionName(d));
  // Turns about axes through one point are named together: "about X and Z through (...)".
  std::vector<std::pair<const FreeTurn*, std::vector<std::string>>> groups;
  for (const FreeTurn& turn : freedom.turns) {
    auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
      const FreeTurn& first = *group.first;
      return first.atCentre == turn.atCentre &&
             (turn.atCentre || Length(Minus(first.through, turn.through)) <= 1e-6 * (1.0 + Length(turn.through)));
    });
    if (same == groups.end()) same = groups.insert(groups.end(), {&turn, {}});
    same->second.push_back(DirectionName(turn.axis));
  }
  std::vector<std::string> turns;
  for (const auto& [first, names] : groups)
    turns.push_back(Listed(names) + (first->atCentre ? "" : " through " + point(first->through)));
  std::string text;
  if (!moves.empty()) text = "to move along " + Listed(moves);
  if (!turns.empty()) {
    text += text.empty() ? "" : " and ";
    text += "to turn about " + turns.front();
    for (std::size_t i = 1; i < turns.size(); ++i) text += " and about " + turns[i];
  }
  return text.empty() ? text : "free " + text;
}

}  // namespace fea_detail
