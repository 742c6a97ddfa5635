/*
 * Builds the native surface classes (plane, cylinder, cone, sphere, torus and NURBS) on
 * OpenCASCADE surfaces and reads their properties back from them. Each elementary surface is
 * placed in axes from axesOf, with the given axis as z and the reference direction as x, and
 * wrapped with acge::surfaceGeometry. The accessors downcast the shared geometry with `as` and
 * convert the results with fromOcct. A NURBS definition is checked before it is built; rejected
 * data leave an empty geometry, which isValid reports. An external surface becomes a native one by
 * matching the type of the surface it holds and wrapping the same geometry.
 */
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>

#include <cmath>

#include "arx/geocct.h"
#include "native_build.h"

using acge::axesOf;
using acge::fromOcct;
using acge::splitKnots;
using acge::toOcct;

namespace {

// Gives a null handle when there is no surface or it is of another type, so callers can test the
// kind with IsNull.
template <class T>
Handle(T) as(const AcGeSurfaceGeometry& g) {
  return Handle(T)::DownCast(g.surface);
}

// Each elementary surface keeps its placement as a gp_Ax3. Its location and main direction are the
// origin and axis given to the constructor, with the axis normalised by axesOf.
AcGePoint3d locationOf(const Handle(Geom_ElementarySurface) & s) { return fromOcct(s->Position().Location()); }
AcGeVector3d axisOf(const Handle(Geom_ElementarySurface) & s) { return fromOcct(gp_Vec(s->Position().Direction())); }

// Control points arrive in one flat list, row by row in u: point (i, j) sits at index i * numV +
// j. With numU = 3 and numV = 2, point (2, 1) is index 5.
std::shared_ptr<const AcGeSurfaceGeometry> nurbsGeometry(int degreeU, int degreeV, int numU, int numV,
                                                         const AcGePoint3dArray& points, const AcGeDoubleArray& weights,
                                                         const AcGeDoubleArray& uFlat, const AcGeDoubleArray& vFlat) {
  std::vector<double> uKnots, vKnots;
  std::vector<int> uMults, vMults;
  splitKnots(uFlat, uKnots, uMults);
  splitKnots(vFlat, vKnots, vMults);
  // Each knot list must hold count + degree + 1 values, as for a curve. An empty weight list means
  // a non-rational surface.
  bool consistent = degreeU >= 1 && degreeV >= 1 && numU >= 2 && numV >= 2 &&
                    points.size() == static_cast<std::size_t>(numU) * static_cast<std::size_t>(numV) &&
                    (weights.empty() || weights.size() == points.size()) &&
                    uFlat.size() == static_cast<std::size_t>(numU + degreeU + 1) &&
                    vFlat.size() == static_cast<std::size_t>(numV + degreeV + 1);
  if (!consistent) return nullptr;
  TColgp_Array2OfPnt poles(1, numU, 1, numV);
  // The surface is always built with a weight grid; without weights, every entry is 1.0.
  TColStd_Array2OfReal weightGrid(1, numU, 1, numV);
  for (int i = 0; i < numU; ++i)
    for (int j = 0; j < numV; ++j) {
      std::size_t index = static_cast<std::size_t>(i * numV + j);
      poles.SetValue(i + 1, j + 1, toOcct(points[index]));
      weightGrid.SetValue(i + 1, j + 1, weights.empty() ? 1.0 : weights[index]);
    }
  // Copies a 0-based vector into a 1-based OpenCASCADE array of the same length.
  auto array = [](const auto& values, auto& out) {
    for (std::size_t i = 0; i < values.size(); ++i) out.SetValue(static_cast<int>(i) + 1, values[i]);
  };
  TColStd_Array1OfReal uk(1, static_cast<int>(uKnots.size())), vk(1, static_cast<int>(vKnots.size()));
  TColStd_Array1OfInteger um(1, static_cast<int>(uMults.size())), vm(1, static_cast<int>(vMults.size()));
  array(uKnots, uk), array(vKnots, vk), array(uMults, um), array(vMults, vm);
  // The constructor raises Standard_Failure on data it rejects, such as knots that do not
  // increase, and the answer is then null.
  try {
    Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, weightGrid, uk, vk, um, vm, degreeU, degreeV);
    return acge::surfaceGeometry(surface);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

}  // namespace

// ---- plane ----

AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal)
    : AcGeSurface(acge::surfaceGeometry(new Geom_Plane(axesOf(origin, normal, normal.perpVector())))) {}
// The normal is uAxis × vAxis and the plane's x direction is uAxis. vAxis only sets which side the
// normal faces, so a vAxis that is not perpendicular to uAxis is not kept. Parallel axes give a
// zero normal, which axesOf replaces with the world z axis.
AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis)
    : AcGeSurface(acge::surfaceGeometry(new Geom_Plane(axesOf(origin, uAxis.crossProduct(vAxis), uAxis)))) {}
