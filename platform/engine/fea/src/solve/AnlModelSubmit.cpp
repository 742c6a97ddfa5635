// AnlModel's submission of an analysis: a job, its folder and its deck, and the solver started.
// Here rather than with the rest of AnlModel because it writes decks and runs jobs.
#include <filesystem>
#include <optional>

#include "FeaPath.h"
#include "amg/CaeConfig.h"
#include "amg/CaeMsgCall.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlWriter.h"
#include "fea/FeaMessages.h"
#include "kestrum/process.h"
#include "solve/FactorBound.h"
#include "solve/JobFolder.h"
#include "solve/MeshFactor.h"
#include "solve/SolverFactor.h"
#include "solve/SolverMemory.h"

kestrum::Result<std::filesystem::path> fea_detail::FreshJobFolder(const CaeString& jobName) {
  const std::optional<std::filesystem::path> scratch = CaeConfig::ScratchDirectory();
  if (!scratch) return kestrum::Problem{"No folder for the job could be made: no scratch directory is set.", {}, 0};
  kestrum::Result<std::filesystem::path> folder = kestrum::MakeProcessFolder(*scratch, jobName.Str());
  if (!folder)
    return kestrum::Problem{"No folder for the job could be made in the scratch directory " + scratch->string() +
                                " (the setting Scratch Directory): " + folder.problem().message + ".",
                            scratch->string(), 0};
  return folder;
}

namespace {

// The nodes of a quadratic solid mesh: its own when made, the fewest its body gives when not; 0
// for other meshes, whose factor is left to the solver program to weigh, and for one too fine to
// be made.
double QuadraticSolidNodes(const AmgMesh& mesh, double size) {
  if (mesh.GetElementType() != CaeElemSolid || mesh.GetElementOrder() != 2) return 0.0;
  if (mesh.Generated()) return mesh.NumNodes();
  // A size beyond what a mesh may hold is refused by the mesher, with its own reason and remedy.
  const double elements = mesh.EstimateElementCount(size);
  return elements > AmgMesh::kMostElements ? 0.0 : fea_detail::FewestQuadraticNodes(elements);
}

}  // namespace

int AnlModel::JobThreads() const {
  // The solver's buckling extraction gave different factors from run to run with several threads
  // (seen with CalculiX 2.20); one thread gives the same, right answer every time.
  return Type() == AnlBuckling ? 1 : jobThreads_;
}

CaeString AnlModel::DirectFactorRefusal() {
  if (Type() != AnlVibration && Type() != AnlBuckling) return CaeString();
  // Bodies meshed apart make a factor no smaller than their factors side by side.
  double nodes = 0.0, least = 0.0;
  for (int i = 0; i < NumSubModels(); ++i) {
    AnlSubModel* sub = GetSubModel(i);
    AmgMesh* mesh = sub && !sub->IsMarkedAsErased() ? sub->Mesh() : nullptr;
    if (!mesh || mesh->IsMarkedAsErased()) continue;
    const double size = mesh->EstimateMeshSize();
    const double meshNodes = size > 0.0 ? QuadraticSolidNodes(*mesh, size) : 0.0;
    if (meshNodes <= 0.0) continue;
    nodes += meshNodes;
    least += SolverLeastFactorBytes(meshNodes, SOLVER_SOLID_NODE_EQUATIONS, mesh->EstimateMeanThickness() / size);
  }
  // The solver's own address space beside its factor counts against an address-space limit too.
  const double solverBytes = SolverStartedBytesBesideFactor(nodes, AnlJob::ChosenThreads(JobThreads()));
  const SolverFreeMemory free = SolverFreeMemoryToChildFactor(solverBytes);
  if (free.bytes < 0.0 || least <= free.bytes) return CaeString();
  return CaeMsgTxt::GetMessage(kFeaMsgCannotAnalyse) +
         CaeMsgTxt::GetMessage(kFeaMsgFactorWillNotFit, {fea_detail::RoundCount(nodes), fea_detail::MemoryText(least),
                                                         fea_detail::FreeMemoryText(free)});
}

AnlJob* AnlModel::SubmitAnalysis(AnlWriter* writer, const CaeString& deckFile, const struct tm* when, int deckOnly,
                                 CaeString& message, AnlCode code) {
  CAE_CHECK(writer);
  if (!writer->Model()) writer->SetModel(this);
  message = CaeString();
  if (deckOnly && deckFile.IsEmpty()) {
    message = CaeString("No file was named for the input deck.");
    return nullptr;
  }
  std::filesystem::path base;
  std::filesystem::path freshFolder;
  CaeString name;
  if (deckFile.IsEmpty()) {
    name = UniqueJobName();
    kestrum::Result<std::filesystem::path> folder = fea_detail::FreshJobFolder(name);
    if (!folder) {
      message = CaeString(folder.problem().message);
      return nullptr;
    }
    freshFolder = *folder;
    base = freshFolder / name.Str();
  } else {
    // A deck written on its own keeps the name it was given; a run's deck is "<base>.inp".
    base = FeaPath(deckFile);
    if (!deckOnly && base.extension() == ".inp") base.replace_extension();
    std::error_code error;
    if (base.has_parent_path()) std::filesystem::create_directories(base.parent_path(), error);
    name = deckOnly ? UniqueJobName() : CaeString(base.filename().string());
  }
  AnlJob* job = NewJob();
  job->Create(CaeString(base.string()));
  if (deckOnly) job->DeckName(deckFile);
  job->SetName(name);
  job->SetAnalysisCode(code);
  if (deckOnly) job->SetWriteDeckOnly(1);
  job->SetThreads(JobThreads());
  if (when) job->SetDelayedStart(*when);
  auto abandon = [&] {
    DeleteJob(job);
    std::error_code ignored;
    if (!freshFolder.empty()) {
      // The files first, then the folder, now empty, with its mark: a mark left by an interruption
      // between the two is swept at a later load, a folder left unmarked would not be.
      for (const auto& entry : std::filesystem::directory_iterator(freshFolder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
      (void)kestrum::RemoveProcessFolder(freshFolder);
    }
    return nullptr;
  };
  // A deck for another machine is not weighed against this one's memory.
  writer->SetFactorWeighed(!deckOnly);
  if (!writer->CreateDeck(job, job->DeckName(), message, 1)) return abandon();
  job->Run();
  // A solver that could not even start is no submission: say why and leave no job behind.
  if (job->Failed()) {
    message = CaeMsgTxt::GetMessage(kFeaMsgAnalysisFailed, {job->Name(), job->FailureReason()});
    job->CleanUp();
    return abandon();
  }
  return job;
}
