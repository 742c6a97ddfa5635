// What a page quotes of a shipped study's or script's output, and how it compares with a run.
// A quoted output is a fenced block right below a line "<!-- output: data/studies/NAME.study -->"
// (what the study program prints), "<!-- output: data/demo/NAME.scr -->" (what the host prints
// running the script) or "<!-- output: data/demo/NAME.scr FILE -->" (the file FILE that the
// script writes in its folder). Its lines are a shell line "$ ... NAME.study", the "Work folder:
// ..." line and lines of the output, in the order the output has them; each figure on such a line
// must be the run's figure within the quoted precision (one unit of its last digit), written as the
// run writes it (with an exponent or without), so that a page never shows a figure the program no
// longer prints. A "~" stands for a figure the page leaves out, which differs from run to run or
// machine to machine (round-off, the node where a uniform field's extremes fall): the page says
// what it stands for. The test that runs the study or script
// compares them (QuotedOutputFaultsOnPages).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace docs {

struct QuotedOutput {
  int line = 0;       // the fence's line number in the page, from 1
  std::string study;  // the shipped study or script the block quotes, as marked
  std::string file;   // the file the script writes that the block quotes; empty: its printed output
  std::vector<std::string> body;
};

// The marked output blocks of a page.
std::vector<QuotedOutput> QuotedOutputs(const std::string& pageText);

// What is wrong with a quoted block against the output a run of its study printed, one line per
// fault (empty when every quoted line and figure is what the run printed).
std::vector<std::string> OutputFaults(const std::string& pageName, const QuotedOutput& quoted,
                                      const std::string& printed);

// What is wrong with the marks of a page: a block that shows a run of the study program without a
// mark, or a mark that names no shipped study or script under `root`.
std::vector<std::string> OutputMarkFaults(const std::string& pageName, const std::string& pageText,
                                          const std::string& root);

// What README.md and the pages under root/docs quote of the run of `shipped` (a path below `root`,
// "data/demo/assembly.scr"), against that run's outputs: `outputs` maps a block's file ("" for the
// printed output) to the text. A marked block whose file the run has no text for is a fault.
std::vector<std::string> QuotedOutputFaultsOnPages(const std::string& root, const std::string& shipped,
                                                   const std::map<std::string, std::string>& outputs);

}  // namespace docs
