// Checking a results file against the input deck it was computed from (see FrdReader.h).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fea/FrdReader.h"
#include "kestrum/text.h"
#include "results/ResultChecks.h"
#include "solve/DatReader.h"

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The keyword of a "*KEYWORD, PARAM=..." line, in capitals, without the star.
std::string KeywordOf(std::string_view line) {
  std::string_view rest = kestrum::Trim(line.substr(1));
  const std::size_t comma = rest.find(',');
  return Upper(kestrum::Trim(rest.substr(0, comma)));
}

bool LeadingId(std::string_view line, long& id) {
  line = kestrum::Trim(line);
  const std::size_t comma = line.find(',');
  const std::string_view field = kestrum::Trim(line.substr(0, comma));
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), id);
  return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

struct DeckContents {
  int type = -1;
  std::vector<long> nodes, elements;
  // Only static steps of solid elements of a linear elastic material without temperatures, body
  // loads or geometric nonlinearity: the solver's element energies are then half the work of its
  // nodal forces on the displacements.
  bool linearStatic = true;
};

// The keywords of a deck whose static steps keep the solver's energies and forces in step; any
// other (a nonlinear material, contact, temperatures, shells, an included file) leaves the deck
// unchecked.
constexpr std::string_view kLinearStaticKeywords[] = {
    "HEADING",  "NODE",          "ELEMENT",        "NSET",        "ELSET",     "MATERIAL", "ELASTIC",
    "DENSITY",  "SOLID SECTION", "SURFACE",        "ORIENTATION", "TRANSFORM", "EQUATION", "STEP",
    "STATIC",   "BOUNDARY",      "CLOAD",          "DLOAD",       "NODE FILE", "EL FILE",  "NODE PRINT",
    "EL PRINT", "NODE OUTPUT",   "ELEMENT OUTPUT", "END STEP"};

// The value of a keyword line's parameter ("TYPE=C3D10" gives "C3D10"), in capitals; empty when absent.
std::string ParameterOf(std::string_view line, std::string_view name) {
  const std::string upper = Upper(line);
  const std::size_t at = upper.find(std::string(name) + "=");
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 1;
  return std::string(kestrum::Trim(std::string_view(upper).substr(start, upper.find(',', start) - start)));
}

// Whether a keyword line keeps the deck linear and static (see kLinearStaticKeywords).
bool KeepsLinearStatic(const std::string& keyword, std::string_view line) {
  if (std::find(std::begin(kLinearStaticKeywords), std::end(kLinearStaticKeywords), keyword) ==
      std::end(kLinearStaticKeywords))
    return false;
  if (keyword == "ELEMENT") return ParameterOf(line, "TYPE").rfind("C3D", 0) == 0;
  if (keyword == "STEP") {
    const std::string upper = Upper(line);
    return upper.find("NLGEOM") == std::string::npos && upper.find("PERTURBATION") == std::string::npos;
  }
  return true;
}

// A *DLOAD line's load: a pressure on a face ("P", "P1" to "P6") keeps the energies in step; a body
// load does not (the solver's energies then leave out part of its work).
bool IsFacePressure(std::string_view line) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view rest = line.substr(comma + 1);
  const std::string load = Upper(kestrum::Trim(rest.substr(0, rest.find(','))));
  return load == "P" || (load.size() == 2 && load[0] == 'P' && load[1] >= '1' && load[1] <= '6');
}

