/*
 * Runs the modeller's host commands: PART loads a part or assembly file, PARAM lists or sets
 * parameters, PARTS summarises each part with its features and names, KEY describes the shape a
 * name resolves to, and ERASE removes a part. Each command needs the current database and returns
 * RTCAN without one. Parts are opened through withPart, which runs the given work and closes the
 * entity, and kernel failures arrive as KernelError, which the commands print before returning
 * RTERROR.
 */
#include "amicommands.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <filesystem>
#include <string>
#include <vector>

#include "arx/acdocman.h"
#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/adscodes.h"
#include "arx/hostcmds.h"
#include "current_database.h"
#include "kestrum/installed_tree.h"
#include "kestrum/text.h"
#include "mcad/amiparam.h"
#include "mcad/amipart.h"
#include "mcad/amipick.h"
#include "mcadkernel/error.h"
#include "mcadkernel/expression.h"
#include "mcadkernel/partfile.h"

namespace {

// Magnitudes under 1e-9 print as 0, so a rounding residue such as -1e-12 does not show as a tiny
// or negative number.
std::string fmt(double value) { return mcadkernel::formatNumber(std::abs(value) < 1e-9 ? 0.0 : value); }

std::string pointText(const gp_Pnt& p) { return "(" + fmt(p.X()) + ", " + fmt(p.Y()) + ", " + fmt(p.Z()) + ")"; }

// A typed answer; false when the user cancelled or gave nothing.
bool askText(const char* prompt, std::string& answer) {
  char buffer[4096] = {};
  int status = acedGetString(1, prompt, buffer, sizeof buffer);
  answer = buffer;
  // The answer is copied even when input failed; the returned flag treats a cancel and an empty
  // answer alike.
  return status == RTNORM && !answer.empty();
}

// The shipped parts: parts/ of the shipped data of the tree this library was loaded from.
std::filesystem::path shippedPartsFolder() {
  // The address of this static lies inside this library and is what ShippedDataFolderOf is given;
  // an empty result is passed on unchanged so callers can test for it.
  static const char libraryMark = 0;
  const std::filesystem::path data = kestrum::ShippedDataFolderOf(&libraryMark);
  return data.empty() ? data : data / "parts";
}

// A part file as typed, else from the shipped parts: "bracket", "bracket.part", "plate_and_bracket.asm".
std::filesystem::path findPartFile(const std::string& typed) {
  std::filesystem::path given(typed);
  // The typed path, relative to the current folder, wins; then the shipped folder is tried with no
  // extension, ".part" and ".asm" in that order, so "bracket" finds parts/bracket.part when no
  // plain file named bracket is there.
  if (std::filesystem::is_regular_file(given)) return given;
  const std::filesystem::path folder = shippedPartsFolder();
  if (folder.empty()) return {};
  std::filesystem::path shipped = folder / typed;
  for (const char* extension : {"", ".part", ".asm"}) {
    std::filesystem::path candidate = shipped;
    candidate += extension;
    if (std::filesystem::is_regular_file(candidate)) return candidate;
  }
  return {};
}

template <class Work>
void withPart(AcDbObjectId id, AcDb::OpenMode mode, Work work) {
  AmiPartEntity* entity = nullptr;
  // An entity that cannot be opened is skipped without a message; otherwise it is closed after the
  // work.
  if (acdbOpenObject(entity, id, mode) != Acad::eOk) return;
  work(*entity);
  entity->close();
}

std::size_t countOf(const TopoDS_Shape* solid, TopAbs_ShapeEnum type) {
  // A null solid counts as zero; the index map counts each shared subshape once.
  if (!solid) return 0;
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(*solid, type, map);
  return static_cast<std::size_t>(map.Extent());
}

void printPartSummary(const AmiPartEntity& entity) {
  const TopoDS_Shape* solid = entity.brepShape();
  acutPrintf("\nPart %s: %zu faces, %zu edges, %zu vertices\n", entity.componentName().c_str(),
             countOf(solid, TopAbs_FACE), countOf(solid, TopAbs_EDGE), countOf(solid, TopAbs_VERTEX));
}

int partCommand() {
  AcDbDatabase* db = currentDatabase();
  std::string typed;
  if (!db || !askText("\nPart or assembly file: ", typed)) return RTCAN;
  std::filesystem::path file = findPartFile(typed);
  std::error_code error;
  // No file was found yet something exists at the typed path, so its reason is printed instead of
  // "No part file"; the error_code overload keeps exists from throwing.
  if (file.empty() && std::filesystem::exists(typed, error)) {  // a folder, a named pipe: said what it is
    acutPrintf("\nCannot read the part file %s: %s.\n", typed.c_str(), kestrum::NotAFileReason(typed).c_str());
    return RTERROR;
  }
  if (file.empty()) {
    acutPrintf("\nNo part file %s (looked in the current folder and %s).\n", typed.c_str(),
               shippedPartsFolder().string().c_str());
    return RTERROR;
  }
  try {
    // Every part the file adds gets a summary line; a KernelError is printed with "Nothing was
    // added."
    for (AcDbObjectId id : mcadLoadPartFile(db, file.string()))
      withPart(id, AcDb::kForRead, [](AmiPartEntity& entity) { printPartSummary(entity); });
  } catch (const mcadkernel::KernelError& error) {
    acutPrintf("\n%s\nNothing was added.\n", error.what());
    return RTERROR;
  }
  return RTNORM;
}

// Erases the part of that name with its solid (one undo step): what sits on its faces, edges and
// vertices goes with it and comes back when UNDO brings the part back.
int eraseCommand() {
  AcDbDatabase* db = currentDatabase();
  std::string name;
  if (!db || !askText("\nPart to erase: ", name)) return RTCAN;
  AcDbObjectId id = mcadFindComponent(db, name);
  if (id.isNull()) {
    acutPrintf("\nNo part named %s. Nothing was erased.\n", name.c_str());
    return RTERROR;
  }
  AmiPartEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk) {
    acutPrintf("\nPart %s cannot be changed now. Nothing was erased.\n", name.c_str());
    return RTERROR;
  }
  // The status is kept so the entity is closed before either outcome is reported.
  const Acad::ErrorStatus status = entity->erase();
  entity->close();
  if (status != Acad::eOk) {
    acutPrintf("\nPart %s cannot be erased. Nothing was erased.\n", name.c_str());
    return RTERROR;
  }
  acutPrintf("\nPart %s erased.\n", name.c_str());
  return RTNORM;
}

