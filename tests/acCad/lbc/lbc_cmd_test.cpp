// Creating, editing and replacing conditions through the CAD interface on the sample plate: the
// pick-kind prompt, creation by pick and with geometry, set membership and the current mark of
// edits, the input that is refused, and the colour and scale answers.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "CadInterface/AcCadInterface.h"
#include "amg/CaeCoordSys.h"
#include "amg/CaeExcept.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbtrans.h"
#include "arx/hostinput.h"
#include "cadInterface/CadTransactionScope.h"
#include "db/dbBaseLbc.h"
#include "db/dbLbcSet.h"
#include "db/dbOpen.h"
#include "fea/AnlControl.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "lbc/acLbcCmd.h"
#include "lbc_deck_fixture.h"
#include "topo/acTopoRef.h"

namespace lbctest {
namespace {

// Condition types are built from their codes, so the tests compare against the same numbers the
// interface looks up.
constexpr AttType kPressure = ToAttType(AttCode::Pressure);
constexpr AttType kConvection = ToAttType(AttCode::FaceConvection);
constexpr AttType kHeatGeneration = ToAttType(AttCode::VolumetricHeatFlow);
// Between the pin (25) and the moment (29): a number no condition type has.
constexpr AttType kNoConditionType = 27;

// The refusal cases feed these values in to see that values which are not finite are rejected.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Owns the temperature table rows that tests make with new, and deletes each one when the list is
// emptied.
class TempRows : public CaeList<AttTableTempValue> {
 public:
  // The base's destructor cannot reach DeleteItem: the rows go here.
  ~TempRows() override { RemoveAll(); }

 protected:
  void DeleteItem(AttTableTempValue* item) override { delete item; }
};

// Each test starts with the "Plate" stress model and current "Loads" and "Fixed" sets made in one
// command. The printed text is cleared afterwards so that setup output cannot satisfy or spoil a
// test's search for a message.
class LbcCmdTest : public DeckFixture {
 protected:
  void SetUp() override {
    DeckFixture::SetUp();
    asCommand([&] {
      cad().SelectOrCreateModel("Plate", AnlStress);
      cad().SelectOrCreateLoadCase("Loads");
      cad().SelectOrCreateRestraintCase("Fixed");
    });
    cadhost::clearPrintedText();
  }

  static CadInterface& cad() { return *CadInterface::GetCurrent(); }
  static AnlControl& control() { return *AnlControl::GetCurrent(); }

  // Both helpers use dynamic_cast, so they give null if the current case is not a set object.
  static CaepLbcSetObj* loads() { return dynamic_cast<CaepLbcSetObj*>(control().CurrentLoadCase()); }
  static CaepLbcSetObj* restraints() { return dynamic_cast<CaepLbcSetObj*>(control().CurrentRestraintCase()); }
  // Counts the set's conditions with CountLbcs(0) inside a command; the tests use it for
  // conditions still alive, since an erased or refused one is not expected in the count.
  static int live(CaepLbcSetObj* set) {
    int count = 0;
    asCommand([&] { count = set->CountLbcs(0); });
    return count;
  }

