// Result sets: what a solved analysis leaves for display, as data. A set has a name, an analysis
// type, subsets (each with one value, for example a mode's frequency, under a common subset name
// and unit type) and results (one per result quantity). The bulk data of a result stay in files;
// a file result knows its data file.
//
// A result also holds its values by node for each subset (what the results reader leaves, in
// native units): a fixed number of components per node, in the order of CompName.
#pragma once

#include <array>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "amg/CaeActive.h"
#include "amg/CaeName.h"
#include "amg/CaeString.h"
#include "amg/CaeUnit.h"
#include "fea/AnlSolveRecord.h"
#include "fea/FileIdentity.h"

// The mesh a result set was computed on, as the results file gives it (native length units):
// nodes with coordinates, and elements with the solver's element type and their nodes. Shared
// between a set and its copies; never changed once made.
struct FerMesh {
  // The solver's element types (corner nodes first in every type).
  enum ElementType : int {
    kHex8 = 1,
    kWedge6 = 2,
    kTet4 = 3,
    kHex20 = 4,
    kWedge15 = 5,
    kTet10 = 6,
    kTri3 = 7,
    kTri6 = 8,
    kQuad4 = 9,
    kQuad8 = 10,
    kBeam2 = 11,
    kBeam3 = 12,
  };
  // The node count of an element type; 0 for a type the engine does not know.
  static int NodesOf(int type);
  std::vector<long> nodeIds;
  std::vector<double> coordinates;  // x, y, z per node
  std::vector<long> elementIds;
  std::vector<int> elementTypes;
  std::vector<std::size_t> elementStarts;  // into elementNodes; one more than there are elements
  std::vector<long> elementNodes;
  int NumNodes() const { return static_cast<int>(nodeIds.size()); }
  int NumElements() const { return static_cast<int>(elementIds.size()); }
};

// The name of a quantity type ("Stress", "Displacement", ...); "Result" for a type without one.
const char* FerQuantityName(int quantityType);

class FerResultSet;
// What the results window and the summary report say of a set the design doctor has judged, one
// warning a line (none for a set it has not judged or found right): its estimate of the meshing
// error over the body above the error it allows; the peak stress's own estimate above twice that;
// a peak stress at a sharp inner corner, where no mesh converges; a wall bending with fewer than
// kFerLinearElementsThroughBendingWall linear elements through it.
std::vector<std::string> FerMeshingErrorWarnings(const FerResultSet& set);
// The peak's own estimate is a jump at one node, which falls with the element size where the
// peak's error falls with its square: against meshes refined until they agreed, the jump at a peak
// read 1 to 7 times the peak's error. A peak is warned of when its jump is above this many times
// the error allowed.
inline constexpr double kFerPeakErrorPerAllowed = 2.0;
// Linear tetrahedra through a wall that bends are far too stiff below this many: a sheet 300 x 300 x
// 2 mm clamped along one edge, whose first frequency is 19.33 Hz, vibrates at 90.07 Hz with 10 mm
// elements, 38.28 Hz with one 2 mm element through it and 24.47 Hz (+27 %) with two, at the
// 0.997 mm its mesh sheet suggests.
inline constexpr int kFerLinearElementsThroughBendingWall = 3;

// Whether a quantity of a mode follows the mode's shape, which the solver scales (to unit modal
// mass, or to a largest value of 1 for a buckled shape): the shape itself, and the stresses,
// strains and energies it makes. In a modal set their values are relative, without a unit.
bool FerScalesWithModeShape(int quantityType);
// The name such a quantity of a mode goes by: "Mode shape (normalised)" for the displacement,
// "Stress (normalised mode)" and the like for the others.
std::string FerModeQuantityName(int quantityType);

// The short text of a quantity's unit in the host system ("N/m^2"); empty without a unit.
CaeString FerUnitText(CaeUnitType type);

