// Analysis models, sub-models, jobs and result cases.
#include <filesystem>
#include <fstream>

#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "fake_topo_ref.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlMateRel.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/AttLbcCase.h"
#include "fea/FerResult.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

using AnlModelTest = FeaTest;

// Two sub-models get meshes of different kinds: the shell one holds a three-node triangle, and the
// solid one's mesh stays empty. Shell flags are read only after SetMeshProps has run on each mesh.
// An empty mesh still leaves the model reporting a solid mesh.
TEST_F(AnlModelTest, SubModelsAndTheirMeshKind) {
  AnlModel model(CaeString("Bracket"), AnlStress);
  EXPECT_EQ(model.HasShellMesh(), 0);
  AnlSubModel* solid = model.NewSubModel();
  AnlSubModel* shell = model.NewSubModel();
  EXPECT_NE(solid->Id(), shell->Id());
  AmgMesh* solidMesh = model.NewMesh(nullptr);
  AmgMesh* shellMesh = model.NewMesh(nullptr);
  solid->SetMesh(solidMesh);
  shell->SetMesh(shellMesh);
  std::vector<CaeNode*> nodes;
  CaeList<CaeNode> nodeList;
  for (int i = 0; i < 3; ++i) {
    // Node ids run 10, 11, 12 at x = 0, 1, 2, so the highest node id read back later is 12.
    nodes.push_back(new CaeNode(CaeVector(i, 0, 0), 10 + i));
    nodeList.Append(nodes.back());
  }
  CaeList<CaeElem> elements;
  // The triangle takes the three nodes just made and has id 40, which is also the highest element
  // id the model reports.
  elements.Append(CaeElem::Create(nodes.data(), 3, CaeElemShell, CaeShapeTri, CaeElemLinear, 40));
  shellMesh->AddNodes(nodeList);
  shellMesh->AddElements(elements);
  shell->SetMeshProps(shellMesh);
  solid->SetMeshProps(solidMesh);
  EXPECT_EQ(shell->MeshIsShell(), 1);
  EXPECT_EQ(solid->MeshIsShell(), 0);
  EXPECT_EQ(model.HasShellMesh(), 1);
  EXPECT_EQ(model.HasSolidMesh(), 1);
  // Only the shell mesh holds nodes, so a count of 3 comes from that mesh alone.
  EXPECT_EQ(model.NumNodes(0), 3);
  long node = 0, element = 0;
  model.HighestNodeElementIds(node, element);
  EXPECT_EQ(node, 12);
  EXPECT_EQ(element, 40);

  // Deleting marks the sub-model erased rather than removing it, so the count stays 2. The erased
  // sub-model's mesh no longer adds nodes or a shell kind.
  model.DeleteSubModel(shell);
  EXPECT_EQ(model.HasShellMesh(), 0) << "erased sub-models do not count";
  EXPECT_EQ(model.NumSubModels(), 2);
  EXPECT_EQ(model.NumNodes(0), 0);
}

// Erased sub-models at and after a position leave the list; those before stay, erased or not.
TEST_F(AnlModelTest, ForgettingErasedSubModelsKeepsThoseBeforeThePosition) {
  // Five sub-models are made, and those at positions 0, 2 and 4 are erased, so live and erased
  // ones alternate.
  AnlModel model(CaeString("Bracket"), AnlStress);
  std::vector<AnlSubModel*> subs;
  for (int i = 0; i < 5; ++i) subs.push_back(model.NewSubModel());
  model.DeleteSubModel(subs[0]);
  model.DeleteSubModel(subs[2]);
  model.DeleteSubModel(subs[4]);
  const struct {
    int position;
    std::vector<AnlSubModel*> listed;
  } cases[] = {
      {5, {subs[0], subs[1], subs[2], subs[3], subs[4]}},
      {-1, {subs[0], subs[1], subs[2], subs[3], subs[4]}},
      {2, {subs[0], subs[1], subs[3]}},
      {0, {subs[1], subs[3]}},
  };
  // The cases run in order on the same model, so each expected list follows from the one before.
  // Positions 5 (past the end) and -1 remove nothing. Position 2 drops subs[2] and subs[4],
  // leaving [0, 1, 3]. Position 0 then drops the erased subs[0].
  for (const auto& c : cases) {
    model.ForgetErasedSubModels(c.position);
    std::vector<AnlSubModel*> listed;
    // The listing goes through NumSubModels and GetSubModel, so erased sub-models still in the
    // list show up here.
    for (int i = 0; i < model.NumSubModels(); ++i) listed.push_back(model.GetSubModel(i));
    EXPECT_EQ(listed, c.listed) << "from " << c.position;
  }
}