  // Gives the boundary-representation entity of a named topology of the sample plate, so a
  // condition can be made on it without a pick.
  AcBrEntity* entityOf(Ami::KeyType type, const char* name) {
    return TopoTest::refOf(plate, type, name)->GetBrEntity();
  }
  // A pressure on the top face, with geometry; 1 when made.
  int pressure(CaeString name = CaeString("Pressure"), const CaeCoordSys* axes = nullptr, double p = 2.0) {
    // Colour 3 and symbol scale 10 go with a pressure whose first value component is p on the top
    // face. The result is what CreateLbc returns, 1 when a condition was made.
    int flags[6] = {0, 0, 0, 0, 0, 0};
    double value[3] = {p, 0, 0};
    int made = 0;
    asCommand([&] {
      made = cad().CreateLbc(name, 3, 10.0, kPressure, flags, value, const_cast<CaeCoordSys*>(axes),
                             entityOf(Ami::kFaceKey, "plate/top"));
    });
    return made;
  }
};

// When only one kind is allowed it is returned with no prompt. Otherwise the prompt lists the
// allowed kinds from 3 down to 0, and answers that are not numbers or fall outside 0..3 are asked
// again. "3" is taken even when vertices are not offered. Escape or end of input returns 0 with
// kind -1.
TEST_F(LbcCmdTest, PickKindPromptOffersTheAllowedKindsAndEndsOnEscape) {
  struct Case {
    const char* name;
    int v, e, f, o;
    const char* answers;  // queued lines; empty: none
    int result;
    int kind;
    const char* prompt;  // empty: no prompt expected
  } cases[] = {
      {"face only", 0, 0, 1, 0, "", 1, 1, ""},
      {"vertex only", 1, 0, 0, 0, "", 1, 3, ""},
      {"object only", 0, 0, 0, 1, "", 1, 0, ""},
      {"edge and face", 0, 1, 1, 0, "1", 1, 1, "Enter Pick Type (2 = edge, 1 = face, ): "},
      {"a vertex though not offered", 0, 1, 1, 0, "3", 1, 3, "Enter Pick Type (2 = edge, 1 = face, ): "},
      {"all four, bad answers first", 1, 1, 1, 1, "7\nabc\n-1\n0", 1, 0,
       "Enter Pick Type (3 = vertex, 2 = edge, 1 = face, 0 = object, ): "},
      {"escape", 1, 0, 1, 0, "^[", 0, -1, "Enter Pick Type (3 = vertex, 1 = face, ): "},
      {"end of input", 1, 1, 0, 0, "", 0, -1, "Enter Pick Type (3 = vertex, 2 = edge, ): "},
  };
  // Input and output are cleared for each case so that queued answers or prompts from one case
  // cannot be seen by the next.
  for (const Case& c : cases) {
    cadhost::clearInput();
    cadhost::clearPrintedText();
    if (*c.answers) cadhost::queueText(c.answers);
    // The starting value 99 shows that the kind is written on every outcome, including -1 when the
    // prompt is ended.
    int kind = 99;
    EXPECT_EQ(acAskPickType(c.v, c.e, c.f, c.o, &kind), c.result) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    if (*c.prompt)
      EXPECT_NE(cadhost::printedText().find(c.prompt), std::string::npos) << c.name << ": " << cadhost::printedText();
    else
      EXPECT_EQ(cadhost::printedText().find("Enter Pick Type"), std::string::npos) << c.name;
  }
  int kind = 0;
  // With no kind allowed there is nothing to ask for, and the call throws.
  EXPECT_THROW(acAskPickType(0, 0, 0, 0, &kind), CaeExcept);
}

// Without a geometry argument the queued point "150,20,10" answers the pick on the top face. The
// condition goes to the current load set on the "CAE_LBC" layer with the given colour and scale,
// and it is bound to the face both through its topology reference and through its face axes.
TEST_F(LbcCmdTest, APickedPressureJoinsTheCurrentLoadSetOnItsFace) {
  CaeCoordSysFace* axes = new CaeCoordSysFace();
  int flags[6] = {0, 0, 0, 0, 0, 0};
  double value[3] = {0, 0, 2};
  cadhost::queueText("150,20,10");
  int made = 0;
  // Values are read back in the condition's local axes, so the value (0, 0, 2) given here is
  // expected back unchanged.
  asCommand(
      [&] { made = cad().CreateLbc(CaeString("Top pressure"), 3, 10.0, kPressure, flags, value, axes, nullptr); });
  delete axes;  // the caller's own: the condition keeps a copy
  ASSERT_EQ(made, 1) << cadhost::printedText();
  ASSERT_EQ(live(loads()), 1);
  AcTopoRef* top = TopoTest::refOf(plate, Ami::kFaceKey, "plate/top");
  asCommand([&] {
    AttBaseLbc* condition = loads()->LiveLbc(1);
    auto* entity = dynamic_cast<CaepBaseLbcEnt*>(condition);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->layer(), "CAE_LBC");
    EXPECT_EQ(entity->colorIndex(), 3);
    EXPECT_EQ(entity->Scale(), 10.0);
    EXPECT_EQ(condition->Name(), CaeString("Top pressure"));
    EXPECT_TRUE(condition->IsMarkedAsCurrent());
    auto* lbc = dynamic_cast<AttLbc*>(condition);
    ASSERT_NE(lbc, nullptr);
    EXPECT_EQ(lbc->GetTopoRef(), top);
    EXPECT_EQ(entity->TopoKey(), top->GetKey());
    EXPECT_TRUE(top->GetKey()->hasBoundObject());
    auto* face = dynamic_cast<CaeCoordSysFace*>(condition->CoordSys());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetTopoRef(), top);
    EXPECT_EQ(condition->EvaluateVecAtPointLocal(CaeVector()), CaeVector(0, 0, 2));
  });

