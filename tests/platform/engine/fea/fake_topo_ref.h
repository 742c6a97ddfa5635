// A topology reference for tests: a face (or a reference of the kind given) that keeps the
// attributes attached to it.
#pragma once

#include <algorithm>
#include <vector>

#include "topo_ref_stub.h"

// A topology reference whose geometry is the identity: evaluating, inverting and projecting hand
// back the given point as is, the first derivatives are the unit x and y directions, the second
// derivatives are zero and the parameter range is the unit square. Attached attributes are kept in
// order of attachment, and FirstAttribute ignores the type and index asked for and returns the
// earliest one still attached, or null when none is.
class FakeTopoRef : public kestrum::test::TopoRefStub {
 public:
  using TopoRefStub::TopoRefStub;
  // Raw pointers that are never deleted here, and the same attribute can be added more than once.
  std::vector<CaeAttrib*> attributes;

  void Feval(const CaeVector& params, CaeVector& point) override { point = params; }
  void Reval(const CaeVector& point, CaeVector& params) override { params = point; }
  void Project(const CaeVector& point, CaeVector& closest, CaeVector& params) override {
    closest = point;
    params = point;
  }
  void FirstDerivs(const CaeVector&, CaeVector& du, CaeVector& dv) override {
    du = {1, 0, 0};
    dv = {0, 1, 0};
  }
  void SecondDerivs(const CaeVector&, CaeVector& a, CaeVector& b, CaeVector& c) override { a = b = c = {}; }
  void AddAttribute(CaeAttrib* attribute) override { attributes.push_back(attribute); }
  // Only the first matching entry is erased, and false means the attribute was not attached.
  bool RemoveAttribute(CaeAttrib* attribute) override {
    auto found = std::find(attributes.begin(), attributes.end(), attribute);
    if (found == attributes.end()) return false;
    attributes.erase(found);
    return true;
  }
  CaeAttrib* FirstAttribute(CaeTypeId, int) override { return attributes.empty() ? nullptr : attributes.front(); }
  void ParamRange(CaeVector& lower, CaeVector& upper) override {
    lower = {0, 0, 0};
    upper = {1, 1, 0};
  }
};
