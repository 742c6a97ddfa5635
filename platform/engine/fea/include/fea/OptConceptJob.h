// A Concept optimisation run behind a job: the optimiser and its cycles' solves on a thread of
// their own, so that starting it returns at once and each cycle's solve starts as soon as the last
// one ended.
//
// The host's thread hands over everything the run needs when it starts (the design elements, the
// settings and the job's deck, written with one material per solid part and the elements' strain
// energies printed), and afterwards only polls: the worker never touches a drawing. Each cycle
// writes its deck (the job's, with each design element in its material group) beside the job as
// "<base>_cycle.inp", runs the solver on it, reads the element energies, and when the cycle is
// recorded appends it to the history file and replaces the job's results file atomically with
// the cycle's results plus the design's densities (quantity Material, averaged at the nodes). A
// run that is stopped or closed mid-way thus leaves the cycles it finished. Each recorded cycle is
// printed as one line on the command line when the host's thread next advances the run.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fea/AnlJob.h"
#include "fea/OptConcept.h"
#include "kestrum/result.h"

class AmgMesh;
class AnlModel;
class OptModel;

// The design elements of a model: the solid elements of its live meshes, each with its corners'
// centroid and volume (a tetrahedron's corners come first), in the meshes' units.
std::vector<OptConceptElement> OptConceptElements(AnlModel& model);
// Marks the design elements under the optimisation model's live controls: every element with a
// node on a control's geometry (a face, edge or vertex with its boundary; a body: all of its
// mesh), the mesh's own walk of what touches the geometry, so that one rule serves every kind of
// geometry (an edge or vertex has no element face on it). A Freeze control keeps them, a Priority
// control removes them; an element under both is kept: keeping material asked to go costs volume,
// removing material asked to stay may cut the part's load path. Answers the elements marked.
int OptConceptApplyControls(OptModel& model, AnlModel& simulation, std::vector<OptConceptElement>& elements);
// Copies the solid elements of the model's live meshes whose ids are in `kept`, with their nodes
// (ids and coordinates as they are), into `design`, which holds nothing yet and lies on no geometry.
// Answers the number of elements copied.
int OptConceptCopyKept(AnlModel& model, const std::vector<long>& kept, AmgMesh& design);
// A filter radius for elements of their size: one and a half times the edge of a regular
// tetrahedron of their mean volume; 0 without elements.
double OptConceptFilterRadius(const std::vector<OptConceptElement>& elements);

// The name of the density block in a Concept job's results file.
inline constexpr const char* kOptConceptDensityBlock = "DENSITY";

// What a Concept job's run works on: its design elements, schedule, deck and files.
struct OptConceptJobSetup {
  std::vector<OptConceptElement> elements;
  OptConceptSettings settings;
  std::string deck;            // the job's deck text
  std::filesystem::path base;  // the job's base path, without extension
  int threads = 0;             // the solver's threads; 0: the configuration's
};

// The job's deck with the elements of each solid part in material groups: element ids[i] in group
// group[i], whose modulus is the part's times scales[group[i]]. Every element of a solid part must
// be a design element. A problem names what the deck lacks.
kestrum::Result<std::string> OptConceptCycleDeck(const std::string& deck, const std::vector<long>& ids,
                                                 const std::vector<int>& group, const std::vector<double>& scales);

// A solver results file with a density block added to its last step: each node's value is the
// volume-weighted mean density of the design elements around it (nodes of no design element 0).
kestrum::Result<std::string> OptConceptResultsWithDensities(const std::filesystem::path& frd,
                                                            const std::vector<OptConceptElement>& elements,
                                                            const std::vector<double>& densities);

// The history file of a run: opt_history's format with no variables, the compliance as the
// objective and the volume fraction as the one constraint.
std::filesystem::path OptConceptHistoryFile(const std::filesystem::path& base);
// The base path of the cycles' solver files.
std::filesystem::path OptConceptCycleBase(const std::filesystem::path& base);

// Whether a run that ended with this exit code left a usable design: converged, its cycles used
// up, or stopped after a cycle, with the job's results file written ("<base>.frd").
bool OptConceptUsable(int exitCode, const std::filesystem::path& base);
// Why a run with the given message left no usable design.
std::string OptConceptFailure(const std::string& message);

// The run as its job's work: advancing it starts the worker and notices its end; stopping it ends
// the worker's cycle and its solver at once.
class OptConceptJobRun : public AnlJobWork {
 public:
  explicit OptConceptJobRun(OptConceptJobSetup setup);
  // Stops a run still going, its solver with it, and waits for the worker.
  ~OptConceptJobRun() override;
  OptConceptJobRun(const OptConceptJobRun&) = delete;
  OptConceptJobRun& operator=(const OptConceptJobRun&) = delete;

  // Starts the worker and returns at once.
  void Start();
  // Whether the worker was started (by Start, or the job's first advance).
  bool Started() const { return worker_.joinable(); }
  // Ends the run at once: the solver running is stopped; the cycles finished stay.
  void Stop() override;
  bool Ended() const;
  int CyclesDone() const;
  // The optimiser, to be read once the run has ended.
  const OptConceptRun& Run() const { return run_; }

  // --- AnlJobWork ---
  bool Advance() override;
  bool Usable() const override;
  std::string Failure() const override;
  // A later cycle that failed (not a stop asked for): the run's exit message.
  std::string Shortfall() const override;
  // The cycle under way, numbered from 0 as the cycles' lines are: "cycle 3".
  std::string Activity() const override;

 private:
  class Cycles;
  void Work();
  // Prints a line for each cycle recorded since the last advance (kFeaMsgConceptCycle).
  void SayCycles();

  OptConceptJobSetup setup_;
  OptConceptRun run_;
  std::thread worker_;
  mutable std::mutex mutex_;
  bool stop_ = false;
  bool ended_ = false;
  int cyclesDone_ = 0;
  std::vector<OptConceptCycle> unsaidCycles_;  // recorded by the worker, not yet printed
};
