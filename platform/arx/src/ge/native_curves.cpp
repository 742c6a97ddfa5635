/*
 * Builds the native curve classes (lines, segments, circular arcs and NURBS curves) on OpenCASCADE
 * geometry and reads their properties back from it. The constructors turn their arguments into a
 * Geom curve plus a parameter range and hand both to acge::curveGeometry. The accessors downcast
 * the shared geometry to the Geom type they expect and convert the answer with fromOcct. Indices
 * that callers count from 0 are shifted by one, because the OpenCASCADE arrays count from 1. An
 * external curve becomes a native one by testing which of these Geom types it holds and wrapping
 * the same geometry.
 */
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <numbers>

#include "arx/geocct.h"
#include "native_build.h"

using acge::axesOf;
using acge::fromOcct;
using acge::splitKnots;
using acge::toOcct;

namespace {

// Each of these gives a null handle, not an exception, when the curve is of another type.
// isNativeCurve relies on this to tell the kinds apart.
Handle(Geom_Line) lineOf(const AcGeCurveGeometry& g) { return Handle(Geom_Line)::DownCast(g.curve); }
Handle(Geom_Circle) circleOf(const AcGeCurveGeometry& g) { return Handle(Geom_Circle)::DownCast(g.curve); }
Handle(Geom_BSplineCurve) splineOf(const AcGeCurveGeometry& g) { return Handle(Geom_BSplineCurve)::DownCast(g.curve); }

// A zero direction falls back to the world x axis, since a gp_Dir cannot be made from a zero
// vector. Because the direction is a unit vector, `first` and `last` are distances along the line
// from `point`.
std::shared_ptr<const AcGeCurveGeometry> straight(const AcGePoint3d& point, const AcGeVector3d& direction, double first,
                                                  double last) {
  gp_Dir dir = direction.isZeroLength() ? gp_Dir(1, 0, 0) : gp_Dir(toOcct(direction));
  return acge::curveGeometry(new Geom_Line(toOcct(point), dir), first, last);
}

// Returns null rather than throwing when the data do not make a spline, so the caller can fall
// back to something else.
std::shared_ptr<const AcGeCurveGeometry> nurbsGeometry(int degree, const AcGeDoubleArray& flatKnots,
                                                       const AcGePoint3dArray& points, const AcGeDoubleArray& weights) {
  std::vector<double> knots;
  std::vector<int> mults;
  splitKnots(flatKnots, knots, mults);
  // The flat knot count must be poles + degree + 1. A cubic with 4 control points needs 8 knots,
  // such as 0,0,0,0,1,1,1,1, which splitKnots turns into knots {0, 1} with multiplicities {4, 4}.
  // Weights, when given, need one per control point.
  if (degree < 1 || points.size() < 2 || knots.size() < 2 || (!weights.empty() && weights.size() != points.size()) ||
      flatKnots.size() != points.size() + static_cast<std::size_t>(degree) + 1)
    return nullptr;
  TColgp_Array1OfPnt poles(1, static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) poles.SetValue(static_cast<int>(i) + 1, toOcct(points[i]));
  TColStd_Array1OfReal knotArray(1, static_cast<int>(knots.size()));
  TColStd_Array1OfInteger multArray(1, static_cast<int>(knots.size()));
  for (std::size_t i = 0; i < knots.size(); ++i) {
    knotArray.SetValue(static_cast<int>(i) + 1, knots[i]);
    multArray.SetValue(static_cast<int>(i) + 1, mults[i]);
  }
  // The OpenCASCADE constructor raises Standard_Failure for data it rejects beyond these checks,
  // and that also becomes a null result.
  try {
    Handle(Geom_BSplineCurve) curve;
    if (weights.empty()) {
      curve = new Geom_BSplineCurve(poles, knotArray, multArray, degree);
    } else {
      TColStd_Array1OfReal weightArray(1, static_cast<int>(weights.size()));
      for (std::size_t i = 0; i < weights.size(); ++i) weightArray.SetValue(static_cast<int>(i) + 1, weights[i]);
      curve = new Geom_BSplineCurve(poles, weightArray, knotArray, multArray, degree);
    }
    // The stored range is taken from the built spline itself, not from the knot list.
    return acge::curveGeometry(curve, curve->FirstParameter(), curve->LastParameter());
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

}  // namespace

// ---- lines ----

AcGeLine3d::AcGeLine3d() : AcGeLine3d(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis) {}
// The range is infinite at both ends. isNativeCurve tells a line from a segment by whether this
// range is finite.
AcGeLine3d::AcGeLine3d(const AcGePoint3d& point, const AcGeVector3d& direction)
    : AcGeCurve3d(straight(point, direction, -AcGeInterval::kInfinity, AcGeInterval::kInfinity)) {}
AcGePoint3d AcGeLine3d::pointOnLine() const { return fromOcct(lineOf(geometry())->Position().Location()); }
AcGeVector3d AcGeLine3d::direction() const { return fromOcct(gp_Vec(lineOf(geometry())->Position().Direction())); }

// The parameter runs from 0 at `start` to the segment's length at `end`, so evaluating `first` and
// `last` gives back the two points. A zero-length segment gets the x axis as its direction and the
// range 0 to 0.
AcGeLineSeg3d::AcGeLineSeg3d(const AcGePoint3d& start, const AcGePoint3d& end)
    : AcGeCurve3d(straight(start, end - start, 0.0, start.distanceTo(end))) {}
AcGePoint3d AcGeLineSeg3d::startPoint() const { return evalPoint(geometry().first); }
AcGePoint3d AcGeLineSeg3d::endPoint() const { return evalPoint(geometry().last); }

// ---- arcs ----

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                             double radius, double startAngle, double endAngle)
    : AcGeCurve3d(
          acge::curveGeometry(new Geom_Circle(axesOf(center, normal, refVec).Ax2(), radius), startAngle, endAngle)) {}
AcGePoint3d AcGeCircArc3d::center() const { return fromOcct(circleOf(geometry())->Location()); }
AcGeVector3d AcGeCircArc3d::normal() const { return fromOcct(gp_Vec(circleOf(geometry())->Axis().Direction())); }
// axesOf makes refVec perpendicular to the normal, so this x axis can differ from the refVec
// passed to the constructor.
AcGeVector3d AcGeCircArc3d::refVec() const { return fromOcct(gp_Vec(circleOf(geometry())->XAxis().Direction())); }
double AcGeCircArc3d::radius() const { return circleOf(geometry())->Radius(); }
// The angles are the circle's own parameters, measured from refVec about the normal, so they come
// straight from the stored range.
double AcGeCircArc3d::startAng() const { return geometry().first; }
double AcGeCircArc3d::endAng() const { return geometry().last; }

// ---- splines ----

int AcGeSplineEnt3d::degree() const { return splineOf(geometry())->Degree(); }
int AcGeSplineEnt3d::numControlPoints() const { return splineOf(geometry())->NbPoles(); }
// An index of 0 here is OpenCASCADE's pole 1.
AcGePoint3d AcGeSplineEnt3d::controlPointAt(int index) const { return fromOcct(splineOf(geometry())->Pole(index + 1)); }
// KnotSequence repeats each knot by its multiplicity, so this counts knots in the same flat form
// the constructor took.
int AcGeSplineEnt3d::numKnots() const { return splineOf(geometry())->KnotSequence().Length(); }
double AcGeSplineEnt3d::knotAt(int index) const { return splineOf(geometry())->KnotSequence().Value(index + 1); }

AcGeNurbCurve3d::AcGeNurbCurve3d(int degree, const AcGeDoubleArray& knots, const AcGePoint3dArray& controlPoints,
                                 const AcGeDoubleArray& weights)
    : AcGeSplineEnt3d(nurbsGeometry(degree, knots, controlPoints, weights)) {
  // Rejected data still leave a geometry: a zero-length line, which isValid reports as not a
  // spline.
  if (!geometry_) geometry_ = straight(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, 0.0, 0.0);
}
bool AcGeNurbCurve3d::isValid() const { return !splineOf(geometry()).IsNull(); }
bool AcGeNurbCurve3d::isRational() const { return isValid() && splineOf(geometry())->IsRational(); }
int AcGeNurbCurve3d::numWeights() const { return isRational() ? numControlPoints() : 0; }
// The weight comes from the spline even when it is not rational, in which case it is 1.
double AcGeNurbCurve3d::weightAt(int index) const { return splineOf(geometry())->Weight(index + 1); }

// ---- external ----

bool AcGeExternalCurve3d::isNativeCurve(AcGeCurve3d*& native) const {
  // The output is cleared first, so a false answer leaves it null.
  native = nullptr;
  if (!lineOf(geometry()).IsNull()) {
    // A range finite at both ends is wrapped as a segment; otherwise the result is an unbounded
    // line.
    if (std::isfinite(geometry().first) && std::isfinite(geometry().last))
      native = new AcGeLineSeg3d(geometry_);
    else
      native = new AcGeLine3d(geometry_);
  } else if (!circleOf(geometry()).IsNull()) {
    // The new objects are made from the same geometry_ pointer. The caller owns whatever object is
    // returned.
    native = new AcGeCircArc3d(geometry_);
  } else if (!splineOf(geometry()).IsNull()) {
    native = new AcGeNurbCurve3d(geometry_);
  }
  return native != nullptr;
}
