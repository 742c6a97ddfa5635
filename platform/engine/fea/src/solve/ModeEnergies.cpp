#include "solve/ModeEnergies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "amg/CaeProgress.h"
#include "solve/PointStresses.h"
#include "solve/PrintedAgreement.h"
#include "solve/SolvedGeometry.h"

namespace fea_detail {

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;

std::string ModeFigure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

kestrum::Problem Trouble(std::string why) { return {std::move(why), {}, 0}; }

// Each row of the geometry's nodes in a block, or FieldGeometry::kNoRow.
std::vector<std::size_t> BlockRows(const FieldGeometry& geometry, const FrdReader::NodalBlock& block) {
  std::vector<std::size_t> rows(geometry.Mesh().nodeIds.size(), FieldGeometry::kNoRow);
  for (std::size_t i = 0;
       i < block.ids.size() && static_cast<std::size_t>(block.components) * i + 2 < block.values.size(); ++i)
    if (const std::size_t row = geometry.Row(block.ids[i]); row != FieldGeometry::kNoRow) rows[row] = i;
  return rows;
}

// The displacements of an element's nodes (`nodes`, by row) in a block, three components each, or
// false when the block lacks one.
bool NodeValues(const std::array<std::size_t, kMaxElementNodes>& nodes, int count, const FrdReader::NodalBlock& block,
                const std::vector<std::size_t>& rows, const double* (&u)[kMaxElementNodes]) {
  for (int k = 0; k < count; ++k) {
    const std::size_t row = rows[nodes[k]];
    if (row == FieldGeometry::kNoRow) return false;
    u[k] = &block.values[static_cast<std::size_t>(block.components) * row];
  }
  return true;
}

// The gradient of a field at a point, g[i][j] = d u_i / d x_j.
Matrix3 GradientOf(const ElementPoint& point, int count, const double* const* u) {
  Matrix3 g{};
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g[i][j] += u[k][i] * point.gradient[k][j];
  return g;
}

// The stress of a gradient's strain less a thermal strain, by the isotropic law.
Matrix3 StressOf(const Matrix3& g, const IsotropicLaw& law, double thermal) {
  const double lambda = law.Lambda(), mu = law.Mu();
  const double trace = g[0][0] + g[1][1] + g[2][2] - 3 * thermal;
  Matrix3 s{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s[i][j] = mu * (g[i][j] + g[j][i]) - (i == j ? 2 * mu * thermal : 0.0);
  for (int i = 0; i < 3; ++i) s[i][i] += lambda * trace;
  return s;
}

double Contract(const Matrix3& a, const Matrix3& b) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sum += a[i][j] * b[i][j];
  return sum;
}

// A sum over the points of the mesh and the most the rounding of what it is made of may move it.
struct Weighed {
  double value = 0.0, bound = 0.0;
};

// The two sums of a mode's quotient.
struct Quotient {
  Weighed strain;  // the integral of sigma : eps
  Weighed other;   // of rho u . u, or of the state's stresses on the shape's gradient
};

// The rounding of a node's displacement components as the file writes them.
std::array<double, 3> Rounding(const double* u) { return {FileRounding(u[0]), FileRounding(u[1]), FileRounding(u[2])}; }

// One point's share of a mode's sums and their bounds: `u` the mode's shape at the element's
// nodes; for a buckling mode `u0` the state under the loads and `heated` its law's thermal strain;
// for a frequency `rho` the density.
struct PointShare {
  const ElementPoint& point;
  int count;
  const double* const* u;
  const IsotropicLaw& law;
  const std::array<double, 3>* uRounding;  // per node
  const std::array<double, 3>* xRounding;  // per node

  // The strain energy's integrand and its bound: d/du_ki = 2 vol sum_j s_ij g_kj, and a node m
  // moved along l changes the gradient by -(column l of g) g_m and the volume by vol g_ml.
  Weighed Strain(const Matrix3& g, const Matrix3& s) const {
    Weighed w;
    const double vol = point.volume, energy = Contract(s, g);
    w.value = vol * energy;
    for (int k = 0; k < count; ++k) {
      const Triple3& gk = point.gradient[k];
      for (int i = 0; i < 3; ++i) {
        double d = 0.0;
        for (int j = 0; j < 3; ++j) d += s[i][j] * gk[j];
        w.bound += std::abs(2 * vol * d) * uRounding[k][i];
      }
      for (int l = 0; l < 3; ++l) {
        if (xRounding[k][l] == 0.0) continue;
        double d = gk[l] * energy;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) d -= 2 * s[i][j] * g[i][l] * gk[j];
        w.bound += std::abs(vol * d) * xRounding[k][l];
      }
    }
    return w;
  }

  // A frequency's kinetic integrand, rho u . u, and its bound.
  Weighed Mass(double rho) const {
    Weighed w;
    Triple3 at{};
    for (int k = 0; k < count; ++k)
      for (int i = 0; i < 3; ++i) at[i] += point.shape[k] * u[k][i];
    const double vol = point.volume, square = Dot(at, at);
    w.value = vol * rho * square;
    for (int k = 0; k < count; ++k) {
      for (int i = 0; i < 3; ++i) w.bound += std::abs(2 * vol * rho * at[i] * point.shape[k]) * uRounding[k][i];
      for (int l = 0; l < 3; ++l) w.bound += std::abs(vol * rho * square * point.gradient[k][l]) * xRounding[k][l];
    }
    return w;
  }

