// Surfaces against their closed forms: points, first and second derivatives, normals,
// projections, envelopes, closedness and periods; NURBS definitions and export.
#include <gtest/gtest.h>

#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <gp_Ax3.hxx>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "arx/geocct.h"
#include "arx/gesurf.h"

namespace {

using V = AcGeVector3d;

// Each axis is checked on its own with an absolute tolerance, so a failure names the axis, and the
// label passed as what shows through SCOPED_TRACE.
void expectNear(const AcGeVector3d& actual, const AcGeVector3d& expected, double tol, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// du, dv, duu, duv, dvv and the outward normal at (u, v), and the point as a vector.
struct Closed {
  // The point is returned as a vector from the origin so that it can be compared with the
  // evaluated point's asVector().
  std::function<V(double, double)> point;
  // The five vectors come in the order du, dv, duu, duv, dvv, the same order evalPoint fills its
  // array in when asked for second derivatives.
  std::function<std::array<V, 5>(double, double)> derivs;
  std::function<V(double, double)> normal;
};

// One row per surface: the surface under test, its closed forms, the type it must report, and the
// closedness, periods and u envelope it must report.
struct SurfaceCase {
  const char* name;
  std::shared_ptr<AcGeSurface> surface;
  Closed closed;
  AcGe::EntityId type;
  bool closedU, closedV;
  // A period of 0 also means isPeriodicInU or isPeriodicInV must return false and set the period
  // it reports to 0.
  double periodU, periodV;  // 0 when not periodic
  // uLow is also the base that the projection test wraps a periodic u into.
  double uLow, uHigh;       // the envelope in u (infinite when unbounded); v is [0, 2 pi] unless periodV is 0
};

// ring is the unit circle in the xy plane at angle v, and ringTangent is its derivative in v; the
// second derivative is -ring(v), which gives every dvv below.
V ring(double v) { return {std::cos(v), std::sin(v), 0}; }
V ringTangent(double v) { return {-std::sin(v), std::cos(v), 0}; }
// The cylinder, cone, sphere and torus all use z as their axis and (1, 0, 0) as their reference
// axis, so v = 0 lies on +x.
const V z{0, 0, 1};
const double inf = AcGeInterval::kInfinity;
// With a = pi / 6, sin a = 0.5, so the cone's radius at u is 1 + 0.5 u: 1.15, 1.35 and 0.75 at the
// sample u values 0.3, 0.7 and -0.5.
const double a = std::numbers::pi / 6;  // the cone's half angle

// Each call builds new surfaces, so no test sees a surface another test has used.
std::vector<SurfaceCase> cases() {
  return {
      {"plane",
       std::make_shared<AcGePlane>(AcGePoint3d(1, 2, 3), V(0, 1, 0), V(0, 0, 1)),
       {[](double u, double v) { return V(1, 2 + u, 3 + v); },
        [](double, double) {
          // Plane through (1, 2, 3) with u along y and v along z, so P = (1, 2 + u, 3 + v); all
          // second derivatives are zero, and the normal is (0,1,0) x (0,0,1) = (1,0,0).
          return std::array<V, 5>{V(0, 1, 0), V(0, 0, 1), V(), V(), V()};
        },
        [](double, double) { return V(1, 0, 0); }},
       AcGe::kPlane,
       false,
       false,
       0,
       0,
       -inf,
       inf},
      {"cylinder",
       std::make_shared<AcGeCylinder>(2.0, AcGePoint3d(0, 0, 1), z, V(1, 0, 0)),
       {[](double u, double v) { return ring(v) * 2 + V(0, 0, 1 + u); },
        [](double, double v) {
          // Radius 2, axis through (0, 0, 1): du = z, dv = 2 ringTangent(v), dvv = -2 ring(v), and
          // duu and duv are zero; the outward normal is ring(v).
          return std::array<V, 5>{z, ringTangent(v) * 2, V(), V(), ring(v) * -2};
        },
        [](double, double v) { return ring(v); }},
       AcGe::kCylinder,
       false,
       true,
       0,
       2 * std::numbers::pi,
       -inf,
       inf},
      {"cone",
       std::make_shared<AcGeCone>(1.0, a, AcGePoint3d(0, 0, 0), z, V(1, 0, 0)),
       {[](double u, double v) { return z * (u * std::cos(a)) + ring(v) * (1 + u * std::sin(a)); },
        [](double u, double v) {
          // P = u cos a z + (1 + u sin a) ring(v); duu is zero because P is linear in u, and duv =
          // sin a ringTangent(v); the normal cos a ring - sin a z is perpendicular to du, since
          // cos a sin a - sin a cos a = 0.
          return std::array<V, 5>{ring(v) * std::sin(a) + z * std::cos(a), ringTangent(v) * (1 + u * std::sin(a)), V(),
                                  ringTangent(v) * std::sin(a), ring(v) * -(1 + u * std::sin(a))};
        },
        [](double, double v) { return ring(v) * std::cos(a) - z * std::sin(a); }},
       AcGe::kCone,
       false,
       true,
       0,
       2 * std::numbers::pi,
       -inf,
       inf},
      {"sphere",
       std::make_shared<AcGeSphere>(3.0, AcGePoint3d(1, 0, 0), z, V(1, 0, 0)),
       {[](double u, double v) { return V(1, 0, 0) + ring(v) * (3 * std::cos(u)) + z * (3 * std::sin(u)); },
        [](double u, double v) {
          // Radius 3 centred at (1, 0, 0), with u the latitude in [-pi/2, pi/2] and v the
          // longitude; each derivative is the derivative of 3 (cos u ring(v) + sin u z), and the
          // normal is the unit radial vector.
          return std::array<V, 5>{ring(v) * (-3 * std::sin(u)) + z * (3 * std::cos(u)),
                                  ringTangent(v) * (3 * std::cos(u)),
                                  ring(v) * (-3 * std::cos(u)) - z * (3 * std::sin(u)),
                                  ringTangent(v) * (-3 * std::sin(u)), ring(v) * (-3 * std::cos(u))};
        },
        [](double u, double v) { return ring(v) * std::cos(u) + z * std::sin(u); }},
       AcGe::kSphere,
       false,
       true,
       0,
       2 * std::numbers::pi,
       -std::numbers::pi / 2,
       std::numbers::pi / 2},
      {"torus",
       std::make_shared<AcGeTorus>(5.0, 1.0, AcGePoint3d(0, 0, 0), z, V(1, 0, 0)),
       {[](double u, double v) { return ring(v) * (5 + std::cos(u)) + z * std::sin(u); },
        [](double u, double v) {
          // Major radius 5 and minor radius 1: u turns around the tube and v around z, so u = 0
          // lies 6 from the axis; the normal points away from the tube's centre circle.
          return std::array<V, 5>{ring(v) * -std::sin(u) + z * std::cos(u), ringTangent(v) * (5 + std::cos(u)),
                                  ring(v) * -std::cos(u) - z * std::sin(u), ringTangent(v) * -std::sin(u),
                                  ring(v) * -(5 + std::cos(u))};
        },
        [](double u, double v) { return ring(v) * std::cos(u) + z * std::sin(u); }},
       AcGe::kTorus,
       true,
       true,
       2 * std::numbers::pi,
       2 * std::numbers::pi,
       0,
       2 * std::numbers::pi},
  };
}

// All v values lie in [0, 2 pi), so v never wraps; u = -0.5 wraps only on the torus, whose u is
// periodic from 0.
const AcGePoint2d kParams[] = {{0.3, 1.1}, {0.7, 4.0}, {-0.5, 5.9}};

// A parameter brought into [low, low + period) when periodic.
double wrapped(double value, double low, double period) {
  // For example, a value of -0.5 with low 0 and period 2 pi: floor(-0.5 / 2 pi) = -1, so the
  // result is 2 pi - 0.5, about 5.783; a value with period 0 is returned as it is.
  return period > 0 ? value - std::floor((value - low) / period) * period : value;
}

TEST(Surfaces, EvaluationMatchesTheClosedForms) {
  for (const SurfaceCase& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.surface->type(), c.type);
    EXPECT_TRUE(c.surface->isKindOf(AcGe::kSurface));
    for (const AcGePoint2d& uv : kParams) {
      SCOPED_TRACE(::testing::Message() << "u=" << uv.x << " v=" << uv.y);
      AcGeVector3dArray derivs;
      AcGeVector3d normal;
      // Order 2 asks for the first and second partials, which makes five vectors, and the normal
      // is filled in as well.
      AcGePoint3d p = c.surface->evalPoint(uv, 2, derivs, normal);
      expectNear(p.asVector(), c.closed.point(uv.x, uv.y), 1e-9, "point");
      ASSERT_EQ(derivs.size(), 5u);
      std::array<V, 5> expected = c.closed.derivs(uv.x, uv.y);
      const char* names[5] = {"du", "dv", "duu", "duv", "dvv"};
      for (int i = 0; i < 5; ++i)
        expectNear(derivs[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 1e-9, names[i]);
      expectNear(normal, c.closed.normal(uv.x, uv.y), 1e-9, "normal");

      // The point-on-surface accessors must agree with the same closed forms: uDeriv(1) with du
      // (index 0), vDeriv(2) with dvv (index 4), and mixedPartial with duv (index 3).
      AcGePointOnSurface on(*c.surface, uv);
      expectNear(on.uDeriv(1), expected[0], 1e-9, "uDeriv(1)");
      expectNear(on.vDeriv(2), expected[4], 1e-9, "vDeriv(2)");
      expectNear(on.mixedPartial(), expected[3], 1e-9, "mixedPartial");
    }
  }
}

TEST(Surfaces, ProjectionFindsTheFootAndItsParameters) {
  for (const SurfaceCase& c : cases()) {
    SCOPED_TRACE(c.name);
    for (const AcGePoint2d& uv : kParams) {
      SCOPED_TRACE(::testing::Message() << "u=" << uv.x << " v=" << uv.y);
      AcGePoint3d onSurface = c.surface->evalPoint(uv);
      // The sample point is moved 0.2 along its outward normal, so the original point must come
      // back as the foot.
      AcGePoint3d off = onSurface + c.closed.normal(uv.x, uv.y) * 0.2;
      expectNear(c.surface->closestPointTo(off).asVector(), onSurface.asVector(), 1e-7, "closest point");
      // paramOf gives periodic parameters in their base range, so the expected values are wrapped:
      // u from uLow and v from 0.
      AcGePoint2d found = c.surface->paramOf(off);
      EXPECT_NEAR(found.x, wrapped(uv.x, c.uLow, c.periodU), 1e-7);
      EXPECT_NEAR(found.y, wrapped(uv.y, 0.0, c.periodV), 1e-7);
      // The foot must be on the surface within the default tolerance, and the point 0.2 off it
      // must not be.
      EXPECT_TRUE(c.surface->isOn(onSurface, AcGeTol()));
      EXPECT_FALSE(c.surface->isOn(off));
    }
  }
}

TEST(Surfaces, EnvelopesClosednessAndPeriods) {
  for (const SurfaceCase& c : cases()) {
    SCOPED_TRACE(c.name);
    AcGeInterval u, v;
    c.surface->getEnvelope(u, v);
    // These bounds are compared exactly, so unbounded surfaces must report kInfinity itself.
    EXPECT_EQ(u.lowerBound(), c.uLow);
    EXPECT_EQ(u.upperBound(), c.uHigh);
    if (c.periodV > 0) {
      EXPECT_DOUBLE_EQ(v.lowerBound(), 0.0);
      EXPECT_DOUBLE_EQ(v.upperBound(), 2 * std::numbers::pi);
    } else {
      EXPECT_FALSE(v.isBounded());
    }
    EXPECT_EQ(c.surface->isClosedInU(), c.closedU);
    EXPECT_EQ(c.surface->isClosedInV(), c.closedV);
    // Starting at -1 makes a call that leaves the period unset fail the check below, and a surface
    // that is not periodic must report 0.
    double period = -1;
    EXPECT_EQ(c.surface->isPeriodicInU(period), c.periodU > 0);
    EXPECT_NEAR(period, c.periodU, 1e-12);
    EXPECT_EQ(c.surface->isPeriodicInV(period), c.periodV > 0);
    EXPECT_NEAR(period, c.periodV, 1e-12);
  }
}

TEST(Surfaces, OutwardNormalIsOppositeDuCrossDvForSurfacesOfRevolution) {
  // Callers learn a surface's sense by comparing the two; a plane agrees, the others do not.
  for (const SurfaceCase& c : cases()) {
    SCOPED_TRACE(c.name);
    AcGeVector3dArray d;
    AcGeVector3d normal;
    c.surface->evalPoint({0.3, 1.1}, 1, d, normal);
    // On the cylinder, du x dv = z x 2 ringTangent(v) = -2 ring(v), which is opposite the outward
    // ring(v); on the plane it is (1, 0, 0), the same as the normal.
    AcGeVector3d cross = d[0].crossProduct(d[1]).normal();
    EXPECT_TRUE(c.type == AcGe::kPlane ? cross.isEqualTo(normal, AcGeTol()) : cross.isEqualTo(-normal, AcGeTol()));
  }
}

TEST(Surfaces, SpherePolesAndCylinderAccessors) {
  // Radius 2 centred at (0, 0, 1) on z, so the poles lie at z = 1 - 2 = -1 and z = 1 + 2 = 3.
  AcGeSphere sphere(2.0, {0, 0, 1}, z, V(1, 0, 0));
  EXPECT_TRUE(sphere.southPole().isEqualTo({0, 0, -1}));
  EXPECT_TRUE(sphere.northPole().isEqualTo({0, 0, 3}));
  EXPECT_TRUE(sphere.isOn(sphere.southPole()));
  // At a pole du x dv vanishes; the normal still points away from the centre.
  AcGeVector3dArray d;
  AcGeVector3d normal;
  // At u = -pi/2 the dv length 2 cos u is zero, so the normal cannot come from du x dv.
  sphere.evalPoint({-std::numbers::pi / 2, 0.4}, 1, d, normal);
  expectNear(normal, {0, 0, -1}, 1e-9, "south normal");

  // The axis is given unnormalised as (0, 2, 0); heightAt(0.75) = 0.75 shows that u is a world
  // length along the unit axis, and the point at (0.75, 0) is the origin plus 0.75 up the axis
  // plus the reference axis times the radius.
  AcGeCylinder cylinder(1.5, {1, 1, 1}, V(0, 2, 0), V(1, 0, 0));
  EXPECT_DOUBLE_EQ(cylinder.radius(), 1.5);
  EXPECT_DOUBLE_EQ(cylinder.heightAt(0.75), 0.75);
  expectNear(cylinder.axisOfSymmetry(), {0, 1, 0}, 1e-12, "axis");
  EXPECT_TRUE(cylinder.evalPoint({0.75, 0}).isEqualTo(cylinder.origin() + V(0, 0.75, 0) + cylinder.refAxis() * 1.5));
}

TEST(NurbsSurface, DefinitionRoundTripsAndBadDataIsRefused) {
  // A bilinear patch over (0,0)-(2,3) with one corner raised.
  AcGeNurbSurface patch(1, 1, 2, 2, {{0, 0, 0}, {0, 3, 0}, {2, 0, 0}, {2, 3, 1}}, {}, {0, 0, 1, 1}, {0, 0, 1, 1});
  ASSERT_TRUE(patch.isValid());
  EXPECT_TRUE(patch.evalPoint({1, 1}).isEqualTo({2, 3, 1}));
  EXPECT_TRUE(patch.evalPoint({0.5, 0.5}).isEqualTo({1, 1.5, 0.25}));
  int degU, degV, propsU, propsV, nU, nV;
  AcGePoint3dArray points;
  AcGeDoubleArray weights, uKnots, vKnots;
  // The definition must come back as it was given: the degrees, the counts, empty weights, the
  // knots, and neither the closed nor the periodic flag.
  patch.getDefinition(degU, degV, propsU, propsV, nU, nV, points, weights, uKnots, vKnots);
  EXPECT_EQ(degU, 1);
  EXPECT_EQ(nV, 2);
  EXPECT_EQ(propsU & (AcGe::kClosed | AcGe::kPeriodic), 0);
  EXPECT_TRUE(weights.empty());
  EXPECT_EQ(uKnots, (AcGeDoubleArray{0, 0, 1, 1}));
  ASSERT_EQ(points.size(), 4u);
  EXPECT_TRUE(points[3].isEqualTo({2, 3, 1}));

  // Three control points cannot fill a 2 x 2 net.
  AcGeNurbSurface wrongCount(1, 1, 2, 2, {{0, 0, 0}, {0, 3, 0}, {2, 0, 0}}, {}, {0, 0, 1, 1}, {0, 0, 1, 1});
  EXPECT_FALSE(wrongCount.isValid());
}

TEST(NurbsSurface, ExportOfABoundedCylinderEvaluatesLikeTheCylinder) {
  // A face-like cylinder: OpenCASCADE angle [0, 2 pi], height [0, 4]; in AcGe order u is the
  // height and v the angle.
  Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0);
  // The bounds are passed in OpenCASCADE order (angle, then height); the AcGe surface swaps them.
  AcGeExternalBoundedSurface face(acge::surfaceGeometry(cylinder, 0, 2 * std::numbers::pi, 0, 4));
  AcGeNurbSurface nurbs;
  // The corner (4, 2 pi) below checks that the export covers the upper ends of both ranges.
  ASSERT_EQ(face.toNurbSurface(nurbs, 1e-7), Acad::eOk);
  ASSERT_TRUE(nurbs.isValid());
  for (AcGePoint2d uv :
       {AcGePoint2d(0, 0), AcGePoint2d(1.3, 0.7), AcGePoint2d(4, 2 * std::numbers::pi), AcGePoint2d(2.2, 5.0)}) {
    SCOPED_TRACE(::testing::Message() << "u=" << uv.x << " v=" << uv.y);
    EXPECT_LT(nurbs.evalPoint(uv).distanceTo(face.evalPoint(uv)), 1e-6);
  }
  AcGeInterval u, v;
  nurbs.getEnvelope(u, v);
  EXPECT_NEAR(u.upperBound(), 4.0, 1e-12);
  EXPECT_NEAR(v.upperBound(), 2 * std::numbers::pi, 1e-12);

  // An unbounded surface cannot be exported, and says so.
  AcGeCylinder endless(2.0, {0, 0, 0}, z, V(1, 0, 0));
  // An unbounded cylinder has no finite net to convert.
  EXPECT_EQ(endless.toNurbSurface(nurbs), Acad::eNotApplicable);
}

TEST(ExternalSurface, NativeCopiesAndBaseSurfaces) {
  // A sphere face whose box is one hemisphere: the bounded surface keeps the box, its base does not.
  Handle(Geom_Surface) sphere = new Geom_SphericalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 1.0);
  // OpenCASCADE's sphere latitude runs from -pi/2 to pi/2, so [0, pi/2] keeps the northern half;
  // in AcGe order that latitude becomes u.
  AcGeExternalBoundedSurface bounded(acge::surfaceGeometry(sphere, 0, 2 * std::numbers::pi, 0, std::numbers::pi / 2));
  AcGeInterval u, v;
  bounded.getEnvelope(u, v);
  EXPECT_DOUBLE_EQ(u.lowerBound(), 0.0);
  EXPECT_DOUBLE_EQ(u.upperBound(), std::numbers::pi / 2);
  EXPECT_FALSE(bounded.isOn({0, 0, -1}));  // the south pole is outside the box
  EXPECT_TRUE(bounded.isOn({0, 0, 1}));

  AcGeSurface* base = nullptr;
  bounded.getBaseSurface(base);
  // The test takes ownership of the base surface, and below of the native copy.
  std::unique_ptr<AcGeSurface> ownedBase(base);
  ASSERT_EQ(base->type(), AcGe::kExternalSurface);
  base->getEnvelope(u, v);
  // The base is the whole sphere, so its latitude starts at the south pole.
  EXPECT_DOUBLE_EQ(u.lowerBound(), -std::numbers::pi / 2);
  AcGeSurface* native = nullptr;
  ASSERT_TRUE(static_cast<AcGeExternalSurface*>(base)->isNativeSurface(native));
  std::unique_ptr<AcGeSurface> ownedNative(native);
  ASSERT_EQ(native->type(), AcGe::kSphere);
  EXPECT_TRUE(static_cast<AcGeSphere*>(native)->southPole().isEqualTo({0, 0, -1}));
  // The native sphere uses the same parameters as the bounded face.
  EXPECT_TRUE(native->evalPoint({0.2, 0.3}).isEqualTo(bounded.evalPoint({0.2, 0.3})));
  // A default-constructed external surface holds no geometry.
  EXPECT_FALSE(AcGeExternalSurface().isDefined());
}

}  // namespace