TEST_F(AnlModelTest, MaterialIsTheSubModelsOwnCopy) {
  // A sub-model starts without a material. AssignMaterial stores the pointer it is given, as the
  // name read back shows.
  AnlSubModel sub;
  EXPECT_EQ(sub.GetMaterial(), nullptr);
  auto* steel = new CaeMaterial(CaeString("Steel"));
  sub.AssignMaterial(steel);
  EXPECT_EQ(sub.GetMaterial()->Name(), "Steel");
  // Callers delete the old material themselves before assigning a new copy.
  delete sub.GetMaterial();
  sub.AssignMaterial(new CaeMaterial(CaeString("Aluminium")));
  EXPECT_EQ(sub.GetMaterial()->Name(), "Aluminium");
}

// Copies the codes into a std::vector so that EXPECT_EQ can compare and print a whole list at
// once.
std::vector<std::uint32_t> Codes(const CaeArray<std::uint32_t>& codes) {
  return std::vector<std::uint32_t>(codes.Data(), codes.Data() + codes.Count());
}

// A face of a given body.
class FaceOf : public FakeTopoRef {
 public:
  // The body is stored unowned. It must outlive the face, which the loop below ensures by
  // declaring the bodies first.
  explicit FaceOf(CaeTopoRef* body) : body_(body) {}
  // Answers with the body given at construction, so a relation on this face leads to bodyA or
  // bodyB.
  CaeTopoRef* Body() override { return body_; }

 private:
  CaeTopoRef* body_;
};