  // A buckling mode's work of the state's stresses s0 on its gradient, sum_c grad u_c . s0 . grad
  // u_c, and its bound: from the shape's rounding, from the state's (`u0Rounding`: s0 moves with
  // its gradient g0 through the law) and from the positions.
  Weighed Stressed(const Matrix3& g, const Matrix3& g0, const Matrix3& s0,
                   const std::array<double, 3>* u0Rounding) const {
    Weighed w;
    Matrix3 square{};  // S_ab = sum_c g_ca g_cb
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 3; ++c) square[a][b] += g[c][a] * g[c][b];
    const double vol = point.volume, work = Contract(square, s0);
    const double lambda = law.Lambda(), mu = law.Mu();
    const double traceS = square[0][0] + square[1][1] + square[2][2];
    w.value = vol * work;
    for (int k = 0; k < count; ++k) {
      const Triple3& gk = point.gradient[k];
      for (int c = 0; c < 3; ++c) {
        double d = 0.0;
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) d += gk[a] * g[c][b] * s0[a][b];
        w.bound += std::abs(2 * vol * d) * uRounding[k][c];
      }
      for (int i = 0; i < 3; ++i) {
        double d = lambda * gk[i] * traceS;
        for (int b = 0; b < 3; ++b) d += 2 * mu * square[i][b] * gk[b];
        w.bound += std::abs(vol * d) * u0Rounding[k][i];
      }
      for (int l = 0; l < 3; ++l) {
        if (xRounding[k][l] == 0.0) continue;
        // The volume, the shape's gradient and the state's all move.
        double d = gk[l] * work;
        for (int c = 0; c < 3; ++c)
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) d -= 2 * g[c][l] * gk[a] * g[c][b] * s0[a][b];
        double trace0 = 0.0, inner = 0.0;
        for (int i = 0; i < 3; ++i) {
          trace0 -= g0[i][l] * gk[i];
          for (int j = 0; j < 3; ++j) inner -= square[i][j] * g0[i][l] * gk[j];
        }
        d += lambda * trace0 * traceS + 2 * mu * inner;
        w.bound += std::abs(vol * d) * xRounding[k][l];
      }
    }
    return w;
  }
};

// How far apart two figures may lie for their bounds: twice the bounds' relative share of the
// quotient, and the file's frequency's own agreement with the printed one (twice, for a square).
double Accepted(const Quotient& q, double quotient, bool squared) {
  const double relative = q.strain.bound / std::max(std::abs(q.strain.value), 1e-300) +
                          q.other.bound / std::max(std::abs(q.other.value), 1e-300);
  return std::abs(quotient) * (kRoundingMargin * relative + (squared ? 2.0 : 1.0) * kModeValueAgreement);
}

}  // namespace