// The first analysis step's type and the ids of the deck's *NODE and *ELEMENT data lines. An
// element whose nodes continue on the next line (a line ending with a comma) has its id on the
// first line only.
kestrum::Result<DeckContents> ScanDeck(const std::string& path) {
  const kestrum::Result<std::string> text = kestrum::ReadWholeFile(path);
  if (!text) return text.problem();
  DeckContents deck;
  enum class Section { kOther, kNodes, kElements, kDistributedLoads } section = Section::kOther;
  bool continued = false;
  std::size_t position = 0;
  int lineNumber = 0;
  while (position < text->size()) {
    std::size_t end = text->find('\n', position);
    if (end == std::string::npos) end = text->size();
    const std::string_view line = kestrum::Trim(std::string_view(*text).substr(position, end - position));
    position = end + 1;
    ++lineNumber;
    if (line.empty() || line.rfind("**", 0) == 0) continue;
    if (line.front() == '*') {
      const std::string keyword = KeywordOf(line);
      section = keyword == "NODE"      ? Section::kNodes
                : keyword == "ELEMENT" ? Section::kElements
                : keyword == "DLOAD"   ? Section::kDistributedLoads
                                       : Section::kOther;
      deck.linearStatic = deck.linearStatic && KeepsLinearStatic(keyword, line);
      continued = false;
      if (deck.type < 0) {
        if (keyword == "STATIC") deck.type = AnlStress;
        if (keyword == "FREQUENCY") deck.type = AnlVibration;
        if (keyword == "BUCKLE") deck.type = AnlBuckling;
        if (keyword == "HEAT TRANSFER") deck.type = AnlHeatTransfer;
      }
      continue;
    }
    if (section == Section::kOther) continue;
    if (section == Section::kDistributedLoads) {
      deck.linearStatic = deck.linearStatic && IsFacePressure(line);
      continue;
    }
    if (section == Section::kElements && continued) {
      continued = line.back() == ',';
      continue;
    }
    long id = 0;
    if (!LeadingId(line, id)) return kestrum::Problem{"the deck has a data line without a number", path, lineNumber};
    (section == Section::kNodes ? deck.nodes : deck.elements).push_back(id);
    if (section == Section::kElements) continued = line.back() == ',';
  }
  if (deck.type < 0) return kestrum::Problem{"the deck has no analysis step", path, 0};
  return deck;
}

bool SameIds(std::vector<long> a, std::vector<long> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  a.erase(std::unique(a.begin(), a.end()), a.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  return a == b;
}

// The deck's static cases checked against themselves, where the printed output beside the results
// file (same name, ".dat") gives every element's energy for each case: half the work of the
// solver's nodal forces on the displacements must be the elements' strain energy. A case without
// nodal forces, or whose energies do not cover the mesh, is passed over.
kestrum::Status CheckEnergies(const std::string& frdPath, const FerMesh& mesh) {
  const std::filesystem::path dat = std::filesystem::path(frdPath).replace_extension(".dat");
  std::error_code missing;
  if (!std::filesystem::exists(dat, missing)) return kestrum::Ok();
  const kestrum::Result<std::string> text = kestrum::ReadWholeFile(dat);
  if (!text) return text.problem();
  const auto energies = fea_detail::ReadElementEnergies(*text, dat.string());
  if (!energies) return energies.problem();
  if (energies->empty()) return kestrum::Ok();
  const kestrum::Result<std::vector<FrdReader::StepVectors>> steps = FrdReader::ReadNodalVectors(frdPath);
  if (!steps) return steps.problem();
  if (steps->size() != energies->size()) return kestrum::Ok();
  for (std::size_t k = 0; k < steps->size(); ++k) {
    const FrdReader::StepVectors& step = (*steps)[k];
    const fea_detail::EnergyComparison comparison = fea_detail::CompareWorkWithEnergy(
        {step.displacements.ids, step.displacements.values, 3}, {step.forces.ids, step.forces.values, 3},
        (*energies)[k].ids, (*energies)[k].values, mesh);
    if (comparison.notComparable.empty() && !comparison.Agrees())
      return kestrum::Problem{"the results file is damaged: " + fea_detail::EnergyFault(comparison, k + 1), frdPath, 0};
  }
  return kestrum::Ok();
}

}  // namespace

namespace FrdReader {

kestrum::Result<AnlType> CheckAgainstDeck(const std::string& frdPath, const std::string& deckPath) {
  kestrum::Result<DeckContents> deck = ScanDeck(deckPath);
  if (!deck) return deck.problem();
  kestrum::Result<FerMesh> mesh = ReadMesh(frdPath);
  if (!mesh) return mesh.problem();
  if (!SameIds(deck->nodes, mesh->nodeIds))
    return kestrum::Problem{"the deck's nodes are not the nodes of the results file", deckPath, 0};
  if (!SameIds(deck->elements, mesh->elementIds))
    return kestrum::Problem{"the deck's elements are not the elements of the results file", deckPath, 0};
  if (deck->linearStatic)
    if (const kestrum::Status energies = CheckEnergies(frdPath, *mesh); !energies) return energies.problem();
  return static_cast<AnlType>(deck->type);
}

}  // namespace FrdReader