// A failed check gives a heading (message 0) and one finding per problem, each with its code at
// the same index; a passed check gives no message at all.
TEST_F(AnlModelTest, CheckModelHeadingThenFindings) {
  // Each value chooses one way the first sub-model is built in the loop below. The second
  // sub-model is always complete.
  enum Setup {
    kComplete,
    kNoParts,
    kBare,
    kNoMesh,
    kNoMaterial,
    kBadMaterial,
    kDeferred,
    kShellNoProp,
    kShellNoThickness,
    kShellThick,
    kStale,
    kStaleWithResults,
    kMatedShell,
    kMatedShellOnAFace,
    kMatedSolids
  };
  struct Case {
    const char* what;
    Setup setup;
    std::vector<std::uint32_t> codes;
  };
  // An empty code list means the check passes. Otherwise the first code is the heading's, and the
  // rest follow in the order the check must report them.
  const Case cases[] = {
      {"complete", kComplete, {}},
      {"no parts", kNoParts, {0xc0000fe6, 0xc0000fac}},
      {"bare part", kBare, {0xc0000fe6, 0xc0000faa, 0xc0000fac}},
      {"no mesh", kNoMesh, {0xc0000fe6, 0xc0000fac}},
      {"material without values", kNoMaterial, {0xc0000fe6, 0xc0000faa}},
      {"negative modulus", kBadMaterial, {0xc0000fe6, 0xc0000fab}},
      {"deferred mesh not made yet", kDeferred, {}},
      {"shell without property", kShellNoProp, {0xc0000fe6, 0xc0000fb2}},
      {"shell of no thickness", kShellNoThickness, {0xc0000fe6, 0xc0000fb3}},
      {"shell with thickness", kShellThick, {}},
      {"part changed since meshing", kStale, {0xc0000fe6, 0xc0000fe9}},
      {"changed, with results", kStaleWithResults, {0xc0000fe6, 0xc0000fe8}},
      {"mating relation on a shell part", kMatedShell, {0xc0000fe6, 0xc00010d3}},
      // As the drawing makes it: the shell mesh on the face, the part holding no body of its own.
      {"mating relation on a part meshed with shells on a face", kMatedShellOnAFace, {0xc0000fe6, 0xc00010d3}},
      {"mating relation between solids", kMatedSolids, {}},
  };
  for (const Case& c : cases) {
    // Everything is rebuilt on each iteration so no case leaks into the next. The bodies,
    // relations and pair are declared before the model, so they outlive it while it holds pointers
    // to the pair.
    FakeTopoRef bodyA(CaeTopoRef::kBody), bodyB(CaeTopoRef::kBody);
    FaceOf faceA(&bodyA), faceB(&bodyB);
    AttMateRel relA(&faceA), relB(&faceB);
    AnlMateRelPair pair(&relA, &relB);
    pair.Name(CaeString("Joint"));
    AnlModel model(CaeString("Bracket"), AnlStress);
    const bool onAFace = c.setup == kMatedShellOnAFace;
    if (c.setup != kNoParts) {
      // In the on-a-face case the sub-model is made without a body. Its mesh is then placed on
      // faceA instead of bodyA.
      AnlSubModel* sub = onAFace ? model.NewSubModel() : model.NewSubModelForBody(&bodyA);
      // The second part always gets steel and a mesh on bodyB, so any finding comes from the first
      // part.
      AnlSubModel* other = model.NewSubModelForBody(&bodyB);
      other->AssignMaterial(NewSteel());
      other->SetMesh(model.NewMesh(&bodyB));
      if (c.setup != kBare) {
        // Both material-fault cases use a bare CaeMaterial instead of NewSteel. kBadMaterial adds
        // one property row whose third value is -1, while kNoMaterial adds none.
        const bool own = c.setup == kNoMaterial || c.setup == kBadMaterial;
        auto* material = own ? new CaeMaterial(CaeString("Steel")) : NewSteel();
        if (c.setup == kBadMaterial) material->AddProp(293.15, 7850, -1, 0.3, 0, 0, 0, 0, 0);
        sub->AssignMaterial(material);
      }
      if (c.setup != kBare && c.setup != kNoMesh) {
        AmgMesh* mesh = model.NewMesh(onAFace ? static_cast<CaeTopoRef*>(&faceA) : &bodyA);
        sub->SetMesh(mesh);
        // A deferred mesh that has not been made yet passes the check, as its case expects no
        // codes.
        if (c.setup == kDeferred) mesh->SetDeferred(1);
        // The mesh is first marked generated and then told its topology changed. Adding a result
        // set afterwards changes which code the stale mesh is reported with.
        if (c.setup == kStale || c.setup == kStaleWithResults) {
          mesh->SetGenerated(1);
          mesh->UponTopoRefModify();
        }
        if (c.setup == kStaleWithResults) model.NewResultSet(CaeString("Done"));
      }
      // All shell setups, and the on-a-face case, set the shell flag. Only kShellNoProp goes
      // without a property, and kShellNoThickness gets thickness 0.0 where the others get 0.002.
      if (c.setup == kShellNoProp || c.setup == kShellNoThickness || c.setup == kShellThick || c.setup == kMatedShell ||
          onAFace) {
        sub->SetMeshIsShell(1);
        if (c.setup != kShellNoProp) {
          auto* prop = new CaeElemProp();
          prop->SetPropValue(CaeElemProp::kThickness, c.setup == kShellNoThickness ? 0.0 : 0.002);
          sub->AssignProp(prop);
        }
      }
      // The pair joins faceA and faceB, so with kMatedSolids both sides are solid parts and no
      // code is expected.
      if (c.setup == kMatedShell || onAFace || c.setup == kMatedSolids) model.AddMateRelPair(&pair);
      AnlSubModel* erased = model.NewSubModel();  // erased parts are not checked
      erased->MarkAsErased();
    }
    CaeArray<CaeString> messages;
    CaeArray<std::uint32_t> codes;
    // CheckModel returns 1 when it passes and 0 when it finds problems.
    EXPECT_EQ(model.CheckModel(messages, codes), c.codes.empty() ? 1 : 0) << c.what;
    EXPECT_EQ(Codes(codes), c.codes) << c.what;
    // Messages and codes pair up index by index, so the two arrays must have the same length.
    ASSERT_EQ(messages.Count(), codes.Count()) << c.what;
    // The loop starts at 1 to skip the heading. The two codes left out carry messages naming the
    // material or the relation, which are checked by name below instead of against the stock text.
    for (int i = 1; i < messages.Count(); ++i) {
      if (codes[i] != 0xc0000fab && codes[i] != 0xc00010d3) {
        EXPECT_EQ(messages[i], CaeMsgTxt::GetMessage(codes[i])) << c.what;
      }
    }
    if (c.setup == kBadMaterial) {
      EXPECT_NE(messages[1].Str().find("Steel"), std::string::npos) << "the material is named";
    }
    if (c.setup == kMatedShell || onAFace) {
      ASSERT_GE(messages.Count(), 2) << c.what;
      EXPECT_NE(messages[1].Str().find("Joint"), std::string::npos) << "the mating relation is named";
    }
  }
}

