/*
 * Turns a step's body loads into the share of force each node gets, and measures the step's
 * thermal forces. SpreadBodyLoads finds each load's elements with ElementsOf. It then walks every
 * element's integration points: BodyForce gives the force per volume, scaled by the point's volume
 * and shared among the nodes by the shape values. Heating adds a gradient-weighted stress to each
 * node, which only sizes the thermal scales. Any failure leaves `known` false and ends the walk.
 */
#include "solve/BodyLoads.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace fea_detail {

namespace {

// The elements a body load names: a set of the deck, or one element by its number.
bool ElementsOf(const SolverDeck& deck, const std::string& set, std::unordered_set<long>& ids) {
  // A set the deck defines with known members is used before the name is read as a number, so a
  // set named 12 is taken even when element 12 exists.
  const auto members = deck.elementSetMembers.find(set);
  if (members != deck.elementSetMembers.end() && !deck.membersUnknown.count(set)) {
    ids.insert(members->second.begin(), members->second.end());
    return true;
  }
  char* end = nullptr;
  const long id = std::strtol(set.c_str(), &end, 10);
  // Otherwise the whole name must be the number of an element the deck has. For "12a" strtol stops
  // at "a", so the result is false and `ids` is left as it was.
  if (set.empty() || *end != '\0' || !deck.elements.count(id)) return false;
  ids.insert(id);
  return true;
}

Triple3 PointPosition(const SolvedMesh& mesh, const SolvedElement& element, const ElementPoint& point) {
  Triple3 x{};
  for (int k = 0; k < NodeCount(element.kind); ++k)
    x = Plus(x, Scaled(mesh.positions.at(element.nodes[k]), point.shape[k]));
  return x;
}

// The force per volume of the step's body loads on `element` at a point at `x` of density `rho`.
Triple3 BodyForce(const DeckStep& step, const std::vector<std::unordered_set<long>>& loaded, long element,
                  const Triple3& x, double rho) {
  Triple3 force{};
  for (std::size_t b = 0; b < step.bodyLoads.size(); ++b) {
    if (!loaded[b].count(element)) continue;
    const DeckBodyLoad& load = step.bodyLoads[b];
    // The direction is scaled to unit length, so only its sense counts. SpreadBodyLoads has
    // already refused a zero length before this divides.
    const Triple3 axis = Scaled(load.direction, 1.0 / Length(load.direction));
    if (!load.spin) {
      force = Plus(force, Scaled(axis, rho * load.value));
      continue;
    }
    // Outwards from the axis: the point's offset from the axis' point less its part along the axis.
    const Triple3 offset = Minus(x, load.point);
    // With the axis along z through the origin, a point at (3, 4, 5) has 5 along the axis and out
    // (3, 4, 0). The spin's force grows with the distance from the axis and points away from it.
    const Triple3 out = Minus(offset, Scaled(axis, Dot(offset, axis)));
    force = Plus(force, Scaled(out, rho * load.value));
  }
  return force;
}

}  // namespace

SpreadLoads SpreadBodyLoads(const SolverDeck& deck, const DeckStep& step, const SolvedMesh& mesh,
                            const Triple3& centre) {
  SpreadLoads spread;
  std::vector<std::unordered_set<long>> loaded(step.bodyLoads.size());
  // After one load fails, && skips ElementsOf for the rest; that does no harm, since the function
  // then returns.
  for (std::size_t b = 0; b < step.bodyLoads.size(); ++b)
    spread.known =
        spread.known && ElementsOf(deck, step.bodyLoads[b].set, loaded[b]) && Length(step.bodyLoads[b].direction) > 0.0;
  const bool heated = deck.thermal && !step.temperatures.empty();
  // A step with neither body loads nor heating returns with `known` true and every sum zero.
  if (!spread.known || (step.bodyLoads.empty() && !heated)) return spread;
  std::unordered_map<long, Triple3> thermal;  // the thermal forces, by node
  std::vector<ElementPoint> points;
  Triple3 at[kMaxElementNodes];
  for (const SolvedElement& element : mesh.elements) {
    const int count = NodeCount(element.kind);
    for (int k = 0; k < count; ++k) at[k] = mesh.positions.at(element.nodes[k]);
    if (!ElementPoints(element.kind, at, points)) {
      spread.known = false;
      return spread;
    }
    for (const ElementPoint& point : points) {
      double now = 0.0, before = 0.0;
      if (deck.thermal && !PointTemperatures(deck, step, mesh, element, point, now, before)) {
        spread.known = false;
        return spread;
      }
      const DeckMaterial& material = *element.material;
      const double* temperature = deck.thermal ? &now : nullptr;
      if (!step.bodyLoads.empty()) {
        const double rho = material.density.At(0, temperature);
        const Triple3 x = PointPosition(mesh, element, point);
        const Triple3 force =
            Scaled(BodyForce(step, loaded, element.id, x, std::isfinite(rho) ? rho : 0.0), point.volume);
        // A density the tables cannot give is weighed as zero, so the sums stay finite, and the
        // step is marked unknown.
        spread.known = spread.known && std::isfinite(rho);
        for (int k = 0; k < count; ++k)
          spread.atNode[element.nodes[k]] = Plus(spread.atNode[element.nodes[k]], Scaled(force, point.shape[k]));
        spread.total = Plus(spread.total, force);
        spread.moment = Plus(spread.moment, Cross(Minus(x, centre), force));
        spread.scale += Length(force);
        spread.momentScale += Length(Minus(x, centre)) * Length(force);
      }
      if (heated && !material.expansion.rows.empty()) {
        // The stress of the thermal strain held back, 3K alpha dT, on each node's gradient.
        const double e = material.elastic.At(0, temperature), nu = material.elastic.At(1, temperature);
        const double zero = material.expansionZero;
        // The change of thermal strain from `before` to `now`, each measured from the expansion's
        // zero. With alpha 1e-5, zero 20, before 20 and now 120 it is 1e-3; E 200e3 and nu 0.3
        // give E/(1-2nu) = 500e3, so 500 times the volume.
        const double strain =
            material.expansion.At(0, &now) * (now - zero) - material.expansion.At(0, &before) * (before - zero);
        const double stress = e / (1 - 2 * nu) * strain * point.volume;
        for (int k = 0; k < count; ++k)
          thermal[element.nodes[k]] = Plus(thermal[element.nodes[k]], Scaled(point.gradient[k], stress));
      }
    }
  }
  // Each node's thermal forces are summed over all its elements before their magnitude is taken,
  // so shares from neighbouring elements that pull against one another cancel first.
  for (const auto& [node, force] : thermal) {
    spread.thermalScale += Length(force);
    spread.thermalMomentScale += Length(Minus(mesh.positions.at(node), centre)) * Length(force);
  }
  spread.known = spread.known && std::isfinite(spread.scale) && std::isfinite(spread.thermalScale);
  return spread;
}

}  // namespace fea_detail
