#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>

#include "arx/acdocman.h"
#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/hostinput.h"
#include "host_internal.h"
#include "kestrum/text.h"
#include "text_util.h"

namespace {

// The largest coordinate a typed origin may take, in drawing units: far beyond any part.
constexpr double kMaxCoordinate = 1e9;
// The largest turn a typed angle may give, in degrees: a whole turn either way. A larger one turns
// as its remainder does, and one far larger has lost the digits of that remainder.
constexpr double kMaxTurn = 360.0;

// A user coordinate system: origin and unit axes in world coordinates.
struct Ucs {
  double origin[3] = {0, 0, 0};
  double axis[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

std::map<const AcDbDatabase*, Ucs>& ucsByDrawing() {
  static auto* map = new std::map<const AcDbDatabase*, Ucs>();
  return *map;
}

Ucs& currentUcs() {
  static Ucs noDrawing;
  AcApDocument* doc = acDocManagerPtr()->curDocument();
  return doc ? ucsByDrawing()[doc->database()] : noDrawing;
}

// Rotates the UCS about one of its own axes by `degrees` (right-hand rule).
void rotateAbout(Ucs& ucs, int axisIndex, double degrees) {
  double angle = degrees * std::numbers::pi / 180.0;
  double c = std::cos(angle), s = std::sin(angle);
  int a = (axisIndex + 1) % 3, b = (axisIndex + 2) % 3;
  double newA[3], newB[3];
  for (int k = 0; k < 3; ++k) {
    newA[k] = c * ucs.axis[a][k] + s * ucs.axis[b][k];
    newB[k] = -s * ucs.axis[a][k] + c * ucs.axis[b][k];
  }
  for (int k = 0; k < 3; ++k) ucs.axis[a][k] = newA[k], ucs.axis[b][k] = newB[k];
}

// Moves the UCS origin to `point`, given in the UCS as it stands (as a designer picks it).
void moveOrigin(Ucs& ucs, const double point[3]) {
  for (int k = 0; k < 3; ++k)
    ucs.origin[k] += point[0] * ucs.axis[0][k] + point[1] * ucs.axis[1][k] + point[2] * ucs.axis[2][k];
}

// Whether every coordinate of a typed origin is a number within kMaxCoordinate.
bool boundedPoint(const double point[3]) {
  return std::all_of(point, point + 3, [](double value) { return std::fabs(value) <= kMaxCoordinate; });
}

// Asks for the new origin until one is given; Enter keeps the origin where it is. A point out of
// bounds (or not finite) is refused and changes nothing.
int askOrigin(Ucs& ucs) {
  while (true) {
    ads_point point = {0, 0, 0};
    const int status = acedGetPoint(nullptr, "\nSpecify new origin point <0,0,0>: ", point);
    if (status == RTNONE) return RTNORM;
    if (status != RTNORM) return status;
    if (boundedPoint(point)) {
      moveOrigin(ucs, point);
      return RTNORM;
    }
    char message[96];
    std::snprintf(message, sizeof message, "\nThe origin's coordinates must be numbers between %g and %g.\n",
                  -kMaxCoordinate, kMaxCoordinate);
    if (cadhost::refuseAnswer(message)) return RTERROR;
  }
}

// Asks for the angle to turn about an axis until one is given; Enter turns a quarter. An angle
// beyond a whole turn (or not finite) is refused and turns nothing.
int askTurn(Ucs& ucs, int axisIndex) {
  while (true) {
    double degrees = 90.0;
    const int status = acedGetReal("\nSpecify rotation angle about the axis <90>: ", &degrees);
    if (status == RTCAN || status == RTERROR) return status;
    if (status == RTNONE) degrees = 90.0;
    if (std::fabs(degrees) <= kMaxTurn) {
      rotateAbout(ucs, axisIndex, degrees);
      return RTNORM;
    }
    char message[128];
    std::snprintf(message, sizeof message, "\nThe angle %g must be a number of degrees between %g and %g.\n", degrees,
                  -kMaxTurn, kMaxTurn);
    if (cadhost::refuseAnswer(message)) return RTERROR;
  }
}

bool systemOf(const resbuf* rb, int& system) {
  if (!rb) return false;
  int value = rb->restype == RTSHORT ? rb->resval.rint : rb->restype == RTLONG ? rb->resval.rlong : -1;
  if (value != 0 && value != 1) return false;
  system = value;
  return true;
}

}  // namespace

int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int disp, ads_point result) {
  int fromSystem = 0, toSystem = 0;
  if (!point || !result || !systemOf(from, fromSystem) || !systemOf(to, toSystem)) return RTERROR;
  const Ucs& ucs = currentUcs();
  double world[3];
  if (fromSystem == 1) {
    for (int k = 0; k < 3; ++k)
      world[k] = (disp ? 0 : ucs.origin[k]) + point[0] * ucs.axis[0][k] + point[1] * ucs.axis[1][k] +
                 point[2] * ucs.axis[2][k];
  } else {
    for (int k = 0; k < 3; ++k) world[k] = point[k];
  }
  if (toSystem == 1) {
    double relative[3];
    for (int k = 0; k < 3; ++k) relative[k] = world[k] - (disp ? 0 : ucs.origin[k]);
    for (int i = 0; i < 3; ++i)
      result[i] = relative[0] * ucs.axis[i][0] + relative[1] * ucs.axis[i][1] + relative[2] * ucs.axis[i][2];
  } else {
    for (int k = 0; k < 3; ++k) result[k] = world[k];
  }
  return RTNORM;
}

namespace cadhost {

int runUcsCommand() {
  char option[133];
  int status = acedGetString(0, "\nEnter an option [Origin/X/Y/Z/World] <World>: ", option);
  if (status != RTNORM) return status;
  std::string choice = upperCase(kestrum::Trim(option));
  if (!choice.empty() && choice[0] == '_') choice.erase(0, 1);
  if (choice.empty() || choice == "W" || choice == "WORLD") {
    currentUcs() = Ucs();
    return RTNORM;
  }
  if (choice == "O" || choice == "ORIGIN") return askOrigin(currentUcs());
  if (choice != "X" && choice != "Y" && choice != "Z") {
    acutPrintf("\nUnknown UCS option \"%s\".\n", option);
    return RTERROR;
  }
  return askTurn(currentUcs(), choice[0] - 'X');
}

void forgetUcs(const AcDbDatabase* db) { ucsByDrawing().erase(db); }

}  // namespace cadhost
