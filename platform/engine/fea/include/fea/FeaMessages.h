// Message codes that the analysis library raises besides the core's own.
#pragma once

#include <cstdint>

// Texts of the core's table that the model checks use.
enum : std::uint32_t {
  kFeaMsgSimCheckFailed = 0xc0000fe6,     // "Check of the simulation model failed."
  kFeaMsgNoMaterial = 0xc0000faa,         // "A material has not been specified for the model."
  kFeaMsgNoMesh = 0xc0000fac,             // "This model does not contain a mesh"
  kFeaMsgOptResults = 0xc0001001,         // "OptResults": the default names of result sets
  kFeaMsgOptCheckFailed = 0xc0001002,     // "Check of the optimization model failed."
  kFeaMsgNoObjective = 0xc0001003,        // "There is no objective function defined."
  kFeaMsgControlNoGeometry = 0xc000100c,  // "The control %1 does not apply to any geometry."
  kFeaMsgNoDesignVariables = 0xc0001012,  // "There are no design variables defined."
  kFeaMsgNoSimulationModel = 0xc000101b,  // "There is not a simulation model linked to ..."
  kFeaMsgOptShells = 0xc000101c,          // "Optimization does not support shell elements ..."
};

enum : std::uint32_t {
  // "%1 is not available yet." An engine operation whose implementation has not landed; the
  // operation reports it and answers failure.
  kFeaMsgNotAvailable = 0xc0002101,
  // "Could not move %1 to %2." (warning) An external analysis file stayed where it was.
  kFeaMsgCannotMoveFile = 0x80002102,
  // "The mesh could not be generated near (%1, %2, %3): %4" (the mesher's words).
  kFeaMsgMeshFailed = 0xc0002103,
  // "The solver could not be started: %1"
  kFeaMsgSolverNotStarted = 0xc0002104,
  // "The results %1 could not be read: %2" (the reader says where and why)
  kFeaMsgResultsDamaged = 0xc0002105,
  // "The analysis %1 failed: %2"
  kFeaMsgAnalysisFailed = 0xc0002106,
  // "The condition %1 cannot be applied: %2."
  kFeaMsgConditionNotApplied = 0xc0002107,
  // "The file %1 could not be written: %2"
  kFeaMsgCannotWrite = 0xc0002108,
  // "The load %1 acts where the model is restrained: the supports take %2 % of it ..." (warning)
  kFeaMsgLoadOnRestraint = 0x80002109,
  // "The material %1: %2." where %2 names the property, its value and the rule it breaks.
  kFeaMsgMaterialValue = 0xc000210a,
  // "The meshes cannot be made together: %1" (a setting joined meshing cannot honour, by name)
  kFeaMsgCannotJoinMeshes = 0xc000210b,
  // "Could not copy %1 to %2." (warning) An external analysis file was not copied beside the file
  // the drawing was written to.
  kFeaMsgCannotCopyFile = 0x8000210c,
  // "The material %1 is nearly incompressible (Poisson's ratio %2): ..." (warning) Solid elements
  // lock on such a material; a library or drawing may still hold one.
  kFeaMsgNearlyIncompressible = 0x8000210d,
  // "The analysis %1 was solved with the iterative solver: %2. ..." (warning) The factor of the
  // direct solver would not fit in the memory free to the solver.
  kFeaMsgSolvedIteratively = 0x8000210f,
  // "The results of %1 are read as their files stand: ..." (a note) A job restored from a drawing
  // saved before solves recorded what they checked.
  kFeaMsgResultsUnrecorded = 0x40002118,
  // "The analysis %1 runs the system's CalculiX (ccx): the solver program built with the engine,
  // %2, is missing. ..." (a note) Nothing configured in its place and nothing where the engine looks.
  kFeaMsgBuiltSolverMissing = 0x40002110,
  // "The analysis %1 starts at %2." (a note) A job submitted to start later, said when submitted.
  kFeaMsgStartsLater = 0x40002140,
  // "Design cycle %1: volume %2 % of the design space, compliance %3, largest density change %4" (a
  // note) A Concept run's cycle, said as the run records it.
  kFeaMsgConceptCycle = 0x40002141,
  // "%1 elements of the mesh were given straight edges: ..." (a note) Curved onto the geometry
  // they would have been inside out.
  kFeaMsgEdgesStraightened = 0x40002131,
  // "A frequency or buckling analysis needs the direct solver's factor whole: for about %1 nodes it
  // needs at least %2, and the solver has %3. ..." A model refused before it is meshed; %3 names the
  // limit that set the memory free (SolverFreeMemoryText): "600 MB free under the ... limit ...".
  kFeaMsgFactorWillNotFit = 0xc0002142,
  // "For the %1 nodes of its meshes, the factor needs about %2; this machine has %3: ..." A meshed
  // frequency or buckling model refused before its deck is written, in the solver's words; %3 as
  // SolverFreeMemoryText gives it.
  kFeaMsgMeshFactorWillNotFit = 0xc0002143,
  // "For the %1 nodes of its meshes, the direct solver's factor needs %2 and the iterative solve
  // about %3; this machine has %4: ..." A meshed static or heat model that fits neither way,
  // refused before its deck is written; %2 "about 6.8 GB" or "at least 4.0 GB", %4 as
  // SolverFreeMemoryText gives it.
  kFeaMsgMeshSolveWillNotFit = 0xc0002147,
  // "No printer is set for the results window, so nothing was printed: ..." Printing was asked for
  // before a printer, and with it the file it prints to, was chosen.
  kFeaMsgNoPrinter = 0xc0002144,
  // "The default mesh was made coarser, so that its factor fits the %1 the direct solver has on an
  // 8 GB machine: ..." (a note) Said before a default mesh made coarser is meshed, with the figures
  // of its own sizes and of what it was made at (MeshEstimate.h, FitTheDirectSolver).
  kFeaMsgDefaultMeshCoarsened = 0x40002145,
  // "At its default sizes the mesh has about %1 nodes, whose factor needs about %2: ..." (a
  // warning) Said before a default mesh whose factor fits no 8 GB machine, even made coarser, is
  // meshed, with the figures and the size that would fit.
  kFeaMsgDefaultMeshTooLarge = 0x80002146,
  // Texts of the core's table that the deck checks use.
  kFeaMsgNoLoads = 0xc0000fae,             // "This model does not contain any loads."
  kFeaMsgNoRestraints = 0xc0000faf,        // "This model does not contain any restraints."
  kFeaMsgInvalidMaterial = 0xc0000fab,     // "The material %1 used in this model has an invalid value."
  kFeaMsgNoElementProps = 0xc0000fb2,      // "This model does not contain any element properties."
  kFeaMsgBadElementProps = 0xc0000fb3,     // "This model contains invalid element properties."
  kFeaMsgMeshStaleResults = 0xc0000fe8,    // "Geometry has changed since the mesh was created and ... results exist."
  kFeaMsgMeshStale = 0xc0000fe9,           // "Geometry has changed since a mesh was created."
  kFeaMsgMateRelMeshType = 0xc00010d3,     // "The assembly mating relation %1 is not consistent with the type of mesh."
  kFeaMsgJobCompleted = 0xc0000fc8,        // "Analysis job completed successfully"
  kFeaMsgAdaptiveHasResults = 0xc00010e7,  // "Results are associated with the mesh for this model. ..."
  kFeaMsgAdaptiveDelayed = 0xc0001031,     // "Adaptive analysis may not be run delayed execution."
  kFeaMsgCannotAnalyse = 0xc0000fb8,       // "The analysis can not be performed. "
};

// Reports an engine operation that is not available yet (level 1, `operation` as insert).
void FeaReportNotAvailable(const char* operation);