  // Without axes the condition is in global axes.
  ASSERT_EQ(pressure(CaeString("Global")), 1);
  asCommand([&] { EXPECT_EQ(loads()->LiveLbc(2)->CoordSys(), nullptr); });
}

// Ending the pick, either by escape or by running out of input, makes no condition and prints no
// "General Error", for both CreateLbc and CreateConvection.
TEST_F(LbcCmdTest, EndingThePickMakesNothingAndSaysNothing) {
  int flags[6] = {0, 0, 0, 0, 0, 0};
  double value[3] = {1, 0, 0};
  TempRows rows;
  // "^[" queues an escape; the empty string queues nothing, so the pick meets the end of input.
  for (const char* ending : {"^[", ""}) {
    cadhost::clearInput();
    if (*ending) cadhost::queueText(ending);
    cadhost::clearPrintedText();
    int made = -1;
    asCommand([&] {
      made =
          cad().CreateLbc(CaeString("None"), 3, 1.0, ToAttType(AttCode::VertexForce), flags, value, nullptr, nullptr);
    });
    EXPECT_EQ(made, 0);
    asCommand([&] {
      made = cad().CreateConvection({.name = CaeString("None"),
                                     .colour = 3,
                                     .conditionType = kConvection,
                                     .filmCoefficient = 10,
                                     .ambientTemperature = 290},
                                    rows, nullptr);
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(cadhost::printedText().find("General Error"), std::string::npos);
  }
  EXPECT_EQ(live(loads()), 0);
}

// Each refusal returns 0 and prints a message containing the expected words, and no set gains a
// condition. The limits checked are finiteness, a magnitude of at most 1e12 in SI units, names of
// at most 255 characters, a positive finite scale, colours 0..256, and types each creator accepts.
TEST_F(LbcCmdTest, RefusedInputIsReportedAndMakesNothing) {
  int flags[6] = {0, 0, 0, 0, 0, 0};
  TempRows rows;
  TempRows badRows;
  badRows.Append(new AttTableTempValue(300, kNaN));
  AcBrEntity* top = entityOf(Ami::kFaceKey, "plate/top");
  AcBrEntity* body = bodyOf(plate)->GetBrEntity();
  // The helper passes the top face directly, so every case is refused on its values and never
  // waits on a pick.
  auto lbc = [&](AttType type, double x, double scale, int colour, const std::string& name = "Bad") {
    double value[3] = {x, 0, 0};
    return cad().CreateLbc(CaeString(name), colour, scale, type, flags, value, nullptr, top);
  };
  // A valid face convection on the top face but for what the case changes.
  auto convection = [&](const std::function<void(ConvectionValues&)>& change) {
    ConvectionValues values{.name = CaeString("Bad"),
                            .colour = 3,
                            .conditionType = kConvection,
                            .filmCoefficient = 10,
                            .ambientTemperature = 290};
    change(values);
    return cad().CreateConvection(values, rows, top);
  };
  // A single row of 1e308 is enough to reach the magnitude limit through a heat-generation table.
  TempRows hugeRows;
  hugeRows.Append(new AttTableTempValue(300, 1e308));
  const std::string longName(100000, 'R');
  struct Case {
    const char* name;
    std::function<int()> make;
    const char* said;
  } cases[] = {
      {"model temperature by CreateLbc", [&] { return lbc(ToAttType(AttCode::BodyTemperature), 1, 1, 3); },
       "cannot be made"},
      {"convection by CreateLbc", [&] { return lbc(kConvection, 1, 1, 3); }, "cannot be made"},
      {"heat generation by CreateLbc", [&] { return lbc(kHeatGeneration, 1, 1, 3); }, "cannot be made"},
      {"value not a number", [&] { return lbc(kPressure, kNaN, 1, 3); }, "finite"},
      {"value infinite", [&] { return lbc(kPressure, kInf, 1, 3); }, "finite"},
      // Finite but beyond anything a part takes: 1e308 N would overflow the solver's sums.
      {"total force 1e308 N", [&] { return lbc(ToAttType(AttCode::FaceTotalForce), 1e308, 1, 3); },
       "at most 1e+12 in SI units"},
      {"pressure -1e13 Pa", [&] { return lbc(kPressure, -1e13, 1, 3); }, "at most 1e+12"},
      {"enforced displacement 1e300 m", [&] { return lbc(ToAttType(AttCode::FaceEnforcedDisplacement), 1e300, 1, 3); },
       "at most 1e+12"},
      {"restraint name of 100,000 characters",
       [&] { return lbc(ToAttType(AttCode::FaceRestraint), 0, 1, 3, longName); }, "may have at most 255 characters"},
      {"load name of 256 characters", [&] { return lbc(kPressure, 1, 1, 3, std::string(256, 'P')); },
       "may have at most 255 characters"},
      {"convection film 1e308", [&] { return convection([](ConvectionValues& v) { v.filmCoefficient = 1e308; }); },
       "at most"},
      {"convection name too long",
       [&] { return convection([&](ConvectionValues& v) { v.name = CaeString(longName); }); }, "255"},
      {"heat generation table row 1e308",
       [&] { return cad().CreateHeatGeneration(CaeString("Bad"), 3, 1, kHeatGeneration, 0, 5, hugeRows, body); },
       "at most"},
      {"model temperature 1e308",
       [&] { return cad().CreatePrescribedTemperature(CaeString("Bad"), 1, 1, 1e308, 293, 0) ? 1 : 0; }, "at most"},
      {"scale zero", [&] { return lbc(kPressure, 1, 0, 3); }, "scale"},
      {"scale negative", [&] { return lbc(kPressure, 1, -2, 3); }, "scale"},
      {"scale not a number", [&] { return lbc(kPressure, 1, kNaN, 3); }, "scale"},
      {"colour above 256", [&] { return lbc(kPressure, 1, 1, 257); }, "colour"},
      {"colour below 0", [&] { return lbc(kPressure, 1, 1, -1); }, "colour"},
      {"convection of another type",
       [&] { return convection([](ConvectionValues& v) { v.conditionType = kHeatGeneration; }); }, "cannot be made"},
      {"convection ambient infinite",
       [&] { return convection([](ConvectionValues& v) { v.ambientTemperature = kInf; }); }, "finite"},
      {"heat generation of another type",
       [&] { return cad().CreateHeatGeneration(CaeString("Bad"), 3, 1, kConvection, 1, 5, rows, body); },
       "cannot be made"},
      {"heat generation table row not a number",
       [&] { return cad().CreateHeatGeneration(CaeString("Bad"), 3, 1, kHeatGeneration, 0, 5, badRows, body); },
       "finite"},
      {"model temperature not a number",
       [&] { return cad().CreatePrescribedTemperature(CaeString("Bad"), 1, 1, kNaN, 293, 0) ? 1 : 0; }, "finite"},
  };
  // Each case runs in its own command with the printed text cleared first, so the message found
  // belongs to that case.
  for (const Case& c : cases) {
    cadhost::clearPrintedText();
    int made = -1;
    asCommand([&] { made = c.make(); });
    EXPECT_EQ(made, 0) << c.name;
    EXPECT_NE(cadhost::printedText().find(c.said), std::string::npos) << c.name << ": " << cadhost::printedText();
  }
  EXPECT_EQ(live(loads()), 0);
  EXPECT_EQ(live(restraints()), 0);

  // A type without descriptor is a consistency check: the command's transaction is aborted and
  // leaves nothing behind.
  const int objectsBefore = db()->numObjects();
  try {
    asCommand([&] { lbc(kNoConditionType, 1, 1, 3); });
    ADD_FAILURE() << "a type without descriptor was taken";
  } catch (const CaeExcept& error) {
    EXPECT_NE(std::string(error.String().Text()).find("General Error"), std::string::npos) << error.String().Text();
  }
  EXPECT_EQ(db()->numObjects(), objectsBefore);
  EXPECT_EQ(live(loads()), 0);
}

// The replacement for an edited condition is a new object in the condition's own set, even when
// another set is current. It keeps the old current mark, and the old object ends up erased.
TEST_F(LbcCmdTest, AnEditReplacesTheConditionInItsOwnSetAndKeepsItsCurrentMark) {
  ASSERT_EQ(pressure(CaeString("First")), 1);
  ASSERT_EQ(pressure(CaeString("Second")), 1);  // now the current one
  CaepLbcSetObj* first = loads();
  // The first is no longer current, as after a reopen (the post-load pass clears every mark).
  asCommand([&] { first->LiveLbc(1)->MarkAsNotCurrent(); });
  // Switching the current load case shows that the edit does not follow the current set.
  asCommand([&] { cad().SelectOrCreateLoadCase("Other"); });
  ASSERT_NE(loads(), first);

  struct Edit {
    int position;  // in the first set, among its live conditions
    bool wasCurrent;
  } edits[] = {{2, true}, {1, false}};
  for (const Edit& e : edits) {
    AcDbObjectId oldId;
    asCommand([&] {
      AttBaseLbc* old = first->LiveLbc(e.position);
      ASSERT_EQ(old->IsMarkedAsCurrent(), e.wasCurrent);
      oldId = dynamic_cast<AcDbObject*>(old)->objectId();
      int flags[6] = {0, 0, 0, 0, 0, 0};
      double value[3] = {5, 0, 0};
      cad().EditLbc(old, CaeString("Edited"), 2, 4.0, kPressure, flags, value, nullptr);
    });
    asCommand([&] {
      ASSERT_EQ(first->CountLbcs(0), 2);
      EXPECT_EQ(loads()->CountLbcs(0), 0) << "the current set of the time gets nothing";
      AttBaseLbc* edited = first->LiveLbc(2);
      EXPECT_EQ(edited->Name(), CaeString("Edited"));
      EXPECT_NE(dynamic_cast<AcDbObject*>(edited)->objectId(), oldId);
      EXPECT_EQ(edited->IsMarkedAsCurrent(), e.wasCurrent);
      EXPECT_EQ(edited->EvaluateVecAtPointLocal(CaeVector()), CaeVector(5, 0, 0));
      EXPECT_EQ(dynamic_cast<CaepBaseLbcEnt*>(edited)->Scale(), 4.0);
    });
    // The old object is checked after the command has ended.
    EXPECT_TRUE(dbIsErasedOrGone(oldId));
  }
}

// A pressure edited into a restraint, gravity or convection is refused: a message is printed, the
// old condition is not erased, and the set still holds one condition.
TEST_F(LbcCmdTest, EditsThatWouldChangeTheKindOrFindNoSetChangeNothing) {
  ASSERT_EQ(pressure(), 1);
  CaepLbcSetObj* set = loads();
  AcDbObjectId id;
  auto tryEdit = [&](AttCode code) {
    asCommand([&] {
      AttBaseLbc* old = set->LiveLbc(1);
      id = dynamic_cast<AcDbObject*>(old)->objectId();
      int flags[6] = {0, 0, 0, 0, 0, 0};
      double value[3] = {1, 0, 0};
      cad().EditLbc(old, CaeString("Changed"), 3, 1.0, ToAttType(code), flags, value, nullptr);
    });
  };
  for (AttCode code : {AttCode::FaceRestraint, AttCode::Gravity, AttCode::FaceConvection}) {
    const std::string_view type = AttCodeName(ToAttType(code));
    cadhost::clearPrintedText();
    tryEdit(code);
    EXPECT_FALSE(cadhost::printedText().empty()) << type;
    EXPECT_FALSE(dbIsErasedOrGone(id)) << type;
    EXPECT_EQ(live(set), 1);
  }

  // The set that held it is gone (its members with it) and the condition came back alone: the
  // edit is refused instead of adding the new one to nothing.
  AcDbObjectId setId = set->objectId();
  // Erasing the set also erases its members, so the condition is opened with erased objects
  // allowed and un-erased with erase(false). That leaves a live condition that no set holds.
  asCommand([&] {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, setId, AcDb::kForWrite), Acad::eOk);
    object->erase(true);
    object->close();
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite, true), Acad::eOk);
    object->erase(false);
    object->close();
  });
  cadhost::clearPrintedText();
  asCommand([&] {
    AcDbObject* object = nullptr;
    // The orphan is opened through the database's transaction manager so that it is open for write
    // during the edit.
    ASSERT_EQ(db()->transactionManager()->getObject(object, id, AcDb::kForWrite), Acad::eOk);
    int flags[6] = {0, 0, 0, 0, 0, 0};
    double value[3] = {1, 0, 0};
    cad().EditLbc(dynamic_cast<AttBaseLbc*>(object), CaeString("Orphan"), 3, 1.0, kPressure, flags, value, nullptr);
  });
  EXPECT_NE(cadhost::printedText().find("no load or restraint set"), std::string::npos) << cadhost::printedText();
  EXPECT_FALSE(dbIsErasedOrGone(id));
}

