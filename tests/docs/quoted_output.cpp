#include "quoted_output.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string_view>

#include "kestrum/text.h"

namespace docs {

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (const auto& line : kestrum::SplitLines(text)) lines.emplace_back(line.text);
  return lines;
}

bool IsFence(const std::string& line) { return line.rfind("```", 0) == 0; }

// A figure as the program prints it: an optional sign, digits with an optional point, an optional
// exponent. On a quoted line, "~" stands for a figure the page leaves out, whatever the run prints
// there.
struct Figure {
  std::string text;
  double value = 0;
  bool any = false;
};

// The quoted line's mark of a figure left out.
constexpr char kAnyFigure = '~';

bool HasExponent(const std::string& figure) { return figure.find_first_of("eE") != std::string::npos; }

// Whether a figure starts at `at`: not within a word or a figure ("x2", "v1.2").
bool StartsFigure(std::string_view line, std::size_t at) {
  const auto digit = [&line](std::size_t i) {
    return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]));
  };
  if (at > 0) {
    const char before = line[at - 1];
    if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.') return false;
  }
  if (line[at] == '-' || line[at] == '+') ++at;
  if (at < line.size() && line[at] == '.') ++at;
  return digit(at);
}

// The line with each figure replaced by "#", and its figures in order.
std::string Skeleton(const std::string& line, std::vector<Figure>* figures) {
  static const std::regex number(R"(^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
  std::string skeleton;
  for (std::size_t at = 0; at < line.size();) {
    std::smatch m;
    const std::string rest = line.substr(at);
    if (line[at] == kAnyFigure) {
      if (figures) figures->push_back({std::string(1, kAnyFigure), 0, true});
      skeleton += '#';
      ++at;
    } else if (StartsFigure(line, at) && std::regex_search(rest, m, number)) {
      if (figures) figures->push_back({m.str(), std::strtod(m.str().c_str(), nullptr)});
      skeleton += '#';
      at += static_cast<std::size_t>(m.length());
    } else {
      skeleton += line[at++];
    }
  }
  return skeleton;
}

// One unit of a figure's last printed digit: 0.01 for "27.17", 1e-9 for "0.000758119", 1e+06 for
// "5.9e+07".
double LastDigitUnit(const std::string& figure) {
  const std::size_t exponentAt = figure.find_first_of("eE");
  const std::string mantissa = figure.substr(0, exponentAt);
  const int exponent = exponentAt == std::string::npos ? 0 : std::atoi(figure.c_str() + exponentAt + 1);
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  return std::pow(10.0, exponent - decimals);
}

// A quoted line that is not a printed one: the shell line and the work folder, which varies.
bool IsShellOrFolder(const std::string& line) {
  return line.rfind("$ ", 0) == 0 || line.rfind("Work folder: ", 0) == 0;
}

}  // namespace

std::vector<QuotedOutput> QuotedOutputs(const std::string& pageText) {
  static const std::regex marker(R"(^<!-- output: (\S+)(?: (\S+))? -->$)");
  const std::vector<std::string> page = Lines(pageText);
  std::vector<QuotedOutput> blocks;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (!IsFence(page[i])) continue;
    QuotedOutput block;
    block.line = static_cast<int>(i + 1);
    std::smatch m;
    const bool marked = i > 0 && std::regex_match(page[i - 1], m, marker);
    if (marked) {
      block.study = m[1];
      block.file = m[2];
    }
    for (++i; i < page.size() && !IsFence(page[i]); ++i) block.body.push_back(page[i]);
    if (marked) blocks.push_back(block);
  }
  return blocks;
}