void listParameters(AcDbDatabase* db) {
  // Designer parameters come first, then each part's; a part without a built model prints its
  // build error instead.
  if (const mcadkernel::ParameterSet* globals = mcadGlobals(db))
    for (const std::string& name : globals->names())
      acutPrintf("\n  Designer %s = %s (%s)", name.c_str(), fmt(globals->value(name)).c_str(),
                 globals->expressionText(name).c_str());
  for (AcDbObjectId id : mcadPartIds(db)) {
    withPart(id, AcDb::kForRead, [](AmiPartEntity& entity) {
      const mcadkernel::Part* part = entity.part();
      if (!part) {
        acutPrintf("\n  %s: cannot be built: %s", entity.componentName().c_str(), entity.buildError().c_str());
        return;
      }
      for (const std::string& name : part->parameters().names())
        acutPrintf("\n  %s/%s = %s (%s)", entity.componentName().c_str(), name.c_str(),
                   fmt(part->parameters().value(name)).c_str(), part->parameters().expressionText(name).c_str());
    });
  }
  acutPrintf("\n");
}

// Sets "component/Name" or a global "Name"; prints what was regenerated or why nothing changed.
int setParameter(AcDbDatabase* db, const std::string& name, double value) {
  // The first slash splits component from parameter: "bracket/Width" sets Width on part bracket,
  // while a name with no slash goes to mcadSetGlobal.
  std::size_t slash = name.find('/');
  try {
    if (slash == std::string::npos) {
      mcadSetGlobal(db, name, value);
      acutPrintf("\nDesigner %s = %s: parts regenerated.\n", name.c_str(), fmt(value).c_str());
      return RTNORM;
    }
    AcDbObjectId id = mcadFindComponent(db, name.substr(0, slash));
    if (id.isNull()) throw mcadkernel::KernelError("No part named " + name.substr(0, slash) + ".");
    std::string error;
    // Tried on a copy first, so that a refused value leaves no change in the undo history.
    withPart(id, AcDb::kForRead, [&](AmiPartEntity& entity) {
      try {
        // A refused value throws from this separately read part, so the write below runs only once
        // the value has been accepted.
        mcadkernel::readPart(entity.definition(), entity.componentName(), mcadGlobals(db))
            ->setParameterValue(name.substr(slash + 1), value);
      } catch (const mcadkernel::KernelError& refused) {
        error = refused.what();
      }
    });
    // Errors caught inside the lambdas are rethrown here so the outer handler prints them with
    // "The parameter was not changed."
    if (!error.empty()) throw mcadkernel::KernelError(error);
    withPart(id, AcDb::kForWrite, [&](AmiPartEntity& entity) {
      try {
        entity.setParameterValue(name.substr(slash + 1), value);
      } catch (const mcadkernel::KernelError& refused) {
        error = refused.what();
      }
    });
    if (!error.empty()) throw mcadkernel::KernelError(error);
    acutPrintf("\n%s = %s: part %s regenerated.\n", name.c_str(), fmt(value).c_str(), name.substr(0, slash).c_str());
    return RTNORM;
  } catch (const mcadkernel::KernelError& error) {
    acutPrintf("\n%s\nThe parameter was not changed.\n", error.what());
    return RTERROR;
  }
}

