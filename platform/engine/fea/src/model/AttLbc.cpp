/*
 * Defines loads and boundary conditions. AttBaseLbc keeps a condition's descriptor, a value
 * function and a coordinate system it takes ownership of, six free-component flags, the case it
 * joined, and a list of nodal conditions (AttFlbc). The subclasses add a topology reference or
 * plain scalar values. A value at a point comes from the function in local axes and is turned to
 * global axes by the coordinate system. Joining a case both lists the condition in that case and
 * records the case in case_. The current case is the one the current AnlControl reports for the
 * descriptor's kind.
 */
#include "fea/AttLbc.h"

#include "amg/CaeCoordSys.h"
#include "amg/CaeMsgCall.h"
#include "fea/AnlControl.h"
#include "fea/AttLbcCase.h"
#include "fea/CaeElem.h"
#include "fea/CaeFunc.h"

CAE_DEFINE_TYPE_INFO(AttBaseLbc)
CAE_DEFINE_TYPE_INFO(AttLbc, AttBaseLbc, CaeAttrib)
CAE_DEFINE_TYPE_INFO(AttModelLbc, AttBaseLbc)
CAE_DEFINE_TYPE_INFO(AttLbcConv, AttBaseLbc, CaeAttrib)
CAE_DEFINE_TYPE_INFO(AttLbcHgen, AttBaseLbc, CaeAttrib)
CAE_DEFINE_TYPE_INFO(AttModelTemp, AttBaseLbc, CaeAttrib)

AttFlbc::AttFlbc(CaeNode* node, const AttFlbcDescript* descript, AttBaseLbc* owner, const CaeVector& value,
                 const AttLbcComponents& components, const CaeCoordSys* coordSys)
    : node_(node),
      nodeId_(node ? node->Id() : 0),
      nodeSerial_(node ? node->Serial() : 0),
      descript_(descript),
      owner_(owner),
      value_(value),
      components_(components) {
  // Copies the node's id and serial now, so IsOn can tell this node from another one later
  // allocated at the same address. A nodal condition is given no coordinate system.
  CAE_CHECK(coordSys == nullptr);
}

// Matches only the same object that still carries the serial recorded at construction.
bool AttFlbc::IsOn(const CaeNode& live) const { return &live == node_ && live.Serial() == nodeSerial_; }

// Used by the scalar conditions below, which keep their own values and get no function or
// coordinate system.
AttBaseLbc::AttBaseLbc(const AttLbcDescript* descriptor, int scratch) : descriptor_(descriptor), scratch_(scratch) {}

AttBaseLbc::AttBaseLbc(const AttLbcDescript* descriptor, CaeFunc* function, CaeCoordSys* coordSys,
                       const AttLbcComponents* components)
    : descriptor_(descriptor), function_(function), coordSys_(coordSys) {
  if (components) components_ = *components;
}

AttBaseLbc::~AttBaseLbc() = default;

void AttBaseLbc::SetCoordSys(CaeCoordSys* coordSys) {
  // Skips the reset when the pointer is the one already held; resetting to it would free the
  // object that is still in use.
  if (coordSys != coordSys_.get()) coordSys_.reset(coordSys);
}

// out must have room for six ints.
void AttBaseLbc::FreeComponents(int out[6]) const {
  for (int i = 0; i < 6; ++i) out[i] = components_.flag[i];
}

void AttBaseLbc::SetFreeComponents(const int flags[6]) {
  for (int i = 0; i < 6; ++i) components_.flag[i] = flags[i];
}

void AttBaseLbc::SetFunction(CaeFunc* function) {
  if (function != function_.get()) function_.reset(function);
}

CaeVector AttBaseLbc::EvaluateVecAtPointLocal(const CaeVector& point) const {
  return function_ ? function_->EvaluateVecAtPointLocal(point) : CaeVector();
}

CaeVector AttBaseLbc::EvaluateVecAtPoint(const CaeVector& point) const {
  CaeVector value = EvaluateVecAtPointLocal(point);
  // With a coordinate system the local value is converted to global axes at that point. Without
  // one, the value is taken as global already.
  if (coordSys_) coordSys_->VectorsToGlobal(1, &point, &value);
  return value;
}

