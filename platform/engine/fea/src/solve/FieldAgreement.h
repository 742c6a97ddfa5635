// The blocks of a results file that the solver works out from other fields of the same solve,
// each made again from what it comes from, at the integration points as the solver makes it:
// - the heat flux (FLUX) from the temperatures: q = -k grad T, k the material's conductivity at the
//   point's temperature;
// - the strains (TOSTRAIN, and those printed at the points with *EL PRINT E) from the
//   displacements: the symmetric part of their gradient, eps = (grad u + grad u^T) / 2;
// - the strain energy density (ENER) from the stresses: 1/2 sigma : eps, eps the mechanical strain
//   the stress comes from through the material's law at the point's temperature; the energy of each
//   element printed with *EL PRINT ELSE is that density summed over the points' volumes;
// - the error estimate (ERROR) from the stresses printed at the points, by the solver's rule: over
//   each element's points the spread of the principal stress that reaches furthest from nought
//   (the largest, unless the smallest reaches further below nought), over the larger magnitude of
//   its two ends; at a corner the largest spread of the elements there times the element's factor
//   in percent (30 for a quadratic tetrahedron, 46.189 for a quadratic wedge, nought for the linear
//   ones), at a mid-side node the mean of its edge's corners.
// A value made at the points goes to the nodes as the solver takes it there: the corners
// extrapolated by the element's matrices, each mid-side node the mean of its edge's corners, and
// the mean over the elements at a node. Each figure must be the file's within twice what the
// rounding of the figures it is made from and of the file's own explains, bounded term by term;
// the heat flux, which is linear in the temperatures, within a quarter more than its first-order
// change with each temperature and position it is made from, summed node by node over the points
// and elements that carry it (the temperatures the deck holds taken whole, and the positions of
// the nodes the solver makes for flat shells, solve/SolvedMesh.h). A disagreement names the file,
// the place and both figures with the difference accepted there.
//
// The comparisons take plain data: the mesh the solver computed on, its materials, and the blocks
// read from the files. The checks at the end (CheckHeatFlux, ...) make that data from the model of
// a solve (solve/SolveModel.h) and are rows of its checks (solve/SolvedResults.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "fea/FrdReader.h"
#include "kestrum/result.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "solve/PointStresses.h"
#include "solve/SolveModel.h"
#include "solve/SolvedGeometry.h"
#include "solve/SolverElements.h"

namespace fea_detail {

// Values at the nodes as a file wrote them, and half a unit of the last digit of each: how far the
// solver's value may lie from it.
struct WrittenValues {
  std::vector<long> ids;
  std::vector<double> values;
  std::vector<double> roundings;
};

// The temperatures of the nodes in a step and at its start, which the material's law is taken at
// and its thermal strain is made of. None: the law of its first row and no thermal strain (a deck
// without temperatures is solved so).
struct FieldTemperatures {
  std::unordered_map<long, double> now, initial;
  bool heated = false;  // the thermal strain counts (a static step; a mode's shape has none)
};

// What names a comparison in a message: the result case or mode, the results file and the printed
// output.
struct FieldNames {
  std::string where;    // "result case 1", "mode 2"
  std::string frdName;  // the results file's name
  std::string datName;  // the printed output's name
};

// The results file's heat flux (`flux`, three components a node) against -k grad T at the points
// from `temperatures`, said to come from `temperaturesFrom` ("printed in job.dat").
kestrum::Status CompareHeatFlux(const FieldGeometry& geometry, const WrittenValues& temperatures,
                                const std::string& temperaturesFrom, const FrdReader::NodalBlock& flux,
                                const FieldNames& names);

// The strains the displacements (`displacements`, three components a node) make, against the
// results file's (`strains`, six components a node, XX YY ZZ XY YZ ZX) and against those printed
// at the points (`printed`; its elements printed along axes of their own are not shown as results
// and are left to the results file's comparison). Either may be null.
kestrum::Status CompareStrains(const FieldGeometry& geometry, const FrdReader::NodalBlock& displacements,
                               const FrdReader::NodalBlock* strains, const PointTensors* printed,
                               const FieldNames& names);

// The strain energy density at the points, against the results file's (`densities`, one value a
// node) and each element's energy printed (`energies`); either may be null. The density is made
// from the stresses printed at the points (`stresses`, along any axes: the density does not depend
// on them) and the strain they come from through the law at `temperatures`; where the solver
// printed none (null), from the displacements' strain less its thermal strain and the stress it
// makes through that law.
kestrum::Status CompareStrainEnergy(const FieldGeometry& geometry, const FieldTemperatures& temperatures,
                                    const PointTensors* stresses, const FrdReader::NodalBlock& displacements,
                                    const FrdReader::NodalBlock* densities, const ElementValues* energies,
                                    const FieldNames& names);

// The results file's error estimate (`estimate`, one value a node, in percent) against the one the
// stresses printed at the points give by the solver's rule.
kestrum::Status CompareErrorEstimate(const FieldGeometry& geometry, const PointTensors& stresses,
                                     const FrdReader::NodalBlock& estimate, const FieldNames& names);

// The checks of a solve (solve/SolveModel.h) that weigh these blocks, on the model's mesh: each
// result case's block of the results file, and those printed for it (a step's printed stresses,
// strains and element energies come one block, or mode, after the other, in the order of the cases
// whose step prints them; the printed temperatures are the heat cases' where there are as many).
// What a check cannot weigh it records with the reason in `findings`: a mesh not whole (elements
// or materials of other kinds, as for the stress checks), a heat solve's material without a
// conductivity of one value or one table by temperature, a block without the one it is made from
// (strains or energies without displacements, an error estimate without the stresses printed at
// the points, a heat flux without temperatures).
kestrum::Status CheckHeatFlux(const SolveModel& model, SolveFindings& findings);
kestrum::Status CheckStrains(const SolveModel& model, SolveFindings& findings);
kestrum::Status CheckStrainEnergy(const SolveModel& model, SolveFindings& findings);
kestrum::Status CheckErrorEstimate(const SolveModel& model, SolveFindings& findings);

}  // namespace fea_detail
