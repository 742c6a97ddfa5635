// Test bench of the optimisation setup dialogs: a drawing with a stress analysis model and a
// current optimisation model, and a CAD that records the design constraints it is asked to file.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadInterface/CadResources.h"
#include "explorer_fixture.h"
#include "fea/AnlResltCase.h"
#include "fea/OptModel.h"

namespace uistest {

// A picked face stand-in: the commands only hand it on.
inline int faceStandIn = 0;
inline AcBrEntity* const kFace = reinterpret_cast<AcBrEntity*>(&faceStandIn);
inline constexpr int kFaceKind = 2;

// What the CAD was asked to file.
struct FiledConstraint {
  std::string name;
  int response = -1;
  int mode = 0;
  int components = 0;
  double lower = 0.0, upper = 0.0;
  int generic = -1;
  std::string cases;  // "S1|M1"
  AcBrEntity* geometry = nullptr;
  int colour = 0;
  OptConstraint* replaced = nullptr;
};

// The filed constraint's name, response, mode, bounds, result sets and geometry are the expected ones.
inline void ExpectFiled(const FiledConstraint& got, const FiledConstraint& expected) {
  EXPECT_EQ(got.name, expected.name);
  EXPECT_EQ(got.response, expected.response);
  EXPECT_EQ(got.mode, expected.mode);
  EXPECT_DOUBLE_EQ(got.lower, expected.lower);
  EXPECT_DOUBLE_EQ(got.upper, expected.upper);
  EXPECT_EQ(got.cases, expected.cases);
  EXPECT_EQ(got.geometry, expected.geometry);
}

// Picks of a face answer the stand-in; a parked pick answers `pickResult` (none: cancelled).
// New constraints are filed in their model, so that the next name counts them; result sets are
// copied into the model they are added to.
class ConstraintCad : public ExplorerCad {
 public:
  AcBrEntity* PickEntity(int kind) override { return kind == kFaceKind ? kFace : nullptr; }
  TopologyKind GetTopologyKind(AcBrEntity* entity) override {
    return entity == kFace ? TopologyKind::Face : TopologyKind::None;
  }
  AcBrEntity* GetBrepOfAttribute(CaeAttrib*) override { return ownGeometry; }
  bool IsRequestPending() override { return pending; }
  int GetCommandResult(AcBrEntity** result, bool* cancelled) override {
    pending = false;
    *result = pickResult;
    *cancelled = pickResult == nullptr;
    return 1;
  }
  OptConstraint* CreateOptConstraint(OptFunction* definition, AcBrEntity* entity, double, int colour) override {
    Record(*dynamic_cast<OptConstraint*>(definition), entity, colour, nullptr);
    kept.push_back(std::make_unique<OptConstraint>(1));
    definition->Owner()->AddConstraint(kept.back().get());
    return kept.back().get();
  }
  void UpdateOptConstraint(OptConstraint* old, OptFunction* definition, AcBrEntity* entity, double,
                           int colour) override {
    Record(*dynamic_cast<OptConstraint*>(definition), entity, colour, old);
  }
  AnlResltCase* AddAnalysisResultCase(OptModel* model, AnlResltCase* from) override {
    sets.push_back(std::make_unique<AnlResltCase>(from->Name(), 0));
    sets.back()->Type(from->Type());
    model->AddAnlResultCase(sets.back().get());
    setsAddedTo.push_back(model);
    return sets.back().get();
  }

  std::vector<FiledConstraint> filed;
  std::vector<std::unique_ptr<OptConstraint>> kept;
  std::vector<std::unique_ptr<AnlResltCase>> sets;
  std::vector<OptModel*> setsAddedTo;
  AcBrEntity* ownGeometry = nullptr;
  AcBrEntity* pickResult = nullptr;
  bool pending = false;

 private:
  void Record(OptConstraint& c, AcBrEntity* entity, int colour, OptConstraint* old) {
    FiledConstraint f;
    f.name = c.Name().Text();
    f.response = c.ResponseType();
    f.mode = c.ModeNumber();
    f.components = c.Components();
    c.Bounds(f.lower, f.upper);
    f.generic = c.GenericIVal();
    for (AnlResltCase* rc = c.Owner()->FirstAnlResultCase(0); rc; rc = c.Owner()->NextAnlResultCase())
      if (c.InResultCase(rc)) f.cases += (f.cases.empty() ? "" : "|") + std::string(rc->Name().Text());
    f.geometry = entity;
    f.colour = colour;
    f.replaced = old;
    filed.push_back(f);
  }
};

// The resources switched in, a stress analysis model `analysis` with a current load and restraint
// case, and a new optimisation model `optimisation` made current (`opt`).
class OptModelTest : public ExplorerTest {
 protected:
  void SetUpModels(const char* analysis, const char* optimisation) {
    resources_.emplace(1);
    control.SetCurrentLoadCase(control.NewLoadCase("Loads"));
    control.SetCurrentRestraintCase(control.NewRestraintCase("Fixed"));
    control.SetCurrentAnlModel(control.NewAnlModel(analysis, AnlStress));
    opt = control.NewOptModel(CaeString(optimisation));
    control.SetCurrentOptModel(opt);
  }
  void TearDown() override {
    resources_.reset();
    ExplorerTest::TearDown();
  }

  std::optional<ResourceSetter> resources_;
  OptModel* opt = nullptr;
};

}  // namespace uistest
