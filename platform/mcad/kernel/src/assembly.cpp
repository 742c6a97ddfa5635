/*
 * Keeps a drawing's parts, the components that place them, and the "Designer" global parameter set
 * that every part is built against. A change of globals goes through defineGlobals, which
 * recomputes each component's placement from its kept placement fields and regenerates only the
 * parts that refer to a changed name. On any KernelError it restores the previous globals,
 * regenerates those parts again, and rethrows. Placements must be rigid (a rotation and a
 * translation). A qualified name "<component>/<part-local name>" resolves through the component's
 * part and is moved by the component's location; nameOf reverses this by undoing each component's
 * location in turn.
 */
#include "mcadkernel/assembly.h"

#include <TopLoc_Location.hxx>

#include <algorithm>
#include <cmath>

#include "mcadkernel/error.h"
#include "mcadkernel/expression.h"
#include "mcadkernel/partfile.h"

namespace mcadkernel {

// Tells why a 3x3 matrix, given row by row, is not a proper rotation; returns empty when it is.
// The checks run in order (finite entries, orthonormal columns, positive determinant), so a matrix
// that both scales and mirrors is reported as scaling.
std::string rotationProblem(const std::array<double, 9>& rows) {
  for (double value : rows)
    if (!std::isfinite(value)) return "an entry is not a finite number";
  // Row-major access: at(1, 2) reads rows[5].
  auto at = [&rows](int row, int column) { return rows[static_cast<std::size_t>(3 * row + column)]; };
  // A rotation's columns are orthonormal: their dot products are those of the identity.
  double worst = 0.0;
  // j starts at i because the matrix of column dot products is symmetric, so six of the nine
  // products cover it. For example, columns scaled by 2 give a diagonal dot of 4, so worst becomes
  // 3.
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) {
      double dot = 0.0;
      for (int k = 0; k < 3; ++k) dot += at(k, i) * at(k, j);
      worst = std::max(worst, std::fabs(dot - (i == j ? 1.0 : 0.0)));
    }
  if (worst > kRigidPlacementTolerance)
    return "it scales or shears (its columns are " + formatNumber(worst) + " off orthonormal)";
  // Cofactor expansion along the first row. Once the columns are orthonormal, the determinant is
  // close to +1 or -1, so only its sign is tested: diag(1, 1, -1) passes the check above with
  // worst 0, then gives -1 and is reported as mirroring.
  const double determinant = at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
                             at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
                             at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
  if (determinant < 0.0) return "it mirrors (its determinant is " + formatNumber(determinant) + ")";
  return {};
}

// The same rule for a gp_Trsf: refused when its scale factor is off 1 by more than
// kRigidPlacementTolerance (a factor of 1.5 is off by 0.5) or when the transform is negative, that
// is, mirroring.
bool scalesOrMirrors(const gp_Trsf& placement) {
  return std::fabs(placement.ScaleFactor() - 1.0) > kRigidPlacementTolerance || placement.IsNegative();
}

// Every part in parts_ has globals_ as its outer parameter set: newPart passes it and adoptPart
// checks for it. Parts therefore depend on this member keeping its address.
Assembly::Assembly() : globals_("Designer") {}

// previous is the rollback point. All placements are computed before any part regenerates, so a
// placement that fails stops the change before any part is touched. Placements are stored only
// after every regeneration has succeeded, so components never see a half-applied change.
void Assembly::defineGlobals(const std::vector<std::pair<std::string, std::string>>& definitions) {
  ParameterSet previous = globals_;
  globals_.define(definitions);
  std::vector<Part*> regenerated;
  try {
    std::vector<gp_Trsf> placements = placementsWithGlobals();
    for (const auto& part : parts_) {
      bool uses = false;
      // A part regenerates when it refers to any of the defined names. With definitions {Gap,
      // Lift}, a part that uses only Lift is regenerated, and a part that uses neither keeps its
      // solid.
      for (const auto& definition : definitions) uses = uses || part->usesGlobal(definition.first);
      if (!uses) continue;
      part->regenerate();
      regenerated.push_back(part.get());
    }
    for (std::size_t i = 0; i < components_.size(); ++i) {
      components_[i].placement = placements[i];
      components_[i].location = TopLoc_Location(placements[i]);
    }
  } catch (const KernelError&) {
    // The parts regenerated so far were valid with the old values, so they regenerate again.
    globals_ = previous;
    for (Part* part : regenerated) part->regenerate();
    throw;
  }
}

// Returns one placement per component, in the order of components_, which is the indexing
// defineGlobals relies on. A component without fields keeps its stored transform; one with fields
// has them evaluated again against globals_, and any error is reworded to name the component.
std::vector<gp_Trsf> Assembly::placementsWithGlobals() const {
  std::vector<gp_Trsf> placements;
  for (const Component& component : components_) {
    if (component.fields.empty()) {
      placements.push_back(component.placement);
      continue;
    }
    try {
      placements.push_back(evaluatePlacement(component.fields, globals_));
    } catch (const KernelError& e) {
      throw KernelError("component " + component.name + " cannot be placed: " + e.what());
    }
    // An evaluated placement gets the same rigidity check that addComponent applies to a given
    // one.
    if (scalesOrMirrors(placements.back()))
      throw KernelError("component " + component.name + ": the placement must be a rotation and a translation");
  }
  return placements;
}