AcGePoint3d AcGePlane::pointOnPlane() const { return locationOf(as<Geom_Plane>(geometry())); }
AcGeVector3d AcGePlane::normal() const { return axisOf(as<Geom_Plane>(geometry())); }

// ---- cylinder ----

AcGeCylinder::AcGeCylinder(double radius, const AcGePoint3d& origin, const AcGeVector3d& axisOfSymmetry,
                           const AcGeVector3d& refAxis)
    : AcGeSurface(acge::surfaceGeometry(new Geom_CylindricalSurface(axesOf(origin, axisOfSymmetry, refAxis), radius))) {
}
double AcGeCylinder::radius() const { return as<Geom_CylindricalSurface>(geometry())->Radius(); }
AcGePoint3d AcGeCylinder::origin() const { return locationOf(as<Geom_CylindricalSurface>(geometry())); }
AcGeVector3d AcGeCylinder::axisOfSymmetry() const { return axisOf(as<Geom_CylindricalSurface>(geometry())); }
AcGeVector3d AcGeCylinder::refAxis() const {
  return fromOcct(gp_Vec(as<Geom_CylindricalSurface>(geometry())->Position().XDirection()));
}
// The height is the parameter itself: OpenCASCADE's cylinder measures its axial parameter as a
// distance from the origin along the axis.
double AcGeCylinder::heightAt(double u) const { return u; }

// ---- cone ----

AcGeCone::AcGeCone(double baseRadius, double halfAngle, const AcGePoint3d& baseCenter, const AcGeVector3d& axis,
                   const AcGeVector3d& refAxis)
    : AcGeSurface(
          acge::surfaceGeometry(new Geom_ConicalSurface(axesOf(baseCenter, axis, refAxis), halfAngle, baseRadius))) {}
// RefRadius is the radius at the placement's location, which is why the base centre is the
// surface's location.
double AcGeCone::baseRadius() const { return as<Geom_ConicalSurface>(geometry())->RefRadius(); }
double AcGeCone::halfAngle() const { return as<Geom_ConicalSurface>(geometry())->SemiAngle(); }
AcGePoint3d AcGeCone::baseCenter() const { return locationOf(as<Geom_ConicalSurface>(geometry())); }
AcGeVector3d AcGeCone::axisOfSymmetry() const { return axisOf(as<Geom_ConicalSurface>(geometry())); }
// OpenCASCADE puts the apex at location − (baseRadius / tan(halfAngle)) × axis. With a base radius
// of 2 and a half angle of 45 degrees, it is 2 units from the base centre, against the axis.
AcGePoint3d AcGeCone::apex() const { return fromOcct(as<Geom_ConicalSurface>(geometry())->Apex()); }

// ---- sphere ----

AcGeSphere::AcGeSphere(double radius, const AcGePoint3d& center, const AcGeVector3d& northAxis,
                       const AcGeVector3d& refAxis)
    : AcGeSurface(acge::surfaceGeometry(new Geom_SphericalSurface(axesOf(center, northAxis, refAxis), radius))) {}
double AcGeSphere::radius() const { return as<Geom_SphericalSurface>(geometry())->Radius(); }
AcGePoint3d AcGeSphere::center() const { return locationOf(as<Geom_SphericalSurface>(geometry())); }
AcGeVector3d AcGeSphere::northAxis() const { return axisOf(as<Geom_SphericalSurface>(geometry())); }
// The north axis is a unit vector, since axesOf normalised it. A radius of 3 therefore puts each
// pole 3 units from the centre.
AcGePoint3d AcGeSphere::northPole() const { return center() + northAxis() * radius(); }
AcGePoint3d AcGeSphere::southPole() const { return center() - northAxis() * radius(); }

// ---- torus ----

AcGeTorus::AcGeTorus(double majorRadius, double minorRadius, const AcGePoint3d& center, const AcGeVector3d& axis,
                     const AcGeVector3d& refAxis)
    : AcGeSurface(
          acge::surfaceGeometry(new Geom_ToroidalSurface(axesOf(center, axis, refAxis), majorRadius, minorRadius))) {}
double AcGeTorus::majorRadius() const { return as<Geom_ToroidalSurface>(geometry())->MajorRadius(); }
double AcGeTorus::minorRadius() const { return as<Geom_ToroidalSurface>(geometry())->MinorRadius(); }
AcGePoint3d AcGeTorus::center() const { return locationOf(as<Geom_ToroidalSurface>(geometry())); }
AcGeVector3d AcGeTorus::axisOfSymmetry() const { return axisOf(as<Geom_ToroidalSurface>(geometry())); }

// ---- NURBS ----

AcGeNurbSurface::AcGeNurbSurface() : AcGeSurface(std::make_shared<AcGeSurfaceGeometry>()) {}

