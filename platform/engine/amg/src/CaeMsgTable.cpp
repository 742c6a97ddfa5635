// The engine's own message table: every code the engine or the system raises or fetches by code has
// a text here, so that no message is empty for want of one.
#include <cstdint>

#include "amg/CaeMsgCall.h"

namespace {

// One pair of message code and pattern, where the pattern is Format input: %1, %2 and so on are
// insert places, "%%" gives a single '%', and the \r\n line ends appear in the output as written.
struct Entry {
  std::uint32_t code;
  // Points to a string literal with static storage, so the pointer TableText returns stays valid
  // for the life of the program and needs no freeing.
  const char* text;
};

// Entries are not in code order (0x80002109 sits among the 0xc00021xx codes, and 0x40002118 comes
// before 0x40002110), so only a linear scan fits, and for a code listed twice the first entry
// would win. Some patterns end without a line end, and Format adds none. For example, 0xc0000fbb
// with {"5", "2"} becomes "Invalid Range\r\nMinimum value, 5 must be less than maximum value
// 2\r\n".
constexpr Entry kTable[] = {
    {0x40001024, "Design History"},
    {0x40001025, "Design Sensitivity"},
    {0x40001026, "Design Local Trend"},
    {0x80001029, "Some loads and/or restraints that do not apply \r\nfor this analysis type were ignored."},
    {0x80002001, "Configuration file %1, line %2 is not a valid setting and was ignored: %3\r\n"},
    {0x80002002, "Could not write the configuration file %1: %2\r\n"},
    {0x80002003,
     "The folder of the configuration file %1 does not exist; only the default settings are available.\r\n"},
    {0x80002004, "Unknown unit type %1; the value was not converted.\r\n"},
    {0x80002005, "Unit %1 does not measure quantity type %2; the unit was not changed.\r\n"},
    {0x80002006, "Unknown unit id %1; its names were not added.\r\n"},
    {0x80002007, "Configuration file %1, line %2: %3 is outside the [User] and [Common] sections and was ignored.\r\n"},
    {0x80002008, "Configuration file %1, line %2: %3 is read from [Common] only and was ignored in [User].\r\n"},
    {0x80002009,
     "Configuration file %1, line %2: %3 = %4 is not a whole number from %5 to %6 and was ignored; %7 is used "
     "instead.\r\n"},
    {0x8000200a, "The configuration file %1 (%2) is not read: %3; only the default settings are used.\r\n"},
    {0x8000200b, "Configuration file %1, line %2: %3 = %4 is no setting the program reads and was ignored.\r\n"},
    {0x8000200c,
     "Configuration file %1, line %2: %3 = %4 is no setting the program reads and was ignored; did you mean %5?\r\n"},
    {0x8000200d,
     "Configuration file %1, line %2: %3 = %4 was ignored: line %5 gives %3 already (%6), and the first one given is "
     "used.\r\n"},
    {0x80002010,
     "Configuration file %1, line %2: %3 = %4 %5 and was ignored; the default folder %6 is used instead.\r\n"},
    {0x80002102, "Could not move %1 to %2.\r\n"},
    {0xc0000fa2, "General Error in %1 at line %2\r\n"},
    {0xc0000fa6, "Could not open file %1 \r\n"},
    {0xc0000faa, "A material has not been specified for the model.\r\n"},
    {0xc0000fab, "The material %1 used in this model has an invalid value.\r\n"},
    {0xc0000fac, "This model does not contain a mesh\r\n"},
    {0xc0000fad, "The mesh of this model is out of date.\r\n"},
    {0xc0000fae, "This model does not contain any loads.\r\n"},
    {0xc0000faf, "This model does not contain any restraints.\r\n"},
    {0xc0000fb0, "This model contains invalid loads or restraints.\r\n"},
    {0xc0000fb1, "This model does not contain a load set and a restraint set.\r\n"},
    {0xc0000fb2, "This model does not contain any element properties.\r\n"},
    {0xc0000fb3, "This model contains invalid element properties.\r\n"},
    {0xc0000fb8, "The analysis can not be performed. "},
    {0xc0000fb9,
     "The analysis may not run successfully. You may need to CANCEL the analysis, make the changes "
     "suggested below and resubmit."},
    {0xc0000fbb, "Invalid Range\r\nMinimum value, %1 must be less than maximum value %2\r\n"},
    {0xc0000fbc, "TLX Unhandled Exception: %1 \r\n"},
    {0xc0000fbd,
     "Unable to perform operation.  Windows resources are low.  Close other programs and retry "
     "operation."},
    {0xc0000fc1, "Performing Analysis Iteration %1"},
    {0xc0000fc8, "Analysis job completed successfully\r\n"},
    {0xc0000fe6, "Check of the simulation model failed.\r\n"},
    {0xc0000fe7,
     "Results are associated with this mesh.\r\nYou must either delete the results and update the "
     "mesh\r\nor create a new model.\r\n"},
    {0xc0000fe8, "Geometry has changed since the mesh was created and associated results exist.\r\n"},
    {0xc0000fe9, "Geometry has changed since a mesh was created.\r\n"},
    {0xc0001001, "OptResults"},
    {0xc0001002, "Check of the optimization model failed.\r\n"},
    {0xc0001003, "There is no objective function defined.\r\n"},
    {0xc0001004, "The objective function is not assigned to a result set.\r\n"},
    {0xc0001005, "Incorrect response type defined for the objective function.\r\n"},
    {0xc0001006, "The objective function does not have a valid mode number.\r\n"},
    {0xc0001007, "The objective function does not define a valid target relative volume.\r\n"},
    {0xc0001008, "The objective function does not define a valid target absolute volume.\r\n"},
    {0xc0001009, "The objective function is the wrong response for the type of the result set %1.\r\n"},
    {0xc000100a, "There are no constraints defined.\r\n"},
    {0xc000100b, "The design constraint %1 is not assigned to a result set.\r\n"},
    {0xc000100c, "The control %1 does not apply to any geometry.\r\n"},
    {0xc000100d, "Incorrect response type defined in the design constraint %1.\r\n"},
    {0xc000100e, "The design constraint %1 does not have a valid mode number.\r\n"},
    {0xc000100f, "Incorrect strain components defined in the design constraint %1.\r\n"},
    {0xc0001010, "Components not defined in the design constraint %1.\r\n"},
    {0xc0001011, "There are no active design constraints.\r\n"},
    {0xc0001012, "There are no design variables defined.\r\n"},
    {0xc0001013, "The design variable %1 has an invalid upper and/or lower bound.\r\n"},
    {0xc0001014, "The unit system has changed since design variable %1 was created.\r\n"},
    {0xc0001015, "There are no active design variables.\r\n"},
    {0xc0001016, "There are no result sets defined in this optimization model.\r\n"},
    {0xc0001017, "The result set %1 is not used by the objective function or any design constraints.\r\n"},
    {0xc0001018, "The result set %1 does not reference a load set and/or a restraint set.\r\n"},
    {0xc0001019, "The design constraint %1 is the wrong response for the type of the result set %2.\r\n"},
    {0xc000101a, "The type of the simulation model used by this optimization model is incorrect. \r\n"},
    {0xc000101b, "There is not a simulation model linked to this optimization model.\r\n"},
    {0xc000101c, "Optimization does not support shell elements in the simulation model.\r\n"},
    {0xc0001031, "Adaptive analysis may not be run delayed execution.\r\n"},
    {0xc00010d3, "The assembly mating relation %1 is not consistent with the type of mesh.\r\n"},
    {0xc00010e7,
     "Results are associated with the mesh for this model.\r\nSince an h-adaptive analysis can modify "
     "the mesh, you must\r\neither delete the existing results or create a new model.\r\n"},
    {0xc0002101, "%1 is not available yet.\r\n"},
    {0xc0002103, "The mesh could not be generated near (%1, %2, %3): %4\r\n"},
    {0xc0002104, "The solver could not be started: %1\r\n"},
    {0xc0002105, "The results %1 could not be read: %2\r\n"},
    {0xc0002106, "The analysis %1 failed: %2\r\n"},
    {0xc0002107, "The condition %1 cannot be applied: %2.\r\n"},
    {0xc0002108, "The file %1 could not be written: %2\r\n"},
    {0x80002109,
     "The load %1 acts where the model is restrained: the supports take %2 %% of it as it is, and that part moves "
     "nothing.\r\n"},
    {0xc000210a, "The material %1: %2.\r\n"},
    {0xc000210b, "The meshes cannot be made together: %1\r\n"},
    {0x8000210c, "Could not copy %1 to %2.\r\n"},
    {0x8000210d,
     "The material %1 is nearly incompressible (Poisson's ratio %2): solid elements lock on it, and their "
     "displacements and stresses can be far from right. Use a Poisson's ratio below 0.499.\r\n"},
    {0x8000210f,
     "The analysis %1 was solved with the iterative solver, as the direct solver's factor would not fit in memory: "
     "%2. A coarser mesh, or a machine with more memory, lets the direct solver answer.\r\n"},
    {0x40002118,
     "The results of %1 are read as their files stand: its drawing was saved before solves recorded the files "
     "they checked, so a change since cannot be told.\r\n"},
    {0x40002110,
     "The analysis %1 runs the system's CalculiX (ccx): the solver program built with the engine, %2, is missing. "
     "The system's program solves more slowly, on one thread, and refuses temperature tables of heat conditions; "
     "building the project again makes the program.\r\n"},
    {0x40002140, "The analysis %1 starts at %2.\r\n"},
    {0xc0002142,
     "A frequency or buckling analysis needs the direct solver's factor whole: for about %1 nodes it needs at least "
     "%2, and the solver has %3. Mesh the model coarser, or solve it on a machine with more memory.\r\n"},
    {0xc0002143,
     "For the %1 nodes of its meshes, the factor needs about %2; this machine has %3: a frequency or buckling "
     "analysis needs the direct solver's factor whole. Mesh the model coarser or solve on a machine with more "
     "memory.\r\n"},
    {0xc0002147,
     "For the %1 nodes of its meshes, the direct solver's factor needs %2 and the iterative solve about %3; this "
     "machine has %4. Mesh the model coarser or solve on a machine with more memory.\r\n"},
    {0xc0002144,
     "No printer is set for the results window, so nothing was printed: choose one with Print Setup, or answer "
     "Print... "
     "with the file to print to.\r\n"},
    {0x40002141, "Design cycle %1: volume %2 %% of the design space, compliance %3, largest density change %4\r\n"},
    {0x40002145,
     "The default mesh was made coarser, so that its factor fits the %1 the direct solver has on an 8 GB machine: "
     "at its own sizes it would have about %2 nodes and a factor of about %3; with %4 it has about %5 nodes and a "
     "factor of about %6. A smaller size typed, or a refinement where the answer is read, makes it finer.\r\n"},
    {0x80002146,
     "At its default sizes the mesh has about %1 nodes, whose factor needs about %2, more than the %3 the direct "
     "solver has on an 8 GB machine, and even with %4 it would have about %5 nodes and a factor of about %6. Type a "
     "larger size (it is then taken everywhere) with finer refinements only where the answer is read, or solve the "
     "model on a machine with more memory.\r\n"},
    {0x40002131,
     "%1 elements of the mesh were given straight edges: curved onto the geometry they would have been inside "
     "out.\r\n"},
};

}  // namespace

// Returns null for a code not in the table, and TextOf then builds the generic "Message 0x…" text
// with the arguments appended instead.
const char* CaeMsgTxt::TableText(std::uint32_t code) {
  for (const Entry& entry : kTable)
    if (entry.code == code) return entry.text;
  return nullptr;
}
