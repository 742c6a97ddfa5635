/*
 * Compares two solver runs of a study. Collect gathers a run's summary, the nodal vectors of each
 * .frd results file under its work folder (keyed by path relative to that folder) and the text of
 * every .log there; Solve sets the process-wide "Solver Program" setting, leaves it set, runs the
 * study and collects it. ExpectSameAnswer holds the summary figures of two outcomes to agree
 * within rounding, and for a static analysis every displacement too; ExpectIdentical demands exact
 * equality.
 */
#include "solver_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "amg/CaeConfig.h"
#include "kestrum/text.h"

namespace solver_compare {
namespace {

// The results file carries six significant digits, so a printed value may also differ by one
// unit of its last digit where the two answers round apart.
constexpr double kRelative = 1e-6;

// Allows a relative slack on scale plus one unit of the sixth significant digit of the larger
// value: for 0.000762, floor(log10) is -4, so lastDigit is 1e-9. The factor 1.0001 keeps a
// difference of exactly one unit from failing on floating round-off; when both are 0, lastDigit is
// 0 and only the relative term counts.
bool Agree(double a, double b, double scale) {
  const double largest = std::max(std::fabs(a), std::fabs(b));
  const double lastDigit = largest > 0 ? std::pow(10.0, std::floor(std::log10(largest)) - 5) : 0;
  return std::fabs(a - b) <= kRelative * scale + 1.0001 * lastDigit;
}

// A size mismatch ends only this helper, leaving the caller to go on; each element is scaled by
// the first vector's own magnitude.
void ExpectSameNumbers(const std::vector<double>& a, const std::vector<double>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_TRUE(Agree(a[i], b[i], std::fabs(a[i]))) << what << " " << i << ": " << a[i] << " against " << b[i];
}

}  // namespace

Outcome Collect(const study::Summary& summary, const std::filesystem::path& workDir) {
  Outcome run;
  run.summary = summary;
  std::error_code error;
  // The error_code form means a missing folder gives an empty outcome rather than an exception.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(workDir, error)) {
    const std::string name = std::filesystem::relative(entry.path(), workDir).string();
    if (entry.path().extension() == ".frd") {
      auto read = FrdReader::ReadNodalVectors(entry.path().string());
      EXPECT_TRUE(read.ok()) << name;
      if (read) run.fields[name] = std::move(*read);
    } else if (entry.path().extension() == ".log") {
      // Logs are joined in directory order, which is unspecified, so only a search for a substring
      // is meaningful.
      if (auto text = kestrum::ReadWholeFile(entry.path())) run.logs += *text;
    }
  }
  return run;
}

Outcome Solve(const study::Description& description, const std::string& program, const std::filesystem::path& workDir) {
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString(program), 0);
  const kestrum::Result<study::Summary> summary = study::Run(description, workDir);
  EXPECT_TRUE(summary.ok()) << program << ": " << (summary ? "" : summary.problem().Describe());
  // A failed run still yields an outcome: a default summary and whatever files the folder holds.
  return Collect(summary ? *summary : study::Summary(), workDir);
}

void ExpectSameAnswer(const Outcome& expected, const Outcome& actual, const std::string& analysis) {
  const study::Summary &a = expected.summary, &b = actual.summary;
  EXPECT_EQ(a.nodes, b.nodes);
  ExpectSameNumbers({a.maxDisplacement, a.maxVonMises, a.strainEnergy, a.minTemperature, a.maxTemperature},
                    {b.maxDisplacement, b.maxVonMises, b.strainEnergy, b.minTemperature, b.maxTemperature},
                    "displacement, stress, energy, temperatures");
  ExpectSameNumbers(a.frequencies, b.frequencies, "frequency");
  ExpectSameNumbers(a.bucklingFactors, b.bucklingFactors, "buckling factor");
  ASSERT_EQ(a.optimisation.has_value(), b.optimisation.has_value());
  if (a.optimisation) {
    EXPECT_EQ(a.optimisation->cycles.size(), b.optimisation->cycles.size());
    ExpectSameNumbers(a.optimisation->finalDesign, b.optimisation->finalDesign, "final design");
  }
  ASSERT_EQ(expected.fields.size(), actual.fields.size());
  // The number of results files is checked for every analysis, their values only for a static one.
  if (analysis != "static") return;
  int compared = 0;
  for (const auto& [name, steps] : expected.fields) {
    const auto other = actual.fields.find(name);
    ASSERT_NE(other, actual.fields.end()) << name;
    ASSERT_EQ(steps.size(), other->second.size()) << name;
    for (std::size_t s = 0; s < steps.size(); ++s) {
      const std::vector<double>& u = steps[s].displacements.values;
      const std::vector<double>& v = other->second[s].displacements.values;
      ASSERT_EQ(u.size(), v.size()) << name;
      // Each value is judged against the step's largest displacement, so a near-zero component is
      // not held to its own tiny size.
      double largest = 0;
      for (double x : u) largest = std::max(largest, std::fabs(x));
      int wrong = 0;
      for (std::size_t i = 0; i < u.size(); ++i)
        if (!Agree(u[i], v[i], largest) && ++wrong <= 5)
          ADD_FAILURE() << name << " step " << s << " value " << i << ": " << u[i] << " against " << v[i];
      EXPECT_EQ(wrong, 0) << name;
      compared += u.empty() ? 0 : 1;
    }
  }
  // Fails when no static step held any displacement, so an empty comparison cannot pass.
  EXPECT_GT(compared, 0) << "no displacements to compare";
}

void ExpectIdentical(const Outcome& first, const Outcome& second) {
  ASSERT_FALSE(first.fields.empty());
  ASSERT_EQ(first.fields.size(), second.fields.size());
  for (const auto& [name, steps] : first.fields) {
    const auto other = second.fields.find(name);
    ASSERT_NE(other, second.fields.end()) << name;
    ASSERT_EQ(steps.size(), other->second.size()) << name;
    for (std::size_t s = 0; s < steps.size(); ++s)
      EXPECT_EQ(steps[s].displacements.values, other->second[s].displacements.values) << name << " step " << s;
  }
  EXPECT_EQ(first.summary.frequencies, second.summary.frequencies);
  EXPECT_EQ(first.summary.bucklingFactors, second.summary.bucklingFactors);
  EXPECT_EQ(first.summary.strainEnergy, second.summary.strainEnergy);
  EXPECT_EQ(first.summary.maxTemperature, second.summary.maxTemperature);
}

}  // namespace solver_compare
