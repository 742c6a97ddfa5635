/*
 * Runs a fixed sequence of checks over one model of a solve, keeps what they found as a record,
 * and later weighs that record against the files in a job's folder. CheckSolvedResults reads the
 * model once and passes it to CheckSolveModel. CheckSolveModel runs kSolveChecks in table order,
 * all sharing one SolveFindings, and stops at the first check that fails, naming that check's
 * AnlJobError. RecordSolvedResults moves the verdict's file identities, per-case totals and
 * skipped list into an AnlSolveRecord. AnlCheckSolveRecord compares each recorded file with the
 * file on disk now. When any differs, it explains with the recorded totals and, when a .frd base
 * is known, with the totals the files give now.
 */
#include "solve/SolvedResults.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "fea/AnlJob.h"
#include "solve/Balance.h"
#include "solve/FieldAgreement.h"
#include "solve/HeldValues.h"
#include "solve/ModeEnergies.h"
#include "solve/PrintedAgreement.h"
#include "solve/WholeFiles.h"

namespace {

using fea_detail::SolveFindings;
using fea_detail::SolveModel;

// A check of a solve, why a solve that fails it failed, and what it weighs in a few words.
struct SolveCheck {
  // The error a verdict carries when this check's status is not ok; several checks share one
  // value.
  AnlJobError failure;
  // Every check is handed the same SolveFindings, so what one adds is still there for the checks
  // after it.
  kestrum::Status (*run)(const SolveModel& model, SolveFindings& findings);
  // Handed to the step note before the check runs; a string literal, so the pointer stays valid
  // for the note.
  const char* doing;
};

// The checks in the order they run: what is missing first, then what is wrong.
constexpr SolveCheck kSolveChecks[] = {
    {AnlJobError::Incomplete, fea_detail::CheckResultBlocksWhole, "the results file whole"},
    {AnlJobError::Incomplete, fea_detail::CheckPrintedWhole, "the printed output whole"},
    {AnlJobError::Disagree, fea_detail::CheckNodePositions, "the nodes' positions"},
    {AnlJobError::NotFinite, fea_detail::CheckFinite, "the values finite"},
    {AnlJobError::NotHeld, fea_detail::CheckHeldAgainstRigidMotion, "the model held"},
    {AnlJobError::HeldMoved, fea_detail::CheckHeldValues, "the held values"},
    {AnlJobError::Unbalanced, fea_detail::CheckForceBalance, "the balance of forces"},
    {AnlJobError::Energy, fea_detail::CheckEnergy, "the work of the loads"},
    {AnlJobError::Disagree, fea_detail::CheckPrintedTemperatures, "the printed temperatures"},
    {AnlJobError::Unbalanced, fea_detail::CheckHeatBalance, "the heat balance"},
    {AnlJobError::Disagree, fea_detail::CheckModeValues, "the printed modes"},
    {AnlJobError::Disagree, fea_detail::CheckStresses, "the printed stresses"},
    {AnlJobError::Energy, fea_detail::CheckModeEnergies, "the modes' energies"},
    // The blocks the solver works out from other fields, against those fields.
    {AnlJobError::Disagree, fea_detail::CheckHeatFlux, "the heat flux"},
    {AnlJobError::Disagree, fea_detail::CheckStrains, "the strains"},
    {AnlJobError::Disagree, fea_detail::CheckStrainEnergy, "the strain energies"},
    {AnlJobError::Disagree, fea_detail::CheckErrorEstimate, "the error estimate"},
};

// Only the message is filled; the Problem's other two members are left empty and zero.
kestrum::Problem Trouble(std::string message) { return {std::move(message), {}, 0}; }

// A text ended as a sentence.
std::string Sentence(std::string text) {
  // An empty text stays empty, so callers can still test for "nothing found"; a text already
  // ending in '.' is left as it is.
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

// Gives four significant digits, e.g. 12345.6 as "1.235e+04" and 0.5 as "0.5". Magnitudes below
// 1e-300, including -0.0, print as "0".
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

std::string Figures(const std::array<double, 3>& v) { return Figure(v[0]) + ", " + Figure(v[1]) + ", " + Figure(v[2]); }

// What the checks found in one case, in words.
std::string TotalsInWords(const AnlCaseTotals& totals) {
  // Each part appears only when its check ran for the case; a case with neither gives an empty
  // string, which callers skip.
  std::string words;
  if (totals.balanceChecked)
    words +=
        "loads of " + Figures(totals.loads) + " N against support reactions of " + Figures(totals.reactions) + " N";
  // The ", and " joint is used only when the balance part came first.
  if (totals.energyChecked)
    words += (words.empty() ? "" : ", and ") + Figure(totals.work) + " J of work of the loads against " +
             Figure(totals.strain) + " J of strain energy";
  return words;
}

// What the solve's checks found, case by case; empty when they summed nothing.
std::string RecordedTotals(const std::vector<AnlCaseTotals>& cases) {
  std::string words;
  // Cases are numbered from 1 in the words: index 0 reads as "result case 1".
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const std::string found = TotalsInWords(cases[k]);
    if (!found.empty())
      words += (words.empty() ? "" : "; ") + ("in result case " + std::to_string(k + 1) + " " + found);
  }
  return words.empty() ? words : "The solve's check found " + words + ".";
}

// What the files give now against what the solve found.
std::string TotalsNow(const std::filesystem::path& base, const std::vector<AnlCaseTotals>& recorded) {
  // Reruns the whole sequence of checks on the files as they are now, with no mode range.
  const fea_detail::SolveVerdict verdict = fea_detail::CheckSolvedResults(base);
  // When the current files fail a check, that failure is reported in place of any totals.
  if (!verdict) return Sentence("The files now fail that check: " + verdict.status.problem().Describe());
  const std::vector<AnlCaseTotals>& now = verdict.findings.totals;
  std::string words;
  for (std::size_t k = 0; k < now.size(); ++k) {
    // Cases equal to their recorded totals are left out, so only what changed is reported. Cases
    // past the recorded count always show when they have words: with 2 recorded, 3 now and case 1
    // unchanged, cases 2 and 3 are named.
    if (k < recorded.size() && now[k] == recorded[k]) continue;
    const std::string found = TotalsInWords(now[k]);
    if (!found.empty())
      words += (words.empty() ? "" : "; ") + ("in result case " + std::to_string(k + 1) + " " + found);
  }
  return words.empty() ? words : "The files now give " + words + ".";
}

}  // namespace