// Result quantities the engine names.
enum FerQuantityType : int {
  FerQtyStress = 1,
  FerQtyStrain = 2,
  FerQtyDisplacement = 3,  // also what drives a deformed shape
  FerQtyTemperature = 16,
  FerQtyHeatFlux = 17,
  FerQtyStrainEnergy = 18,   // strain energy density at the nodes (energy per volume)
  FerQtyErrorEstimate = 19,  // the estimated stress error at the nodes, percent of the peak stress
  FerQtyElementEnergy = 20,  // strain energy stored in each element (energy), by element
  FerQtyAppliedLoad = 21,    // the force the deck's loads apply at each loaded node (force)
  FerQtyReactionForce = 22,  // the force the restraints exert at each restrained node (force)
  FerQtyMaterial = 29,       // the Concept material quantity
};

// The analysis type of a result set: 0 stress, 1 vibration, 2 buckling, 3 heat transfer.
typedef int FerAnlType;

class FerResultSubSet {
 public:
  explicit FerResultSubSet(double value = 0.0) : value_(value) {}
  // The native value of the subset (a mode's frequency or load factor).
  double GetValue() const { return value_; }
  void SetValue(double value);

 private:
  friend class FerResultSet;
  FerResultSet* set_ = nullptr;  // the set holding it, told before a change
  double value_;
};

struct FerDataSetting;

// One item of a result's information: a value and the node (or element) it belongs to.
class FerInfoData {
 public:
  FerInfoData(double value, long id) : value_(value), id_(id) {}
  double Value() const { return value_; }
  long Id() const { return id_; }

 private:
  double value_;
  long id_;
};

// The items FerResult::GetInfo gives, walked with FirstItem and NextItem (null past the last).
class FerInfo {
 public:
  void Clear() {
    items_.clear();
    cursor_ = 0;
  }
  void Add(double value, long id) { items_.emplace_back(value, id); }
  int NumItems() const { return static_cast<int>(items_.size()); }
  const FerInfoData* FirstItem() {
    cursor_ = 0;
    return NextItem();
  }
  const FerInfoData* NextItem() { return cursor_ < items_.size() ? &items_[cursor_++] : nullptr; }

 private:
  std::vector<FerInfoData> items_;
  std::size_t cursor_ = 0;
};

// Whether a quantity is known only at nodes (displacement, temperature, strain energy density,
// error estimate, applied load, reaction force): its symbols sit at nodes.
int FerIsNodalOnly(int quantityType);

class FerResult : public virtual CaeActive {
 public:
  FerResult() = default;
  explicit FerResult(int quantityType);
  // A result of `quantityType` named `name` as it is (a drawing restoring a result it filed).
  FerResult(int quantityType, CaeString name) : name_(std::move(name)), quantityType_(quantityType) {}
  ~FerResult() override = default;

  // The quantity type of a result name ("Displacement", "Stress", "Strain", "Temperature",
  // "Heat Flux", "Strain Energy", "Error Estimate", "Applied Load", "Reaction Force", "Material");
  // 0 for any other name.
  static int NameToType(const CaeString& name);

  const CaeString& Name() const { return name_; }
  void SetName(CaeString name) {
    AboutToChange();
    name_ = std::move(name);
  }
  int QuantityType() const { return quantityType_; }
  void SetQuantityType(int type);
  // The unit type of the quantity (stress, length, temperature, ...; no unit otherwise). Strain
  // energy density has the stress unit (energy per volume is force per area); the error estimate
  // is a percentage and has no unit.
  CaeUnitType UnitType() const;
  static constexpr int kMaxComponents = 11;
  // The name of component i (0-based) of the quantity; empty past the last one. Displacement,
  // heat flux, applied load and reaction force: X, Y, Z, Magnitude; stress and strain: the equivalent value (von
  // Mises), the three principal values (largest first), then XX, YY, ZZ, XY, YZ, ZX; temperature, strain energy density
  // and error estimate: one.
  CaeString CompName(int i) const;
  // Fills all of `names` with the component names (cylindrical ones when asked and the quantity
  // has them); the list ends at the first empty name. Answers how many there are.
  int GetComponentNames(CaeString names[kMaxComponents], int cylindrical) const;
  // How the quantity can be displayed (unknown quantities: not at all).
  int CanAverage() const;
  int CanShowAsColors() const;
  int CanShowAsDeformation() const;
  int CanShowAsSymbol() const;
  int IsField() const { return field_; }
  void SetFieldValue(int flag) {
    AboutToChange();
    field_ = flag ? 1 : 0;
  }
  int EntityCount() const { return entityCount_; }
  void SetEntityCount(int count) {
    AboutToChange();
    entityCount_ = count;
  }
  int EntityType() const { return entityType_; }
  void SetEntityType(int type) {
    AboutToChange();
    entityType_ = type;
  }
  int DataType() const { return dataType_; }
  void SetDataType(int type) {
    AboutToChange();
    dataType_ = type;
  }
  int DataCount() const { return dataCount_; }
  void SetDataCount(int count) {
    AboutToChange();
    dataCount_ = count;
  }
  int SubSetCount() const { return subSetCount_; }
  void SetSubSetCount(int count) {
    AboutToChange();
    subSetCount_ = count;
  }
  int MaxEnt() const { return maxEnt_; }
  void SetMaxEnt(int value) {
    AboutToChange();
    maxEnt_ = value;
  }