AcGeNurbSurface::AcGeNurbSurface(int degreeU, int degreeV, int numU, int numV, const AcGePoint3dArray& controlPoints,
                                 const AcGeDoubleArray& weights, const AcGeDoubleArray& uKnots,
                                 const AcGeDoubleArray& vKnots)
    : AcGeSurface(nurbsGeometry(degreeU, degreeV, numU, numV, controlPoints, weights, uKnots, vKnots)) {
  // Rejected data leave a geometry with no surface, for which isValid is false and the point
  // counts are 0.
  if (!geometry_) geometry_ = std::make_shared<AcGeSurfaceGeometry>();
}

bool AcGeNurbSurface::isValid() const { return !as<Geom_BSplineSurface>(geometry()).IsNull(); }
// A surface counts as rational when its weights vary in either direction.
bool AcGeNurbSurface::isRational() const {
  auto s = as<Geom_BSplineSurface>(geometry());
  return !s.IsNull() && (s->IsURational() || s->IsVRational());
}
int AcGeNurbSurface::numControlPointsInU() const {
  return isValid() ? as<Geom_BSplineSurface>(geometry())->NbUPoles() : 0;
}
int AcGeNurbSurface::numControlPointsInV() const {
  return isValid() ? as<Geom_BSplineSurface>(geometry())->NbVPoles() : 0;
}

// Every output is cleared or zeroed first, so a surface with no spline answers with an empty
// definition.
void AcGeNurbSurface::getDefinition(int& degreeU, int& degreeV, int& propsU, int& propsV, int& numU, int& numV,
                                    AcGePoint3dArray& controlPoints, AcGeDoubleArray& weights, AcGeDoubleArray& uKnots,
                                    AcGeDoubleArray& vKnots, double knotTol) const {
  controlPoints.clear(), weights.clear(), uKnots.clear(), vKnots.clear();
  degreeU = degreeV = propsU = propsV = numU = numV = 0;
  auto s = as<Geom_BSplineSurface>(geometry());
  if (s.IsNull()) return;
  degreeU = s->UDegree(), degreeV = s->VDegree();
  numU = s->NbUPoles(), numV = s->NbVPoles();
  AcGeTol closeTol;
  // Closedness in u and v is tested with knotTol as the equal-point tolerance.
  closeTol.setEqualPoint(knotTol);
  bool rational = isRational();
  auto props = [&](bool closed, bool periodic) {
    // Each direction's properties are bit flags: closed or open, plus periodic when the spline is
    // periodic in that direction. Rational is added to both directions when either direction is
    // rational.
    int bits = (closed ? AcGe::kClosed : AcGe::kOpen) | (periodic ? AcGe::kPeriodic : 0);
    return rational ? bits | AcGe::kRational : bits;
  };
  propsU = props(isClosedInU(closeTol), s->IsUPeriodic());
  propsV = props(isClosedInV(closeTol), s->IsVPeriodic());
  // Points and weights go out row by row in u, the same order the constructor reads them in.
  for (int i = 1; i <= numU; ++i)
    for (int j = 1; j <= numV; ++j) {
      controlPoints.push_back(fromOcct(s->Pole(i, j)));
      if (rational) weights.push_back(s->Weight(i, j));
    }
  // The knot sequences repeat each knot by its multiplicity, which gives the flat lists.
  for (int i = s->UKnotSequence().Lower(); i <= s->UKnotSequence().Upper(); ++i)
    uKnots.push_back(s->UKnotSequence()(i));
  for (int i = s->VKnotSequence().Lower(); i <= s->VKnotSequence().Upper(); ++i)
    vKnots.push_back(s->VKnotSequence()(i));
}

// ---- external ----

AcGeExternalSurface::AcGeExternalSurface() : AcGeSurface(std::make_shared<AcGeSurfaceGeometry>()) {}
bool AcGeExternalSurface::isDefined() const { return !geometry().surface.IsNull(); }

// Stays null, and false is returned, when there is no surface or it is of none of the listed
// types. A new object is made from the same geometry_ pointer and is owned by the caller.
bool AcGeExternalSurface::isNativeSurface(AcGeSurface*& native) const {
  native = nullptr;
  const Handle(Geom_Surface)& s = geometry().surface;
  if (s.IsNull()) return false;
  if (s->IsKind(STANDARD_TYPE(Geom_Plane)))
    native = new AcGePlane(geometry_);
  else if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)))
    native = new AcGeCylinder(geometry_);
  else if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface)))
    native = new AcGeCone(geometry_);
  else if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface)))
    native = new AcGeSphere(geometry_);
  else if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)))
    native = new AcGeTorus(geometry_);
  else if (s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)))
    native = new AcGeNurbSurface(geometry_);
  return native != nullptr;
}

void AcGeExternalBoundedSurface::getBaseSurface(AcGeSurface*& base) const {
  // Wraps the same underlying Geom surface in a new geometry of its own. The caller owns the
  // result.
  base = new AcGeExternalSurface(acge::surfaceGeometry(geometry().surface));
}

void AcGeExternalBoundedSurface::getBaseSurface(AcGeExternalSurface& base) const {
  base = AcGeExternalSurface(acge::surfaceGeometry(geometry().surface));
}
