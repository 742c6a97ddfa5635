/*
 * Turns a study's text into a Description, checks it, and runs it as one analysis, a possibly
 * adaptive series, or one of the two optimisations. ParseStudy splits the text into lines of
 * words, routes each statement to its parser and then applies the rules that span statements. For
 * a single analysis, Run goes through Geometry (a primitive solid, or a part file scaled to metres
 * whose persistent names select faces), PrepareToMesh, a Model holding body, sets and conditions,
 * the mesh, and Analyse for each pass; Summarise and Format report the results. Design keeps the
 * same pieces alive per design of a shape optimisation, so the optimiser can mesh, carry a mesh,
 * start, and read each design on its own.
 */
#include "Study.h"

#include <sys/resource.h>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "Design.h"
#include "FaceSelect.h"
#include "ShapeRefs.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/AttLbcDescript.h"
#include "fea/AttValueRules.h"
#include "fea/CaeFunc.h"
#include "fea/FerDoctor.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea/MeshCarry.h"
#include "fea/OptResponses.h"
#include "kestrum/text.h"
#include "mcadkernel/error.h"
#include "mcadkernel/part.h"
#include "mcadkernel/partfile.h"
#include "mcadkernel/sizes.h"

namespace study {

namespace {

// The units a part file's lengths may be read in, with their metres.
constexpr std::pair<const char*, double> kPartUnits[] = {{"mm", 0.001}, {"cm", 0.01}, {"m", 1.0}};

// A "#" at the start of a line or after a blank starts a comment; inside a word it is part of it
// (a split face's name, "plate/top#2").
std::vector<std::string> Words(std::string_view line) {
  // A '#' that follows a non-blank character is skipped, and the search resumes after it. For
  // "plate/top#2  # note" the first '#' follows 'p' and is kept; the second follows a blank and
  // cuts the line. A '#' at index 0 always starts a comment.
  std::size_t comment = line.find('#');
  while (comment != std::string_view::npos && comment > 0 && line[comment - 1] != ' ' && line[comment - 1] != '\t')
    comment = line.find('#', comment + 1);
  // With no comment, substr(0, npos) keeps the whole line. The stream split treats any whitespace,
  // a stray carriage return included, as a separator.
  std::istringstream in{std::string(kestrum::Trim(line.substr(0, comment)))};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// One number; false with the reason when it is not a number or not finite ("nan", "inf").
bool Number(const std::string& text, double& value, std::string& why, const std::string& what) {
  // from_chars must consume the whole word, so "3.5x" and "1,5" fail. It also accepts "inf" and
  // "nan", which is why finiteness is checked separately.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The comma expression stores the reason and returns false. The parsers below use this idiom
  // throughout.
  if (error != std::errc() || end != text.data() + text.size()) return why = "expected " + what, false;
  if (!std::isfinite(value)) return why = "\"" + text + "\" is not a finite number", false;
  return true;
}

// Exactly `count` numbers from words[first...] to the end of the line.
bool Numbers(const std::vector<std::string>& words, std::size_t first, std::size_t count, std::vector<double>& out,
             std::string& why, const std::string& what) {
  // The word count must match exactly, so a trailing extra word fails as surely as a missing one.
  // For example, "force FACES 0 0 -100" has 2 + 3 words.
  if (words.size() != first + count) return why = "expected " + what, false;
  // The output is sized before parsing. On a failure it holds the numbers read so far, followed by
  // zeros.
  out.assign(count, 0.0);
  for (std::size_t i = 0; i < count; ++i)
    if (!Number(words[first + i], out[i], why, what)) return false;
  return true;
}

// A whole number in [low, high].
bool Count(const std::string& text, int low, int high, int& value) {
  // The text is read as a double, so "3", "3.0" and "3e0" all give 3, while "2.5" fails the floor
  // test. The range test runs before the int cast, so a huge value never overflows it.
  double v = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  if (v < low || v > high || v != std::floor(v)) return false;
  value = static_cast<int>(v);
  return true;
}

// A face index, an extreme selector, "curved" or a face name; indexes are bounded here.
bool Faces(const std::string& faces, std::string& why) {
  // Anything containing '/' is taken as a part's face name. It is not checked here;
  // Geometry::Named resolves it when the part is loaded.
  if (faces.find('/') != std::string::npos) return true;
  // Signs count as numeric so that "-3" or "+0" reaches Count and gets the index range in its
  // message, rather than the general selector message.
  const auto numeric = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+'; };
  if (!faces.empty() && std::all_of(faces.begin(), faces.end(), numeric)) {
    int index = 0;
    if (Count(faces, 1, kMaxFaceIndex, index)) return true;
    return why = "a face index is a whole number from 1 to " + std::to_string(kMaxFaceIndex) + ", not " + faces, false;
  }
  // Otherwise the word must be one of the extreme selectors or "curved" that IsShapeSelector
  // accepts.
  if (IsShapeSelector(faces)) return true;
  return why = "faces are an index, x=min ... z=max, curved or a part's face name, not \"" + faces + "\"", false;
}

// A length the study gives the mesher (an element size, a filter radius), bounded as the
// modeller's lengths are: a size beyond them is no size of a body the modeller built.
bool MeshLength(const char* what, double value, std::string& why) {
  // The negated comparison refuses zero and negatives. It would also refuse NaN.
  if (!(value > 0)) return why = std::string(what) + " must be positive", false;
  // The modeller's own size rule gives the message's tail, so the study refuses exactly the
  // lengths the modeller would.
  if (const std::string problem = mcadkernel::sizeProblem(value); !problem.empty())
    return why = std::string(what) + " " + problem, false;
  return true;
}

// A row of the condition table: the keyword, how many numbers must follow the face selector, and
// the phrase used when they are wrong.
struct Statement {
  const char* keyword;
  std::size_t values;  // numbers after the faces
  const char* what;    // the numbers, for messages
};

// "restrain" expects no numbers because it takes an optional "free" followed by direction letters,
// which ParseCondition handles separately.
constexpr Statement kConditions[] = {
    {"restrain", 0, ""},
    {"force", 3, "3 numbers after the faces (N)"},
    {"pressure", 1, "1 number after the faces (Pa)"},
    {"displacement", 3, "3 numbers after the faces (m)"},
    {"temperature", 1, "1 number after the faces (K)"},
    {"flux", 1, "1 number after the faces (W/m²)"},
    {"convection", 2, "2 numbers after the faces (W/(m²·K), K)"},
    {"refine", 1, "1 number after the faces (m)"},
};

// w is non-empty: ParseStudy skips lines without words. The first table row whose keyword equals
// w[0] decides the parse. The condition is appended only after every check passes.
bool ParseCondition(const std::vector<std::string>& w, int line, Description& description, std::string& why) {
  for (const Statement& s : kConditions) {
    if (w[0] != s.keyword) continue;
    Condition c;
    c.kind = w[0];
    c.line = line;
    // The selector is checked syntactically only. Whether it finds faces is known once the solid
    // exists.
    if (w.size() < 2) return why = "which faces?", false;
    c.faces = w[1];
    if (!Faces(c.faces, why)) return false;
    if (c.kind == "restrain") {
      // Forms accepted are "restrain FACES" (all directions held) and "restrain FACES free x z".
      // "free" with no letters leaves every direction held, and a repeated letter only sets its
      // flag again.
      if (w.size() > 2 && w[2] != "free") return why = "expected \"free\" and directions", false;
      for (std::size_t i = 3; i < w.size(); ++i) {
        if (w[i].size() != 1 || w[i][0] < 'x' || w[i][0] > 'z') return why = "directions are x, y and z", false;
        // 'x', 'y' and 'z' map to free[0], free[1] and free[2].
        c.free[w[i][0] - 'x'] = 1;
      }
    } else if (!Numbers(w, 2, s.values, c.values, why, s.what)) {
      return false;
    }
    // The host's condition pages keep the same rules, from the same place.
    if (c.kind == "temperature" && !(why = AttTemperatureProblem(c.values[0])).empty()) return false;
    if (c.kind == "convection" && !(why = AttFilmCoefficientProblem(c.values[0])).empty()) return false;
    // For convection, values[0] is the film coefficient and values[1] the ambient temperature;
    // each is checked against the rule for its kind.
    if (c.kind == "convection" && !(why = AttTemperatureProblem(c.values[1])).empty()) return false;
    // A refined element size is bounded like the mesh size, since it becomes a local mesh size on
    // the faces.
    if (c.kind == "refine" && !MeshLength("the element size", c.values[0], why)) return false;
    description.conditions.push_back(c);
    return true;
  }
  // Reached only when no table row has this keyword.
  return why = "unknown statement \"" + w[0] + "\"", false;
}

// A material's values in the study's order, with what bounds them: the largest size the materials
// take (CaeMaterial::MaxValue, well above any real solid's), and a sign.
struct MaterialValue {
  // prop is the CaeMaterial property index used for MaxValue. positive marks values that must be
  // above zero. Expansion and Poisson's ratio are not marked, so a negative expansion is bounded
  // by its size only.
  int prop;
  const char* name;
  const char* unit;
  bool positive;
};
// The order is the order of the numbers on a material line: modulus, Poisson's ratio and density,
// then optionally conductivity, expansion and specific heat. NewBodyMesh reads
// Description::material by the same indexes.
constexpr MaterialValue kMaterialValues[] = {
    {CaeMaterial::kModulus, "Young's modulus", "Pa", true},
    {CaeMaterial::kPoisson, "Poisson's ratio", "", false},
    {CaeMaterial::kDensity, "density", "kg/m³", true},
    {CaeMaterial::kConductivity, "conductivity", "W/(m·K)", true},
    {CaeMaterial::kExpansion, "expansion", "1/K", false},
    {CaeMaterial::kSpecificHeat, "specific heat", "J/(kg·K)", true},
};

// A value as "%g" writes it, whatever the locale.
std::string Plain(double value) {
  // Default stream formatting is %g-like with six significant digits. The classic locale keeps '.'
  // as the decimal point, so messages read the same under any user locale.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

// Why one of a material's values (`typed` as the file gives it) cannot be taken; empty when it can.
// Poisson's ratio lies above 0 (the materials take none at or below it) and below the limit a typed
// one keeps.
std::string MaterialValueProblem(const MaterialValue& m, double value, const std::string& typed) {
  // Poisson's ratio has its own open interval, (0, kTypedPoissonLimit). Neither the positive flag
  // nor MaxValue applies to it.
  if (m.prop == CaeMaterial::kPoisson) {
    if (value > 0 && value < CaeMaterial::kTypedPoissonLimit) return {};
    return "Poisson's ratio " + typed + " must lie above 0 and below " + Plain(CaeMaterial::kTypedPoissonLimit) +
           ": the materials take none at or below 0, and nearly incompressible materials lock the solid elements "
           "and give wrong answers";
  }
  // A required-positive value is refused first, so a negative modulus gets the sign message rather
  // than the size one.
  if (m.positive && !(value > 0)) return std::string(m.name) + " must be positive";
  const double most = CaeMaterial::MaxValue(m.prop);
  // The size is compared, so a negative expansion as large as the maximum is accepted, while one
  // beyond it gets the "size of the" wording.
  if (std::fabs(value) <= most) return {};
  return (m.positive ? std::string(m.name) : "the size of the " + std::string(m.name)) + " " + typed + " " + m.unit +
         " is above " + Plain(most) + " " + m.unit + ", the largest the materials take";
}

bool ParseMaterial(const std::vector<std::string>& w, Description& description, std::string& why) {
  // Five words are "material NAME E nu rho"; eight add conductivity, expansion and specific heat.
  // Any other count is refused before any number is read.
  if (w.size() != 5 && w.size() != 8) return why = "expected a name and 3 or 6 values", false;
  std::vector<double> v;
  // first = 2 and count = size - 2 always consume the rest of the line.
  if (!Numbers(w, 2, w.size() - 2, v, why, "material values as numbers")) return false;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (!(why = MaterialValueProblem(kMaterialValues[i], v[i], w[i + 2])).empty()) return false;
  // Name and values are stored only after every value passed.
  description.materialName = w[1];
  description.material = v;
  return true;
}

// The statements of a shape optimisation: optimise, variable, objective, constraint.
bool ParseOptimisation(const std::vector<std::string>& w, int line, Description& description, std::string& why) {
  // The final block serves any key not matched above. From ParseLine, that is only "constraint".
  const std::string& key = w[0];
  if (key == "optimise") {
    if (w.size() < 2 || w.size() > 3 || (w[1] != "shape" && w[1] != "concept"))
      return why = "expected \"optimise shape|concept [CYCLES]\"", false;
    const int most = w[1] == "shape" ? kMaxDesignCycles : kMaxConceptCycles;
    // A concept run defaults to 40 cycles before the optional count is read. A shape run keeps the
    // Description's default unless the count is given.
    if (w[1] == "concept") description.maxCycles = 40;
    // Count writes maxCycles only on success, and a failure ends the parse anyway.
    if (w.size() == 3 && !Count(w[2], 1, most, description.maxCycles))
      return why = "design cycles are a whole number from 1 to " + std::to_string(most), false;
    description.optimise = w[1];
    description.optimiseLine = line;
    return true;
  }
  if (key == "variable") {
    DesignVariable v;
    std::vector<double> bounds;
    const std::string what = "a parameter name and two bounds";
    if (w.size() < 2) return why = "expected " + what, false;
    // Exactly "variable NAME LOWER UPPER".
    if (!Numbers(w, 2, 2, bounds, why, what)) return false;
    // Equal bounds are refused along with reversed ones.
    if (!(bounds[0] < bounds[1])) return why = "the lower bound must lie below the upper", false;
    // A repeated variable name is refused, and the message points at the first one's line.
    for (const DesignVariable& other : description.variables)
      if (other.name == w[1])
        return why = "\"" + w[1] + "\" is already a variable (line " + std::to_string(other.line) + ")", false;
    v.name = w[1];
    v.lower = bounds[0];
    v.upper = bounds[1];
    v.line = line;
    description.variables.push_back(v);
    return true;
  }
  if (key == "target" || key == "filter") {
    std::vector<double> value;
    if (!Numbers(w, 1, 1, value, why, "1 number")) return false;
    // The target is a fraction in (0, 1]. 0.3, for example, keeps 30 % of the volume.
    if (key == "target" && !(value[0] > 0 && value[0] <= 1)) return why = "the target is a fraction in (0, 1]", false;
    if (key == "filter" && !MeshLength("the filter radius", value[0], why)) return false;
    (key == "target" ? description.targetFraction : description.filterRadius) = value[0];
    return true;
  }
  if (key == "method") {
    // Any other word, or a missing or extra one, is refused with one message.
    if (w.size() != 2 || (w[1] != "simp" && w[1] != "beso")) return why = "the method is simp or beso", false;
    description.method = w[1] == "beso" ? OptConceptMethod::Beso : OptConceptMethod::Simp;
    return true;
  }
  if (key == "freeze") {
    if (w.size() != 2) return why = "which faces?", false;
    // Only the selector's form is checked. Design::Elements resolves the frozen faces after
    // meshing.
    if (!Faces(w[1], why)) return false;
    description.frozenFaces.push_back(w[1]);
    return true;
  }
  if (key == "objective") {
    if (w.size() != 2 || (w[1] != "mass" && w[1] != "volume")) return why = "the objective is mass or volume", false;
    description.objective = w[1];
    return true;
  }
  DesignConstraint c;
  // Constraint form: "constraint stress|displacement FACES LIMIT", exactly four words.
  if (w.size() < 2 || (w[1] != "stress" && w[1] != "displacement"))
    return why = "a constraint is on stress or displacement", false;
  c.response = w[1];
  if (w.size() < 3) return why = "which faces?", false;
  c.faces = w[2];
  if (!Faces(c.faces, why)) return false;
  std::vector<double> limit;
  if (!Numbers(w, 3, 1, limit, why, "1 limit after the faces")) return false;
  // The limit must reach kSmallestLimit. The negated comparison also refuses NaN.
  if (!(limit[0] >= kSmallestLimit)) return why = "the limit must be at least 1e-10", false;
  c.limit = limit[0];
  c.line = line;
  description.designConstraints.push_back(c);
  return true;
}

// The line of the first statement of each kind that may appear once.
class FirstStatements {
 public:
  // Why the statement on `line` cannot be: a repeat, naming the first; empty when it may be.
  std::string Repeat(const std::string& key, int line) {
    // Statements without a row in kOnceOnly may repeat. The first line seen is stored under the
    // row's description, not its keyword, so rows that share a description share one slot.
    for (const OnceOnly& once : kOnceOnly) {
      if (once.statement != key) continue;
      // emplace never overwrites. A repeat therefore gets back the stored first line, which the
      // message names.
      const auto [first, isFirst] = lines_.emplace(std::string(once.what), line);
      if (isFirst) return {};
      return "a second " + std::string(once.what) + " (line " + std::to_string(line) + "; the first is on line " +
             std::to_string(first->second) + ")";
    }
    return {};
  }

 private:
  std::map<std::string, int> lines_;
};

// Statements not in kStatements are refused before dispatch. Optimisation statements go to
// ParseOptimisation, and the rest either are handled here or fall through to ParseCondition.
bool ParseLine(const std::vector<std::string>& w, int line, Description& description, std::string& why) {
  const std::string& key = w[0];
  if (std::find(std::begin(kStatements), std::end(kStatements), key) == std::end(kStatements))
    return why = "unknown statement \"" + key + "\"", false;
  if (key == "optimise" || key == "variable" || key == "objective" || key == "constraint" || key == "target" ||
      key == "filter" || key == "freeze" || key == "method")
    return ParseOptimisation(w, line, description, why);
  // shapeLine is where problems with the solid are reported, for either way of giving it.
  if (key == "geometry" || key == "part") description.shapeLine = line;
  if (key == "geometry") {
    struct Shape {
      const char* name;
      std::vector<const char*> dimensions;
    };
    // Each shape's dimension names, in the order its numbers are typed and the order MakeShape
    // reads them.
    static const Shape kShapes[] = {
        {"box", {"LX", "LY", "LZ"}}, {"cylinder", {"R", "H"}}, {"plate-with-hole", {"LX", "LY", "LZ", "R"}}};
    for (const Shape& shape : kShapes)
      if (w.size() > 1 && w[1] == shape.name) {
        description.geometry = shape.name;
        const std::size_t count = shape.dimensions.size();
        // Exactly the shape's count of dimensions must follow its name.
        if (!Numbers(w, 2, count, description.dimensions, why, std::to_string(count) + " dimensions (m)")) return false;
        // Checked before the modeller sees them: it aborts on a size it cannot build.
        for (std::size_t i = 0; i < count; ++i)
          if (const std::string problem = mcadkernel::sizeProblem(description.dimensions[i]); !problem.empty())
            return why = std::string(shape.dimensions[i]) + " " + problem, false;
        const auto& d = description.dimensions;
        // The hole is centred on the plate's XY face, so its diameter must be under the smaller
        // side. With LX = 0.1 and LY = 0.05, R = 0.02 passes (0.04 < 0.05) and R = 0.03 is
        // refused.
        if (count == 4 && !(2 * d[3] < std::min(d[0], d[1]))) return why = "the hole must lie inside the plate", false;
        return true;
      }
    return why = "geometry is box, cylinder or plate-with-hole", false;
  }
  if (key == "part") {
    // "part FILE" reads millimetres; "part FILE cm" reads centimetres.
    if (w.size() < 2 || w.size() > 3) return why = "expected a part file and an optional unit", false;
    description.partFile = w[1];
    description.partUnit = 0;
    // partUnit starts at 0 and takes the metres of the matching unit. If it is still 0 afterwards,
    // the word matched no unit. "cm" gives 0.01, so 120 file units become 1.2 m.
    for (auto [name, metres] : kPartUnits)
      if (w.size() == 2 ? std::string(name) == "mm" : w[2] == name) description.partUnit = metres;
    if (description.partUnit == 0) return why = "the part's unit is mm, cm or m", false;
    return true;
  }
  if (key == "adapt") {
    const std::string what = "a positive target error (percent) and an optional number of passes";
    if (w.size() < 2 || w.size() > 3) return why = "expected " + what, false;
    double target = 0;
    if (!Number(w[1], target, why, what)) return false;
    // The target is a percentage error strictly between 0 and 100.
    if (!(target > 0 && target < 100)) return why = "expected " + what, false;
    description.adaptTarget = target;
    // Passes are optional. Without them, adaptIterations keeps its default.
    if (w.size() == 3 && !Count(w[2], 1, kMaxAdaptPasses, description.adaptIterations))
      return why = "passes are a whole number from 1 to " + std::to_string(kMaxAdaptPasses), false;
    description.adaptLine = line;
    return true;
  }
  if (key == "material") {
    // The line is recorded even if the values fail, but a failure ends the parse, so only an
    // accepted material's line is ever used.
    description.materialLine = line;
    return ParseMaterial(w, description, why);
  }
  if (key == "analysis") {
    if (w.size() == 2 && (w[1] == "static" || w[1] == "frequency" || w[1] == "buckling" || w[1] == "heat")) {
      description.analysis = w[1];
      return true;
    }
    return why = "analysis is static, frequency, buckling or heat", false;
  }
  if (key == "mesh") {
    const std::string what = "a positive size (m), an optional order and \"curvature off\"";
    std::vector<std::string> words = w;
    // A trailing "curvature off" is stripped first, so "mesh 0.005 quadratic curvature off" leaves
    // "mesh 0.005 quadratic" for the checks below.
    if (words.size() >= 3 && words[words.size() - 2] == "curvature") {
      if (words.back() != "off") return why = "curvature can only be turned off", false;
      description.curvatureScaling = false;
      words.resize(words.size() - 2);
    }
    if (words.size() < 2 || words.size() > 3) return why = "expected " + what, false;
    double size = 0;
    if (!Number(words[1], size, why, what)) return false;
    if (!(size > 0)) return why = "expected " + what, false;
    if (!MeshLength("the mesh size", size, why)) return false;
    description.meshSize = size;
    description.meshLine = line;
    if (words.size() == 3) {
      if (words[2] != "linear" && words[2] != "quadratic") return why = "order is linear or quadratic", false;
      // Element order 1 is linear and 2 is quadratic. Without the word, order keeps its default.
      description.order = words[2] == "linear" ? 1 : 2;
    }
    return true;
  }
  if (key == "modes") {
    if (w.size() != 2 || !Count(w[1], 1, kMaxModes, description.modes))
      return why = "modes are a whole number from 1 to " + std::to_string(kMaxModes), false;
    return true;
  }
  if (key == "gravity") {
    std::vector<double> g;
    // Exactly three components in m/s², copied into the Description's array. hasGravity is what
    // tells Run to add the load.
    if (!Numbers(w, 1, 3, g, why, "3 numbers (m/s²)")) return false;
    std::copy(g.begin(), g.end(), description.gravity);
    description.hasGravity = true;
    return true;
  }
  // Every other known statement is a boundary condition or a refinement.
  return ParseCondition(w, line, description, why);
}

// A statement that does not apply to the study as its other statements make it, with the
// statement that decides (see kAppliesOnlyTo); the first in the file of several. Line 0 when every
// statement applies.
kestrum::Problem NotApplying(const Description& d, const std::map<std::string, int>& firstLines) {
  // firstLines holds the first line of each keyword. An absent statement gives 0, which means "not
  // given".
  auto lineOf = [&firstLines](std::string_view key) {
    const auto at = firstLines.find(std::string(key));
    return at == firstLines.end() ? 0 : at->second;
  };
  kestrum::Problem refused;
  for (const AppliesOnlyTo& rule : kAppliesOnlyTo) {
    const int line = lineOf(rule.statement);
    if (line == 0 || (refused.line > 0 && line >= refused.line)) continue;
    // A rule depends on either the analysis type or, otherwise, the optimisation kind.
    const bool analysis = rule.needs == "analysis";
    const std::string& value = analysis ? d.analysis : d.optimise;
    // An entry matches only a non-empty value equal to it.
    const auto applies = [&value](std::string_view v) { return !v.empty() && v == value; };
    if (std::any_of(std::begin(rule.values), std::end(rule.values), applies)) continue;
    std::string given;
    // If the deciding statement was written, the message names its line. Otherwise it says what
    // the default is, or that no optimise was given.
    if (const int decides = lineOf(rule.needs); decides > 0)
      given = std::string(analysis ? "the analysis" : "the optimisation") + " on line " + std::to_string(decides) +
              " is " + value;
    else
      given = analysis ? "no analysis is given: it is " + value : std::string("no optimise is given");
    refused.message = "\"" + std::string(rule.statement) + "\" applies to " + std::string(rule.what) + " (line " +
                      std::to_string(line) + "; " + given + ")";
    refused.line = line;
  }
  return refused;
}

}  // namespace

// Lines are numbered from 1, blank and comment-only ones included, so reported lines match the
// file. Per-line errors stop at the first bad line. The cross-statement checks then run in a fixed
// order, and the first one that fails is reported.
kestrum::Result<Description> ParseStudy(std::string_view text, const std::filesystem::path& file) {
  auto problem = [&file](std::string message, int line) {
    kestrum::Problem p;
    p.message = std::move(message);
    p.file = file.string();
    p.line = line;
    return p;
  };
  Description parsed;
  parsed.file = file.string();
  FirstStatements firsts;
  std::map<std::string, int> firstLines;  // of every statement
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A final line without a newline is still read. Once the text is empty, the loop ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    // The repeat check runs before parsing. When it yields a reason, the short-circuit skips
    // ParseLine and reports the repeat.
    std::string why = firsts.Repeat(words[0], number);
    if (!why.empty() || !ParseLine(words, number, parsed, why)) return problem(why, number);
    // Recorded only after a successful parse. emplace keeps the first line of each keyword for
    // NotApplying.
    firstLines.emplace(words[0], number);
  }
  if (parsed.geometry.empty() && parsed.partFile.empty()) return problem("no geometry or part was given", 0);
  if (parsed.adaptTarget > 0 && parsed.analysis != "static")
    return problem("only a static analysis adapts its mesh", parsed.adaptLine);
  // A relative part path is taken from the study file's folder, not from the working directory.
  if (parsed.partFile.is_relative() && !parsed.partFile.empty()) parsed.partFile = file.parent_path() / parsed.partFile;
  if (parsed.material.empty()) return problem("no material was given", 0);
  if (!(parsed.meshSize > 0)) return problem("no mesh size was given", 0);
  const bool designs = !parsed.variables.empty() || !parsed.designConstraints.empty();
  // The line points at the first variable, or at the first constraint when there are no variables.
  if (designs && parsed.optimise.empty())
    return problem("variables and constraints need \"optimise shape\"",
                   parsed.variables.empty() ? parsed.designConstraints.front().line : parsed.variables.front().line);
  if (parsed.optimise == "concept") {
    if (designs) return problem("a Concept optimisation has no variables or constraints", parsed.optimiseLine);
    if (parsed.analysis != "static" || parsed.adaptTarget > 0)
      return problem("a Concept optimisation runs static analyses without adaptation", parsed.optimiseLine);
  } else if (!parsed.optimise.empty()) {
    if (parsed.partFile.empty())
      return problem("a shape optimisation varies a part's parameters: give a part", parsed.optimiseLine);
    if (parsed.variables.empty()) return problem("a shape optimisation needs a variable", parsed.optimiseLine);
    if (parsed.analysis != "static" || parsed.adaptTarget > 0)
      return problem("a shape optimisation runs static analyses without adaptation", parsed.optimiseLine);
  }
  // NotApplying runs last, so these messages come only for an otherwise complete study.
  if (kestrum::Problem refused = NotApplying(parsed, firstLines); refused.line > 0)
    return problem(std::move(refused.message), refused.line);
  return parsed;
}

namespace {

kestrum::Problem ProblemAt(const Description& description, std::string message, int line = 0) {
  kestrum::Problem p;
  p.message = std::move(message);
  p.file = description.file;
  p.line = line;
  return p;
}

// A box runs from the origin to (LX, LY, LZ). A cylinder stands on the origin along Z with radius
// R and height H. For the plate, the hole's cylinder starts at z = -LZ and is 3·LZ tall, so it
// passes fully through the plate's thickness before the cut.
TopoDS_Shape MakeShape(const Description& description) {
  const auto& d = description.dimensions;
  if (description.geometry == "cylinder") return BRepPrimAPI_MakeCylinder(d[0], d[1]).Shape();
  TopoDS_Shape box = BRepPrimAPI_MakeBox(d[0], d[1], d[2]).Shape();
  if (description.geometry == "box") return box;
  gp_Ax2 axis(gp_Pnt(d[0] / 2, d[1] / 2, -d[2]), gp::DZ());
  TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(axis, d[3], 3 * d[2]).Shape();
  return BRepAlgoAPI_Cut(box, hole).Shape();
}

// The study's solid: a shape built from a geometry statement, or a part read from its file and
// scaled to metres, whose persistent face names then select faces.
constexpr TopAbs_ShapeEnum kSubShapeKinds[3] = {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE};

// For a primitive, shape_ is the solid itself. For a part, shape_ is the scaled copy: part_ keeps
// the names and parameters, and scaled_ maps each of the part's sub-shapes to its copy through
// ModifiedShape. All three are needed for name lookups.
class Geometry {
 public:
  // `values` set parameters of the part (in one rebuild; a refused one is the reason).
  bool Load(const Description& description, std::string& why,
            const std::vector<std::pair<std::string, double>>& values = {}) {
    // A primitive has no parameters, so values are not used for it.
    if (description.partFile.empty()) {
      shape_ = MakeShape(description);
      return true;
    }
    try {
      // Reading failures come back as exceptions. Their text becomes the reason, reported at the
      // shape's line.
      part_ = mcadkernel::readPartFile(description.partFile);
    } catch (const std::exception& e) {
      return why = e.what(), false;
    }
    if (!values.empty()) {
      try {
        // All values go in together, so the part is rebuilt once with the whole set rather than
        // once per parameter.
        part_->setParameterValues(values);
      } catch (const std::exception& e) {
        return why = std::string("the part could not be rebuilt: ") + e.what(), false;
      }
    }
    // The scale about the origin converts file units to metres. With millimetres, partUnit is
    // 0.001 and a 120 mm edge becomes 0.12 m.
    gp_Trsf scale;
    scale.SetScale(gp_Pnt(0, 0, 0), description.partUnit);
    // The transform is kept, not only its result, because name lookups need its ModifiedShape
    // mapping.
    scaled_ = std::make_unique<BRepBuilderAPI_Transform>(part_->shape(), scale, true);
    if (!scaled_->IsDone()) return why = "the part's solid cannot be scaled", false;
    shape_ = scaled_->Shape();
    return true;
  }

