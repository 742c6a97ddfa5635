// What a page quotes of a shipped study's printed output, and how it compares with a run.
// A quoted output is a fenced block right below a line "<!-- output: data/studies/NAME.study -->".
// Its lines are a shell line "$ ... NAME.study", the "Work folder: ..." line and lines the run
// prints; each figure on a printed line must be the run's figure within the quoted precision (one
// unit of its last digit), so that a page never shows a figure the program no longer prints.
#pragma once

#include <string>
#include <vector>

namespace docs {

struct QuotedOutput {
  int line = 0;       // the fence's line number in the page, from 1
  std::string study;  // the shipped study the block quotes, as marked
  std::vector<std::string> body;
};

// The marked output blocks of a page.
std::vector<QuotedOutput> QuotedOutputs(const std::string& pageText);

// What is wrong with a quoted block against the output a run of its study printed, one line per
// fault (empty when every quoted line and figure is what the run printed).
std::vector<std::string> OutputFaults(const std::string& pageName, const QuotedOutput& quoted,
                                      const std::string& printed);

// What is wrong with the marks of a page: a block that shows a run of the study program without a
// mark, or a mark that names no shipped study under `root`.
std::vector<std::string> OutputMarkFaults(const std::string& pageName, const std::string& pageText,
                                          const std::string& root);

}  // namespace docs
