// Why an analysis job failed, by name: the rows of fea/AnlJobErrors.def. The number of each is the
// one the job records (AnlJob::GetErrMsgNum) and the help file's topic; code says
// AnlJobError::Incomplete, never 6.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

enum class AnlJobError : int {
#define ANL_JOB_ERROR(name, number, kind, words) name = number,
#include "fea/AnlJobErrors.def"
#undef ANL_JOB_ERROR
};

// What a failure is of: the run itself, the files it left, or the figures in them.
enum class AnlJobErrorKind { None, Run, Files, Figures };

struct AnlJobErrorRow {
  AnlJobError error;
  std::string_view name;  // "Incomplete"
  AnlJobErrorKind kind;
  std::string_view words;  // what it means, in a designer's words
};

inline constexpr AnlJobErrorRow kAnlJobErrors[] = {
#define ANL_JOB_ERROR(name, number, kind, words) {AnlJobError::name, #name, AnlJobErrorKind::kind, words},
#include "fea/AnlJobErrors.def"
#undef ANL_JOB_ERROR
};

constexpr int AnlJobErrorNumber(AnlJobError error) { return static_cast<int>(error); }

// The row of a number; none for a number no row has.
constexpr std::optional<AnlJobErrorRow> AnlJobErrorOfNumber(int number) {
  for (const AnlJobErrorRow& row : kAnlJobErrors)
    if (AnlJobErrorNumber(row.error) == number) return row;
  return std::nullopt;
}

constexpr AnlJobErrorKind KindOf(AnlJobError error) {
  for (const AnlJobErrorRow& row : kAnlJobErrors)
    if (row.error == error) return row.kind;
  return AnlJobErrorKind::None;
}

// Whether a failure is one of figures the checks found wrong (not of files missing, nor of the run).
constexpr bool IsWrongFigures(AnlJobError error) { return KindOf(error) == AnlJobErrorKind::Figures; }

// Whether a failure has a diagnosis, its topic in the analysis help file: not for a job that did
// not fail, nor for one stopped or cancelled on purpose.
constexpr bool HasDiagnosis(AnlJobError error) {
  return error != AnlJobError::None && error != AnlJobError::Cancelled && error != AnlJobError::Stopped;
}

// "Incomplete (6)", as a test prints it.
inline std::ostream& operator<<(std::ostream& out, AnlJobError error) {
  for (const AnlJobErrorRow& row : kAnlJobErrors)
    if (row.error == error) return out << row.name << " (" << AnlJobErrorNumber(error) << ")";
  return out << AnlJobErrorNumber(error);
}
