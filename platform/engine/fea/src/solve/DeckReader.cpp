#include "solve/DeckReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "amg/CaeProgress.h"
#include "kestrum/text.h"
#include "solve/DeckText.h"
#include "solve/SolverDofs.h"

namespace fea_detail {

namespace {

std::string Upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(
        kestrum::Trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  return fields;
}

template <class T>
bool Number(std::string_view field, T& value) {
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

// Whether a keyword line ("*EL PRINT, ELSET=P1, TOTALS=ONLY", in capitals) has no parameters but
// those named.
bool OnlyParameters(std::string_view keywordLine, std::initializer_list<std::string_view> names) {
  const std::vector<std::string_view> fields = Fields(keywordLine);
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::string_view name = kestrum::Trim(fields[i].substr(0, fields[i].find('=')));
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
  }
  return true;
}

// The value of a keyword's parameter ("NSET=TR1" gives "TR1"); empty when absent.
std::string Parameter(const std::string& keywordLine, const std::string& name) {
  const std::size_t at = keywordLine.find(name + "=");
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 1;
  const std::size_t end = keywordLine.find(',', start);
  return std::string(kestrum::Trim(
      std::string_view(keywordLine).substr(start, end == std::string::npos ? std::string::npos : end - start)));
}

class DeckParser {
 public:
  explicit DeckParser(std::string_view text) : text_(text) {}

  SolverDeck Parse() {
    std::size_t pos = 0, number = 0;
    // The requests are comments a reader that stops early would not reach.
    deck_.loadsAsked = text_.find(kAppliedLoadsRequest) != std::string_view::npos;
    deck_.reactionsAsked = text_.find(kReactionsRequest) != std::string_view::npos;
    while (pos <= text_.size() && deck_.readable) {
      std::size_t end = text_.find('\n', pos);
      if (end == std::string_view::npos) end = text_.size();
      const std::string_view line = kestrum::Trim(text_.substr(pos, end - pos));
      pos = end + 1;
      ++number;
      CaeLongStep::Tick();
      if (line.empty()) continue;
      if (line.rfind("**", 0) == 0) {
        Comment(line);
      } else if (line.front() == '*') {
        Keyword(Upper(line));
      } else {
        Data(Fields(line));
        elementContinues_ = mode_ == Mode::Element && line.back() == ',';
      }
      if (!deck_.readable) deck_.unreadLine = number;
    }
    return std::move(deck_);
  }

 private:
  enum class Mode {
    Other,
    Node,
    Element,
    Nset,
    Elset,
    Transform,
    Boundary,
    Cload,
    Dload,
    Cflux,
    Dflux,
    Temperature,
    InitialTemperature,
    Elastic,
    Density,
    Expansion,
    Conductivity,
    Section,
    Film,
    FileRequest,
    NodePrint,
    ElPrint,
    NodeSurface,
    FaceSurface,
    Tie,
    Procedure
  };

  DeckStep& Current() { return deck_.steps.empty() ? deck_.model : deck_.steps.back(); }

  // The comment lines that ask for results the solver does not give (kAppliedLoadsRequest,
  // kReactionsRequest); other comments are passed over.
  void Comment(std::string_view line) {
    const std::string upper = Upper(line);
    if (upper == kAppliedLoadsRequest) Current().loadsShown = true;
    if (upper == kReactionsRequest) Current().reactionsShown = true;
    if (line.rfind(kReactionRestraintTag, 0) == 0) ReactionRestraint(line.substr(kReactionRestraintTag.size()));
    if (line.rfind(kReactionHeldTag, 0) == 0) ReactionHeld(Fields(line.substr(kReactionHeldTag.size())));
  }

  // "<number>,<name>": the restraints come numbered in order; the name is the rest of the line.
  void ReactionRestraint(std::string_view rest) {
    std::vector<std::string>& names = Current().reactionRestraints;
    const std::size_t comma = rest.find(',');
    std::size_t number = 0;
    if (comma == std::string_view::npos || !Number(kestrum::Trim(rest.substr(0, comma)), number) ||
        number != names.size() + 1) {
      deck_.readable = false;
      return;
    }
    names.emplace_back(kestrum::Trim(rest.substr(comma + 1)));
  }

