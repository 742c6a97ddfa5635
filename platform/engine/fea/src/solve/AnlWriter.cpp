/*
 * Turns the writer's settings into an input deck and hands it to a job. Request gathers those
 * settings into one DeckRequest, which Check and Write both pass to BuildDeck. Check only collects
 * the reasons a deck cannot be built. Write also weighs the solver's factor when factorWeighed_ is
 * set, then writes the text to the file. CreateDeck runs Write first, and only once the file is
 * written does it stamp the job with the deck's name, units, code, mode range and result-case
 * names.
 */
#include "fea/AnlWriter.h"

#include <filesystem>
#include <string>

#include "FeaPath.h"
#include "amg/CaeAtomicFile.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/FeaMessages.h"
#include "solve/DeckText.h"
#include "solve/MeshFactor.h"

fea_detail::DeckRequest AnlWriter::Request() const {
  fea_detail::DeckRequest request;
  request.model = model_;
  request.cases = resultCases_;
  request.outputs = outputRequests_.Value();
  request.numModes = numModes_;
  request.modeMethod = modeMethod_;
  request.lowMode = lowMode_;
  request.highMode = highMode_;
  request.tempConv = tempConv_;
  request.type = analysisType_;
  request.heatTables = AnlJob::SolverReadsHeatTables();
  return request;
}

namespace {

// Trailing line breaks are stripped from each reason so the reasons run on as one text, joined by
// single spaces; an empty list gives an empty string.
CaeString Joined(const std::vector<CaeString>& reasons) {
  std::string text;
  for (const CaeString& r : reasons) {
    std::string line = r.Str();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    text += (text.empty() ? "" : " ") + line;
  }
  return CaeString(text);
}

}  // namespace

CaeString AnlWriter::NoResultSetReason() {
  return CaeString(
      "There is no result set to solve: add one on the Input page (Result Set, on the model's menu) with the load "
      "and restraint sets it solves.");
}

// An index outside 0 to NumResltCases() - 1 gives null instead of reading past the cases.
AnlResltCase* AnlWriter::ResltCase(int index) const {
  return index >= 0 && index < NumResltCases() ? resultCases_[index] : nullptr;
}

int AnlWriter::Check(CaeArray<CaeString>& report) {
  std::string text;
  std::vector<CaeString> reasons;
  bool ignored = false;
  const auto request = Request();
  // A deck that builds returns 1 at once; only on failure are the reasons appended, and the report
  // is not cleared first.
  if (fea_detail::BuildDeck(request, text, reasons, ignored)) return 1;
  for (const CaeString& r : reasons) report.Append(r);
  return 0;
}

int AnlWriter::Write(const CaeString& fileName, CaeString& message) {
  const CaeLongStep step(CaeString("writing the deck ") + CaeString(FeaPath(fileName).filename().string()));
  std::string text;
  std::vector<CaeString> reasons;
  bool ignored = false;
  const auto request = Request();
  if (!fea_detail::BuildDeck(request, text, reasons, ignored)) {
    message = CaeMsgTxt::GetMessage(kFeaMsgCannotAnalyse) + Joined(reasons);
    return 0;
  }
  // The factor is weighed on the built text before anything is written, so a refused deck leaves
  // no file; 0 threads are passed when no model is set.
  if (factorWeighed_) {
    message = fea_detail::DeckFactorRefusal(text, AnlJob::ChosenThreads(model_ ? model_->JobThreads() : 0));
    if (!message.IsEmpty()) return 0;
  }
  std::string error;
  if (!CaeFile::WriteAtomically(FeaPath(fileName), text, error)) {
    CaeArray<CaeString> args;
    args.Append(fileName);
    args.Append(CaeString(error));
    message = CaeMsgTxt::GetMessage(kFeaMsgCannotWrite, args);
    return 0;
  }
  // Conditions that do not apply to this analysis type were left out: the caller is told.
  message = ignored ? CaeMsgTxt::GetMessage(0x80001029) : CaeString();
  return 1;
}

int AnlWriter::CreateDeck(AnlJob* job, const CaeString& deckFile, CaeString& message, int) {
  CAE_CHECK(job);
  // An empty deckFile falls back to the name the job already holds; that name is stored on the job
  // only after Write succeeds.
  const CaeString deck = deckFile.IsEmpty() ? job->DeckName() : deckFile;
  if (!Write(deck, message)) return 0;
  job->DeckName(deck);
  job->SetUnitSystem(CaeUnitSystem());
  job->SetAnalysisCode(code_);
  job->SetModeRange(fea_detail::ModeRangeOf(Request()));
  for (AnlResltCase* rc : resultCases_)
    if (rc) job->AddResltCaseNames(rc->Name(), rc->Name());
  return 1;
}