  const TopoDS_Shape& Shape() const { return shape_; }
  // A parameter of the part: false when the part has none of that name.
  bool Parameter(const std::string& name, double& value) const {
    // A primitive (no part_) has no parameters.
    if (!part_ || !part_->parameters().contains(name)) return false;
    value = part_->parameters().value(name);
    return true;
  }

  // The persistent names of Shape()'s sub-shapes of a kind (0 vertex, 1 edge, 2 face), in TopExp
  // order (empty for one without); nothing without a part.
  std::vector<std::string> SubShapeNames(int kind) const {
    std::vector<std::string> names;
    if (!part_) return names;
    TopTools_IndexedMapOfShape scaled, original;
    TopExp::MapShapes(shape_, kSubShapeKinds[kind], scaled);
    TopExp::MapShapes(part_->shape(), kSubShapeKinds[kind], original);
    names.resize(static_cast<std::size_t>(scaled.Extent()));
    for (int i = 1; i <= original.Extent(); ++i)
      if (const int at = scaled.FindIndex(scaled_->ModifiedShape(original(i))); at > 0)
        names[static_cast<std::size_t>(at - 1)] = part_->nameOf(original(i));
    return names;
  }
  // The TopExp indexes in Shape() of the sub-shapes of a kind with these names (0: none).
  std::vector<int> IndexesOf(int kind, const std::vector<std::string>& names) const {
    // The inverse of SubShapeNames. An empty name, a name the part does not resolve, or a
    // sub-shape not found in shape_ gives 0.
    std::vector<int> indexes(names.size(), 0);
    if (!part_) return indexes;
    TopTools_IndexedMapOfShape scaled;
    TopExp::MapShapes(shape_, kSubShapeKinds[kind], scaled);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const TopoDS_Shape original = names[i].empty() ? TopoDS_Shape() : part_->resolve(names[i]);
      if (!original.IsNull()) indexes[i] = scaled.FindIndex(scaled_->ModifiedShape(original));
    }
    return indexes;
  }
  bool HasPart() const { return part_ != nullptr; }

