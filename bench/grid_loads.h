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

// Starts the host with the part modeller and the add-in and adds the plate to the drawing; its
// part entity, null when something failed.
inline AcDbObjectId startWithGridPlate() {
  CaeEngine::ResetState();
  cadhost::startHost(true);
  if (!mcadLoadApiModule() || !acrxModuleAttach() ||
      !acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint))
    return AcDbObjectId();
  return mcadAddPart(acDocManagerPtr()->curDocument()->database(), "grid", gridPlateText(), gp_Trsf());
}

// The faces of the part as they are now (a change to the part entity makes new ones).
inline std::vector<AcTopoRef*> facesOf(AcDbObjectId part) {
  AcBrBrep probe;
  probe.setSubentPath(AcDbFullSubentPath(part, kNullSubent));
  auto* body = static_cast<AcTopoRef*>(acTopoRefFromBrEntity(acCanonicalBrEntity(&probe)));
  std::vector<AcTopoRef*> faces;
  int flag = 0;
  for (CaeTopoRef* child = body->FirstChild(flag); child; child = body->NextChild(child, flag, flag))
    faces.push_back(static_cast<AcTopoRef*>(child));
  return faces;
}

// A unit pressure in face axes on `face`, in the current load set; not yet on the face.
inline CaepLbcEnt* newFacePressure(AcTopoRef* face, const AttLbcDescript& descriptor) {
  auto* axes = new CaeCoordSysFace(CaeTransform());
  axes->SetTopoRef(face);
  CaeFunc* function = dbConstantFunction(descriptor.type, descriptor, axes, CaeVector(0, 0, 1));
  auto* entity = new CaepLbcEnt(3, 1.0, &descriptor, face, function, axes, nullptr);
  entity->AddToCurrentCase();
  return entity;
}

// Puts the condition on its face and binds it to the face's key; it stays open.
inline void putOnFace(AcTopoRef* face, CaepLbcEnt* entity) {
  face->AddAttribute(entity);
  acBindObjectToKey(face->GetKey(), entity);
}

}  // namespace bench
