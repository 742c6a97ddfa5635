/*
 * Helpers for engine tests. FeaTest resets the engine and installs a recorder in SetUp, so
 * Messages and Logged see only the messages of the current test. SolveAndRead runs deck writing,
 * submission, waiting and result reading in that order, and it stops at the first step that fails
 * with a test failure saying why. The remaining helpers make steel, constant functions and
 * conditions, find an edge by its x position, and copy meshes into a results mesh.
 */
#include "fea_fixture.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cmath>
#include <memory>

#include "amg/CaeEngine.h"
#include "amg/CaeList.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlWriter.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/AttLbcDescript.h"
#include "fea/CaeElem.h"
#include "fea/CaeFunc.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "test_env.h"

namespace {

// Filled by Record and read by Messages and Logged, and it is shared by every FeaTest.
std::vector<LoggedMessage> g_messages;

void Record(int level, const CaeString& text) { g_messages.push_back({level, text.Str()}); }

}  // namespace

void FeaTest::SetUp() {
  CaeEngine::ResetState();
  g_messages.clear();
  CaeMsgCall::SetMsgRoutine(&Record);
}

void FeaTest::TearDown() {
  CaeEngine::ResetState();
  g_messages.clear();
}

const std::vector<LoggedMessage>& FeaTest::Messages() { return g_messages; }

// Level must match exactly and fragment is a substring, so an empty fragment matches any message
// of that level.
bool FeaTest::Logged(int level, const std::string& fragment) {
  for (const LoggedMessage& m : g_messages)
    if (m.level == level && m.text.find(fragment) != std::string::npos) return true;
  return false;
}

testing::AssertionResult Succeeded(const kestrum::Status& status) {
  if (status) return testing::AssertionSuccess();
  return testing::AssertionFailure() << status.problem().Describe();
}

std::string ProblemText(const kestrum::Status& status) { return status ? std::string() : status.problem().Describe(); }

CaeFunc* ConstantFunc(const CaeVector& value) {
  auto* f = new CaeFuncLinear;
  f->SetDefiningValuesVec(1, &value, nullptr, nullptr, nullptr);
  return f;
}

CaeMaterial* NewSteel() {
  auto* steel = new CaeMaterial(CaeString("Steel"));
  steel->AddProp(293.15, 7850, 2.1e11, 0.3, 2.5e8, 4e8, 50, 1.2e-5, 450);
  return steel;
}

AttBaseLbc* AddCondition(std::vector<std::unique_ptr<AttBaseLbc>>& owner, const AttLbcDescriptTable& table,
                         AttCode code, CaeTopoRef* where, CaeFunc* value, AttLbcCase& set, CaeCoordSys* axes) {
  // The owner vector holds the condition while the case keeps only a raw pointer, so the vector
  // must outlive any use of the case.
  owner.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(code)), where, value, axes, nullptr));
  set.AddLbc(owner.back().get());
  return owner.back().get();
}

bool SolveAndRead(AnlModel& model, AnlResltCase& resultCase, const std::filesystem::path& deck, FerResultSet& set,
                  std::uint32_t outputs) {
  std::unique_ptr<AnlWriter> writer(model.DeckWriter(AnlCodeSolve));
  writer->AddResltCase(&resultCase);
  CaeFlags requests;
  requests.SetValue(outputs);
  writer->SetOutputRequests(requests);
  CaeString message;
  AnlJob* job = model.SubmitAnalysis(writer.get(), CaeString(deck.string()), nullptr, 0, message, AnlCodeSolve);
  if (!job) {
    ADD_FAILURE() << message.Str();
    return false;
  }
  // Only a result of 1 counts as a finished solve, and any other value reports the contents of the
  // job's error file.
  if (job->Wait() != 1) {
    ADD_FAILURE() << kestrum::test::readFile(job->ErrorFile().Str());
    return false;
  }
  if (const kestrum::Status read = FrdReader::Read(job->ResultsFile().Str(), AnlStress, job->UnitSystem(), set);
      !read) {
    ADD_FAILURE() << read.problem().Describe();
    return false;
  }
  return true;
}

int EdgeAt(const TopoDS_Shape& shape, double x) {
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  // TopExp indices start at 1, which leaves 0 free to mean that no edge was found.
  for (int i = 1; i <= edges.Extent(); ++i) {
    Bnd_Box box;
    BRepBndLib::Add(edges(i), box, false);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    // The box's x extent must sit within 1e-6 of x at both ends, so only an edge lying in the
    // plane at x matches, and the first such edge wins.
    if (std::fabs(x0 - x) < 1e-6 && std::fabs(x1 - x) < 1e-6) return i;
  }
  return 0;
}

std::shared_ptr<FerMesh> SolvedMeshOf(const std::vector<AmgMesh*>& meshes) {
  auto solved = std::make_shared<FerMesh>();
  for (AmgMesh* mesh : meshes) {
    CaeList<CaeNode> nodes;
    mesh->Nodes(nodes);
    for (CaeNode* n : nodes) {
      // Nodes are appended mesh after mesh with no check for ids already added, and each node adds
      // three coordinates.
      solved->nodeIds.push_back(n->Id());
      for (int a = 0; a < 3; ++a) solved->coordinates.push_back(n->Coordinate()[a]);
    }
    CaeList<CaeElem> elements;
    mesh->Elements(elements);
    for (CaeElem* e : elements) {
      solved->elementIds.push_back(e->Id());
      // Any element whose node count is not 10 is labelled a four-node tetrahedron.
      solved->elementTypes.push_back(e->NumNodes() == 10 ? FerMesh::kTet10 : FerMesh::kTet4);
      solved->elementStarts.push_back(solved->elementNodes.size());
      for (int k = 0; k < e->NumNodes(); ++k) solved->elementNodes.push_back(e->Node(k)->Id());
    }
  }
  // This closes the last range, so element i's nodes are elementNodes from starts[i] up to
  // starts[i+1]. For example, two ten-node elements give starts 0, 10 and 20.
  solved->elementStarts.push_back(solved->elementNodes.size());
  return solved;
}