  // The faces (TopExp indexes of Shape()) a persistent name selects: the face of that name, or the
  // pieces "NAME#1", "NAME#2" ... of a face that a later feature split. The host prints names with
  // the part's name in front ("bracket/mount/side"); that prefix may be given or left out.
  std::vector<int> Named(const std::string& name, std::string& why) const {
    std::vector<int> faces;
    // Without a part, the selector is refused with an empty result.
    if (!part_) return why = "faces are named only on a part (\"" + name + "\")", faces;
    std::vector<std::string> names = Resolve(name);
    const std::string prefix = part_->name() + "/";
    // The name is retried without the part's name in front only when the full name found nothing.
    // For a part named "bracket", "bracket/mount/side" is tried as "mount/side".
    if (names.empty() && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
      names = Resolve(name.substr(prefix.size()));
    if (names.empty()) return why = "the part has no face named \"" + name + "\"", faces;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape_, TopAbs_FACE, map);
    for (const std::string& n : names) {
      const TopoDS_Shape original = part_->resolve(n);
      // A name resolving to an edge or vertex refuses the whole selector.
      if (original.ShapeType() != TopAbs_FACE) return why = "\"" + name + "\" is not a face", std::vector<int>();
      const int index = map.FindIndex(scaled_->ModifiedShape(original));
      // A piece with no image in the scaled solid is skipped. If every piece is skipped, the
      // message below explains why.
      if (index > 0) faces.push_back(index);
    }
    if (faces.empty()) why = "the face \"" + name + "\" is not on the part's solid";
    return faces;
  }