  // Values by node. NumComponents is the number of CompName entries.
  int NumComponents() const;
  // Sets a subset's values (0-based subset): NumComponents values per id, node after node.
  void SetNodalData(int subset, std::vector<long> ids, std::vector<double> values);
  int NumNodalSubsets() const { return static_cast<int>(nodal_.size()); }
  const std::vector<long>& NodeIds(int subset) const;
  const std::vector<double>& NodeValues(int subset) const;
  // One value; false when the subset, node or component is not there.
  bool NodeValue(int subset, long id, int component, double& value) const;
  // Values by element, the same way (for the quantities the solver gives by element).
  void SetElementData(int subset, std::vector<long> ids, std::vector<double> values);
  int NumElementSubsets() const { return static_cast<int>(elemental_.size()); }
  const std::vector<long>& ElementIds(int subset) const;
  const std::vector<double>& ElementValues(int subset) const;
  bool ElementValue(int subset, long id, int component, double& value) const;
  // The smallest and largest value of a component over a subset's nodes; false when empty.
  bool Range(int subset, int component, double& minimum, double& maximum) const;
  // What views and reports of a subset's nodal values need of all of them, worked out in one
  // reading and kept with the values (which only change as a whole): each component's smallest
  // and largest finite value (low above high when it has none) and the first rows holding them
  // (the row count when there is none), and the largest squared length of the first three
  // components over the rows where all three are finite (0 when there is none). A view then
  // reads only the rows it shows.
  struct NodalExtremes {
    std::array<double, kMaxComponents> low{}, high{};
    std::array<std::size_t, kMaxComponents> lowRow{}, highRow{};
    double largestSquare = 0;
  };
  // Null when the subset has no nodal values.
  const NodalExtremes* NodeExtremes(int subset) const;
  // Whether the subset's rows are the nodes of `mesh` in its order, row i node i. The answer is
  // kept with the values for the mesh asked about last, while it lives and keeps its node count:
  // each view of the values asks again.
  bool RowsAreMeshNodes(int subset, const std::shared_ptr<const FerMesh>& mesh) const;
  // Information about the component the data setting names (its lowest bit) over the nodes of
  // `subset` (1-based, as the view counts), values multiplied by `scale`. Type 3 gives two items:
  // the smallest value, then the largest, each with its node. Answers the number of items (0 for
  // another type or without values); `info` is cleared first.
  static constexpr int kInfoMinMax = 3;
  int GetInfo(FerInfo& info, int infoType, int flag, const FerDataSetting& data, int subset, double scale) const;
  // Takes over the values of `other` (a result of the same quantity), leaving it without any.
  void TakeValues(FerResult& other);
  // The entity and subset counts that go with values loaded (or a data file read): set without
  // telling the set, as the values themselves are.
  void SetCountsOfValues(int entities, int subsets);

