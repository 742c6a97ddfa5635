// Two tetrahedra on five nodes as the solver left them: the results file (displacements and nodal
// forces), the printed element energies and the deck, as CalculiX 2.20 wrote them for a linear
// static case (nodes 1 to 3 held, 10 N along x at node 5 and -3 N along y at node 4) and for the
// same body heated by 100 degrees. Half the work of the forces on the displacements is the
// strain energy of the elements in the first and not in the second: heating strains the body
// without work of the forces. Tests change the rows to damage the files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace solved_tets {

struct Row {
  long node;
  double x, y, z;
};

struct Solved {
  std::vector<Row> displacements, forces;
  double energies[2];
  const char* deck;
};

inline const Solved kLoaded{{{1, 0, 0, 0},
                             {2, 8.44444e-03, 0, 0},
                             {3, 5.31556e-02, 6.71111e-03, 0},
                             {4, 5.31556e-02, 9.82222e-03, 6.71111e-03},
                             {5, 1.49422e-01, -2.16000e-02, -3.14222e-02}},
                            {{1, -10, -7, -7},
                             {2, 3.10862e-15, 10, 10},
                             {3, 8.88178e-16, 2.66454e-15, -3},
                             {4, 8.88178e-16, -3, 1.11022e-15},
                             {5, 10, 4.44089e-16, -2.44249e-15}},
                            {2.175481e-01, 5.148296e-01},
                            "*NODE, NSET=NALL\n1,0,0,0\n2,1,0,0\n3,0,1,0\n4,0,0,1\n5,1,1,1\n"
                            "*ELEMENT, TYPE=C3D4, ELSET=P1\n1,1,2,3,4\n2,2,3,4,5\n"
                            "*MATERIAL, NAME=M1\n*ELASTIC\n1000,0.3\n*SOLID SECTION, ELSET=P1, MATERIAL=M1\n"
                            "*STEP\n*STATIC\n*BOUNDARY\n1,1,3,0\n2,2,3,0\n3,3,3,0\n*CLOAD\n5,1,10\n4,2,-3\n"
                            "*NODE FILE\nU,RF\n*EL PRINT, ELSET=P1\nELSE\n*END STEP\n"};

inline const Solved kHeated{
    {{1, 0, 0, 0},
     {2, 1.03492e-01, 0, 0},
     {3, 5.36508e-02, 1.12159e-01, 0},
     {4, 5.36508e-02, 3.63175e-02, 1.12159e-01},
     {5, 2.60317e-01, 9.40000e-02, 5.76825e-02}},
    {{1, -10, -10, -10},
     {2, -3.55271e-15, 10, 10},
     {3, 8.43769e-15, -9.10383e-15, 3.99680e-15},
     {4, 4.44089e-15, 1.13243e-14, -6.66134e-15},
     {5, 10, -1.93179e-14, -1.19904e-14}},
    {2.837037e-01, 5.178836e-01},
    "*NODE, NSET=NALL\n1,0,0,0\n2,1,0,0\n3,0,1,0\n4,0,0,1\n5,1,1,1\n"
    "*ELEMENT, TYPE=C3D4, ELSET=P1\n1,1,2,3,4\n2,2,3,4,5\n"
    "*MATERIAL, NAME=M1\n*ELASTIC\n1000,0.3\n*EXPANSION\n1e-3\n*SOLID SECTION, ELSET=P1, MATERIAL=M1\n"
    "*INITIAL CONDITIONS, TYPE=TEMPERATURE\nNALL,0\n"
    "*STEP\n*STATIC\n*BOUNDARY\n1,1,3,0\n2,2,3,0\n3,3,3,0\n*TEMPERATURE\nNALL,100\n*CLOAD\n5,1,10\n"
    "*NODE FILE\nU,RF\n*EL PRINT, ELSET=P1\nELSE\n*END STEP\n"};

// A block of vectors by node: its header announcing `announced` nodes, then the rows.
inline std::string Block(const char* name, const char* letter, const std::vector<Row>& rows, long announced) {
  char line[96];
  std::snprintf(line, sizeof line, "  100CL  101 1.000000000%12ld                     0    1           1\n", announced);
  std::string text = std::string("    1PSTEP                         1           1           1\n") + line;
  std::snprintf(line, sizeof line, " -4  %-8s    4    1\n", name);
  text += line;
  for (int k = 1; k <= 3; ++k) {
    std::snprintf(line, sizeof line, " -5  %s%d          1    2    %d    0\n", letter, k, k);
    text += line;
  }
  text += " -5  ALL         1    2    0    0    1ALL\n";
  for (const Row& r : rows) {
    std::snprintf(line, sizeof line, " -1%10ld%12.5E%12.5E%12.5E\n", r.node, r.x, r.y, r.z);
    text += line;
  }
  return text + " -3\n";
}

// The results file: the mesh, the displacements (their header announcing `announced` nodes, all
// five unless given) and the nodal forces.
inline std::string Frd(const Solved& solved, const std::vector<Row>& displacements, long announced = 5) {
  std::string text =
      "    1C\n    2C                             5                                     1\n"
      " -1         1 0.00000E+00 0.00000E+00 0.00000E+00\n -1         2 1.00000E+00 0.00000E+00 0.00000E+00\n"
      " -1         3 0.00000E+00 1.00000E+00 0.00000E+00\n -1         4 0.00000E+00 0.00000E+00 1.00000E+00\n"
      " -1         5 1.00000E+00 1.00000E+00 1.00000E+00\n -3\n"
      "    3C                             2                                     1\n"
      " -1         1    3    0    1\n -2         1         2         3         4\n"
      " -1         2    3    0    1\n -2         2         3         4         5\n -3\n";
  text += Block("DISP", "D", displacements, announced);
  text += Block("FORC", "F", solved.forces, 5);
  return text + " 9999\n";
}

// The printed output: each element's energy.
inline std::string Dat(const Solved& solved) {
  char text[256];
  std::snprintf(text, sizeof text,
                "\n internal energy (element, energy) for set P1 and time  0.1000000E+01\n\n"
                "         1  %.6E\n         2  %.6E\n",
                solved.energies[0], solved.energies[1]);
  return text;
}

// The rows with every value multiplied by `factor`.
inline std::vector<Row> Scaled(std::vector<Row> rows, double factor) {
  for (Row& r : rows) r.x *= factor, r.y *= factor, r.z *= factor;
  return rows;
}

}  // namespace solved_tets