kestrum::Status CheckModeEnergies(const SolveModel& model, SolveFindings& findings) {
  std::vector<const SolvedCase*> modes;
  const SolvedCase* state = nullptr;
  for (const SolvedCase& solved : model.cases) {
    if (solved.IsMode()) modes.push_back(&solved);
    if (solved.kind == SolvedCase::Kind::BaseState) state = &solved;
  }
  if (modes.empty()) return kestrum::Ok();
  const std::string check = "the frequencies and buckling factors against the modes' energies";
  if (!model.mesh.whole) {
    findings.Skip(check, model.mesh.notWhole);
    return kestrum::Ok();
  }
  const DeckStep& step = model.Step(*modes.front());
  const bool buckling = step.procedure == "BUCKLE";
  const FrdReader::NodalBlock* base = state ? model.Block(*state, "DISP") : nullptr;
  if (buckling && (!base || base->components < 3)) {
    findings.Skip(check, "the results file holds no displacements of the state under the loads");
    return kestrum::Ok();
  }
  // What depends on the mesh alone is worked out once for every check (SolveModel::Geometry).
  const SolvedMesh& mesh = model.mesh;
  const FieldGeometry& geometry = model.Geometry();
  for (std::size_t e = 0; e < mesh.elements.size(); ++e)
    if (!geometry.HasPoints(e)) {
      findings.Skip(check, "element " + std::to_string(mesh.elements[e].id) + " has a singular point");
      return kestrum::Ok();
    }
  const std::vector<std::size_t> baseRows = base ? BlockRows(geometry, *base) : std::vector<std::size_t>();
  for (const SolvedCase* solved : modes) {
    const FrdReader::NodalBlock* shape = model.Block(*solved, "DISP");
    if (!shape || shape->components < 3) {
      findings.Skip(check, "the results file holds no displacements of " + solved->name);
      continue;
    }
    const std::vector<std::size_t> rows = BlockRows(geometry, *shape);
    Quotient q;
    for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
      CaeLongStep::Tick();
      const SolvedElement& element = mesh.elements[e];
      const auto& nodes = geometry.Rows(e);
      const int count = NodeCount(element.kind);
      const double* u[kMaxElementNodes];
      const double* u0[kMaxElementNodes];
      if (!NodeValues(nodes, count, *shape, rows, u))
        return Trouble(model.frdName + " gives no displacement at a node of element " + std::to_string(element.id) +
                       " in " + solved->name + ", so its energies cannot be weighed");
      if (buckling && !NodeValues(nodes, count, *base, baseRows, u0))
        return Trouble(model.frdName + " gives no displacement at a node of element " + std::to_string(element.id) +
                       " in " + state->name + ", so the buckling factors cannot be weighed");
      std::array<double, 3> uRounding[kMaxElementNodes], u0Rounding[kMaxElementNodes], xRounding[kMaxElementNodes];
      for (int k = 0; k < count; ++k) {
        uRounding[k] = Rounding(u[k]);
        u0Rounding[k] = buckling ? Rounding(u0[k]) : std::array<double, 3>{};
        const Triple3& moved = geometry.Rounding(nodes[k]);
        xRounding[k] = {moved[0], moved[1], moved[2]};
      }
      const ElementPoint* points = geometry.Points(e);
      for (int p = 0; p < PointCount(element.kind); ++p) {
        const ElementPoint& point = points[p];
        IsotropicLaw law;
        if (!LawAtPoint(model.deck, step, mesh, element, point, buckling, law))
          return Trouble("the material of element " + std::to_string(element.id) +
                         " has no modulus at a point's temperature, so the energies of " + solved->name +
                         " cannot be weighed");
        const PointShare share{point, count, u, law, uRounding, xRounding};
        const Matrix3 g = GradientOf(point, count, u);
        const Weighed strain = share.Strain(g, StressOf(g, law, 0.0));
        q.strain.value += strain.value, q.strain.bound += strain.bound;
        Weighed other;
        if (buckling) {
          const Matrix3 g0 = GradientOf(point, count, u0);
          other = share.Stressed(g, g0, StressOf(g0, law, law.thermal), u0Rounding);
        } else {
          double now = 0.0, before = 0.0;
          const bool heated =
              model.deck.thermal && PointTemperatures(model.deck, step, mesh, element, point, now, before);
          const double rho = element.material->density.At(0, heated ? &now : nullptr);
          if (!std::isfinite(rho))
            return Trouble("the material of element " + std::to_string(element.id) +
                           " has no density, so the frequency of " + solved->name + " cannot be weighed");
          other = share.Mass(rho);
        }
        q.other.value += other.value, q.other.bound += other.bound;
      }
    }
    const double value = model.results.sets[solved->set].value;
    if (buckling) {
      const double factor = -q.strain.value / q.other.value;
      const double accepted = Accepted(q, factor, false);
      if (!(std::abs(factor - value) <= accepted))
        return Trouble("the buckling factor of " + solved->name + " in " + model.frdName + " is " + ModeFigure(value) +
                       " where its shape's strain energy over the work the stresses of the state under the loads do "
                       "on it gives " +
                       ModeFigure(factor) + " with the deck's materials; at most " + ModeFigure(accepted) +
                       " apart is accepted");
      const double scaleAccepted = kRoundingMargin * q.strain.bound;
      if (!(std::abs(q.strain.value - 1.0) <= scaleAccepted))
        return Trouble("the shape of " + solved->name + " in " + model.frdName +
                       " is not scaled as the solver scales a buckled shape: its strain energy with the deck's "
                       "materials is " +
                       ModeFigure(0.5 * q.strain.value) + " where the solver makes it 0.5; at most " +
                       ModeFigure(0.5 * scaleAccepted) + " apart is accepted");
      continue;
    }
    const double omega2 = q.strain.value / q.other.value;
    const double frequency = std::sqrt(std::max(omega2, 0.0)) / (2 * std::numbers::pi);
    // The square's accepted share, halved for the frequency itself.
    const double accepted = 0.5 * Accepted(q, omega2, true) / std::max(std::abs(omega2), 1e-300) * frequency;
    if (!(std::abs(frequency - value) <= accepted))
      return Trouble("the frequency of " + solved->name + " in " + model.frdName + " is " + ModeFigure(value) +
                     " Hz where its shape's strain energy over its kinetic energy (Rayleigh's quotient) gives " +
                     ModeFigure(frequency) + " Hz with the deck's materials; at most " + ModeFigure(accepted) +
                     " Hz apart is accepted");
    const double scaleAccepted = kRoundingMargin * q.other.bound;
    if (!(std::abs(q.other.value - 1.0) <= scaleAccepted))
      return Trouble("the shape of " + solved->name + " in " + model.frdName +
                     " is not scaled as the solver scales a mode: its modal mass with the deck's densities is " +
                     ModeFigure(q.other.value) + " where the solver makes it 1; at most " + ModeFigure(scaleAccepted) +
                     " apart is accepted");
  }
  return kestrum::Ok();
}

}  // namespace fea_detail
