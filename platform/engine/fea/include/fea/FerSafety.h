// The factor of safety of a stress display: an allowable stress over the von Mises stress. The
// allowable is a value the display holds (with what it is, such as "ultimate stress of S275"), or,
// for the material-based factor, each body's own material's yield stress at that body's nodes and
// elements.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class FerColorSetting;

// Each body's allowable stress (native) by the node and element ids of its mesh.
struct FerAllowables {
  // A node two bodies share takes the smaller allowable.
  std::unordered_map<long, double> byNode;
  std::unordered_map<long, double> byElement;
  // The allowable of the ids no body lists: the body's own in a model of one body (whose results
  // it owns whatever their ids), 0 otherwise.
  double elsewhere = 0.0;
  // The materials the allowables come from, each once, in the bodies' order, with its allowable.
  std::vector<std::pair<std::string, double>> materials;

  double AtNode(long id) const;
  double AtElement(long id) const;
};

// What one colour setting's factor of safety is taken against.
class FerSafetyBasis {
 public:
  // `bodies` is used when the setting's factor is the material-based one.
  FerSafetyBasis(const FerColorSetting& color, const FerAllowables& bodies);
  // The allowable (native) at a node or element; 0 where there is none.
  double AtNode(long id) const;
  double AtElement(long id) const;
  // What the factor is against, in host units: "against 430 N/mm^2, ultimate stress of S275", or
  // "against each body's yield stress: S275 275 N/mm^2, Al_7075-T6 12 N/mm^2".
  std::string Text() const;

 private:
  bool perBody_ = false;
  double value_ = 0.0;
  std::string valueIs_;
  const FerAllowables& bodies_;
};

// The factor of safety of a stress against an allowable: allowable / stress; infinite at no stress;
// NaN without an allowable (not above 0). A negative stress (a principal component) stays as it is,
// below 0, in the lowest band.
double FerSafetyFactor(double allowable, double vonMises);
