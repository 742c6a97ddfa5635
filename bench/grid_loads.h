// What the benches of conditions on the grid-of-holes plate share: the add-in loaded into an
// in-process host with the plate in its drawing, and a pressure in face axes on one face.
#pragma once

#include <gp_Trsf.hxx>

#include <vector>

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeCoordSys.h"
#include "amg/CaeEngine.h"
#include "arx/acdocman.h"
#include "arx/brbrep.h"
#include "arx/dbdatabase.h"
#include "arx/hostcmds.h"
#include "arx/rxdlinkr.h"
#include "db/dbLbc.h"
#include "fea/CaeFunc.h"
#include "grid_plate.h"
#include "mcad/amiapp.h"
#include "mcad/amipart.h"
#include "topo/acTopoRef.h"
#include "util/acBrEnt.h"

namespace bench {

// Starts the host with the part modeller and the add-in and adds the plate to the drawing: its
// part entity in `part` and its faces; no faces when something failed.
inline std::vector<AcTopoRef*> startWithGridPlate(AcDbObjectId& part) {
  CaeEngine::ResetState();
  cadhost::startHost(true);
  if (!mcadLoadApiModule() || !acrxModuleAttach() ||
      !acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint))
    return {};
  AcDbDatabase* db = acDocManagerPtr()->curDocument()->database();
  part = mcadAddPart(db, "grid", gridPlateText(), gp_Trsf());
  if (part.isNull()) return {};
  AcBrBrep probe;
  probe.setSubentPath(AcDbFullSubentPath(part, kNullSubent));
  auto* body = static_cast<AcTopoRef*>(acTopoRefFromBrEntity(acCanonicalBrEntity(&probe)));
  std::vector<AcTopoRef*> faces;
  int flag = 0;
  for (CaeTopoRef* child = body->FirstChild(flag); child; child = body->NextChild(child, flag, flag))
    faces.push_back(static_cast<AcTopoRef*>(child));
  return faces;
}

// A unit pressure in face axes on `face`, in the current load set and bound to the face's key;
// the entity is still open (inside the caller's transaction).
inline CaepLbcEnt* addFacePressure(AcTopoRef* face, const AttLbcDescript& descriptor) {
  auto* axes = new CaeCoordSysFace(CaeTransform());
  axes->SetTopoRef(face);
  CaeFunc* function = dbConstantFunction(descriptor.type, descriptor, axes, CaeVector(0, 0, 1));
  auto* entity = new CaepLbcEnt(3, 1.0, &descriptor, face, function, axes, nullptr);
  entity->AddToCurrentCase();
  face->AddAttribute(entity);
  acBindObjectToKey(face->GetKey(), entity);
  return entity;
}

}  // namespace bench
