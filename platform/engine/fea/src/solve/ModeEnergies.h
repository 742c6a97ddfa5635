// Each mode of a frequency or buckling solve against its own shape: the frequency or the factor
// must be what the shape's energies give, on the mesh the solver computed on with the deck's
// materials, and the shape must be scaled as the solver scales it.
//
// - A frequency: the solver finds u and w with K u = w^2 M u, so w^2 is Rayleigh's quotient of its
//   shape, the strain energy over the kinetic energy per unit frequency squared,
//   w^2 = (integral of sigma : eps) / (integral of rho u . u), both at the solver's integration
//   points (its mass taken with the points of its stiffness). It scales each shape to a modal mass
//   of one: the integral of rho u . u is 1.
// - A buckling factor: the solver finds u and lambda with K u + lambda K_s u = 0, K_s the
//   stiffness of the stresses sigma0 of the state under the loads, so lambda is the strain energy
//   of the shape over the work those stresses do on its gradient,
//   lambda = -(integral of sigma : eps) / (integral of sum_c grad u_c . sigma0 . grad u_c), sigma0
//   made again from that state's displacements (less their thermal strain). It scales each shape
//   to a strain energy of one half: the integral of sigma : eps is 1.
//
// A density or modulus the solver was given otherwise than the deck gives it, or a frequency or
// factor written otherwise than the solver found it, moves the quotient; a shape scaled otherwise,
// its scale. Each figure is weighed within twice what the rounding of the results file's
// displacements (and of the positions it gives of the nodes the solver made or moved) explains,
// bounded term by term to first order, and the difference the file's frequency may have from the
// printed one (kModeValueAgreement).
#pragma once

#include "kestrum/result.h"
#include "solve/SolveModel.h"

namespace fea_detail {

// Every mode's frequency or buckling factor is its shape's quotient, and its shape is scaled as the
// solver scales it. Not weighed, and recorded: modes on a mesh the checks cannot make again, a
// mode or a buckling step's state under its loads without displacements in the results file. A
// problem names the file, the mode, the file's figure and the one the quotient gives, and the
// difference accepted.
kestrum::Status CheckModeEnergies(const SolveModel& model, SolveFindings& findings);

}  // namespace fea_detail