std::vector<std::string> OutputFaults(const std::string& pageName, const QuotedOutput& quoted,
                                      const std::string& printed) {
  std::vector<std::string> faults;
  const std::string at = pageName + ":" + std::to_string(quoted.line) + ": ";
  const std::vector<std::string> printedLines = Lines(printed);
  // Quoted lines follow the output's order: each is looked for after the one before it, so that
  // two lines alike but for their figures ("Generated N nodes ...", once per mesh) are told apart.
  std::size_t from = 0;
  int figuresQuoted = 0;
  for (const std::string& line : quoted.body) {
    if (line.rfind("$ ", 0) == 0 && line.find(quoted.study) == std::string::npos)
      faults.push_back(at + "\"" + line + "\" runs another study than " + quoted.study);
    if (IsShellOrFolder(line)) continue;
    std::vector<Figure> quotedFigures;
    const std::string skeleton = Skeleton(line, &quotedFigures);
    figuresQuoted += static_cast<int>(quotedFigures.size());
    const std::string* match = nullptr;
    for (std::size_t i = from; i < printedLines.size() && !match; ++i)
      if (Skeleton(printedLines[i], nullptr) == skeleton) {
        match = &printedLines[i];
        from = i + 1;
      }
    if (!match) {
      faults.push_back(at + "\"" + line + "\" is not a line the run of " + quoted.study + " prints" +
                       (quoted.file.empty() ? "" : " in " + quoted.file) + " (after the lines quoted above it)");
      continue;
    }
    std::vector<Figure> printedFigures;
    Skeleton(*match, &printedFigures);
    for (std::size_t i = 0; i < quotedFigures.size(); ++i) {
      const Figure& q = quotedFigures[i];
      if (q.any) continue;
      // A figure is quoted as the run prints it: with its exponent or without, so that round-off
      // ("-2.727e-06") is not shown as a nought ("0.00000"). The slack keeps a difference of
      // exactly one unit, rounded in binary, within.
      if (HasExponent(q.text) != HasExponent(printedFigures[i].text) ||
          std::fabs(q.value - printedFigures[i].value) > LastDigitUnit(q.text) * (1 + 1e-9))
        faults.push_back(at + q.text + " is quoted on \"" + line + "\"; the run prints " + printedFigures[i].text);
    }
  }
  if (figuresQuoted == 0) faults.push_back(at + "the block quotes no figure of " + quoted.study);
  return faults;
}

std::vector<std::string> OutputMarkFaults(const std::string& pageName, const std::string& pageText,
                                          const std::string& root) {
  std::vector<std::string> faults;
  const std::vector<QuotedOutput> marked = QuotedOutputs(pageText);
  for (const QuotedOutput& block : marked) {
    const std::string at = pageName + ":" + std::to_string(block.line) + ": ";
    const std::filesystem::path path(block.study);
    const bool study = block.study.rfind("data/studies/", 0) == 0 && path.extension() == ".study";
    const bool script = block.study.rfind("data/demo/", 0) == 0 && path.extension() == ".scr";
    const bool shipped = (study || script) && block.study.find("..") == std::string::npos;
    if (!shipped || !std::filesystem::is_regular_file(std::filesystem::path(root) / block.study))
      faults.push_back(at + block.study + " is not a shipped study under data/studies/ or script under data/demo/");
    else if (study && !block.file.empty())
      faults.push_back(at + "a study's block quotes its printed output, not the file " + block.file);
  }
  // Every block that shows a run of the study program is marked with the study it quotes.
  static const std::regex run(R"(^\$ \S*bin/study\s.*$)");
  const std::vector<std::string> page = Lines(pageText);
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (!IsFence(page[i])) continue;
    const int fence = static_cast<int>(i + 1);
    bool showsRun = false;
    for (++i; i < page.size() && !IsFence(page[i]); ++i) showsRun = showsRun || std::regex_match(page[i], run);
    const bool isMarked =
        std::any_of(marked.begin(), marked.end(), [fence](const QuotedOutput& block) { return block.line == fence; });
    if (showsRun && !isMarked)
      faults.push_back(pageName + ":" + std::to_string(fence) +
                       ": a run of the study program that quotes no shipped study's output");
  }
  return faults;
}

std::vector<std::string> QuotedOutputFaultsOnPages(const std::string& root, const std::string& shipped,
                                                   const std::map<std::string, std::string>& outputs) {
  const std::filesystem::path top(root);
  std::vector<std::filesystem::path> pages = {top / "README.md"};
  for (const auto& entry : std::filesystem::directory_iterator(top / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  std::vector<std::string> faults;
  for (const auto& page : pages) {
    std::ifstream in(page);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = std::filesystem::relative(page, top).string();
    for (const QuotedOutput& quoted : QuotedOutputs(text)) {
      if (quoted.study != shipped) continue;
      const auto output = outputs.find(quoted.file);
      if (output == outputs.end()) {
        faults.push_back(name + ":" + std::to_string(quoted.line) + ": the run of " + shipped + " has no " +
                         (quoted.file.empty() ? "printed output" : "file " + quoted.file) + " to compare with");
        continue;
      }
      const auto found = OutputFaults(name, quoted, output->second);
      faults.insert(faults.end(), found.begin(), found.end());
    }
  }
  return faults;
}

}  // namespace docs