// Unknown names are refused here, so setting a value never creates a new global. The value is
// stored as its formatNumber text, which replaces any expression the global had.
void Assembly::setGlobalValue(const std::string& name, double value) {
  if (!globals_.contains(name)) throw KernelError("no global parameter " + name);
  defineGlobals({{name, formatNumber(value)}});
}

std::vector<Part*> Assembly::partsUsingGlobal(const std::string& name) const {
  std::vector<Part*> result;
  for (const auto& part : parts_)
    if (part->usesGlobal(name)) result.push_back(part.get());
  return result;
}

// Part names are unique across the assembly. The new part evaluates its parameters with globals_
// as the outer set.
Part& Assembly::newPart(const std::string& name) {
  if (findPart(name)) throw KernelError("there is already a part named " + name);
  parts_.push_back(std::make_unique<Part>(name, &globals_));
  return *parts_.back();
}

// part must not be null, since it is dereferenced at once. Only a part whose parameters chain to
// this assembly's own globals_ is accepted, because regeneration and usesGlobal are answered
// against that set.
Part& Assembly::adoptPart(std::unique_ptr<Part> part) {
  if (findPart(part->name())) throw KernelError("there is already a part named " + part->name());
  if (part->parameters().outer() != &globals_)
    throw KernelError("part " + part->name() + " was not built with this drawing's global parameters");
  parts_.push_back(std::move(part));
  return *parts_.back();
}

Part* Assembly::findPart(const std::string& name) const {
  for (const auto& part : parts_)
    if (part->name() == name) return part.get();
  return nullptr;
}

std::vector<Part*> Assembly::parts() const {
  std::vector<Part*> result;
  for (const auto& part : parts_) result.push_back(part.get());
  return result;
}

// The checks run in order: the name is valid, the name is new, the part exists, the placement is
// rigid. The placement is stored as given. Non-empty fields are evaluated again only at the next
// change of globals. The component keeps a raw pointer to a part owned by parts_.
void Assembly::addComponent(const std::string& name, const std::string& partName, const gp_Trsf& placement,
                            const std::string& fields) {
  if (!isValidName(name)) throw KernelError("\"" + name + "\" is not a valid component name");
  if (findComponent(name)) throw KernelError("there is already a component named " + name);
  Part* part = findPart(partName);
  if (!part) throw KernelError("component " + name + ": no part named " + partName);
  if (scalesOrMirrors(placement))
    throw KernelError("component " + name + ": the placement must be a rotation and a translation");
  // The TopLoc_Location is built once here and kept. placedShape, resolve and nameOf all use this
  // same object, and nameOf depends on it being one identity.
  components_.push_back(Component{name, part, placement, TopLoc_Location(placement), fields});
}

const Assembly::Component* Assembly::findComponent(const std::string& name) const {
  for (const Component& component : components_)
    if (component.name == name) return &component;
  return nullptr;
}

// Returns null when the component is unknown or its part has no solid yet; otherwise the part's
// solid moved by the component's location.
TopoDS_Shape Assembly::placedShape(const std::string& componentName) const {
  const Component* component = findComponent(componentName);
  if (!component || component->part->shape().IsNull()) return TopoDS_Shape();
  return component->part->shape().Moved(component->location);
}

// Only the first slash splits the name: "left/box1/top" gives component "left" and part-local name
// "box1/top". Returns null when there is no slash, the component is unknown, or the part cannot
// resolve the rest.
TopoDS_Shape Assembly::resolve(const std::string& qualifiedName) const {
  size_t slash = qualifiedName.find('/');
  if (slash == std::string::npos) return TopoDS_Shape();
  const Component* component = findComponent(qualifiedName.substr(0, slash));
  if (!component) return TopoDS_Shape();
  TopoDS_Shape local = component->part->resolve(qualifiedName.substr(slash + 1));
  if (local.IsNull()) return local;
  return local.Moved(component->location);
}

std::string Assembly::nameOf(const TopoDS_Shape& placedSubshape) const {
  if (placedSubshape.IsNull()) return {};
  for (const Component& component : components_) {
    // Undo this component's placement; the part knows the subshape only where it was built. Locations
    // compare by identity, so only this component's own location cancels out.
    TopoDS_Shape local = placedSubshape.Moved(component.location.Inverted());
    // An empty name means this part does not hold the shape under this component's location, so
    // the search moves on. Two components of the same part are told apart this way, and the first
    // match wins.
    std::string name = component.part->nameOf(local);
    if (!name.empty()) return component.name + "/" + name;
  }
  return {};
}

}  // namespace mcadkernel