 private:
  // The part's names `name` stands for: itself, or the pieces of a split face.
  std::vector<std::string> Resolve(const std::string& name) const {
    // An exact name wins. Otherwise every face name starting with "NAME#" is taken, so "plate/top"
    // selects "plate/top#1" and "plate/top#2" after a split. rfind at position 0 tests only the
    // start.
    std::vector<std::string> names;
    if (!part_->resolve(name).IsNull())
      names.push_back(name);
    else
      for (const std::string& n : part_->faceNames())
        if (n.rfind(name + "#", 0) == 0) names.push_back(n);
    return names;
  }

  TopoDS_Shape shape_;
  std::unique_ptr<mcadkernel::Part> part_;
  std::unique_ptr<BRepBuilderAPI_Transform> scaled_;
};

// Each condition with the face indexes its selector names.
using SelectedFaces = std::vector<std::pair<const Condition*, std::vector<int>>>;

// The face indexes a selector names: an index, "x=min" ... "z=max", "curved", or a part's face name.
std::vector<int> Select(const std::string& selector, const Geometry& geometry, std::string& why) {
  // Names go to the part's naming. Indexes, extremes and "curved" go to SelectFaces on the solid
  // in metres.
  if (selector.find('/') != std::string::npos) return geometry.Named(selector, why);
  kestrum::Result<std::vector<int>> faces = SelectFaces(geometry.Shape(), selector);
  if (!faces) return why = faces.problem().message, std::vector<int>();
  return std::move(faces).value();
}

// Tetrahedra per cube of the element size: a regular tetrahedron fills h³/(6√2).
constexpr double kTetrahedraPerCube = 8.5;

// About how many elements meshing `shape` with the study's sizes makes; the refined faces add a
// few layers of their smaller elements.
double EstimatedElements(const Description& description, const Geometry& geometry) {
  GProp_GProps volume;
  BRepGProp::VolumeProperties(geometry.Shape(), volume);
  // For 0.1 × 0.1 × 0.01 m (1e-4 m³) at h = 0.005 m: 8.5 × 1e-4 / 1.25e-7 = 6800 elements. The
  // volume's sign depends on orientation, so its size is used.
  double elements = kTetrahedraPerCube * std::fabs(volume.Mass()) / std::pow(description.meshSize, 3);
  for (const Condition& c : description.conditions) {
    // Only refinements smaller than the mesh size add elements.
    if (c.kind != "refine" || !(c.values[0] < description.meshSize)) continue;
    std::string ignored;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(geometry.Shape(), TopAbs_FACE, map);
    // Faces a selector fails to find add nothing. PrepareToMesh and Design::Make have already
    // refused such selectors before this is called.
    for (int face : Select(c.faces, geometry, ignored)) {
      GProp_GProps area;
      BRepGProp::SurfaceProperties(map(face), area);
      // Three layers over the face's area. A 0.01 m² face at 0.001 m adds 3 × 8.5 × 0.01 / 1e-6 =
      // 255000.
      elements += 3 * kTetrahedraPerCube * area.Mass() / std::pow(c.values[0], 2);
    }
  }
  return elements;
}

// The length of the bounding box's diagonal. It is used as the body's overall size for mesh-size
// checks and tolerances.
double Diagonal(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::AddOptimal(shape, box, false, false);
  return std::sqrt(box.SquareExtent());
}

CaeFunc* Constant(const CaeVector& value) {
  auto* f = new CaeFuncLinear;
  // A function with one defining value, used as the constant value of a load or restraint.
  f->SetDefiningValuesVec(1, &value, nullptr, nullptr, nullptr);
  return f;
}

// Any other name, "static" included, gives a stress analysis.
AnlType TypeOf(const std::string& analysis) {
  if (analysis == "frequency") return AnlVibration;
  if (analysis == "buckling") return AnlBuckling;
  if (analysis == "heat") return AnlHeatTransfer;
  return AnlStress;
}

// Everything a study's model needs, alive together: the body, the model, its sets and conditions.
struct Model {
  Model(const Description& description, const Geometry& shape)
      : geometry(shape), body(shape.Shape()), model(CaeString("study"), TypeOf(description.analysis)) {}
  const Geometry& geometry;
  ShapeBody body;
  AnlModel model;
  AttLbcDescriptTable descriptors;
  AttLbcCase loads{CaeString("Loads"), AttLbcCase::kLoadSet};
  AttLbcCase restraints{CaeString("Restraints"), AttLbcCase::kRestraintSet};
  std::vector<std::unique_ptr<AttBaseLbc>> conditions;
};

// One condition is made per selected face. Each one refers to its face through the body.
void AddCondition(Model& m, const Condition& c, const std::vector<int>& faces) {
  for (int face : faces) {
    CaeTopoRef* ref = m.body.Ref(CaeTopoRef::kFace, face);
    const auto& v = c.values;
    auto add = [&](AttCode code, const CaeVector& value, AttLbcCase& set,
                   const AttLbcComponents* components = nullptr) {
      m.conditions.push_back(
          std::make_unique<AttLbc>(m.descriptors.Find(ToAttType(code)), ref, Constant(value), nullptr, components));
      set.AddLbc(m.conditions.back().get());
    };
    AttLbcComponents components;
    std::copy(c.free, c.free + 6, components.flag);
    // A total force is shared evenly among the selected faces: force 0 0 -300 on three faces puts
    // 0 0 -100 on each. The selectors have already been refused when empty, so faces.size() is at
    // least 1.
    const double share = 1.0 / static_cast<double>(faces.size());
    // Restraints, enforced displacements and fixed temperatures go into the restraint set, with
    // the free-direction flags where they apply. Forces, pressures, fluxes and convection go into
    // the load set. Scalars ride in the vector's x.
    if (c.kind == "restrain")
      add(AttCode::FaceRestraint, CaeVector(), m.restraints, &components);
    else if (c.kind == "displacement")
      add(AttCode::FaceEnforcedDisplacement, CaeVector(v[0], v[1], v[2]), m.restraints, &components);
    else if (c.kind == "force")
      add(AttCode::FaceTotalForce, CaeVector(v[0] * share, v[1] * share, v[2] * share), m.loads);
    else if (c.kind == "pressure")
      add(AttCode::Pressure, CaeVector(v[0], 0, 0), m.loads);
    else if (c.kind == "temperature")
      add(AttCode::FaceFixedTemperature, CaeVector(v[0], 0, 0), m.restraints);
    else if (c.kind == "flux")
      add(AttCode::FaceHeatFlux, CaeVector(v[0], 0, 0), m.loads);
    else if (c.kind == "convection") {
      // Convection takes its film coefficient and ambient temperature directly, instead of a
      // Constant function.
      m.conditions.push_back(
          std::make_unique<AttLbcConv>(m.descriptors.Find(ToAttType(AttCode::FaceConvection)), ref, v[0], v[1]));
      m.loads.AddLbc(m.conditions.back().get());
    }
  }
}

// Loads that a restraint on the same face takes straight away: a force along a direction the
// restraint fixes, a pressure on a held face, a heat input on a face at a fixed temperature.
std::vector<std::string> LoadsOnRestrainedFaces(const SelectedFaces& selected) {
  std::vector<std::string> warnings;
  for (const auto& [load, loadFaces] : selected) {
    const bool mechanical = load->kind == "force" || load->kind == "pressure";
    const bool thermal = load->kind == "flux" || load->kind == "convection";
    if (!mechanical && !thermal) continue;
    for (const auto& [held, heldFaces] : selected) {
      const bool holds =
          mechanical ? held->kind == "restrain" || held->kind == "displacement" : held->kind == "temperature";
      if (!holds) continue;
      // Pressures, fluxes and convection count as taken whenever the face is shared. A force
      // counts only through a held direction with a non-zero component: "restrain F free x y" with
      // force 0 0 -100 warns, while force 100 0 0 does not.
      bool takes = load->kind != "force";
      for (int axis = 0; axis < 3 && !takes; ++axis) takes = !held->free[axis] && load->values[axis] != 0;
      // One common face index is enough for the pair to share.
      const bool shared = std::any_of(loadFaces.begin(), loadFaces.end(), [&heldFaces = heldFaces](int f) {
        return std::find(heldFaces.begin(), heldFaces.end(), f) != heldFaces.end();
      });
      const std::string holder = held->kind == "restrain"       ? "restraint"
                                 : held->kind == "displacement" ? "enforced displacement"
                                                                : "fixed temperature";
      if (takes && shared)
        warnings.push_back("line " + std::to_string(load->line) + ": the " + load->kind + " on " + load->faces +
                           " acts on a face that the " + holder + " of line " + std::to_string(held->line) +
                           " holds; the " + holder + " takes it");
    }
  }
  return warnings;
}

// The strain energy: the sum of the elements' energies.
double StrainEnergy(const FerResult& elements) {
  // Energies are summed over the element ids of the first result step. Elements without a value
  // add nothing.
  double total = 0.0;
  for (long id : elements.ElementIds(0)) {
    double energy = 0.0;
    if (elements.ElementValue(0, id, 0, energy)) total += energy;
  }
  return total;
}

// Each result present sets its figure from its range. An absent result leaves the summary's
// earlier value. The error fields are reset first because adaptive passes call this once per pass
// on the same Summary.
void Summarise(FerResultSet& set, AnlModel& model, Summary& s) {
  double lo = 0, hi = 0;
  if (FerResult* u = set.FindResult(FerQtyDisplacement)) {
    // Component 3 of the displacement result gives the maximum displacement reported.
    if (u->Range(0, 3, lo, hi)) s.maxDisplacement = hi;
  }
  if (FerResult* stress = set.FindResult(FerQtyStress)) {
    if (stress->Range(0, 0, lo, hi)) s.maxVonMises = hi;
  }
  if (FerResult* t = set.FindResult(FerQtyTemperature)) {
    if (t->Range(0, 0, lo, hi)) s.minTemperature = lo, s.maxTemperature = hi;
  }
  if (FerResult* energy = set.FindResult(FerQtyElementEnergy)) s.strainEnergy = StrainEnergy(*energy);
  // The design doctor's judgment, as the host's results window shows it: the error over the body
  // against the error it allows by default, and the largest element error (the solver's estimate,
  // floored where the stresses are round-off).
  FerDoctor doctor(&set, &model);
  s.meshingError.reset();
  s.peakError.reset();
  s.peakPlace.clear();
  s.meshingWarnings.clear();
  s.maxErrorEstimate = 0.0;
  // The error figures are set only when the doctor judges the analysis. Otherwise they stay empty
  // and Format omits them.
  if (doctor.TestQuality(set.AnalType(), kFerDefaultMaxMeshingError) != kFerNotJudged) {
    const FerResultSet::MeshingError& judged = *set.GetMeshingError();
    s.meshingError = judged.body;
    // A NaN peak leaves peakError empty, so no peak line is printed.
    if (!std::isnan(judged.peak)) s.peakError = judged.peak;
    using Peak = FerResultSet::MeshingError::Peak;
    s.peakPlace = judged.peakPlace == Peak::AtSharpInnerCorner ? "at a sharp inner corner"
                  : judged.peakPlace == Peak::WhereHeld        ? "where the part is held"
                                                               : "";
    s.meshingWarnings = FerMeshingErrorWarnings(set);
    if (set.FindResult(FerQtyErrorEstimate)) s.maxErrorEstimate = doctor.MaxError();
  }
  s.frequencies.clear();
  s.bucklingFactors.clear();
  // Each subset's value becomes a frequency or a buckling factor, one per mode, depending on the
  // analysis type.
  for (int i = 0; i < set.NumSubSets(); ++i) {
    if (set.AnalType() == AnlVibration) s.frequencies.push_back(set.GetSubSet(i)->GetValue());
    if (set.AnalType() == AnlBuckling) s.bucklingFactors.push_back(set.GetSubSet(i)->GetValue());
  }
}

double PeakMB(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  // ru_maxrss is divided by 1024, reading kilobytes as megabytes.
  return usage.ru_maxrss / 1024.0;
}

// The last line the solver wrote to its log (it prints its steps as it goes); read from the end.
std::string LastLogLine(const std::filesystem::path& log) {
  // An unopenable log gives an empty text. The caller's message still names the log file.
  std::ifstream in(log, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Only the last 4 KiB are read; a smaller file is read whole. gcount trims the buffer if the
  // read was short.
  const std::streamoff tail = std::min<std::streamoff>(size, 4096);
  in.seekg(size - tail);
  std::string text(static_cast<std::size_t>(tail), '\0');
  in.read(text.data(), tail);
  text.resize(static_cast<std::size_t>(in.gcount()));
  // The last line with a word in it (the solver underlines its headings).
  std::string_view rest = text;
  while (!rest.empty()) {
    // Both '\r' and '\n' end a line, so a CRLF file yields empty pieces, which the letter test
    // skips like the solver's underlines of dashes.
    const std::size_t newline = rest.find_last_of("\r\n");
    const std::string_view line = kestrum::Trim(newline == std::string_view::npos ? rest : rest.substr(newline + 1));
    if (std::any_of(line.begin(), line.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
      return std::string(line);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(0, newline);
  }
  return {};
}

// Phases and elapsed times on the progress stream, when there is one.
class Progress {
 public:
  // The clock starts when Progress is constructed, so every time printed is measured from the
  // start of the run.
  explicit Progress(std::ostream* out) : out_(out) {}
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  void Say(const std::string& text) const {
    if (!out_) return;
    std::ostringstream line;
    line.imbue(std::locale::classic());
    // A fixed-width time, such as "[  12.3 s] Solving...". The line is built whole first, so it
    // reaches the stream in one write.
    line << "[" << std::fixed << std::setprecision(1) << std::setw(6) << Seconds() << " s] " << text << "\n";
    *out_ << line.str() << std::flush;
  }
  // Without a stream, WaitForSolver skips all progress formatting.
  bool On() const { return out_ != nullptr; }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream* out_;
  Clock::time_point start_ = Clock::now();
};

// What a job's progress says it does, without its time ("checking the results (the heat balance)"
// of "checking the results (the heat balance), 3 s").
std::string ActivityOf(const std::string& progress) {
  // The text after the last ", " is the time. "factorising (1.6 GB), 12 s" gives "factorising (1.6
  // GB)"; text without ", " is kept whole.
  const std::size_t time = progress.rfind(", ");
  return time == std::string::npos ? progress : progress.substr(0, time);
}

// Waits for the job, saying what it does as the host says it (AnlJob::ProgressText: "factorising
// (1.6 GB), 12 s" while the solver runs, "checking the results (the balance of forces), 3 s" while
// its results are checked): once it does something else (at most every 2 s, as a solver's residual
// changes every few iterations), and once per 10 s of the run when it does not.
bool WaitForSolver(AnlJob& job, const Progress& progress) {
  using namespace std::chrono;
  // lastSaid starts 2 s back, so the first activity can be printed at once.
  auto lastSaid = steady_clock::now() - seconds(2);
  std::string said;
  // Poll refreshes the job's state before each pending test. Nap spaces the polls.
  for (job.Poll(); job.IsPending(); job.Poll()) {
    job.Nap(AnlJob::kWaitNap);
    if (!progress.On()) continue;
    // A non-empty line taken from the job makes this poll due, whatever the time since the last
    // message.
    const bool due = !job.TakeProgressLine().empty();
    const std::string doing = job.ProgressText();
    // A changed activity is printed only when 2 s have passed since the last message, so activity
    // that alternates quickly does not flood the stream.
    const bool changed = ActivityOf(doing) != said && steady_clock::now() - lastSaid >= seconds(2);
    if (doing.empty() || !(due || changed)) continue;
    progress.Say("  " + doing);
    said = ActivityOf(doing);
    lastSaid = steady_clock::now();
  }
  // Success means the job produced results. A pending loop that ends without results is a solver
  // failure.
  return job.HaveResults() != 0;
}

// One analysis of the model as it is meshed now: deck, solver, results into a new result set; the
// solver's note on how it solved (see AnlJob::SolverNote) goes to `warnings`.
kestrum::Status Analyse(const Description& description, Model& m, AnlWriter& writer,
                        const std::filesystem::path& workDir, const Progress& progress,
                        const std::function<void(int)>& lap, FerResultSet*& set, std::vector<std::string>& warnings) {
  // Writes the deck into workDir as study.inp and submits it. The three laps record deck writing,
  // solving and reading as stages 1 to 3. set is valid only on success.
  CaeString message;
  AnlJob* job =
      m.model.SubmitAnalysis(&writer, CaeString((workDir / "study.inp").string()), nullptr, 0, message, AnlCodeSolve);
  if (!job) return ProblemAt(description, message.Str());
  lap(1);
  progress.Say("Solving...");
  if (!WaitForSolver(*job, progress))
    return ProblemAt(description, "the solver failed: " + LastLogLine(job->ErrorFile().Str()) + " (see " +
                                      std::string(job->ErrorFile().Str()) + ")");
  lap(2);
  if (!job->SolverNote().empty())
    warnings.push_back(
        "the equations were solved with the iterative solver, as the direct solver's factor would not "
        "fit in memory: " +
        job->SolverNote());
  progress.Say("Reading the results...");
  // The previous pass's "Case 1" result set is removed first, so adaptive passes replace it rather
  // than pile up.
  m.model.DeleteResultSet(CaeString("Case 1"));
  // FrdReader calls this to make the result set it fills. The lambda stores the pointer, which is
  // how set reaches the caller.
  auto keep = [&] { return set = m.model.NewResultSet(CaeString("Case 1")); };
  if (const kestrum::Status read = FrdReader::Read(job->ResultsFile().Str(), m.model.Type(), job->UnitSystem(), keep);
      !read)
    return ProblemAt(description, read.problem().Describe());
  lap(3);
  return kestrum::Ok();
}

std::string Short(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // Two significant digits: 123456 prints as "1.2e+05" and 6800 as "6.8e+03".
  out << std::setprecision(2) << value;
  return out.str();
}

// The longest side of the box that holds the shape.
double LongestSide(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::AddOptimal(shape, box, false, false);
  double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
  box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
  return std::max({xmax - xmin, ymax - ymin, zmax - zmin});
}

// The unit a part file is read in, by its metres per length ("mm", "cm", "m").
std::string UnitName(double metres) {
  // The exact comparison works because partUnit was taken from this same table. Any other value
  // prints in metres.
  for (const auto& [name, perUnit] : kPartUnits)
    if (perUnit == metres) return name;
  return Plain(metres) + " m";
}

// Values no solid has in SI units: a study typed in millimetres and MPa solves to answers orders
// of magnitude off, so it is told rather than taken silently.
std::vector<std::string> ValuesNoSolidHas(const Description& description, const TopoDS_Shape& shape) {
  std::vector<std::string> warnings;
  if (!description.material.empty() && description.material[0] < kLeastSolidModulus)
    warnings.push_back("line " + std::to_string(description.materialLine) + ": Young's modulus " +
                       Plain(description.material[0]) + " Pa is below " + Plain(kLeastSolidModulus) +
                       " Pa, softer than any solid: was it typed in MPa? Study values are in SI units.");
  const double longest = LongestSide(shape);
  // A body no longer than kLongestSolid gets no length warning.
  if (!(longest > kLongestSolid)) return warnings;
  const std::string where = "line " + std::to_string(description.shapeLine) + ": ";
  const std::string more = " m long, more than " + Plain(kLongestSolid) + " m: ";
  if (description.partFile.empty())
    warnings.push_back(where + "the body is " + Plain(longest) + more +
                       "were its lengths typed in millimetres? Study lengths are in metres.");
  else if (description.partUnit > 0.001)
    warnings.push_back(where + "the part is " + Plain(longest) + more + "were its lengths typed in millimetres? " +
                       "They are read in " + UnitName(description.partUnit) + "; \"part FILE mm\" reads millimetres.");
  else
    warnings.push_back(where + "the part is " + Plain(longest) + more + "is its file's unit millimetres?");
  return warnings;
}

}  // namespace

// The body's sub-model with the study's material, and its mesh with the study's settings and
// refinements, not yet made.
AmgMesh* NewBodyMesh(Model& m, const Description& description,
                     const std::vector<std::pair<const Condition*, std::vector<int>>>& selected) {
  // Material values go to AddProp at 293.15 K: density, modulus, Poisson's ratio, two zeros, then
  // conductivity, expansion and specific heat. A three-value material gives 0 for the last three
  // through at().
  AnlSubModel* sub = m.model.NewSubModelForBody(m.body.BodyRef());
  auto* material = new CaeMaterial(CaeString(description.materialName.c_str()));
  const auto& v = description.material;
  auto at = [&v](std::size_t i) { return i < v.size() ? v[i] : 0.0; };
  material->AddProp(293.15, at(2), at(0), at(1), 0, 0, at(3), at(4), at(5));
  sub->AssignMaterial(material);
  // The mesh is only configured here: shape, size, order, curvature scaling, and one local size
  // per refined face. The caller runs MeshIt.
  AmgMesh* mesh = m.model.NewMesh(m.body.BodyRef());
  mesh->SetShape(m.body.Shape());
  mesh->SetDefaultSize(description.meshSize);
  mesh->SetElementOrder(description.order);
  mesh->SetCurvatureScaling(description.curvatureScaling ? CaeOn : CaeOff);
  sub->SetMesh(mesh);
  for (const auto& [c, faces] : selected)
    if (c->kind == "refine")
      for (int face : faces) mesh->AddLocalSize(CaeTopoRef::kFace, face, c->values[0]);
  return mesh;
}

namespace {

// A force or pressure that stresses its faces past the material's Young's modulus: a strain above
// 100 %, where a linear analysis means nothing (the solver's answer moves the body by many times
// its size, and looks like a body its restraints do not hold). A force's stress is its size over
// its faces' area. The first such load in the file; line 0 when there is none.
kestrum::Problem LoadBeyondTheModulus(const Description& description, const Geometry& geometry,
                                      const SelectedFaces& selected) {
  if (description.material.empty()) return {};
  const double modulus = description.material[0];
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(geometry.Shape(), TopAbs_FACE, map);
  for (const auto& [c, faces] : selected) {
    if (c->kind != "force" && c->kind != "pressure") continue;
    double stress = std::fabs(c->values[0]);
    std::string load = c->kind + " " + c->faces + ": " + Plain(c->values[0]) + " Pa";
    if (c->kind == "force") {
      double area = 0.0;
      for (int face : faces) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(map(face), props);
        area += props.Mass();
      }
      const double force = std::hypot(c->values[0], c->values[1], c->values[2]);
      stress = area > 0.0 ? force / area : std::numeric_limits<double>::infinity();
      load = c->kind + " " + c->faces + ": " + Plain(force) + " N over the faces' " + Plain(area) +
             " m² is a stress of " + Plain(stress) + " Pa";
    }
    // Loads at or below the modulus pass. The first load above it, in condition order, is
    // returned.
    if (!(stress > modulus)) continue;
    return ProblemAt(description,
                     load + ", above Young's modulus " + Plain(modulus) + " Pa (line " +
                         std::to_string(description.materialLine) +
                         "): a strain above 100 %, far beyond what a linear analysis answers; is it in SI units?",
                     c->line);
  }
  return {};
}

// The shape loaded, every face selector's faces found and the mesh's size judged: what stops a
// single analysis before it meshes. `estimate` is the mesh's elements, about.
kestrum::Status PrepareToMesh(const Description& description, Geometry& geometry, SelectedFaces& selected,
                              double& estimate) {
  // The order matters. Faces can be selected only once the shape is loaded, and the load check
  // needs the selected faces. Each step returns its own problem at its own line.
  std::string why;
  if (!geometry.Load(description, why)) return ProblemAt(description, why, description.shapeLine);
  for (const Condition& c : description.conditions) {
    std::vector<int> faces = Select(c.faces, geometry, why);
    if (faces.empty()) return ProblemAt(description, c.kind + " " + c.faces + ": " + why, c.line);
    selected.emplace_back(&c, std::move(faces));
  }
  const double diagonal = Diagonal(geometry.Shape());
  // For a 0.1 × 0.05 × 0.01 m box the diagonal is about 0.112 m, so a mesh size of 0.2 is refused.
  if (description.meshSize > diagonal)
    return ProblemAt(description,
                     "the mesh size " + Plain(description.meshSize) + " m is larger than the body, whose box is " +
                         Plain(diagonal) + " m across: no element can be larger than the body; is the size in m?",
                     description.meshLine);
  if (kestrum::Problem stressed = LoadBeyondTheModulus(description, geometry, selected); stressed.line > 0)
    return stressed;
  estimate = EstimatedElements(description, geometry);
  if (estimate > kMaxEstimatedElements) {
    std::string message = "the mesh would have about " + Short(estimate) + " elements, more than the " +
                          Short(kMaxEstimatedElements) + " a study may mesh";
    // A body over 10 m across that also meshes too finely suggests millimetres typed as metres.
    // Otherwise the advice is a coarser size.
    message += Diagonal(geometry.Shape()) > 10.0 ? ": are the lengths in millimetres? Study lengths are in metres"
                                                 : ": choose a larger element size";
    return ProblemAt(description, message, description.meshLine);
  }
  return kestrum::Ok();
}

}  // namespace

// The single-analysis check runs PrepareToMesh on throwaway geometry and discards the faces and
// estimate. A concept optimisation is checked as it runs.
kestrum::Status CheckBeforeMeshing(const Description& description) {
  // An optimisation judges each design's mesh as it makes it: a design too fine ends the run. A
  // shape optimisation's variables are checked first, each bound rebuilt.
  if (description.optimise == "shape") return CheckShapeStart(description);
  if (!description.optimise.empty()) return kestrum::Ok();
  Geometry geometry;
  SelectedFaces selected;
  double estimate = 0.0;
  return PrepareToMesh(description, geometry, selected, estimate);
}

kestrum::Result<Summary> Run(const Description& description, const std::filesystem::path& workDir,
                             std::ostream* progressStream) {
  // Runs with an empty hook, so nothing is called after each analysis.
  return Run(description, workDir, progressStream, SolvedHook());
}

// Optimisations return early with their own summaries. What follows is one analysis, repeated by
// adaptive refinement. A failed step returns its problem and discards the partial summary.
kestrum::Result<Summary> Run(const Description& description, const std::filesystem::path& workDir,
                             std::ostream* progressStream, const SolvedHook& solved) {
  if (description.optimise == "concept") return OptimiseConcept(description, workDir, progressStream);
  if (!description.optimise.empty()) return Optimise(description, workDir, progressStream);
  const Progress progress(progressStream);
  Summary summary;
  auto mark = std::chrono::steady_clock::now();
  // Each lap stores the seconds since the previous lap under its stage (0 mesh, 1 deck, 2 solver,
  // 3 results) and the peak memory so far. The solver stage reads the children's peak. Adaptive
  // passes overwrite stages 1 to 3.
  const std::function<void(int)> lap = [&mark, &summary](int stage) {
    const auto now = std::chrono::steady_clock::now();
    summary.seconds[stage] = std::chrono::duration<double>(now - mark).count();
    summary.peakMB[stage] = PeakMB(stage == 2 ? RUSAGE_CHILDREN : RUSAGE_SELF);
    mark = now;
  };
  summary.analysis = description.analysis;
  summary.adaptTarget = description.adaptTarget;
  Geometry geometry;
  SelectedFaces selected;
  double estimate = 0.0;
  if (kestrum::Status ready = PrepareToMesh(description, geometry, selected, estimate); !ready) return ready.problem();
  summary.warnings = ValuesNoSolidHas(description, geometry.Shape());
  // A run with values no solid has that fails most likely fails for them: they lead its message
  // (a modulus typed in MPa otherwise fails as a body its restraints do not hold).
  const auto failed = [doubtful = summary.warnings](kestrum::Problem problem) {
    for (auto warning = doubtful.rbegin(); warning != doubtful.rend(); ++warning)
      problem.message = *warning + " " + (warning == doubtful.rbegin() ? "The run failed: " : "") + problem.message;
    return problem;
  };
  // The restrained-face warnings are added after the capture, so they never lead a failure's
  // message.
  for (std::string& warning : LoadsOnRestrainedFaces(selected)) summary.warnings.push_back(std::move(warning));

  // geometry and m are locals of this function, so the Model's reference to the geometry stays
  // valid.
  Model m(description, geometry);
  AmgMesh* mesh = NewBodyMesh(m, description, selected);
  progress.Say("Meshing (about " + Short(estimate) + " elements)...");
  if (!mesh->MeshIt())
    return failed(
        ProblemAt(description, "the mesh failed: " + std::string(mesh->ErrorText().Str()), description.meshLine));
  summary.nodes = mesh->NumNodes();
  summary.elements = mesh->NumElements();
  progress.Say("Meshed: " + std::to_string(summary.nodes) + " nodes, " + std::to_string(summary.elements) +
               " elements");
  lap(0);
  // Refinements became local mesh sizes in NewBodyMesh. The other conditions are attached to faces
  // of the mesh just made.
  for (const auto& [c, faces] : selected)
    if (c->kind != "refine") AddCondition(m, *c, faces);
  if (description.hasGravity) {
    const double* g = description.gravity;
    m.conditions.push_back(std::make_unique<AttModelLbc>(m.descriptors.Find(ToAttType(AttCode::Gravity)),
                                                         Constant(CaeVector(g[0], g[1], g[2])), nullptr, nullptr));
    m.loads.AddLbc(m.conditions.back().get());
  }
  // Loads and restraints enter the one result case, each with a factor of 1.
  AnlResltCase resultCase(CaeString("Case 1"));
  resultCase.AddLoadCase(&m.loads, 1.0);
  resultCase.AddBoundaryCase(&m.restraints, 1.0);
  std::unique_ptr<AnlWriter> writer(m.model.DeckWriter(AnlCodeSolve));
  writer->AddResltCase(&resultCase);
  writer->SetNumModes(description.modes);
  std::error_code ignored;
  std::filesystem::create_directories(workDir, ignored);
  // The adaptive settings are passed even without a target, and the loop below stops after one
  // pass in that case.
  m.model.SetAdaptTargetError(description.adaptTarget);
  m.model.SetAdaptIterations(description.adaptIterations);
  FerResultSet* set = nullptr;
  while (true) {
    if (kestrum::Status done = Analyse(description, m, *writer, workDir, progress, lap, set, summary.warnings); !done)
      return failed(done.problem());
    Summarise(*set, m.model, summary);
    if (solved) solved(m.model, *set);
    if (!(description.adaptTarget > 0)) break;
    // adaptErrors gets one entry per analysed pass, the first for the initial mesh. Format and
    // ExitStatus rely on that.
    summary.adaptErrors.push_back(summary.maxErrorEstimate);
    progress.Say("Largest estimated error " + Short(summary.maxErrorEstimate) + " %");
    CaeString message;
    int stop = 1;
    const int unchanged = m.model.AdaptMeshes(set, FerQtyStress, message, stop);
    const AnlModel::AdaptOutcome outcome = m.model.LastAdaptOutcome();
    // These outcomes have no refined mesh to continue with, so the run fails at the adapt
    // statement's line.
    if (outcome == AnlModel::kAdaptNoEstimate || outcome == AnlModel::kAdaptMeshFailed ||
        outcome == AnlModel::kAdaptNothingChosen)
      return failed(ProblemAt(description, message.Str(), description.adaptLine));
    if (outcome == AnlModel::kAdaptSingular) summary.warnings.push_back(message.Str());
    // The loop ends when nothing changed or AdaptMeshes asked to stop. The summary then holds the
    // last pass's results.
    if (unchanged || stop) break;
    summary.nodes = mesh->NumNodes();
    summary.elements = mesh->NumElements();
    progress.Say("Refined: " + std::to_string(summary.nodes) + " nodes, " + std::to_string(summary.elements) +
                 " elements");
  }
  progress.Say("Done");
  return summary;
}

namespace {

// Concept cycles and shape cycles are each printed when present. Timings are indexed by the
// cycle's index and printed only when recorded. The final design is either the last concept cycle
// or the shape variables' values.
void FormatOptimisation(const OptimisationSummary& o, std::ostream& out) {
  out << "Optimiser: " << o.algorithm << "\n";
  for (const OptConceptCycle& c : o.conceptCycles) {
    out << "Cycle " << c.index << ": volume " << c.volumeFraction << " compliance " << c.compliance[0]
        << " largest change " << c.change;
    // Cycle indexes are checked against the timing arrays, so a cycle without timings prints no
    // bracket.
    const auto k = static_cast<std::size_t>(c.index);
    if (k < o.cycleSeconds.size()) out << " (" << o.cycleSeconds[k] << " s: solver " << o.solveSeconds[k] << " s)";
    out << "\n";
  }
  for (const OptCycle& c : o.cycles) {
    out << "Cycle " << c.index << ":";
    for (std::size_t i = 0; i < c.design.size() && i < o.variables.size(); ++i)
      out << " " << o.variables[i] << " " << c.design[i];
    out << " objective " << c.objective;
    for (std::size_t j = 0; j < c.constraints.size() && j < o.constraints.size(); ++j)
      out << " " << o.constraints[j] << " " << c.constraints[j];
    const auto k = static_cast<std::size_t>(c.index);
    if (k < o.cycleSeconds.size())
      out << " (" << o.analyses[k] << " analyses, " << o.cycleSeconds[k] << " s: mesh " << o.meshSeconds[k]
          << " s, solver " << o.solveSeconds[k] << " s)";
    out << "\n";
    // One line per variable, giving the objective's and each constraint's derivative by it.
    // constraintSensitivity is indexed by constraint first, then variable.
    for (std::size_t i = 0; i < c.objectiveSensitivity.size() && i < o.variables.size(); ++i) {
      out << "  d/d" << o.variables[i] << ": objective " << c.objectiveSensitivity[i];
      for (std::size_t j = 0; j < c.constraintSensitivity.size() && j < o.constraints.size(); ++j)
        out << " " << o.constraints[j] << " " << c.constraintSensitivity[j][i] << " (local trend "
            << c.LocalTrend(c.constraintSensitivity[j][i], static_cast<int>(i), c.constraints[j]) << ")";
      out << "\n";
    }
  }
  out << "Exit " << o.exitCode << ": " << o.exitMessage << "\n";
  // Without a design left, no final design line is printed.
  if (!OptExitLeftDesign(o.exitCode)) {
    out << "No usable design: the optimisation failed.\n";
    return;
  }
  if (o.exitCode == OptExitStopped) out << "The optimisation failed; its last good design stands.\n";
  out << "Final design:";
  // A Concept design is its densities: named by the cycle that analysed it.
  if (!o.conceptCycles.empty()) {
    const OptConceptCycle& last = o.conceptCycles.back();
    out << " cycle " << last.index << ", volume " << last.volumeFraction;
    if (!last.compliance.empty()) out << ", compliance " << last.compliance[0];
  }
  for (std::size_t i = 0; i < o.finalDesign.size() && i < o.variables.size(); ++i)
    out << " " << o.variables[i] << " " << o.finalDesign[i];
  out << "\n";
}

}  // namespace

// Returns 0 for results as asked and 2 otherwise. With passes {12, 6, 4.5} and a target of 5 the
// result is 0; with a target of 4 it is 2. An optimisation returns 2 unless it left a design
// without being stopped.
int ExitStatus(const Summary& s) {
  // An adaptive run that ended above its target (its passes used up, or a singular point) has
  // results, but not those asked for.
  if (!s.adaptErrors.empty() && s.adaptErrors.back() > s.adaptTarget) return 2;
  if (!s.optimisation) return 0;
  const int code = s.optimisation->exitCode;
  return OptExitLeftDesign(code) && code != OptExitStopped ? 0 : 2;
}

// An optimisation's summary replaces the analysis report entirely, warnings included. Otherwise
// the sections printed follow the analysis type.
std::string Format(const Summary& s) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  if (s.optimisation) {
    FormatOptimisation(*s.optimisation, out);
    return out.str();
  }
  for (const std::string& warning : s.warnings) out << "Warning: " << warning << "\n";
  out << "Analysis: " << s.analysis << "\n";
  out << "Mesh: " << s.nodes << " nodes, " << s.elements << " elements\n";
  if (s.analysis == "static") {
    out << "Maximum displacement: " << s.maxDisplacement << " m\n";
    out << "Maximum von Mises stress: " << s.maxVonMises << " Pa\n";
    if (s.strainEnergy > 0) out << "Strain energy: " << s.strainEnergy << " J\n";
    if (s.maxErrorEstimate > 0) out << "Largest estimated stress error: " << s.maxErrorEstimate << " %\n";
  }
  if (s.meshingError) out << "Estimated meshing error over the body: " << *s.meshingError << " %\n";
  if (s.peakError) {
    out << "Estimated error of the peak stress: " << *s.peakError << " %";
    if (!s.peakPlace.empty()) out << ", " << s.peakPlace;
    out << "\n";
  }
  for (const std::string& warning : s.meshingWarnings) out << warning << "\n";
  if (!s.adaptErrors.empty()) {
    out << "Adaptive passes, largest estimated error:";
    for (double e : s.adaptErrors) out << " " << e;
    out << " %\n";
    // The first entry is the initial mesh, so three entries mean two refinement passes. The
    // enclosing test keeps size at least 1.
    const std::size_t refinements = s.adaptErrors.size() - 1;
    const char* passes = refinements == 1 ? " pass" : " passes";
    if (s.adaptErrors.back() > s.adaptTarget)
      out << "Adaptive refinement stopped after " << refinements << passes << " above the target of " << s.adaptTarget
          << " %\n";
    else
      out << "Adaptive refinement reached the target of " << s.adaptTarget << " % after " << refinements << passes
          << "\n";
  }
  if (s.analysis == "frequency") {
    out << "Frequencies:";
    for (double f : s.frequencies) out << " " << f;
    out << " Hz\n";
  }
  if (s.analysis == "buckling") {
    out << "Buckling factors:";
    for (double f : s.bucklingFactors) out << " " << f;
    out << "\n";
  }
  if (s.analysis == "heat")
    out << "Temperature: minimum " << s.minTemperature << " K, maximum " << s.maxTemperature << " K\n";
  return out.str();
}

}  // namespace study

// --- designs of a shape optimisation -------------------------------------------------------

namespace study {

// One design's state across the optimiser's calls. description must outlive the Design. model,
// mesh, resultCase and writer exist only after Mesh. jobs numbers result sets so each read gets a
// fresh name.
struct Design::Parts {
  const Description* description = nullptr;
  Geometry geometry;
  std::unique_ptr<Model> model;
  AmgMesh* mesh = nullptr;
  std::vector<std::pair<const Condition*, std::vector<int>>> selected;
  std::vector<std::vector<int>> constraintFaces;  // per design constraint
  std::unique_ptr<AnlResltCase> resultCase;
  std::unique_ptr<AnlWriter> writer;
  int jobs = 0;
};

Design::Design(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Design::~Design() = default;

// The part is rebuilt with the given values, and every condition's and constraint's faces are
// found on it. Nothing is meshed yet. An empty values list loads the part as its file has it.
kestrum::Result<std::unique_ptr<Design>> Design::Make(const Description& description, const ParameterValues& values) {
  auto parts = std::make_unique<Parts>();
  parts->description = &description;
  std::string why;
  if (!parts->geometry.Load(description, why, values)) return ProblemAt(description, why, description.shapeLine);
  for (const Condition& c : description.conditions) {
    std::vector<int> faces = Select(c.faces, parts->geometry, why);
    if (faces.empty()) return ProblemAt(description, c.kind + " " + c.faces + ": " + why, c.line);
    parts->selected.emplace_back(&c, std::move(faces));
  }
  for (const DesignConstraint& c : description.designConstraints) {
    std::vector<int> faces = Select(c.faces, parts->geometry, why);
    // Constraint faces are kept per constraint, in the Description's order, for Read.
    if (faces.empty()) return ProblemAt(description, "constraint " + c.faces + ": " + why, c.line);
    parts->constraintFaces.push_back(std::move(faces));
  }
  return std::unique_ptr<Design>(new Design(std::move(parts)));
}

// The same steps as Run's single analysis, kept in Parts so that Start and Read can use them
// later. The size estimate is checked first, so a design too fine fails before the mesher runs.
kestrum::Status Design::Mesh() {
  Parts& p = *parts_;
  const Description& description = *p.description;
  if (EstimatedElements(description, p.geometry) > kMaxEstimatedElements)
    return ProblemAt(description, "the design's mesh would be too large", description.meshLine);
  p.model = std::make_unique<Model>(description, p.geometry);
  Model& m = *p.model;
  p.mesh = NewBodyMesh(m, description, p.selected);
  if (!p.mesh->MeshIt())
    return ProblemAt(description, "the mesh failed: " + std::string(p.mesh->ErrorText().Str()), description.meshLine);
  for (const auto& [c, faces] : p.selected)
    if (c->kind != "refine") AddCondition(m, *c, faces);
  if (description.hasGravity) {
    const double* g = description.gravity;
    m.conditions.push_back(std::make_unique<AttModelLbc>(m.descriptors.Find(ToAttType(AttCode::Gravity)),
                                                         Constant(CaeVector(g[0], g[1], g[2])), nullptr, nullptr));
    m.loads.AddLbc(m.conditions.back().get());
  }
  p.resultCase = std::make_unique<AnlResltCase>(CaeString("Case 1"));
  p.resultCase->AddLoadCase(&m.loads, 1.0);
  p.resultCase->AddBoundaryCase(&m.restraints, 1.0);
  p.writer.reset(m.model.DeckWriter(AnlCodeSolve));
  p.writer->AddResltCase(p.resultCase.get());
  return kestrum::Ok();
}

bool Design::Parameter(const std::string& name, double& value) const { return parts_->geometry.Parameter(name, value); }

// 0 before Mesh.
int Design::Nodes() const { return parts_->mesh ? parts_->mesh->NumNodes() : 0; }

// Needs Mesh first. Nodes on frozen, loaded and restrained faces are gathered as node ids, and
// each tetrahedron is flagged by its nodes.
kestrum::Result<std::vector<OptConceptElement>> Design::Elements() const {
  const Parts& p = *parts_;
  std::set<long> frozenNodes;
  std::string why;
  for (const std::string& faces : p.description->frozenFaces) {
    const std::vector<int> selected = Select(faces, p.geometry, why);
    if (selected.empty()) return ProblemAt(*p.description, "freeze " + faces + ": " + why);
    for (int face : selected) {
      std::vector<CaeNode*> nodes;
      p.mesh->NodesOnShape(CaeTopoRef::kFace, face, nodes);
      for (CaeNode* n : nodes) frozenNodes.insert(n->Id());
    }
  }
  // The nodes loads and restraints act on: BESO keeps their elements and a path between them.
  std::set<long> loadedNodes, restrainedNodes;
  for (const auto& [c, faces] : p.selected) {
    const bool loads = c->kind == "force" || c->kind == "pressure";
    const bool holds = c->kind == "restrain" || c->kind == "displacement";
    if (!loads && !holds) continue;
    for (int face : faces) {
      std::vector<CaeNode*> nodes;
      p.mesh->NodesOnShape(CaeTopoRef::kFace, face, nodes);
      for (CaeNode* n : nodes) (loads ? loadedNodes : restrainedNodes).insert(n->Id());
    }
  }
  std::vector<OptConceptElement> out;
  CaeList<CaeElem> elements;
  p.mesh->Elements(elements);
  for (CaeElem* e : elements) {
    // Elements with fewer than four nodes are skipped. The rest contribute their first four nodes
    // as corners.
    if (e->NumNodes() < 4) continue;
    OptConceptElement element;
    element.id = e->Id();
    for (int k = 0; k < 4; ++k) {
      const long node = e->Node(k)->Id();
      element.corners.push_back(node);
      // An element counts as loaded or restrained when any of its corners is on such a face.
      element.loaded = element.loaded || loadedNodes.count(node) > 0;
      element.restrained = element.restrained || restrainedNodes.count(node) > 0;
    }
    // The corners of a tetrahedron (a quadratic one lists them first).
    element.centroid =
        (e->Node(0)->Coordinate() + e->Node(1)->Coordinate() + e->Node(2)->Coordinate() + e->Node(3)->Coordinate()) *
        0.25;
    element.volume = OptElementVolume(*e);
    // Frozen uses every node, midside ones included, so a quadratic element touching a frozen face
    // only at an edge's midpoint is frozen too.
    for (int k = 0; k < e->NumNodes() && !element.frozen; ++k) element.frozen = frozenNodes.count(e->Node(k)->Id()) > 0;
    out.push_back(element);
  }
  return out;
}

void Design::SetMaterialGroups(std::vector<double> scales, std::unordered_map<long, int> groups) {
  parts_->mesh->SetMaterialGroups(std::move(scales), std::move(groups));
}

// Reads the job's results into a freshly named set. Every requested element must have a finite
// energy, or the read fails. Compliance is twice the sum: energies of 0.5 and 1.5 J give 4.
kestrum::Result<std::vector<double>> Design::ReadEnergies(AnlJob& job, const std::vector<long>& elements,
                                                          double& compliance) {
  Parts& p = *parts_;
  const CaeString name = CaeString::Format("Design %d", ++p.jobs);
  FerResultSet* set = nullptr;
  auto make = [&] { return set = p.model->model.NewResultSet(name); };
  const kestrum::Status read = FrdReader::Read(job.ResultsFile().Str(), p.model->model.Type(), job.UnitSystem(), make);
  if (!read) return ProblemAt(*p.description, read.problem().Describe());
  FerResult* energy = set->FindResult(FerQtyElementEnergy);
  if (!energy) return ProblemAt(*p.description, "the results have no element strain energies");
  std::vector<double> energies;
  compliance = 0.0;
  for (long id : elements) {
    double value = 0.0;
    if (!energy->ElementValue(0, id, 0, value) || !std::isfinite(value))
      return ProblemAt(*p.description, "no strain energy for element " + std::to_string(id));
    energies.push_back(value);
    compliance += 2.0 * value;
  }
  // Removed once read, so one design's model does not keep each cycle's results.
  p.model->model.DeleteResultSet(name);
  return energies;
}

namespace {

// Vertex points in TopExp order. AxisWiseMove pairs two shapes' vertices by this order.
std::vector<gp_Pnt> Vertices(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(shape, TopAbs_VERTEX, map);
  std::vector<gp_Pnt> points;
  for (int i = 1; i <= map.Extent(); ++i) points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(map(i))));
  return points;
}

// The axis-wise map x' = to.min + (x - from.min) * scale that takes one box onto the other.
struct AxisMap {
  double from[3] = {0, 0, 0};
  double to[3] = {0, 0, 0};
  double scale[3] = {1, 1, 1};
  // Maps each coordinate on its own axis. With from 0, to 0 and scale 1.2, x = 0.05 goes to 0.06.
  gp_Pnt Apply(const gp_Pnt& p) const {
    return gp_Pnt(to[0] + (p.X() - from[0]) * scale[0], to[1] + (p.Y() - from[1]) * scale[1],
                  to[2] + (p.Z() - from[2]) * scale[2]);
  }
};

AxisMap MapBetween(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  Bnd_Box boxA, boxB;
  BRepBndLib::AddOptimal(a, boxA, false, false);
  BRepBndLib::AddOptimal(b, boxB, false, false);
  double a0[3], a1[3], b0[3], b1[3];
  boxA.Get(a0[0], a0[1], a0[2], a1[0], a1[1], a1[2]);
  boxB.Get(b0[0], b0[1], b0[2], b1[0], b1[1], b1[2]);
  AxisMap map;
  for (int k = 0; k < 3; ++k) {
    map.from[k] = a0[k];
    map.to[k] = b0[k];
    // An axis of zero extent in a keeps scale 1, so the map never divides by zero.
    map.scale[k] = a1[k] > a0[k] ? (b1[k] - b0[k]) / (a1[k] - a0[k]) : 1.0;
  }
  return map;
}

}  // namespace

namespace {

// Whether `b` is `a` moved axis by axis: every vertex where the map between their boxes takes it.
bool AxisWiseMove(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  // The shapes must have the same number of vertices, paired in order. The i-th vertex of a must
  // land on the i-th of b.
  const std::vector<gp_Pnt> from = Vertices(a), to = Vertices(b);
  if (from.size() != to.size() || from.empty()) return false;
  const AxisMap map = MapBetween(a, b);
  // The tolerance is relative to b's size: a 0.2 m diagonal allows 2e-10 m.
  const double tolerance = 1e-9 * Diagonal(b);
  for (std::size_t i = 0; i < from.size(); ++i)
    if (map.Apply(from[i]).Distance(to[i]) > tolerance) return false;
  return true;
}

}  // namespace

// Gives this design's node positions moved onto other's solid. A pure axis-wise stretch is mapped
// node by node. Any other change goes to AmgCarryMesh, matched by persistent names when both
// designs are parts. An error result is a refusal, and the caller then meshes other on its own.
kestrum::Result<std::vector<CaeVector>> Design::Carry(const Design& other) const {
  const Parts& p = *parts_;
  if (!p.mesh) return ProblemAt(*p.description, "the design has no mesh");
  const TopoDS_Shape& a = p.geometry.Shape();
  const TopoDS_Shape& b = other.parts_->geometry.Shape();
  if (!AxisWiseMove(a, b)) {
    // A part's faces, edges and vertices are found again by their persistent names.
    if (!p.geometry.HasPart() || !other.parts_->geometry.HasPart()) return AmgCarryMesh(*p.mesh, a, b);
    AmgShapeMatch match;
    for (int kind = 0; kind < 3; ++kind)
      match.index[kind] = other.parts_->geometry.IndexesOf(kind, p.geometry.SubShapeNames(kind));
    return AmgCarryMesh(*p.mesh, a, b, &match);
  }
  const AxisMap map = MapBetween(a, b);
  std::vector<CaeVector> positions;
  CaeList<CaeNode> nodes;
  p.mesh->Nodes(nodes);
  // One position per node, in the order Nodes lists them.
  for (CaeNode* node : nodes) {
    const CaeVector& c = node->Coordinate();
    const gp_Pnt q = map.Apply(gp_Pnt(c.X(), c.Y(), c.Z()));
    positions.emplace_back(q.X(), q.Y(), q.Z());
  }
  return positions;
}

// Writes the deck into its own folder and submits it. With positions, the nodes sit at the carried
// places while the deck is written, so the solve is of the other solid, while this design's mesh
// keeps its own places.
kestrum::Result<AnlJob*> Design::Start(const std::filesystem::path& folder, int threads,
                                       const std::vector<CaeVector>* positions) {
  Parts& p = *parts_;
  const Description& description = *p.description;
  if (!p.mesh) return ProblemAt(description, "the design has no mesh");
  // Carried nodes: moved for the deck, put back after it.
  std::optional<AmgCarriedNodes> carried;
  if (positions) carried.emplace(*p.mesh, *positions);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  p.model->model.SetJobThreads(threads);
  CaeString message;
  AnlJob* job = p.model->model.SubmitAnalysis(p.writer.get(), CaeString((folder / "design.inp").string()), nullptr, 0,
                                              message, AnlCodeSolve);
  // The nodes are put back before the job is checked, so a failed submission leaves the mesh
  // unchanged too.
  carried.reset();
  if (!job) return ProblemAt(description, "the deck could not be written: " + std::string(message.Str()));
  return job;
}

// Reads on this design's model because the mesh is this design's. Volume and mass come from shape,
// which for a carried step is the step's solid, not this one. Each constraint is the extreme over
// the nodes of its faces on this mesh.
kestrum::Result<DesignResponses> Design::Read(AnlJob& job, const Design& shape, bool keep) {
  Parts& p = *parts_;
  const Description& description = *p.description;
  const CaeString name = CaeString::Format("Design %d", ++p.jobs);
  FerResultSet* set = nullptr;
  auto make = [&] { return set = p.model->model.NewResultSet(name); };
  const kestrum::Status read = FrdReader::Read(job.ResultsFile().Str(), p.model->model.Type(), job.UnitSystem(), make);
  if (!read) return ProblemAt(description, read.problem().Describe());
  DesignResponses r;
  GProp_GProps volume;
  BRepGProp::VolumeProperties(shape.parts_->geometry.Shape(), volume);
  r.volume = std::fabs(volume.Mass());
  // Mass is density (the third material value) times volume: 7850 kg/m³ × 1e-4 m³ is 0.785 kg.
  r.mass = description.material[2] * r.volume;
  FerResult* stress = set->FindResult(FerQtyStress);
  FerResult* displacement = set->FindResult(FerQtyDisplacement);
  for (std::size_t j = 0; j < description.designConstraints.size(); ++j) {
    const bool isStress = description.designConstraints[j].response == "stress";
    FerResult* result = isStress ? stress : displacement;
    // Stress constraints read component 0 of the stress result, and displacement constraints read
    // component 3 of the displacement result.
    const int component = isStress ? 0 : 3;
    if (!result) return ProblemAt(description, "the results have no " + description.designConstraints[j].response);
    std::vector<long> ids;
    for (int face : p.constraintFaces[j]) {
      std::vector<CaeNode*> nodes;
      p.mesh->NodesOnShape(CaeTopoRef::kFace, face, nodes);
      for (CaeNode* node : nodes) ids.push_back(node->Id());
    }
    double largest = 0.0;
    if (!OptNodeExtreme(*result, 0, component, ids, true, largest))
      return ProblemAt(description, "no result at the faces of the constraint", description.designConstraints[j].line);
    r.constraints.push_back(largest);
  }
  p.model->model.DeleteResultSet(name);
  // A job whose files are not kept is cleaned up here, and only after a successful read.
  if (!keep) job.CleanUp();
  return r;
}

std::string WaitForAll(const std::vector<AnlJob*>& jobs) {
  // An empty string means every job finished. Otherwise the message quotes the failed job's log,
  // the first such job that OptWaitForJobs returns.
  if (AnlJob* job = OptWaitForJobs(jobs))
    return "the solver failed: " + LastLogLine(job->ErrorFile().Str()) + " (see " + job->ErrorFile().Str() + ")";
  return {};
}

}  // namespace study