  // Gives the body temperature of the current load set this temperature result's values, node by
  // node: every node of the current model the result has a value for (its first subset) gets a
  // nodal temperature in place of the ones the temperature had. Nodes are matched by id, and by
  // place too when the current result set holding this result has its mesh (a remeshed model that
  // reused the ids gets no values of other places). Answers the number of nodal values made; 0
  // (nothing changed) for another quantity, without a current model or body temperature, or when
  // no node matches.
  int CreateEnv();
  // How many nodes of the current model CreateEnv would give a value (whether or not there is a
  // body temperature to take them).
  int EnvNodeCount();

 protected:
  // Before a field the set files changes: the set holding the result is told (defined below the set).
  inline void AboutToChange();

 private:
  friend class FerResultSet;
  FerResultSet* set_ = nullptr;
  struct Nodal {
    std::vector<long> ids;
    std::vector<double> values;
    // Built on the first lookup, once even when several threads look up at the same time (the
    // design doctor's worker reads values while the window thread draws them).
    mutable std::unordered_map<long, std::size_t> index;
    mutable std::shared_ptr<std::once_flag> indexed = std::make_shared<std::once_flag>();
    // Made on first use; new values come with a new one.
    struct Summary {
      std::once_flag made;
      NodalExtremes extremes;
      std::mutex lock;  // over the mesh the rows were compared with and the answer
      std::weak_ptr<const FerMesh> mesh;
      std::size_t meshNodes = 0;
      bool rowsAreNodes = false;
    };
    mutable std::shared_ptr<Summary> summary = std::make_shared<Summary>();
  };
  static bool Lookup(const Nodal& data, int components, long id, int component, double& value);
  // The nodes of the current model with their value of this temperature result (see CreateEnv).
  std::vector<std::pair<class CaeNode*, double>> EnvValues();
  std::vector<Nodal> nodal_;
  std::vector<Nodal> elemental_;
  CaeString name_;
  int quantityType_ = 0;
  int field_ = 0;
  int entityCount_ = 0;
  int entityType_ = 0;
  int dataType_ = 0;
  int dataCount_ = 0;
  int subSetCount_ = 0;
  int maxEnt_ = 0;
};

// A result whose data live in a file beside the drawing.
class FerFileResult : public FerResult {
 public:
  using FerResult::FerResult;
  const CaeString& GetDataFileForDB() const { return dataFile_; }
  void SetDataFileFromDB(CaeString file) {
    AboutToChange();
    dataFile_ = std::move(file);
  }

 private:
  CaeString dataFile_;
};

class FerResultSet : public virtual CaeActive, public virtual CaeName {
 public:
  FerResultSet();
  explicit FerResultSet(const CaeString& name);
  ~FerResultSet() override;
  FerResultSet(const FerResultSet&) = delete;
  FerResultSet& operator=(const FerResultSet&) = delete;

  // Names the set; the set must be empty. Answers 1.
  int Create(const CaeString& name);
  // Drops every subset and result (a drawing restoring the set replaces them).
  void Clear() {
    AboutToChange();
    subSets_.clear();
    results_.clear();
    mesh_.reset();
    forces_.clear();
    reactions_.clear();
    cursor_ = 0;
  }
  // Takes these subsets and results in place of the set's own, as they are (no copies; each is
  // told it belongs to the set), and drops the mesh, nodal forces and reaction totals with the
  // old results: one change of the set. A drawing restoring the set reads them whole first. Every
  // result must be there (not null).
  void Restore(std::vector<FerResultSubSet> subSets, std::vector<std::unique_ptr<FerResult>> results);

  FerAnlType AnalType() const { return analType_; }
  void SetAnalType(FerAnlType type) {
    AboutToChange();
    analType_ = type;
  }
  const CaeString& AnalTypeName() const { return analTypeName_; }
  void SetAnlTypName(CaeString name) {
    AboutToChange();
    analTypeName_ = std::move(name);
  }
  // Modal: the subsets are vibration or buckling modes.
  int IsModal() const { return modal_; }
  void Modal(int flag) {
    AboutToChange();
    modal_ = flag ? 1 : 0;
  }
  int IsModelShape() const { return modelShape_; }
  void SetModelShape(int flag) {
    AboutToChange();
    modelShape_ = flag ? 1 : 0;
  }
  int IsModelConcept() const { return modelConcept_; }
  void SetModelConcept(int flag) {
    AboutToChange();
    modelConcept_ = flag ? 1 : 0;
  }

