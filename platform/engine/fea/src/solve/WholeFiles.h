// A solve's files hold every block its deck asks for: the results file each block asked of it in
// each result case or mode, at every node of its elements; the printed output each block the deck
// asks it to print, whole. A file cut short, or a solver that left a block out, fails here rather
// than passing the checks that would have weighed the block.
#pragma once

#include <string>
#include <vector>

#include "kestrum/result.h"
#include "solve/DatReader.h"
#include "solve/SolveModel.h"

namespace fea_detail {

// Each block the deck's steps ask of the results file (*NODE FILE, *EL FILE: displacements, nodal
// forces, temperatures, stresses, strains, strain energies, error estimates, heat fluxes) is in
// each of their result cases or modes, with a value at every node of the elements unless it is
// asked on a node set. A problem names the file, the block and the case.
kestrum::Status CheckResultBlocksWhole(const SolveModel& model, SolveFindings& findings);

// The printed output holds what the deck asks it to print, whole: each static step's blocks of
// element values (*EL PRINT of energies, totals, stresses and strains), every element of the set
// once, each with as many integration points as the others of its type; each mode's blocks of a
// frequency step; each heat step's temperatures and heat flows at the nodes (*NODE PRINT of NT
// and RFL), at every node of the set; a frequency step's table of eigenvalues and a buckling
// step's table of factors. A problem names the file, the block and its line.
kestrum::Status CheckPrintedWhole(const SolveModel& model, SolveFindings& findings);

// The printed output `text` (read from `file`) read block by block and checked as above against
// the deck it was printed for, for the results reader, which has no findings to record: what it
// does not weigh it passes over. Its blocks, or the problem.
kestrum::Result<std::vector<PrintedBlock>> CheckPrintedOutput(const std::string& text, const std::string& file,
                                                              const SolverDeck& deck);

}  // namespace fea_detail