int paramCommand() {
  AcDbDatabase* db = currentDatabase();
  std::string choice;
  if (!db) return RTCAN;
  // A cancel or empty answer selects List, the default shown in the prompt.
  if (!askText("\nList/Set <List>: ", choice)) choice = "List";
  if (choice == "List" || choice == "list" || choice == "L" || choice == "l") {
    listParameters(db);
    return RTNORM;
  }
  if (choice != "Set" && choice != "set" && choice != "S" && choice != "s") {
    acutPrintf("\nAnswer List or Set.\n");
    return RTERROR;
  }
  std::string name;
  if (!askText("\nParameter (part/name or global name): ", name)) return RTCAN;
  ads_real value = 0.0;
  int status = acedGetReal("\nNew value: ", &value);
  // A cancelled value returns RTCAN; any other failed input becomes RTERROR.
  if (status != RTNORM) return status == RTCAN ? RTCAN : RTERROR;
  return setParameter(db, name, value);
}

void printKeysOfKind(const AmiPartEntity& entity, const char* kind, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    acutPrintf("\n    %s %s/%s", kind, entity.componentName().c_str(), name.c_str());
}

int partsCommand() {
  AcDbDatabase* db = currentDatabase();
  if (!db) return RTCAN;
  std::vector<AcDbObjectId> ids = mcadPartIds(db);
  acutPrintf("\nParts in the drawing: %zu\n", ids.size());
  for (AcDbObjectId id : ids) {
    withPart(id, AcDb::kForRead, [](AmiPartEntity& entity) {
      printPartSummary(entity);
      const mcadkernel::Part* part = entity.part();
      // A part without a built model shows only its summary line.
      if (!part) return;
      for (const mcadkernel::Feature& feature : part->features())
        acutPrintf("  feature %s %s\n", feature.name.c_str(), mcadkernel::featureKeyword(feature));
      acutPrintf("  keys:");
      printKeysOfKind(entity, "face", part->faceNames());
      printKeysOfKind(entity, "edge", part->edgeNames());
      printKeysOfKind(entity, "vertex", part->vertexNames());
      acutPrintf("\n");
    });
  }
  return RTNORM;
}

std::string describe(const TopoDS_Shape& shape) {
  GProp_GProps props;
  switch (shape.ShapeType()) {
    case TopAbs_FACE: {
      BRepGProp::SurfaceProperties(shape, props);
      BRepAdaptor_Surface surface(TopoDS::Face(shape));
      // Only planes and cylinders are named; every other surface type is reported as "surface".
      std::string kind = surface.GetType() == GeomAbs_Plane      ? "plane"
                         : surface.GetType() == GeomAbs_Cylinder ? "cylinder"
                                                                 : "surface";
      if (surface.GetType() == GeomAbs_Cylinder) kind += " radius " + fmt(surface.Cylinder().Radius());
      // Area and centre come from the face's surface properties: a 10 by 20 planar face reports
      // area 200.
      return "face, " + kind + ", area " + fmt(props.Mass()) + ", centre " + pointText(props.CentreOfMass());
    }
    case TopAbs_EDGE:
      BRepGProp::LinearProperties(shape, props);
      return "edge, length " + fmt(props.Mass()) + ", centre " + pointText(props.CentreOfMass());
    case TopAbs_VERTEX: return "vertex at " + pointText(BRep_Tool::Pnt(TopoDS::Vertex(shape)));
    // Any other shape type, such as a solid or compound, is described by its volume.
    default: BRepGProp::VolumeProperties(shape, props); return "body, volume " + fmt(props.Mass());
  }
}

int keyCommand() {
  std::string name;
  if (!currentDatabase() || !askText("\nKey name: ", name)) return RTCAN;
  AmiPickObj pick;
  std::string why;
  // A name with no slash is looked up as a body key, any other with kAnyKey.
  Ami::KeyType kind = name.find('/') == std::string::npos ? Ami::kBodyKey : Ami::kAnyKey;
  if (amiPickByName(name, kind, pick, why) != Ami::eOk) {
    acutPrintf("\n%s: stale. %s\n", name.c_str(), why.c_str());
    return RTNORM;
  }
  AmiKey* key = nullptr;
  amiGetKeyFromPick(pick, key);
  TopoDS_Shape shape;
  if (amiGetShapeFromKey(key, shape) == Ami::eOk)
    acutPrintf("\n%s: %s\n", name.c_str(), describe(shape).c_str());
  else
    acutPrintf("\n%s: stale.\n", name.c_str());
  // The key is released only when one was set; a null key makes amiGetShapeFromKey return an
  // error, printed as stale.
  if (key) key->release();
  return RTNORM;
}

}  // namespace

// Every command is registered for document context, and each returns an RT status code to the
// host.
void mcadRegisterPartCommands() {
  using cadhost::CommandContext;
  cadhost::addHostCommand("PART", CommandContext::kDocument, partCommand);
  cadhost::addHostCommand("PARAM", CommandContext::kDocument, paramCommand);
  cadhost::addHostCommand("PARTS", CommandContext::kDocument, partsCommand);
  cadhost::addHostCommand("KEY", CommandContext::kDocument, keyCommand);
  cadhost::addHostCommand("ERASE", CommandContext::kDocument, eraseCommand);
}