// The convection keeps its constant, film coefficient, ambient temperature and both table rows.
// The model temperature is made as a second condition in the current load set, and the colour and
// scale query returns the convection's colour 3 and symbol scale 2.0.
TEST_F(LbcCmdTest, ThermalConditionsTakeTheirTablesAndTheModelTemperatureItsValues) {
  TempRows rows;
  rows.Append(new AttTableTempValue(300, 20));
  rows.Append(new AttTableTempValue(400, 30));
  int made = 0;
  asCommand([&] {
    made = cad().CreateConvection({.name = CaeString("Air"),
                                   .colour = 3,
                                   .symbolScale = 2.0,
                                   .conditionType = kConvection,
                                   .constant = 0,
                                   .filmCoefficient = 25,
                                   .ambientTemperature = 290},
                                  rows, entityOf(Ami::kFaceKey, "plate/bottom"));
  });
  ASSERT_EQ(made, 1) << cadhost::printedText();
  AttModelTemp* temperature = nullptr;
  // CreatePrescribedTemperature returns the condition it made, or null, rather than a count.
  asCommand([&] { temperature = cad().CreatePrescribedTemperature(CaeString("Warm"), 1, 1.0, 320, 293, 0); });
  ASSERT_NE(temperature, nullptr);
  asCommand([&] {
    ASSERT_EQ(loads()->CountLbcs(0), 2);
    auto* convection = dynamic_cast<AttLbcConv*>(loads()->LiveLbc(1));
    ASSERT_NE(convection, nullptr);
    EXPECT_EQ(convection->Constant(), 0);
    EXPECT_EQ(convection->FilmCoef(), 25);
    EXPECT_EQ(convection->AmbientTemp(), 290);
    ASSERT_EQ(convection->NumValues(), 2);
    EXPECT_EQ(convection->FirstFilmValue()->Value(), 20);
    auto* model = dynamic_cast<AttModelTemp*>(loads()->LiveLbc(2));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->ModelTemp(), 320);
    EXPECT_EQ(model->RefTemp(), 293);
    EXPECT_EQ(model->Name(), CaeString("Warm"));
    int colour = -1;
    double scale = -1;
    cad().GetLbcColorAndScale(convection, &colour, &scale);
    EXPECT_EQ(colour, 3);
    EXPECT_EQ(scale, 2.0);
  });
  // A condition that is no drawing entity leaves the answers as they were.
  const AttLbcDescriptTable table;
  // A plain AttBaseLbc built from a descriptor has no drawing entity behind it, so the colour and
  // scale query has nothing to read.
  AttBaseLbc scratch(table.Find(kPressure), 1);
  int colour = -7;
  double scale = -7;
  cad().GetLbcColorAndScale(&scratch, &colour, &scale);
  EXPECT_EQ(colour, -7);
  EXPECT_EQ(scale, -7);
}