// DeleteResultSet returns 1 for a name it finds and 0 for one it does not. The deleted set stays
// counted but is no longer found by name.
TEST_F(AnlModelTest, ResultSetsAndJobsByNameSkipErased) {
  AnlModel model(CaeString("m"), AnlVibration);
  FerResultSet* first = model.NewResultSet(CaeString("VibrationResultSet"));
  EXPECT_EQ(model.FindResultSet(CaeString("VibrationResultSet")), first);
  EXPECT_EQ(model.DeleteResultSet(CaeString("VibrationResultSet")), 1);
  EXPECT_EQ(model.FindResultSet(CaeString("VibrationResultSet")), nullptr);
  EXPECT_EQ(model.DeleteResultSet(CaeString("missing")), 0);
  EXPECT_EQ(model.NumResultSets(), 1);

  AnlJob* job = model.NewJob();
  // Create derives the deck name from the base name by adding .inp, which FindJobByDeck then
  // matches.
  job->Create(CaeString("/work/m/job1"));
  EXPECT_EQ(model.FindJobByDeck(CaeString("/work/m/job1.inp")), job);
  model.DeleteJob(job);
  EXPECT_EQ(model.FindJobByDeck(CaeString("/work/m/job1.inp")), nullptr);
  // The deleted job still sits at index 0, and an index past the end gives nullptr.
  EXPECT_EQ(model.GetJob(0), job);
  EXPECT_EQ(model.GetJob(1), nullptr);
}

TEST_F(AnlModelTest, MatingPairsWalkAndErase) {
  AnlModel model;
  AttMateRel a1, a2, b1, b2;
  // Constructing the pair links each relation back to it, as a1.Pair() shows.
  AnlMateRelPair first(&a1, &a2), second(&b1, &b2);
  EXPECT_EQ(a1.Pair(), &first);
  model.AddMateRelPair(&first);
  model.AddMateRelPair(&second);
  // Deleting a pair marks both it and its relations erased. NumMateRelPairs still counts it, while
  // the live count and walk pass over it.
  model.DeleteMateRelPair(&first);
  EXPECT_TRUE(a1.IsMarkedAsErased()) << "erasing a pair erases its relations";
  EXPECT_EQ(model.NumMateRelPairs(), 2);
  EXPECT_EQ(model.NumLiveMateRelPairs(), 1);
  EXPECT_EQ(model.FirstLiveMateRelPair(), &second);
  // NextLiveMateRelPair continues from the position FirstLiveMateRelPair set, so First must be
  // called before it.
  EXPECT_EQ(model.NextLiveMateRelPair(), nullptr);
}

// A model with no sub-models fails every step. The writer's check fails, submission returns
// nullptr with a message about the mesh and writes no deck, and adaptation finds nothing to
// refine.
TEST_F(AnlModelTest, AnEmptyModelIsNotSubmittedAndHasNothingToAdapt) {
  AnlModel model;
  CaeString message;
  int stop = 0;
  std::unique_ptr<AnlWriter> writer(model.DeckWriter(AnlCodeSolve));
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->Model(), &model);
  CaeArray<CaeString> reasons;
  EXPECT_EQ(writer->Check(reasons), 0);
  kestrum::test::TempDir dir;
  EXPECT_EQ(model.SubmitAnalysis(writer.get(), CaeString((dir / "a.inp").string()), nullptr, 0, message, AnlCodeSolve),
            nullptr);
  EXPECT_NE(message.Str().find("mesh"), std::string::npos) << message.Str();
  EXPECT_FALSE(std::filesystem::exists(dir / "a.inp"));
  EXPECT_EQ(model.SubmitHAdaptiveAnalysis(writer.get(), message, AnlCodeSolve), 0);
  EXPECT_NE(message.Str().find("error estimate"), std::string::npos) << "no meshes to refine: " << message.Str();
  // With no results, AdaptMeshes still returns 1 but sets stop, ending the adaptation.
  EXPECT_EQ(model.AdaptMeshes(nullptr, 1, message, stop), 1) << "no results: nothing to adapt, results kept";
  EXPECT_NE(stop, 0);
  EXPECT_NE(message.Str().find("error estimate"), std::string::npos) << message.Str();
  // Any job a failed submission made is left marked erased.
  for (int i = 0; i < model.NumJobs(); ++i)
    EXPECT_TRUE(model.GetJob(i)->IsMarkedAsErased()) << "a failed submission leaves no live job";
  EXPECT_TRUE(Messages().empty());
}