double AttBaseLbc::PressureAt(const CaeVector& point) const {
  // On a face coordinate system the pressure is the third local component. Otherwise it is the
  // first component of the global vector.
  if (dynamic_cast<const CaeCoordSysFace*>(coordSys_.get())) return EvaluateVecAtPointLocal(point)[2];
  return EvaluateVecAtPoint(point)[0];
}

AttFlbc* AttBaseLbc::FirstFlbc() {
  flbcCursor_ = 0;
  return flbcs_.empty() ? nullptr : flbcs_.front().get();
}

AttFlbc* AttBaseLbc::NextFlbc() {
  // Past the last entry the cursor is parked at size, so further calls keep answering null until
  // FirstFlbc restarts the walk.
  if (flbcCursor_ + 1 >= flbcs_.size()) {
    flbcCursor_ = flbcs_.size();
    return nullptr;
  }
  return flbcs_[++flbcCursor_].get();
}

void AttBaseLbc::AddFlbc(AttFlbc* flbc) {
  CAE_CHECK(flbc);
  flbcs_.emplace_back(flbc);
}

void AttBaseLbc::ClearFlbcs() {
  flbcs_.clear();
  flbcCursor_ = 0;
}

AttLbcCase* AttBaseLbc::Case() { return case_; }

void AttBaseLbc::AddToCase(AttLbcCase* set) {
  CAE_CHECK(set);
  // The case lists a condition only once (AppendOnce), while case_ remembers only the last case
  // the condition joined.
  set->AddLbc(this);
  case_ = set;
}

void AttBaseLbc::AddToCurrentCase() {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control || !descriptor_) return;
  // Does nothing when no control is current, the condition has no descriptor, or no case of its
  // kind is current.
  if (AttLbcCase* set = control->GetCurrentLbcCase(descriptor_->kind)) AddToCase(set);
}

int AttBaseLbc::IsInCurrentCase() {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control || !descriptor_ || !case_) return 0;
  // Answers 1 only when the recorded case is the one the current control holds for this
  // condition's kind.
  return control->GetCurrentLbcCase(descriptor_->kind) == case_ ? 1 : 0;
}

AttLbc::AttLbc(const AttLbcDescript* descriptor, CaeTopoRef* ref, CaeFunc* function, CaeCoordSys* coordSys,
               const AttLbcComponents* components)
    : AttBaseLbc(descriptor, function, coordSys, components), CaeAttrib(ref) {}

AttModelLbc::AttModelLbc(const AttLbcDescript* descriptor, CaeFunc* function, CaeCoordSys* coordSys,
                         const AttLbcComponents* components)
    : AttBaseLbc(descriptor, function, coordSys, components) {}

AttTableTempValue* AttTempTable::First() {
  cursor_ = 0;
  return rows_.empty() ? nullptr : &rows_.front();
}

AttTableTempValue* AttTempTable::Next() {
  // Mirrors NextFlbc: the cursor parks at size after the last row, and null is answered until
  // First restarts.
  if (cursor_ + 1 >= rows_.size()) {
    cursor_ = rows_.size();
    return nullptr;
  }
  return &rows_[++cursor_];
}

AttLbcConv::AttLbcConv(const AttLbcDescript* descriptor, CaeTopoRef* ref, double filmCoefficient,
                       double ambientTemperature)
    : AttBaseLbc(descriptor, 0), CaeAttrib(ref), film_(filmCoefficient), ambient_(ambientTemperature) {}

AttLbcHgen::AttLbcHgen(const AttLbcDescript* descriptor, CaeTopoRef* ref, double heatGeneration)
    : AttBaseLbc(descriptor, 0), CaeAttrib(ref), value_(heatGeneration) {}

AttModelTemp::AttModelTemp(const AttLbcDescript* descriptor, CaeTopoRef* ref, double modelTemperature,
                           double referenceTemperature)
    : AttBaseLbc(descriptor, 0), CaeAttrib(ref), model_(modelTemperature), reference_(referenceTemperature) {}