// GetLbcDimension gives a default colour by type: 4 for every restraint kind, 3 for force-like
// loads, 2 for moment and heat flows, 1 for heat generation and model temperature. It gives -1 for
// any number without a descriptor.
TEST_F(LbcCmdTest, DefaultColoursFollowTypeKindAndUnit) {
  using enum AttCode;
  struct Case {
    AttCode code;
    int colour;
  } cases[] = {
      // By type.
      {Gravity, 8},
      {Acceleration, 6},
      {FaceConvection, 3},
      // Restraints.
      {VertexRestraint, 4},
      {FaceRestraint, 4},
      {VertexEnforcedDisplacement, 4},
      {PinnedRestraint, 4},
      // The model temperature.
      {BodyTemperature, 1},
      // Force, per area, per length, stress.
      {VertexForce, 3},
      {FaceDistributedForce, 3},
      {EdgeDistributedForce, 3},
      {Pressure, 3},
      // Moment, heat flows and flux.
      {Moment, 2},
      {VertexHeatFlow, 2},
      {FaceHeatFlux, 2},
      {EdgeHeatFlow, 2},
      // Heat generation.
      {VolumetricHeatFlow, 1},
      // Spin, an inertia load as the acceleration is, takes its colour: a new spin has one to be
      // made with.
      {Spin, 6},
  };
  // The type is streamed with each failure so that a wrong colour shows which type it came from.
  for (const Case& c : cases) {
    const AttType type = ToAttType(c.code);
    EXPECT_EQ(cad().GetLbcDimension(type), c.colour) << type;
  }
  // No descriptor: none, the numbers between the pin and the moment, past the last, negative.
  for (AttType type : {0, 26, kNoConditionType, 30, -3}) EXPECT_EQ(cad().GetLbcDimension(type), -1) << type;
}

}  // namespace
}  // namespace lbctest