namespace fea_detail {

SolveVerdict CheckSolveModel(const SolveModel& model, const SolveStepNote& doing) {
  SolveVerdict verdict;
  for (const SolveCheck& check : kSolveChecks) {
    // The note comes before the run, so a listener knows which step is under way if it takes long.
    if (doing) doing(check.doing);
    kestrum::Status checked = check.run(model, verdict.findings);
    if (checked) continue;
    // The findings gathered up to the failing check stay in the verdict; its files stay empty.
    verdict.status = std::move(checked);
    verdict.failure = check.failure;
    return verdict;
  }
  // File identities are kept only when every check passed, so a failed verdict records none.
  verdict.files = model.files;
  return verdict;
}

SolveVerdict CheckSolvedResults(const std::filesystem::path& base, const std::optional<AnlJob::ModeRange>& modes) {
  kestrum::Result<SolveModel> model = ReadSolveModel(base, modes);
  // A model that cannot be read counts as Incomplete, the same failure as a file that is not
  // whole.
  if (!model) {
    SolveVerdict verdict;
    verdict.status = Trouble("the results cannot be checked: " + model.problem().Describe());
    verdict.failure = AnlJobError::Incomplete;
    return verdict;
  }
  return CheckSolveModel(*model);
}

// Takes the verdict by value and moves out of it; its status and failure are not kept.
AnlSolveRecord RecordSolvedResults(SolveVerdict verdict) {
  AnlSolveRecord record;
  record.files = std::move(verdict.files);
  record.cases = std::move(verdict.findings.totals);
  record.skipped = std::move(verdict.findings.skipped);
  return record;
}

}  // namespace fea_detail

kestrum::Status AnlCheckSolveRecord(const AnlSolveRecord& record, const std::filesystem::path& folder,
                                    const std::string& jobName) {
  std::string changes;
  std::filesystem::path base;
  for (const AnlSolvedFile& file : record.files) {
    // Recorded names are relative to the job folder.
    const std::filesystem::path path = folder / file.name;
    // The base comes from the .frd entry; if there is none, the base stays empty and the current
    // totals are not worked out.
    if (path.extension() == ".frd") base = path.parent_path() / path.stem();
    // The error_code overload does not throw; on an error exists returns false, which reports the
    // file as missing.
    std::error_code missing;
    std::string change;
    if (!std::filesystem::exists(path, missing)) {
      change = "is missing";
    } else if (kestrum::Result<FileIdentity> now = IdentityOfFile(path); !now) {
      change = "cannot be read (" + now.problem().message + ")";
    } else {
      // An empty change means the identity still matches.
      change = IdentityChange(file.identity, *now);
    }
    if (!change.empty()) changes += (changes.empty() ? "" : "; ") + file.name + " " + change;
  }
  // Every recorded file is unchanged, so the record still holds.
  if (changes.empty()) return kestrum::Ok();
  std::string why = "they are not the files the solve of " + jobName + " left and checked: " + changes + ".";
  // Current totals are added only after recorded ones and only when a base was found.
  if (const std::string found = RecordedTotals(record.cases); !found.empty()) {
    why += " " + found;
    if (!base.empty())
      if (const std::string now = TotalsNow(base, record.cases); !now.empty()) why += " " + now;
  }
  return Trouble(why + " Solve the model again to see its results.");
}