// Results whose estimated error is within the target leave the meshes alone and stop the
// adaptation without a message; results without an estimate say so.
TEST_F(AnlModelTest, AdaptingStopsWhenTheErrorIsWithinTheTarget) {
  // The target error is 5.0 and both nodal estimates, 1.5 and 4.5, are under it. The meshes are
  // therefore left unrefined, stop is set, no message is given and the pass count stays 0.
  AnlModel model;
  model.SetAdaptTargetError(5.0);
  FerResultSet results(CaeString("Case 1"));
  auto* estimate = new FerResult(FerQtyErrorEstimate);
  estimate->SetNodalData(0, {1, 2}, {1.5, 4.5});
  results.AddResult(estimate);
  CaeString message;
  int stop = 0;
  EXPECT_EQ(model.AdaptMeshes(&results, FerQtyStress, message, stop), 1);
  EXPECT_EQ(stop, 1);
  EXPECT_TRUE(message.IsEmpty()) << message.Str();
  EXPECT_EQ(model.AdaptPasses(), 0);

  FerResultSet stressOnly(CaeString("Case 2"));
  stressOnly.AddResult(new FerResult(FerQtyStress));
  // A result set without an error-estimate result still returns 1, but the message says the
  // estimate is missing.
  EXPECT_EQ(model.AdaptMeshes(&stressOnly, FerQtyStress, message, stop), 1);
  EXPECT_NE(message.Str().find("no error estimate"), std::string::npos) << message.Str();
}