  // "<number>,<node>,<dof>...": the moves a restraint holds at a node.
  void ReactionHeld(const std::vector<std::string_view>& f) {
    DeckStep& step = Current();
    std::size_t number = 0;
    long node = 0;
    if (f.size() < 3 || !Number(f[0], number) || number < 1 || number > step.reactionRestraints.size() ||
        !Number(f[1], node)) {
      deck_.readable = false;
      return;
    }
    for (std::size_t i = 2; i < f.size(); ++i) {
      int dof = 0;
      if (!Number(f[i], dof) || dof < kDofMoveX || dof > kDofMoveZ) {
        deck_.readable = false;
        return;
      }
      step.heldBy[{node, dof}] = number - 1;
    }
  }

  void Keyword(const std::string& line) {
    const std::string name = std::string(kestrum::Trim(std::string_view(line).substr(1, line.find(',') - 1)));
    const bool renew = Parameter(line, "OP") == "NEW";
    mode_ = Mode::Other;
    // The keyword right after *STEP names the step's procedure.
    if (procedurePending_ && name != "STEP") {
      deck_.steps.back().procedure = name;
      procedurePending_ = false;
    }
    if (name == "NODE") {
      set_ = Parameter(line, "NSET");
      mode_ = Mode::Node;
    } else if (name == "ELEMENT") {
      const std::string type = Parameter(line, "TYPE");
      if (!type.empty() && (type.front() == 'S' || type.front() == 'B')) deck_.rotations = true;
      if (!type.empty() && type.front() == 'B') deck_.beams = true;
      set_ = Parameter(line, "ELSET");
      elementType_ = type;
      deck_.elementSets.insert(set_);
      elementContinues_ = false;
      mode_ = Mode::Element;
    } else if (name == "ELSET") {
      set_ = Parameter(line, "ELSET");
      deck_.regrouped.insert(set_);
      if (line.find("GENERATE") != std::string::npos) deck_.membersUnknown.insert(set_);
      mode_ = Mode::Elset;
    } else if (name == "NSET") {
      if (line.find("GENERATE") != std::string::npos) deck_.readable = false;
      set_ = Parameter(line, "NSET");
      mode_ = Mode::Nset;
    } else if (name == "TRANSFORM") {
      set_ = Parameter(line, "NSET");
      const std::string type = Parameter(line, "TYPE");
      transformType_ = type.empty() ? 'R' : type.front();
      const auto found = deck_.sets.find(set_);
      if (found == deck_.sets.end() || type.size() > 1 || (transformType_ != 'R' && transformType_ != 'C'))
        deck_.readable = false;
      else
        deck_.ownAxes.insert(found->second.begin(), found->second.end());
      mode_ = Mode::Transform;
    } else if (name == "STEP") {
      // A step starts from the conditions in force before it.
      deck_.steps.push_back(deck_.steps.empty() ? deck_.model : deck_.steps.back());
      deck_.steps.back().isStatic = false;
      deck_.steps.back().forcesWritten = false;
      deck_.steps.back().loadsShown = false;
      deck_.steps.back().reactionsShown = false;
      printsOfThisStep_ = false;
      deck_.steps.back().reactionRestraints.clear();
      deck_.steps.back().heldBy.clear();
      deck_.steps.back().energySets.clear();
      deck_.steps.back().totalSets.clear();
      deck_.steps.back().procedure.clear();
      deck_.steps.back().fileBlocks.clear();
      deck_.steps.back().fileOnNodeSet = false;
      deck_.steps.back().nodePrints.clear();
      deck_.steps.back().nodePrintSet.clear();
      deck_.steps.back().modesAsked = 0;
      deck_.steps.back().modeLow.reset();
      deck_.steps.back().modeHigh.reset();
      procedurePending_ = true;
    } else if (name == "STATIC") {
      Current().isStatic = true;
    } else if (name == "FREQUENCY" || name == "BUCKLE" || name == "HEAT TRANSFER" || name == "DYNAMIC" ||
               name == "VISCO" || name == "COUPLED TEMPERATURE-DISPLACEMENT" || name == "MODAL DYNAMIC") {
      deck_.otherSteps = true;
      if (name == "FREQUENCY" || name == "BUCKLE") {
        Current().needsFactor = true;
        mode_ = Mode::Procedure;
      }
    } else if (name == "BOUNDARY") {
      if (renew) Current().restrained.clear(), Current().heldDofs.clear(), Current().held.clear();
      if (renew) Current().enforced = false;
      mode_ = Mode::Boundary;
    } else if (name == "CLOAD") {
      if (renew) Current().loads.clear();
      mode_ = Mode::Cload;
    } else if (name == "DLOAD") {
      if (renew) Current().bodyLoad = false, Current().bodyLoads.clear(), Current().otherBodyLoads = false;
      mode_ = Mode::Dload;
    } else if (name == "CFLUX") {
      if (renew) Current().heatFlows.clear();
      mode_ = Mode::Cflux;
    } else if (name == "DFLUX") {
      if (renew) Current().surfaceFluxes.clear(), Current().bodyFluxes.clear();
      mode_ = Mode::Dflux;
    } else if (name == "FILM") {
      if (renew) Current().films.clear();
      mode_ = Mode::Film;
    } else if (name == "TEMPERATURE") {
      if (renew) Current().temperatures.clear();
      mode_ = Mode::Temperature;
    } else if (name == "INITIAL CONDITIONS") {
      if (Parameter(line, "TYPE") == "TEMPERATURE") mode_ = Mode::InitialTemperature;
    } else if (name == "MATERIAL") {
      material_ = Parameter(line, "NAME");
      deck_.materials[material_];
    } else if (name == "ELASTIC" || name == "DENSITY" || name == "EXPANSION" || name == "CONDUCTIVITY") {
      MaterialKeyword(name, line);
    } else if (name == "SOLID SECTION" || name == "SHELL SECTION") {
      set_ = Parameter(line, "ELSET");
      deck_.sections[set_] = {Parameter(line, "MATERIAL"), name == "SHELL SECTION", 0.0};
      if (name == "SHELL SECTION") deck_.shells = true;
      mode_ = name == "SHELL SECTION" ? Mode::Section : Mode::Other;
    } else if (name == "SURFACE") {
      set_ = Parameter(line, "NAME");
      if (Parameter(line, "TYPE") == "NODE") {
        deck_.nodeSurfaces[set_];
        mode_ = Mode::NodeSurface;
      } else {
        deck_.faceSurfaces[set_];
        mode_ = Mode::FaceSurface;
      }
    } else if (name == "TIE") {
      double tolerance = 0.0;
      const std::string given = Parameter(line, "POSITION TOLERANCE");
      if (!given.empty() && (!Number(std::string_view(given), tolerance) || !std::isfinite(tolerance)))
        deck_.readable = false;
      deck_.tieTolerance = std::max(deck_.tieTolerance, std::abs(tolerance));
      mode_ = Mode::Tie;
    } else if (name == "NODE FILE" || name == "EL FILE") {
      if (!deck_.steps.empty() && !Parameter(line, "NSET").empty()) deck_.steps.back().fileOnNodeSet = true;
      mode_ = Mode::FileRequest;
    } else if (name == "NODE PRINT") {
      if (!deck_.steps.empty()) deck_.steps.back().nodePrintSet = Parameter(line, "NSET");
      mode_ = Mode::NodePrint;
    } else if (name == "EL PRINT") {
      // A step's first *EL PRINT replaces the requests it took over from the step before; a step
      // without one prints what that step printed.
      if (!deck_.steps.empty() && !printsOfThisStep_) {
        deck_.steps.back().prints.clear();
        deck_.steps.back().energySets.clear();
        deck_.steps.back().totalSets.clear();
        printsOfThisStep_ = true;
      }
      set_ = Parameter(line, "ELSET");
      totals_ = Parameter(line, "TOTALS");
      // Other parameters (a print frequency, time points, ...) print blocks of their own pattern.
      if (!OnlyParameters(line, {"ELSET", "TOTALS"}) || deck_.steps.empty()) deck_.printsKnown = false;
      mode_ = Mode::ElPrint;
    }
  }