  // Subsets (owned), with their common name and unit type. A subset's address holds until the next
  // AddSubSet, Clear or Restore.
  int HasSubSets() const { return NumSubSets() > 0; }
  // Steps through its subsets when animated; a modal set, or a static one with a single load case,
  // swings its shape instead.
  int IsStepHistory() const { return !IsModal() && NumSubSets() > 1; }
  int NumSubSets() const { return static_cast<int>(subSets_.size()); }
  // 0-based; null out of range.
  FerResultSubSet* GetSubSet(int index) const;
  void AddSubSet(FerResultSubSet* subSet);
  CaeUnitType SubSetUnits() const { return subSetUnits_; }
  void SetSubSetUnits(CaeUnitType type) {
    AboutToChange();
    subSetUnits_ = type;
  }
  const CaeString& SubSetName() const { return subSetName_; }
  void SetSubSetName(CaeString name) {
    AboutToChange();
    subSetName_ = std::move(name);
  }

  // The mesh the results were computed on; null when the set has none (a stored set whose data
  // were not read back).
  const FerMesh* Mesh() const { return mesh_.get(); }
  std::shared_ptr<const FerMesh> SharedMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const FerMesh> mesh) { mesh_ = std::move(mesh); }

  // The solver's nodal forces of a subset (0-based), native units, x y z per id: the stiffness
  // times the displacements, kept where half their work on the displacements was the strain
  // energy of the elements when the set was read, so that its data file can be checked again.
  // They go with the mesh and values: not filed with the set's record, dropped by Clear and
  // Restore. An empty entry (or a subset past the last) has none.
  struct NodalForces {
    std::vector<long> ids;
    std::vector<double> values;
  };
  void SetNodalForces(int subset, NodalForces forces);
  const NodalForces& GetNodalForces(int subset) const;
  int NumForceSubsets() const { return static_cast<int>(forces_.size()); }

  // The total force each restraint exerts on the model in a subset (0-based), native units,
  // global axes: the sum of the reaction forces of the directions it holds, restraint by
  // restraint in the order the solve named them. They go with the mesh and values as the nodal
  // forces do. An empty entry (or a subset past the last) has none.
  struct RestraintReaction {
    CaeString restraint;
    std::array<double, 3> force{};
  };
  void SetReactionTotals(int subset, std::vector<RestraintReaction> totals);
  const std::vector<RestraintReaction>& ReactionTotals(int subset) const;
  int NumReactionSubsets() const { return static_cast<int>(reactions_.size()); }

  // The design doctor's estimates of the meshing error and the error it allows, as its
  // meshing-error test last found them (FerDoctor::TestQuality): the largest element error
  // (percent of the peak it judges, what the test passes or fails by) and the error over the body
  // (a root mean square weighted by volume, percent of the field's; fea_detail::ElementErrors).
  // The results window and the summary report warn when the error over the body exceeds what is
  // allowed (FerMeshingErrorWarnings): the largest sits at singular edges on converged answers too.
  // Held in memory with the values, not filed, no change to undo.
  struct MeshingError {
    double percent = 0.0;
    double allowed = 0.0;
    double body = 0.0;
    // The peak stress of a static set: its own estimate (percent of it) and where it sits; NaN
    // for a set of another kind.
    enum class Peak { Judged, AtSharpInnerCorner, WhereHeld };
    double peak = std::numeric_limits<double>::quiet_NaN();
    Peak peakPlace = Peak::Judged;
    std::array<double, 3> peakAt{};  // the peak's node, or the corner's point nearest it (native lengths)
    // A wall bending with fewer than kFerLinearElementsThroughBendingWall linear elements through it:
    // its thickness and the size of the elements on it (native lengths); 0 when there is none.
    double thinWall = 0.0;
    double thinWallElement = 0.0;
  };
  void SetMeshingError(MeshingError error) { meshingError_ = error; }
  const std::optional<MeshingError>& GetMeshingError() const { return meshingError_; }

  // Where the mesh and values are filed (FerResultData.h): the data file's name, as the drawing
  // keeps it, and the folder that holds it. The drawing sets the folder when it reads the set and
  // when it files the data; a set the results reader just made has no folder: its data are only
  // in memory.
  const CaeString& DataFile() const { return dataFile_; }
  void SetDataFile(CaeString name) {
    AboutToChange();
    dataFile_ = std::move(name);
  }
  // What the data file held when it was written (FerResultData::Write): a file read back must
  // still be that one (FerResultData::Read). None for a set whose data were never filed, or one
  // restored from a drawing saved before it recorded them.
  const std::optional<FileIdentity>& DataIdentity() const { return dataIdentity_; }
  void SetDataIdentity(std::optional<FileIdentity> identity) {
    if (identity == dataIdentity_) return;
    AboutToChange();
    dataIdentity_ = identity;
  }
  // The conditions of the solve the set was read from (AnlSolvedConditions), taken over from its
  // job; null for a set that was not read from a job recording them (imported results, a drawing
  // saved before sets kept them). A drawing files and restores them.
  const AnlSolvedConditions* SolvedConditions() const { return conditions_ ? &*conditions_ : nullptr; }
  void SetSolvedConditions(std::optional<AnlSolvedConditions> conditions) {
    if (conditions == conditions_) return;
    AboutToChange();
    conditions_ = std::move(conditions);
  }
  const std::string& DataFolder() const;
  void SetDataFolder(std::string folder) { SetDataFolder(std::make_shared<const std::string>(std::move(folder))); }
  // The same with a folder that other sets (of one drawing) share; null: none.
  void SetDataFolder(std::shared_ptr<const std::string> folder) {
    dataFolder_ = std::move(folder);
    dataProblem_.clear();
  }
  // Brings the mesh and values in from the data file when the set has no mesh. False when they
  // cannot be had: DataProblem says why, and the first failure is reported (level 1); later calls
  // try again only after the folder was set anew. Results to be shown are `Shown`: their refusal
  // is reported as the results reader reports one (FerReader::ReportRefused), which a script counts
  // as a failed line.
  enum class DataUse { Kept, Shown };
  bool LoadData(DataUse use = DataUse::Kept);
  const std::string& DataProblem() const { return dataProblem_; }

  // Results (owned), in the order added.
  int NumResults() const { return static_cast<int>(results_.size()); }
  void AddResult(FerResult* result);
  FerResult* FirstResult();
  FerResult* NextResult();
  // The first result of a quantity type, or null.
  FerResult* FindResult(int quantityType) const;

  // Called before anything a drawing files of the set changes (its header, subsets, results and
  // data file name): a set kept elsewhere (a drawing's) makes itself ready to record the change.
  // The mesh and values are not filed with the set and change without it.
  virtual void AboutToChange() {}

 protected:
  void AboutToRename() override { AboutToChange(); }

 private:
  FerAnlType analType_ = 0;
  CaeString analTypeName_;
  int modal_ = 0;
  int modelShape_ = 0;
  int modelConcept_ = 0;
  CaeUnitType subSetUnits_ = CaeUtNone;
  CaeString subSetName_;
  std::vector<FerResultSubSet> subSets_;  // held whole: each is a number
  std::vector<std::unique_ptr<FerResult>> results_;
  std::shared_ptr<const FerMesh> mesh_;
  std::vector<NodalForces> forces_;
  std::vector<std::vector<RestraintReaction>> reactions_;
  std::optional<MeshingError> meshingError_;
  CaeString dataFile_;
  std::optional<FileIdentity> dataIdentity_;
  std::optional<AnlSolvedConditions> conditions_;
  std::shared_ptr<const std::string> dataFolder_;
  std::string dataProblem_;
  std::size_t cursor_ = 0;
};

inline void FerResult::AboutToChange() {
  if (set_) set_->AboutToChange();
}