// The writer stores result cases, output flags and mode settings without a model. ResltCase
// returns nullptr past the last case.
TEST_F(AnlModelTest, WriterKeepsSettingsAndWritesNoDeckWithoutAModel) {
  AnlWriter writer;
  AnlResltCase rc(CaeString("ResultSet1"));
  writer.AddResltCase(&rc);
  writer.SetOutputRequests(CaeFlags(1 | 2 | 128));
  writer.SetNumModes(5);
  writer.SetLowMode(10.0);
  writer.SetHighMode(500.0);
  EXPECT_EQ(writer.ResltCase(0), &rc);
  EXPECT_EQ(writer.ResltCase(1), nullptr);
  EXPECT_TRUE(writer.OutputRequests().IsSet(128));
  EXPECT_EQ(writer.NumModes(), 5);
  EXPECT_EQ(writer.HighMode(), 500.0);

  CaeArray<CaeString> report;
  // Without a model, Check fails with exactly one reason, which names the model.
  EXPECT_EQ(writer.Check(report), 0);
  ASSERT_EQ(report.Count(), 1);
  EXPECT_NE(report[0].Str().find("model"), std::string::npos);
  kestrum::test::TempDir dir;
  CaeString message;
  // Write fails in the same way and creates no file at the given path.
  EXPECT_EQ(writer.Write(CaeString((dir / "a.inp").string()), message), 0);
  EXPECT_NE(message.Str().find("model"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.inp")) << "no half-written deck";
}

// Every file name is the base name plus its extension, and AnlDir is the base name's directory
// part.
TEST_F(AnlModelTest, JobFileNamesComeFromTheBaseName) {
  AnlDrvJob job;
  job.Create(CaeString("/data/part/Stress1"));
  EXPECT_EQ(job.BaseName(), "/data/part/Stress1");
  EXPECT_EQ(job.DeckName(), "/data/part/Stress1.inp");
  EXPECT_EQ(job.ResultsFile(), "/data/part/Stress1.frd");
  EXPECT_EQ(job.AnalysisDB(), "/data/part/Stress1.dat");
  EXPECT_EQ(job.ErrorFile(), "/data/part/Stress1.log");
  EXPECT_EQ(job.AnlDir(), "/data/part");
  job.AddResltCaseNames(CaeString("a"), CaeString("b"));
  CaeString first, second;
  // One name pair was added, so index 0 holds it and index 1 returns false.
  EXPECT_TRUE(job.GetResltCaseNames(0, first, second));
  EXPECT_EQ(first, "a");
  EXPECT_EQ(second, "b");
  EXPECT_FALSE(job.GetResltCaseNames(1, first, second));
}

// The five file names through a job's life: none before Create, each derived from the base name,
// the deck's and database's paths as set until the next Create derives them again.
TEST_F(AnlModelTest, JobFileNamesFollowCreateAndThePathSetters) {
  struct Names {
    const char* deck;
    const char* db;
    const char* results;
    const char* error;
    const char* dir;
  };
  struct Step {
    const char* name;
    void (*change)(AnlJob&);
    Names names;
  };
  // The steps run in order on one job, so each row reflects all earlier steps. Paths set before
  // Create leave the other three names empty. Create overwrites the deck and database paths. A
  // base without a directory gives an empty AnlDir, and an empty base gives bare extensions.
  const Step steps[] = {
      {"never created", [](AnlJob&) {}, {"", "", "", "", ""}},
      {"paths set before Create",
       [](AnlJob& job) {
         job.DeckName(CaeString("/in/given.inp"));
         job.AnalysisDB(CaeString("/in/given.frd"));
       },
       {"/in/given.inp", "/in/given.frd", "", "", ""}},
      {"created",
       [](AnlJob& job) { job.Create(CaeString("/data/run/Stress1")); },
       {"/data/run/Stress1.inp", "/data/run/Stress1.dat", "/data/run/Stress1.frd", "/data/run/Stress1.log",
        "/data/run"}},
      {"deck set",
       [](AnlJob& job) { job.DeckName(CaeString("/other/deck.inp")); },
       {"/other/deck.inp", "/data/run/Stress1.dat", "/data/run/Stress1.frd", "/data/run/Stress1.log", "/data/run"}},
      {"database set",
       [](AnlJob& job) { job.AnalysisDB(CaeString("")); },
       {"/other/deck.inp", "", "/data/run/Stress1.frd", "/data/run/Stress1.log", "/data/run"}},
      {"created again",
       [](AnlJob& job) { job.Create(CaeString("case")); },
       {"case.inp", "case.dat", "case.frd", "case.log", ""}},
      {"created with no base", [](AnlJob& job) { job.Create(CaeString()); }, {".inp", ".dat", ".frd", ".log", ""}},
  };
  AnlDrvJob job;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The step changes the job first, and then all five names are compared, so a setter that
    // touches more than one name would show up.
    step.change(job);
    EXPECT_EQ(job.DeckName().Str(), step.names.deck);
    EXPECT_EQ(job.AnalysisDB().Str(), step.names.db);
    EXPECT_EQ(job.ResultsFile().Str(), step.names.results);
    EXPECT_EQ(job.ErrorFile().Str(), step.names.error);
    EXPECT_EQ(job.AnlDir().Str(), step.names.dir);
  }
}

// SetResltCaseNames replaces the whole list, so the earlier "old"/"gone" pair is gone and the
// count is exactly 2. Passing an empty list clears it.
TEST_F(AnlModelTest, ResultCaseNamesAreReplacedAsAWhole) {
  AnlDrvJob job;
  job.AddResltCaseNames(CaeString("old"), CaeString("gone"));
  job.SetResltCaseNames({{CaeString("Loads"), CaeString("Supports")}, {CaeString("Wind"), CaeString("Pinned")}});
  ASSERT_EQ(job.NumRCNames(), 2);
  CaeString first, second;
  EXPECT_TRUE(job.GetResltCaseNames(1, first, second));
  EXPECT_EQ(first, "Wind");
  EXPECT_EQ(second, "Pinned");
  EXPECT_TRUE(job.GetResltCaseNames(0, first, second));
  EXPECT_EQ(first, "Loads");
  job.SetResltCaseNames({});
  EXPECT_EQ(job.NumRCNames(), 0);
}

// A job restored as pending stays pending until its results file exists and holds the second,
// closing line written here. Check is what reads the file.
TEST_F(AnlModelTest, ARestoredPendingJobIsDoneOnceItsResultsAreComplete) {
  kestrum::test::TempDir dir;
  AnlDrvJob job;
  job.Create(CaeString((dir / "job").string()));
  job.SetStatus(AnlStatusPending);
  job.Check();
  EXPECT_EQ(job.IsPending(), 1) << "no results file yet";
  // The first write holds only the opening line, so the file is not yet complete.
  std::ofstream(dir / "job.frd") << "    1C\n";
  job.Check();
  EXPECT_EQ(job.IsPending(), 1) << "a results file without its end record is not complete";
  std::ofstream(dir / "job.frd") << "    1C\n 9999\n";
  std::ofstream(dir / "job.inp") << "deck";
  job.Check();
  EXPECT_EQ(job.Wait(), 1) << "done once its results' checks passed";
  // CleanUp returns 2 with two of the job's files on disk, and the results file is gone
  // afterwards.
  EXPECT_EQ(job.CleanUp(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "job.frd"));
}

TEST_F(AnlModelTest, ConceptJobKeepsItsTexts) {
  // The number given to the constructor is the node count, and the analysis code is fixed to the
  // concept kind.
  AnlConstrJob job(1200);
  EXPECT_EQ(job.AnalysisCode(), AnlCodeConcept);
  EXPECT_EQ(job.NodeCount(), 1200);
  job.SetText(0, CaeString("one"));
  job.SetText(2, CaeString("three"));
  // Only text slots 0 to 2 are kept: setting slot 3 has no effect, and reading it gives an empty
  // string, as does the unset slot 1.
  job.SetText(3, CaeString("ignored"));
  EXPECT_EQ(job.Text(0), "one");
  EXPECT_EQ(job.Text(1), "");
  EXPECT_EQ(job.Text(2), "three");
  EXPECT_EQ(job.Text(3), "");
  // The job value keeps negative numbers as given.
  job.SetJobValue(-7);
  EXPECT_EQ(job.JobValue(), -7);
}

TEST_F(AnlModelTest, ResultCaseEntriesByCategory) {
  AnlResltCase rc(CaeString("ResultSet1"), 1);
  AttLbcCase loads(CaeString("Loads"), AttLbcCase::kLoadSet);
  AttLbcCase gone(CaeString("Gone"), AttLbcCase::kLoadSet);
  AttLbcCase restraints(CaeString("Restraints"), AttLbcCase::kRestraintSet);
  // Category 0 of FirstLbcCase walks load entries and category 1 walks boundary entries. Each
  // entry keeps its own scale.
  AnlLbcCase* l = rc.AddLoadCase(&loads, 2.0);
  rc.AddLoadCase(&gone, 1.0);
  AnlLbcCase* r = rc.AddBoundaryCase(&restraints, 1.0);
  // The set is erased after its entry was added. NumLoadCase still counts that entry, but the walk
  // passes over it.
  gone.MarkAsErased();
  EXPECT_EQ(rc.NumLoadCase(), 2);
  EXPECT_EQ(rc.NumBoundaryCase(), 1);
  EXPECT_EQ(rc.FirstLbcCase(0), l);
  EXPECT_EQ(l->Scale(), 2.0);
  EXPECT_EQ(rc.NextLbcCase(), nullptr) << "entries of erased sets are passed over";
  EXPECT_EQ(rc.FirstLbcCase(1), r);
  EXPECT_EQ(r->LbcCase(), &restraints);
  // RemoveLoadCase returns 0 for an entry it does not hold. RemoveBoundaryCase removes the entry,
  // leaving category 1 empty.
  EXPECT_EQ(rc.RemoveLoadCase(r), 0) << "a restraint entry is not a load entry";
  EXPECT_EQ(rc.RemoveBoundaryCase(r), 1);
  EXPECT_EQ(rc.FirstLbcCase(1), nullptr);
  rc.Type(AnlResltModal);
  EXPECT_EQ(rc.Type(), AnlResltModal);
}

}  // namespace