  // The rows of a material's elasticity, density, expansion or conductivity follow; elasticity,
  // expansion and conductivity other than isotropic are not weighed.
  void MaterialKeyword(const std::string& name, const std::string& line) {
    const auto found = deck_.materials.find(material_);
    if (found == deck_.materials.end()) return;
    DeckMaterial& material = found->second;
    const std::string type = Parameter(line, "TYPE");
    if (name == "ELASTIC") {
      material.isotropic = material.isotropic && (type.empty() || type == "ISO");
      mode_ = Mode::Elastic;
    } else if (name == "DENSITY") {
      mode_ = Mode::Density;
    } else if (name == "CONDUCTIVITY") {
      material.conductivityIsotropic = material.conductivityIsotropic && (type.empty() || type == "ISO");
      mode_ = Mode::Conductivity;
    } else {
      material.isotropic = material.isotropic && (type.empty() || type == "ISO");
      const std::string zero = Parameter(line, "ZERO");
      if (!zero.empty() && !Number(std::string_view(zero), material.expansionZero)) deck_.readable = false;
      mode_ = Mode::Expansion;
    }
  }

  // A row of a material table: `columns` values, then the temperature when there is one. A table of
  // another form clears the material's flag `weighed`.
  void TableRow(const std::vector<std::string_view>& f, std::size_t columns, DeckTable DeckMaterial::*table,
                bool DeckMaterial::*weighed = &DeckMaterial::isotropic) {
    const auto found = deck_.materials.find(material_);
    if (found == deck_.materials.end()) return;
    std::vector<double> row(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
      if (!Number(f[i], row[i]) || !std::isfinite(row[i])) {
        deck_.readable = false;
        return;
      }
    // Every row with its temperature or none without: the checks do not weigh another table.
    DeckTable& rows = found->second.*table;
    if (row.size() < columns || row.size() > columns + 1 || (!rows.rows.empty() && row.size() != rows.rows[0].size())) {
      found->second.*weighed = false;
      return;
    }
    rows.columns = columns;
    rows.rows.push_back(std::move(row));
  }

  // "node or set, temperature": into `into`, node by node.
  void Temperatures(const std::vector<std::string_view>& f, std::map<long, double>& into) {
    double value = 0.0;
    if (f.size() < 2 || !Number(f[1], value) || !std::isfinite(value)) {
      deck_.readable = false;
      return;
    }
    for (long id : NodesOf(f[0])) into[id] = value;
  }

  // "set or element, GRAV, g, direction" or "set or element, CENTRIF, omega^2, point, axis"; a
  // load of another kind is one the checks do not weigh.
  void BodyLoad(const std::vector<std::string_view>& f) {
    DeckStep& step = Current();
    step.bodyLoad = true;
    const std::string label = f.size() > 1 ? Upper(f[1]) : std::string();
    const std::size_t numbers = label == "GRAV" ? 4 : label == "CENTRIF" ? 7 : 0;
    std::vector<double> values(numbers);
    bool read = numbers > 0 && f.size() == numbers + 2;
    for (std::size_t i = 0; read && i < numbers; ++i) read = Number(f[i + 2], values[i]) && std::isfinite(values[i]);
    if (!read) {
      step.otherBodyLoads = true;
      return;
    }
    DeckBodyLoad load;
    load.set = Upper(f[0]);
    load.spin = label == "CENTRIF";
    load.value = values[0];
    if (load.spin) load.point = {values[1], values[2], values[3]};
    load.direction = load.spin ? Triple3{values[4], values[5], values[6]} : Triple3{values[1], values[2], values[3]};
    step.bodyLoads.push_back(load);
  }

  // "element, F<face>, sink, coefficient": a film of fixed values (a label that goes on after the
  // face, "F3NU2", takes them from a table and is not kept).
  void Film(const std::vector<std::string_view>& f) {
    DeckFilm film;
    if (f.size() < 4 || !Number(f[0], film.element) || f[1].size() < 2 || Upper(f[1].substr(0, 1)) != "F" ||
        !Number(f[1].substr(1), film.face) || !Number(f[2], film.sink) || !Number(f[3], film.coefficient) ||
        !std::isfinite(film.sink) || !std::isfinite(film.coefficient)) {
      Current().heatLoadsWeighed = false;
      return;
    }
    Current().films.push_back(film);
  }

  // "node or set, 11, heat": heat brought to nodes; any other degree of freedom is none the
  // checks weigh.
  void HeatFlow(const std::vector<std::string_view>& f) {
    int dof = 0;
    double value = 0.0;
    if (f.size() < 3 || !Number(f[1], dof) || !Number(f[2], value) || !std::isfinite(value)) {
      deck_.readable = false;
      return;
    }
    if (dof != kDofTemperature) {
      Current().heatLoadsWeighed = false;
      return;
    }
    for (long id : NodesOf(f[0])) Current().heatFlows[id] = value;
  }

  // "element, S<face>, flux": a flux into a face of one element; "set or element, BF, heat": heat
  // generated in the body. A flux from a table, or into the faces of a set, is one the checks do
  // not weigh.
  void SurfaceFlux(const std::vector<std::string_view>& f) {
    long element = 0;
    int face = 0;
    double value = 0.0;
    if (f.size() == 3 && Upper(f[1]) == "BF" && Number(f[2], value) && std::isfinite(value)) {
      Current().bodyFluxes.emplace_back(Upper(f[0]), value);
      return;
    }
    if (f.size() != 3 || !Number(f[0], element) || f[1].size() < 2 || Upper(f[1].substr(0, 1)) != "S" ||
        !Number(f[1].substr(1), face) || !Number(f[2], value) || !std::isfinite(value)) {
      Current().heatLoadsWeighed = false;
      return;
    }
    Current().surfaceFluxes[{element, face}] = value;
  }

  // The output codes of a data line, each once, into `codes` in capitals.
  static void AddCodes(const std::vector<std::string_view>& f, std::vector<std::string>& codes) {
    for (std::string_view field : f) {
      const std::string code = Upper(field);
      if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
  }

  // The nodes a data line's first field names: a node or a node set.
  // "tied surface, face surface": the tied surface's nodes may be moved onto the face.
  void TiedSide(const std::vector<std::string_view>& f) {
    const auto faces = f.size() < 2 ? deck_.faceSurfaces.end() : deck_.faceSurfaces.find(Upper(f[1]));
    if (faces == deck_.faceSurfaces.end() || unlistedSurfaces_.count(faces->first))
      deck_.tiedFacesUnknown = true;
    else
      deck_.tiedFaces.insert(deck_.tiedFaces.end(), faces->second.begin(), faces->second.end());
    const auto tied = f.empty() ? deck_.nodeSurfaces.end() : deck_.nodeSurfaces.find(Upper(f[0]));
    if (tied == deck_.nodeSurfaces.end()) {
      deck_.tiedUnknown = true;
      return;
    }
    deck_.tiedNodes.insert(tied->second.begin(), tied->second.end());
  }

  // "element, S<face>": a face of an element surface; a line of another form (a set of elements)
  // leaves the surface's faces unknown.
  void SurfaceFace(const std::vector<std::string_view>& f) {
    long element = 0;
    int face = 0;
    if (f.size() == 2 && Number(f[0], element) && f[1].size() >= 2 && Upper(f[1].substr(0, 1)) == "S" &&
        Number(f[1].substr(1), face)) {
      deck_.faceSurfaces[set_].emplace_back(element, face);
      return;
    }
    unlistedSurfaces_.insert(set_);
  }

  // A frequency or buckling step's data line: "modes[, lowest frequency[, highest frequency]]".
  void ProcedureLine(const std::vector<std::string_view>& f) {
    DeckStep& step = Current();
    double low = 0.0, high = 0.0;
    if (!Number(f[0], step.modesAsked)) deck_.readable = false;
    if (f.size() > 1 && !f[1].empty()) {
      if (!Number(f[1], low) || !std::isfinite(low)) deck_.readable = false;
      step.modeLow = low;
    }
    if (f.size() > 2 && !f[2].empty()) {
      if (!Number(f[2], high) || !std::isfinite(high)) deck_.readable = false;
      step.modeHigh = high;
    }
    mode_ = Mode::Other;
  }

  std::vector<long> NodesOf(std::string_view field) {
    long id = 0;
    if (Number(field, id)) return {id};
    const auto found = deck_.sets.find(Upper(field));
    if (found == deck_.sets.end()) deck_.readable = false;
    return found == deck_.sets.end() ? std::vector<long>{} : found->second;
  }

  void Data(const std::vector<std::string_view>& f) {
    if (f.empty()) return;
    switch (mode_) {
      case Mode::Node: {
        long id = 0;
        Triple3 x{};
        if (f.size() < 4 || !Number(f[0], id) || !Number(f[1], x[0]) || !Number(f[2], x[1]) || !Number(f[3], x[2]))
          deck_.readable = false;
        else
          deck_.nodes[id] = x;
        if (!set_.empty()) deck_.sets[set_].push_back(id);
        ++deck_.nodeLines;
        return;
      }
      case Mode::Element: {
        // A line that goes on from one ending with a comma holds more nodes of the element before.
        const std::size_t first = elementContinues_ ? 0 : 1;
        long id = element_;
        if (!elementContinues_ && !Number(f[0], id)) {
          deck_.readable = false;
          return;
        }
        DeckElement& element = deck_.elements[id];
        if (!elementContinues_) {
          element_ = id;
          element = {elementType_, set_, {}};
          deck_.elementSetMembers[set_].push_back(id);
        }
        for (std::size_t i = first; i < f.size(); ++i) {
          long node = 0;
          if (!Number(f[i], node)) {
            deck_.readable = false;
            return;
          }
          element.nodes.push_back(node);
        }
        return;
      }
      case Mode::Elset:
        for (std::string_view field : f) {
          long id = 0;
          std::vector<long>& members = deck_.elementSetMembers[set_];
          if (Number(field, id)) {
            members.push_back(id);
            continue;
          }
          const std::string named = Upper(field);
          if (deck_.membersUnknown.count(named) || !deck_.elementSetMembers.count(named)) {
            deck_.membersUnknown.insert(set_);
            continue;
          }
          const std::vector<long> more = deck_.elementSetMembers[named];
          members.insert(members.end(), more.begin(), more.end());
        }
        return;
      case Mode::Nset:
        for (std::string_view field : f) {
          const std::vector<long> ids = NodesOf(field);
          deck_.sets[set_].insert(deck_.sets[set_].end(), ids.begin(), ids.end());
        }
        return;
      case Mode::NodeSurface:
        if (!f.empty()) {
          const std::vector<long> ids = NodesOf(f[0]);
          deck_.nodeSurfaces[set_].insert(deck_.nodeSurfaces[set_].end(), ids.begin(), ids.end());
        }
        return;
      case Mode::Tie: TiedSide(f); return;
      case Mode::FaceSurface: SurfaceFace(f); return;
      case Mode::Procedure: ProcedureLine(f); return;
      case Mode::Transform: {
        NodeTransform transform{transformType_, {}, {}};
        bool numbers = f.size() == 6;
        for (std::size_t i = 0; numbers && i < 6; ++i)
          numbers = Number(f[i], i < 3 ? transform.a[i] : transform.b[i - 3]);
        // A definition that gives no axes is one the solver refuses.
        std::array<Triple3, 3> axes;
        if (!numbers || !LocalAxes(transform, transform.a, axes)) {
          deck_.readable = false;
          return;
        }
        for (long id : deck_.sets[set_]) deck_.axes[id] = transform;
        mode_ = Mode::Other;
        return;
      }
      case Mode::Boundary: {
        const std::vector<long> nodes = NodesOf(f[0]);
        for (long id : nodes) Current().restrained.insert(id);
        // "node, first dof, last dof, value", the last dof the first when left out; the deck's
        // dofs run from a move along x to the temperature.
        int first = 0, last = 0;
        const bool dofsRead =
            f.size() >= 2 && Number(f[1], first) && (f.size() < 3 || f[2].empty() || Number(f[2], last));
        // "node, first dof, last dof, value": a value other than zero moves the support.
        double value = 0;
        if (f.size() >= 4 && (!Number(f[3], value) || !std::isfinite(value))) {
          deck_.readable = false;
          return;
        }
        if (value != 0) Current().enforced = true;
        if (!dofsRead) return;
        unsigned dofs = 0;
        for (int dof = std::max(first, 1); dof <= std::min(std::max(first, last), int{kDofTemperature}); ++dof) {
          dofs |= 1u << dof;
          for (long id : nodes) Current().held[{id, dof}] = value;
        }
        for (long id : nodes) Current().heldDofs[id] |= dofs;
        return;
      }
      case Mode::Cload: {
        int dof = 0;
        double value = 0;
        if (f.size() < 3 || !Number(f[1], dof) || !Number(f[2], value)) {
          deck_.readable = false;
          return;
        }
        for (long id : NodesOf(f[0])) Current().loads[{id, dof}] = value;
        return;
      }
      case Mode::Dload: BodyLoad(f); return;
      case Mode::Cflux: HeatFlow(f); return;
      case Mode::Dflux: SurfaceFlux(f); return;
      case Mode::Temperature:
        Current().bodyLoad = true;
        Temperatures(f, Current().temperatures);
        return;
      case Mode::InitialTemperature:
        deck_.thermal = true;
        Temperatures(f, deck_.initialTemperatures);
        return;
      case Mode::Elastic: {
        // "E, nu[, temperature]", or an anisotropic material's stiffnesses: the first is one.
        double modulus = 0;
        if (Number(f[0], modulus) && std::isfinite(modulus)) deck_.modulus = std::max(deck_.modulus, std::abs(modulus));
        TableRow(f, 2, &DeckMaterial::elastic);
        return;
      }
      case Mode::Density: TableRow(f, 1, &DeckMaterial::density); return;
      case Mode::Expansion: TableRow(f, 1, &DeckMaterial::expansion); return;
      case Mode::Conductivity: {
        double k = 0;
        if (Number(f[0], k) && std::isfinite(k)) deck_.conductivity = std::max(deck_.conductivity, std::abs(k));
        TableRow(f, 1, &DeckMaterial::conductivity, &DeckMaterial::conductivityIsotropic);
        return;
      }
      case Mode::Section: {
        double thickness = 0.0;
        if (!Number(f[0], thickness)) deck_.readable = false;
        deck_.sections[set_].thickness = thickness;
        mode_ = Mode::Other;
        return;
      }
      case Mode::Film: Film(f); return;
      case Mode::FileRequest:
        for (std::string_view field : f)
          if (Upper(field) == "RF") Current().forcesWritten = true;
        if (!deck_.steps.empty()) AddCodes(f, deck_.steps.back().fileBlocks);
        return;
      case Mode::NodePrint:
        if (!deck_.steps.empty()) AddCodes(f, deck_.steps.back().nodePrints);
        return;
      case Mode::ElPrint: {
        std::vector<PrintedKind> kinds;
        for (std::string_view field : f) {
          const std::string key = Upper(field);
          if (key == "ELSE") {
            if (totals_ != "ONLY") {
              Current().energySets.insert(set_);
              kinds.push_back(PrintedKind::Energies);
            }
            if (totals_ == "ONLY" || totals_ == "YES") {
              Current().totalSets.insert(set_);
              kinds.push_back(PrintedKind::Total);
            }
          } else if ((key == "S" || key == "E") && totals_ != "ONLY") {
            kinds.push_back(key == "S" ? PrintedKind::Stresses : PrintedKind::Strains);
          } else {
            deck_.printsKnown = false;
          }
        }
        Current().prints.emplace_back(set_, std::move(kinds));
        return;
      }
      default: return;
    }
  }

  std::string_view text_;
  SolverDeck deck_;
  Mode mode_ = Mode::Other;
  std::string set_;
  std::string material_;           // the *MATERIAL whose tables follow
  std::string totals_;             // the TOTALS parameter of the *EL PRINT in force
  bool printsOfThisStep_ = false;  // whether the step being read has an *EL PRINT of its own yet
  bool procedurePending_ = false;  // a *STEP was read, and no keyword after it yet
  char transformType_ = 'R';
  std::string elementType_;                 // the TYPE of the *ELEMENT in force
  long element_ = 0;                        // the element of the last element line
  bool elementContinues_ = false;           // the last element line ended with a comma: its nodes go on
  std::set<std::string> unlistedSurfaces_;  // face surfaces with a line that names no face
};

}  // namespace

SolverDeck ReadDeck(std::string_view text) { return DeckParser(text).Parse(); }

std::string DeckName(std::string_view name) { return Upper(name); }

bool AsksForPrintedOutput(const SolverDeck& deck) {
  return std::any_of(deck.steps.begin(), deck.steps.end(), [](const DeckStep& step) {
    return !step.prints.empty() || !step.nodePrints.empty() || step.procedure == "FREQUENCY" ||
           step.procedure == "BUCKLE";
  });
}

std::map<long, double> HeldTemperatures(const DeckStep& step) {
  std::map<long, double> temperatures;
  for (const auto& [key, value] : step.held)
    if (key.second == kDofTemperature) temperatures[key.first] = value;
  return temperatures;
}

double DeckTable::At(std::size_t column, const double* temperature) const {
  if (rows.empty() || column >= columns) return NAN;
  // A row gives its temperature after its values; rows come in rising temperatures.
  auto value = [&](std::size_t row) { return rows[row][column]; };
  if (!temperature || rows.size() == 1 || rows.front().size() <= columns) return value(0);
  const double t = *temperature;
  if (t <= rows.front()[columns]) return value(0);
  for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
    const double t0 = rows[row][columns], t1 = rows[row + 1][columns];
    if (t > t1) continue;
    return value(row) + (value(row + 1) - value(row)) * (t - t0) / (t1 - t0);
  }
  return value(rows.size() - 1);
}

Triple3 InGlobalAxes(const SolverDeck& deck, long id, const Triple3& load) {
  const auto transform = deck.axes.find(id);
  const auto at = deck.nodes.find(id);
  if (transform == deck.axes.end() || at == deck.nodes.end()) return load;
  std::array<Triple3, 3> axes;
  return LocalAxes(transform->second, at->second, axes) ? FromAxes(axes, load) : load;
}

std::map<long, Triple3> NodalForces(const SolverDeck& deck, const DeckStep& step) {
  std::map<long, Triple3> forces;
  for (const auto& [key, value] : step.loads)
    if (key.second >= kDofMoveX && key.second <= kDofMoveZ) forces[key.first][key.second - kDofMoveX] += value;
  for (auto& [id, force] : forces) force = InGlobalAxes(deck, id, force);
  return forces;
}

bool NodesOfTies(const SolverDeck& deck, std::set<long>& nodes) {
  nodes = deck.tiedNodes;
  for (const auto& [id, face] : deck.tiedFaces) {
    const auto element = deck.elements.find(id);
    if (element == deck.elements.end() || face < 1 || face > 4) return false;
    const std::string& type = element->second.type;
    const int count = type == "C3D4" ? 3 : type == "C3D10" ? 6 : 0;
    if (!count || element->second.nodes.size() < (count == 3 ? 4u : 10u)) return false;
    for (int k = 0; k < count; ++k) nodes.insert(element->second.nodes[kTetFaceNodes[face - 1][k]]);
  }
  return !deck.tiedUnknown && !deck.tiedFacesUnknown;
}

}  // namespace fea_detail
