/*
 * Checks that a solve's output files are whole, measured against what the deck's steps ask for.
 * CheckResultBlocksWhole walks each solved case and requires each nodal block its step asks for in
 * the results file, with a value at every node of the mesh's elements. CheckPrintedWhole and
 * CheckPrintedOutput both go through PrintedWhole, which checks the printed element blocks, then
 * the NT and RFL node blocks, then the mode tables, and stops at the first problem. A check the
 * code cannot make is recorded as a skip in the findings, when there are findings, rather than
 * refused.
 */
#include "solve/WholeFiles.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace fea_detail {

namespace {

// The output codes of *NODE FILE and *EL FILE whose blocks the results file must hold, the
// block's name there and its words.
struct AskedBlock {
  std::string_view code, block, words;
};
constexpr AskedBlock kAskedBlocks[] = {
    {"U", "DISP", "displacement"},      {"RF", "FORC", "nodal force"}, {"NT", "NDTEMP", "temperature"},
    {"S", "STRESS", "stress"},          {"E", "TOSTRAIN", "strain"},   {"ENER", "ENER", "strain energy"},
    {"ERR", "ERROR", "error estimate"}, {"HFL", "FLUX", "heat flux"},
};

// A linear search of the table; null for a code it does not list, which CheckResultBlocksWhole
// records as a skip.
const AskedBlock* FindAsked(std::string_view code) {
  for (const AskedBlock& asked : kAskedBlocks)
    if (asked.code == code) return &asked;
  return nullptr;
}

kestrum::Problem NotWhole(std::string why) { return {std::move(why), {}, 0}; }

// The nodes the file's elements are made of.
std::vector<long> ElementNodes(const FerMesh& mesh) {
  // elementNodes holds every element's nodes in turn, so shared nodes repeat: two quads sharing an
  // edge give 8 ids, 6 once sorted and deduplicated.
  std::vector<long> nodes(mesh.elementNodes);
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

// The result cases or modes of each step.
std::map<std::size_t, std::size_t> CasesOfSteps(const std::vector<SolvedCase>& cases) {
  // Only steps with at least one case get an entry: a frequency step at index 2 with 5 modes gives
  // {2: 5}.
  std::map<std::size_t, std::size_t> count;
  for (const SolvedCase& solved : cases) ++count[solved.step];
  return count;
}

// Every element of the block's set once, and each with as many integration points as the other
// elements of its type: a block cut short ends before its set's last elements or within the
// points of its last one.
kestrum::Status CheckBlockWhole(const SolverDeck& deck, const PrintedBlock& block, const std::string& where,
                                const std::string& file) {
  const std::string what = std::string("the ") + PrintedKindName(block.kind) + " of set " + block.set + " for " + where;
  auto refuse = [&](const std::string& why) {
    return kestrum::Problem{what + " " + why + ": the printed output is not whole", file, static_cast<int>(block.line)};
  };
  // A block of kind Total passes without either check.
  if (block.kind == PrintedKind::Total) return kestrum::Ok();
  std::map<std::string, std::pair<long, int>> pointsOfType;  // type: its first element and points
  for (std::size_t i = 0; i < block.elements.size(); ++i) {
    const auto element = deck.elements.find(block.elements[i]);
    // An element the deck does not list is left out of the points check.
    if (element == deck.elements.end()) continue;
    const std::string& type = element->second.type;
    // The first element of each type sets the count for its type, and block.points is read at the
    // same index as block.elements. If a C3D10 element 4 gives 4 points and element 17 gives 3,
    // the block is refused.
    const auto [first, added] = pointsOfType.try_emplace(type, block.elements[i], block.points[i]);
    if (!added && first->second.second != block.points[i])
      return refuse("give element " + std::to_string(block.elements[i]) + " " + std::to_string(block.points[i]) +
                    " integration point(s) where element " + std::to_string(first->second.first) + " of its type " +
                    type + " has " + std::to_string(first->second.second));
  }
  const auto members = deck.elementSetMembers.find(block.set);
  // Without the set's members, only the points check above applies.
  if (members == deck.elementSetMembers.end() || deck.membersUnknown.count(block.set)) return kestrum::Ok();
  // Each printed element must erase one member, so an element printed twice, or one the set does
  // not hold, fails its erase and is refused.
  std::set<long> missing(members->second.begin(), members->second.end());
  const std::size_t setSize = missing.size();
  for (long id : block.elements)
    if (!missing.erase(id)) return refuse("give element " + std::to_string(id) + ", which the set does not hold");
  // A set of 10 with 8 printed reports "give 8 of the set's 10 elements", naming the smallest
  // missing id.
  if (!missing.empty())
    return refuse("give " + std::to_string(setSize - missing.size()) + " of the set's " + std::to_string(setSize) +
                  " elements (element " + std::to_string(*missing.begin()) + " among those missing)");
  return kestrum::Ok();
}

// The element blocks (*EL PRINT) each static step, each mode of a frequency step, and a buckling
// step's state under its loads and each of its modes print. The blocks of each kind and set come
// in the file's order: the n-th is printed by the n-th step (or mode) that asks for it. `modes`
// gives the result sets of each frequency or buckling step (one where not known).
kestrum::Status ElementBlocksWhole(const SolverDeck& deck, const std::vector<PrintedBlock>& blocks,
                                   const std::map<std::size_t, std::size_t>& modes, const std::string& file,
                                   SolveFindings* findings) {
  // When the deck's print requests were not all understood, none of the element blocks are
  // checked.
  if (!deck.printsKnown) {
    if (findings)
      findings->Skip("the printed output's blocks of element values",
                     "the deck asks to print them in a form the checks do not read (other values, other parameters)");
    return kestrum::Ok();
  }
  // The blocks are grouped by kind and set, keeping the file's order within each group; taken
  // counts how many of each group the steps so far have used.
  std::map<std::pair<PrintedKind, std::string>, std::vector<const PrintedBlock*>> printed;
  for (const PrintedBlock& block : blocks) printed[{block.kind, block.set}].push_back(&block);
  std::map<std::pair<PrintedKind, std::string>, std::size_t> taken;
  std::size_t number = 0;  // result cases so far
  for (std::size_t k = 0; k < deck.steps.size(); ++k) {
    const DeckStep& step = deck.steps[k];
    const bool frequency = step.procedure == "FREQUENCY", buckling = step.procedure == "BUCKLE";
    // The count goes up before the empty-prints test, so result case numbers match the step order
    // even for steps that print nothing.
    if (step.isStatic || step.procedure == "HEAT TRANSFER") ++number;
    if (step.prints.empty()) continue;
    if (!step.isStatic && !frequency && !buckling) {
      if (findings)
        findings->Skip("the printed output's blocks of element values of step " + std::to_string(k + 1),
                       "the checks do not know how a " + step.procedure + " step prints them");
      continue;
    }
    const auto found = modes.find(k);
    // A frequency or buckling step without an entry in `modes` is checked for one result set.
    const std::size_t times = (frequency || buckling) && found != modes.end() ? found->second : 1;
    for (std::size_t mode = 0; mode < times; ++mode) {
      // A buckling step's set 0 is its state under the loads, and sets 1 onward are its modes, so
      // 3 sets give the state, mode 1 and mode 2.
      const std::string where =
          frequency  ? "mode " + std::to_string(mode + 1)
          : buckling ? (mode == 0 ? std::string("the state under the loads") : "mode " + std::to_string(mode))
                     : "result case " + std::to_string(number);
      for (const auto& [set, kinds] : step.prints)
        for (PrintedKind kind : kinds) {
          // operator[] makes an empty group for a kind and set never printed, so the first request
          // for it is refused below.
          const std::vector<const PrintedBlock*>& ofSet = printed[{kind, set}];
          const std::size_t n = taken[{kind, set}]++;
          if (n >= ofSet.size())
            return kestrum::Problem{"the printed output holds no " + std::string(PrintedKindName(kind)) + " of set " +
                                        set + " for " + where + ", which the deck asks for: it ends before them",
                                    file, 0};
          if (kestrum::Status whole = CheckBlockWhole(deck, *ofSet[n], where, file); !whole) return whole;
        }
    }
  }
  return kestrum::Ok();
}

// The values a heat step prints at the nodes of its set, step by step (ReadNodeTemperatures,
// ReadNodeHeatFlows): each step that asks for `code` has its entry, with a value at every node of
// the set.
kestrum::Status NodeBlocksWhole(const SolverDeck& deck, const PrintedOutput& output, const std::string& file,
                                const std::string& code, SolveFindings* findings) {
  // Any code but "NT" is taken as the heat flows (RFL).
  const bool temperatures = code == "NT";
  const char* words = temperatures ? "temperatures" : "heat flows";
  std::size_t asking = 0;
  for (const DeckStep& step : deck.steps)
    asking += std::find(step.nodePrints.begin(), step.nodePrints.end(), code) != step.nodePrints.end();
  // With no step asking, the printed node values are never read, so a failure to read them cannot
  // stop the check.
  if (!asking) return kestrum::Ok();
  const auto& printed = temperatures ? output.NodeTemperatures() : output.NodeHeatFlows();
  if (!printed) return printed.problem();
  // `next` takes the printed entries in order, one for each step that asks for the code.
  std::size_t next = 0, number = 0;
  for (const DeckStep& step : deck.steps) {
    if (step.isStatic || step.procedure == "HEAT TRANSFER") ++number;
    if (std::find(step.nodePrints.begin(), step.nodePrints.end(), code) == step.nodePrints.end()) continue;
    const std::string where = "result case " + std::to_string(number);
    if (next >= printed->size())
      return kestrum::Problem{"the printed output holds no " + std::string(words) + " at the nodes for " + where +
                                  ", which the deck asks for: it ends before them",
                              file, 0};
    const ElementValues& values = (*printed)[next++];
    const auto set = deck.sets.find(step.nodePrintSet);
    if (set == deck.sets.end()) {
      if (findings)
        findings->Skip("the printed " + std::string(words) + " of " + where + " at every node",
                       "the deck prints them for a set it does not list by node");
      continue;
    }
    // If set N1 holds nodes 1–5 and the entry gives 1, 2 and 4, this reports 3 of the 5 nodes,
    // naming node 3; repeated nodes in the set count once.
    const std::unordered_set<long> given(values.ids.begin(), values.ids.end());
    std::set<long> missing;
    for (long node : set->second)
      if (!given.count(node)) missing.insert(node);
    const std::size_t setSize = std::set<long>(set->second.begin(), set->second.end()).size();
    if (!missing.empty())
      return kestrum::Problem{"the " + std::string(words) + " printed for " + where + " give " +
                                  std::to_string(setSize - missing.size()) + " of the " + std::to_string(setSize) +
                                  " nodes of set " + step.nodePrintSet + " (node " + std::to_string(*missing.begin()) +
                                  " among those missing): the printed output is not whole",
                              file, 0};
  }
  return kestrum::Ok();
}

// A frequency step's table of eigenvalues, a buckling step's table of factors: a row for each mode
// the deck asks for (of a frequency range, those the solver found in it, and no more).
kestrum::Status ModeTablesWhole(const SolverDeck& deck, const PrintedOutput& output, const std::string& file) {
  for (const DeckStep& step : deck.steps) {
    const bool frequency = step.procedure == "FREQUENCY";
    if (!frequency && step.procedure != "BUCKLE") continue;
    // Frequency steps are weighed against the printed eigenvalues and buckling steps against the
    // buckling factors, each reading failure ending the check.
    const auto& values = frequency ? output.Frequencies() : output.BucklingFactors();
    if (!values) return values.problem();
    const char* table = frequency ? "eigenvalues" : "buckling factors";
    if (values->empty())
      return kestrum::Problem{std::string("the printed output holds no table of ") + table +
                                  ", which every such step prints: the printed output is not whole",
                              file, 0};
    // For a frequency range (modeLow set), the solver may find fewer modes than asked: 10 asked
    // with 7 found passes and 12 found is refused. Otherwise the count must match exactly, and a
    // modesAsked of 0 skips the count.
    const bool ranged = frequency && step.modeLow;
    if (step.modesAsked > 0 && (ranged ? values->size() > step.modesAsked : values->size() != step.modesAsked))
      return kestrum::Problem{std::string("the printed output's table of ") + table + " lists " +
                                  std::to_string(values->size()) + " mode(s) where the deck asks for " +
                                  std::to_string(step.modesAsked) + ": the printed output is not whole",
                              file, 0};
  }
  return kestrum::Ok();
}

kestrum::Status PrintedWhole(const SolverDeck& deck, const PrintedOutput& output,
                             const std::map<std::size_t, std::size_t>& modes, const std::string& file,
                             SolveFindings* findings) {
  if (kestrum::Status elements = ElementBlocksWhole(deck, output.Blocks(), modes, file, findings); !elements)
    return elements;
  // Node codes other than NT and RFL are only recorded as skips.
  for (const DeckStep& step : deck.steps)
    for (const std::string& code : step.nodePrints)
      if (code != "NT" && code != "RFL" && findings)
        findings->Skip("the printed output's values " + code + " at the nodes",
                       "the checks do not read that block of the printed output");
  for (const char* code : {"NT", "RFL"})
    if (kestrum::Status nodes = NodeBlocksWhole(deck, output, file, code, findings); !nodes) return nodes;
  return ModeTablesWhole(deck, output, file);
}

}  // namespace

kestrum::Status CheckResultBlocksWhole(const SolveModel& model, SolveFindings& findings) {
  // With no solved cases nothing is checked; a skip is recorded only when some step asks for
  // results file blocks.
  if (model.cases.empty()) {
    if (std::any_of(model.deck.steps.begin(), model.deck.steps.end(),
                    [](const DeckStep& step) { return !step.fileBlocks.empty(); }))
      findings.Skip("the results file's blocks",
                    "the deck's steps are of several kinds, whose result sets cannot be told apart");
    return kestrum::Ok();
  }
  // The node list is built once and shared by every case and block.
  const std::vector<long> nodes = ElementNodes(model.results.mesh);
  for (const SolvedCase& solved : model.cases) {
    const DeckStep& step = model.Step(solved);
    for (const std::string& code : step.fileBlocks) {
      const AskedBlock* asked = FindAsked(code);
      if (!asked) {
        findings.Skip("the results file's block " + code,
                      "the checks do not know which block of the results file that output code writes");
        continue;
      }
      const std::string what = std::string(asked->words) + " (" + std::string(asked->block) + ") of " + solved.name;
      const FrdReader::NodalBlock* block = model.Block(solved, std::string(asked->block).c_str());
      if (!block)
        return NotWhole(model.frdName + " holds no " + what + ", which the deck asks for: the results file is " +
                        "not whole");
      // A block written for a node set only has to be present; its nodes are not counted.
      if (step.fileOnNodeSet) continue;
      const std::unordered_set<long> given(block->ids.begin(), block->ids.end());
      std::size_t missing = 0;
      long first = 0;
      // `first` is set on the first miss only, so it is the smallest missing id because `nodes` is
      // sorted.
      for (long node : nodes)
        if (!given.count(node) && missing++ == 0) first = node;
      if (missing)
        return NotWhole(model.frdName + " gives the " + what + " at " + std::to_string(nodes.size() - missing) +
                        " of the " + std::to_string(nodes.size()) + " nodes of its elements (node " +
                        std::to_string(first) + " among those missing): the results file is not whole");
    }
  }
  return kestrum::Ok();
}

kestrum::Status CheckPrintedWhole(const SolveModel& model, SolveFindings& findings) {
  // A solve without printed output passes.
  if (!model.printed) return kestrum::Ok();
  // The number of cases per step gives each frequency or buckling step its number of result sets.
  return PrintedWhole(model.deck, *model.printed, CasesOfSteps(model.cases), model.datName, &findings);
}

kestrum::Result<std::vector<PrintedBlock>> CheckPrintedOutput(const std::string& text, const std::string& file,
                                                              const SolverDeck& deck) {
  kestrum::Result<std::vector<PrintedBlock>> blocks = ReadPrintedBlocks(text, file);
  if (!blocks) return blocks.problem();
  // With a deck that cannot be read, the blocks are returned unchecked.
  if (!deck.readable) return blocks;
  const PrintedOutput output = PrintedOutput::Borrowing(text, file, *blocks);
  // With no cases, each frequency or buckling step is checked for one result set, and with null
  // findings no skips are recorded.
  if (kestrum::Status whole = PrintedWhole(deck, output, {}, file, nullptr); !whole) return whole.problem();
  return blocks;
}

}  // namespace fea_detail
