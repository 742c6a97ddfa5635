/*
 * Builds a summary report of the displayed finite-element results and writes it as HTML or plain
 * text. Build gathers styled text lines from the current analysis control, model and displayed
 * result set: header fields, contents, environment, model, materials, conditions, meshes and the
 * details of each requested quantity. Render then turns those lines into markup or text. Result
 * pictures saved during Build are kept in pictures_ with the index of the line they follow, and
 * Render places them after that line. AddTitleLine and GetPicturePath do nothing here, while
 * CaeFerReport overrides PartName, BuildEnvSection and AddEnvTOC.
 */
#include "fea/FerReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

#include "amg/CaeArray.h"
#include "amg/CaeAtomicFile.h"
#include "amg/CaeAttrib.h"
#include "amg/CaeCoordSys.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTopoRef.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/CaeFunc.h"
#include "fea/FeaMessages.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "results/UnitText.h"

namespace {

// Render treats a line as a heading once any of its texts reaches this size; the report title uses
// 3.
constexpr int kHeading = 2;

CaeTextLine Line(const CaeString& text, int size = 1) {
  CaeTextLine line;
  line.Add(CaeText(text, size));
  return line;
}

// An empty value adds no line, so unset fields leave no bare "Label:".
void Labelled(std::vector<CaeTextLine>& lines, const char* label, const CaeString& value) {
  if (!value.IsEmpty()) lines.push_back(Line(CaeString(label) + ": " + value));
}

// A restraint's components as its sheet names them in its axes (null: a component those axes do
// not hold), and the words naming the axes after them.
struct HeldNames {
  // Indexed like FreeComponents: three translations, then three rotations.
  std::array<const char*, 6> components;
  const char* axes;
};

// The axes' kind picks the names. Null axes or an identity transform give the global names, and
// any other transform the local ones. For example, cylindrical axes holding components 1 and 2
// give "fixed theta z in cylindrical axes".
const HeldNames& HeldNamesOf(const CaeCoordSys* axes) {
  static const HeldNames kGlobal{{"X", "Y", "Z", "RX", "RY", "RZ"}, ""};
  static const HeldNames kLocal{{"x", "y", "z", "rx", "ry", "rz"}, " in local axes"};
  static const HeldNames kCylindrical{{"r", "theta", "z", "rr", "rtheta", "rz"}, " in cylindrical axes"};
  static const HeldNames kSpherical{{"r", "theta", "phi", "rr", "rtheta", "rphi"}, " in spherical axes"};
  // Face axes hold the normal alone, their third component.
  static const HeldNames kFace{{nullptr, nullptr, "normal", nullptr, nullptr, nullptr}, ""};
  const std::string kind = axes ? axes->KindName() : "";
  if (kind == "face") return kFace;
  if (kind == "cylindric") return kCylindrical;
  if (kind == "spheric") return kSpherical;
  return axes && !axes->GetTransform().IsIdentity() ? kLocal : kGlobal;
}

// The directions a restraint holds, named in its own axes: "fixed X Y Z" in the global axes,
// "fixed normal" in a face's, "fixed theta z in cylindrical axes". A pin holds its cylindrical
// face radially and axially about the face's own axis.
CaeString HeldDirections(const AttBaseLbc& c) {
  const CaeCoordSys* axes = c.CoordSys();
  // A pin without axes, or with face axes, gets its fixed wording whatever its free components
  // say.
  if (static_cast<AttCode>(c.Type()) == AttCode::PinnedRestraint && (!axes || std::string(axes->KindName()) == "face"))
    return CaeString("fixed r z about the face's axis, free to turn");
  const HeldNames& names = HeldNamesOf(axes);
  CaeString text;
  // A held component with no name in these axes is left out, so face axes can only ever list
  // "normal".
  for (int i = 0; i < 6; ++i)
    if (!c.FreeComponents()[i] && names.components[static_cast<std::size_t>(i)])
      text += CaeString(text.IsEmpty() ? "fixed " : " ") + names.components[static_cast<std::size_t>(i)];
  // When nothing was named, including when only nameless components are held, the text is "all
  // free".
  return text.IsEmpty() ? CaeString("all free") : text + names.axes;
}

// Used for both element text and quoted attribute values, so the double quote is escaped too.
CaeString Escaped(const CaeString& text) {
  CaeString out;
  for (char c : text.Str()) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

CaeString HtmlText(const CaeText& t) {
  CaeString style;
  if (!t.Color().IsEmpty()) style += CaeString("color:") + t.Color() + ";";
  if (!t.Background().IsEmpty()) style += CaeString("background-color:") + t.Background() + ";";
  // Size 2 gives 150% and size 3 gives 200%; size 1 or less adds no font size.
  if (t.Size() > 1) style += CaeString::Format("font-size:%d%%;", 100 + 50 * (t.Size() - 1));
  // Text with no style is emitted bare, without a span.
  if (style.IsEmpty()) return Escaped(t.Text());
  return CaeString("<span style=\"") + style + "\">" + Escaped(t.Text()) + "</span>";
}

// A results picture: after which line, the file beside the report and its alternative text.
struct PictureAt {
  std::size_t afterLine;
  std::string file, alt;
};

// Plain text names the file and its alternative text on a line of its own.
std::string Image(const std::string& file, const std::string& alt, bool html) {
  if (!html) return "Picture: " + file + " (" + alt + ")\n";
  return "<p><img src=\"" + Escaped(CaeString(file)).Str() + "\" alt=\"" + Escaped(CaeString(alt)).Str() + "\"></p>\n";
}

std::string Render(const std::vector<CaeTextLine>& lines, const CaeString& title, const CaeString& picture,
                   const std::vector<PictureAt>& pictures, int format) {
  std::string out;
  const bool html = format == FerReport::kHtml;
  if (html) {
    // A report without a title still gets a document title.
    const CaeString shown = title.IsEmpty() ? CaeString("Summary report") : title;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escaped(shown).Str() +
           "</title>\n</head>\n<body>\n";
  }
  // The product picture comes before every line.
  if (!picture.IsEmpty()) out += Image(picture.Str(), "Product picture", html);
  // Emits each recorded picture whose afterLine equals this line's index, in recording order.
  auto picturesAfter = [&](std::size_t line) {
    for (const PictureAt& p : pictures)
      if (p.afterLine == line) out += Image(p.file, p.alt, html);
  };
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const CaeTextLine& line = lines[index];
    std::string text;
    bool heading = false;
    for (int i = 0; i < line.Count(); ++i) {
      if (i > 0) text += " ";
      text += html ? HtmlText(line.At(i)).Str() : line.At(i).Text().Str();
      // One large text is enough to make the whole line a heading.
      heading = heading || line.At(i).Size() >= kHeading;
    }
    if (html)
      out += (heading ? "<h2>" : "<p>") + text + (heading ? "</h2>\n" : "</p>\n");
    else
      out += (heading ? "\n" : "") + text + "\n";
    picturesAfter(index);
  }
  if (html) out += "</body>\n</html>\n";
  return out;
}

AnlModel* CurrentModel() {
  AnlControl* control = AnlControl::GetCurrent();
  return control ? control->CurrentAnlModel() : nullptr;
}

// An unknown kind gives an empty name.
const char* KindName(int kind) {
  switch (kind) {
    case CaeTopoRef::kVertex: return "vertex";
    case CaeTopoRef::kEdge: return "edge";
    case CaeTopoRef::kFace: return "face";
    case CaeTopoRef::kBody: return "body";
    default: return "";
  }
}

// A picture's file name part for a quantity: letters and digits, the rest as "_".
std::string FilePart(const std::string& name) {
  // For example "Von Mises" becomes "Von_Mises"; an empty name becomes "result".
  std::string part;
  for (char c : name) part += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return part.empty() ? std::string("result") : part;
}

// The report links its pictures by names relative to itself, so that it can be moved or sent with
// them: a picture from elsewhere (the product picture in the shipped data) is copied beside the
// report; when it cannot be, the link is its path relative to the report's folder.
CaeString PictureBesideReport(const std::string& picture, const std::string& report) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::absolute(fs::path(report), error).parent_path();
  const fs::path source = fs::absolute(fs::path(picture), error);
  // If the source cannot be made absolute, the picture is linked by its path as given.
  if (error) return CaeString(picture);
  const fs::path beside = folder / source.filename();
  // A picture that is already the file beside the report is linked by its bare name, with no copy.
  if (fs::equivalent(source, beside, error)) return CaeString(source.filename().string());
  std::ifstream in(source, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string written;
  // The source is read whole and written atomically beside the report; a failed read or write
  // falls through to the relative link.
  if (in && CaeFile::WriteAtomically(beside, bytes.str(), written)) return CaeString(source.filename().string());
  // For example, a report in /a/r and a picture at /a/img/p.png give "../img/p.png", always with
  // forward slashes.
  return CaeString(source.lexically_proximate(folder).generic_string());
}

// Each step may be missing; any gap gives null, which the sections take as no results displayed.
const FerResultSet* DisplayedSet() {
  FerState* state = FerState::GetState();
  CaeFerInterface* ferInterface = state ? state->GetInterface() : nullptr;
  return ferInterface ? ferInterface->GetResultSet() : nullptr;
}

}  // namespace

FerReport::FerReport(const CaeString& title, const CaeString& engineer, const CaeString& company,
                     const CaeString& client, const CaeString& notes)
    : title_(title), engineer_(engineer), company_(company), client_(client), notes_(notes) {}

// A repeated request is ignored; the first-request order is the order of the result sections.
void FerReport::ShowDetails(int quantityType) {
  if (std::find(details_.begin(), details_.end(), quantityType) == details_.end()) details_.push_back(quantityType);
}

// These hooks add nothing here; a derived report fills the ones it needs.
void FerReport::AddTitleLine(CaeTextLine&) {}

void FerReport::GetPicturePath(CaeString&) {}

CaeString FerReport::PartName() { return CaeString(); }

void FerReport::BuildEnvSection(std::vector<CaeTextLine>&) {}

void FerReport::AddEnvTOC(std::vector<CaeString>&) {}

CaeString FerReport::GetMsg(unsigned code) { return CaeMsgTxt::GetMessage(code); }

CaeString FerReport::GetUnitString(CaeUnitType type) { return fea_detail::UnitTypeText(type); }

CaeString FerReport::GetUnitString(const FerResult& result) { return GetUnitString(result.UnitType()); }

// Six significant digits: 1234567 prints as 1.23457e+06.
CaeString FerReport::GetOutputStringForValue(double value) { return CaeString::Format("%.6g", value); }

CaeString FerReport::GetOutputStringForValue(double value, CaeUnitType type) {
  // The value is converted from native to host units before formatting.
  return GetOutputStringForValue(CaeUnit::NativeToHost(type, value));
}

void FerReport::BuildModelSection(std::vector<CaeTextLine>& lines, const FerResultSet* set) {
  lines.push_back(Line(CaeString("Model"), kHeading));
  // Without a set, this section is only its heading and this notice.
  if (!set) {
    lines.push_back(Line(CaeString("No results are displayed.")));
    return;
  }
  if (AnlModel* model = CurrentModel()) Labelled(lines, "Simulation model", model->Name());
  Labelled(lines, "Result set", set->Name());
  Labelled(lines, "Analysis", set->AnalTypeName());
  for (int i = 0; i < set->NumSubSets(); ++i) lines.push_back(Line(SubSetLabel(*set, i)));
}

CaeString FerReport::SubSetLabel(const FerResultSet& set, int subset) {
  // With no subset name, subset index 0 and value 5, the label reads "Subset 1: 5" followed by the
  // unit if there is one; a missing subset shows 0.
  const CaeString name = set.SubSetName().IsEmpty() ? CaeString("Subset") : set.SubSetName();
  const FerResultSubSet* sub = set.GetSubSet(subset);
  const CaeString unit = GetUnitString(set.SubSetUnits());
  return CaeString::Format("%s %d: ", name.Text(), subset + 1) +
         GetOutputStringForValue(sub ? sub->GetValue() : 0.0, set.SubSetUnits()) +
         (unit.IsEmpty() ? CaeString() : CaeString(" ") + unit);
}

void FerReport::MaterialSection(std::vector<CaeTextLine>& lines) {
  AnlModel* model = CurrentModel();
  if (!model) return;
  lines.push_back(Line(CaeString("Materials"), kHeading));
  // One unit per property column, in the order GetProp fills its values; column 3 has no unit.
  static const CaeUnitType kUnits[CaeMaterial::kPropCount] = {
      CaeUtDensity, CaeUtStress,       CaeUtStress,    CaeUtNone,         CaeUtStress,
      CaeUtStress,  CaeUtConductivity, CaeUtExpansion, CaeUtSpecificHeat,
  };
  bool any = false;
  for (int i = 0; i < model->NumSubModels(); ++i) {
    AnlSubModel* sub = model->GetSubModel(i);
    if (!sub || sub->IsMarkedAsErased()) continue;
    const CaeMaterial* material = sub->GetMaterial();
    // Unnamed bodies are numbered by their model index plus one, so the numbers skip erased
    // bodies.
    const CaeString body = sub->Name().IsEmpty() ? CaeString::Format("Body %d", i + 1) : sub->Name();
    if (!material) {
      lines.push_back(Line(body + ": no material"));
      continue;
    }
    // A body without a material still gets a line; the closing notice appears only when no body
    // had one.
    any = true;
    lines.push_back(Line(body + ": " + material->Name()));
    CaeArray<double> temperatures;
    material->GetTemps(temperatures);
    for (int row = 0; row < temperatures.Count(); ++row) {
      double values[CaeMaterial::kPropCount];
      // A temperature whose properties cannot be read gets no row.
      if (!material->GetProp(temperatures[row], values)) continue;
      CaeString text = CaeString("At ") + WithUnit(temperatures[row], CaeUtTemperature) + ":";
      for (int prop = 0; prop < CaeMaterial::kPropCount; ++prop)
        text += CaeString(prop ? ", " : " ") + CaeMaterial::PropName(prop) + " " + WithUnit(values[prop], kUnits[prop]);
      lines.push_back(Line(text));
    }
  }
  if (!any) lines.push_back(Line(CaeString("No material is assigned.")));
}

CaeString FerReport::WithUnit(double value, CaeUnitType type) {
  // CaeUtNone values are formatted unconverted and without a unit.
  const CaeString unit = type == CaeUtNone ? CaeString() : GetUnitString(type);
  const CaeString shown = type == CaeUtNone ? GetOutputStringForValue(value) : GetOutputStringForValue(value, type);
  return unit.IsEmpty() ? shown : shown + " " + unit;
}

AnlSolvedConditions FerReport::ConditionLines() {
  AnlSolvedConditions lines;
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return lines;
  // Each live condition gives one line, for example "Load set S1, F1: <code name> <value> on face
  // 12".
  auto list = [&](AttLbcCase* set, const char* kind) {
    for (AttBaseLbc* c = set->FirstLbc(); c; c = set->NextLbc()) {
      if (c->IsMarkedAsErased()) continue;
      CaeString text = CaeString(kind) + " " + set->Name() + ", " + c->Name() + ": " +
                       CaeString(std::string(AttCodeName(c->Type())).c_str()) + " " + ConditionValue(*c);
      if (auto* attribute = dynamic_cast<CaeAttrib*>(c); attribute && attribute->GetTopoRef()) {
        const CaeTopoRef* ref = attribute->GetTopoRef();
        const CaeString label = ref->Label();
        // A labelled topology is named by its label, an unlabelled one by its kind and id.
        text += label.IsEmpty() ? CaeString::Format(" on %s %ld", KindName(ref->Kind()), ref->Id())
                                : CaeString(" on ") + KindName(ref->Kind()) + " " + label;
      }
      lines.push_back(text.Str());
    }
  };
  for (AttLbcCase* set = control->FirstLoadCase(); set; set = control->NextLoadCase())
    if (!set->IsMarkedAsErased()) list(set, "Load set");
  for (AttLbcCase* set = control->FirstRestraintCase(); set; set = control->NextRestraintCase())
    if (!set->IsMarkedAsErased()) list(set, "Restraint set");
  return lines;
}

// The conditions the displayed set was solved with; the model's current ones when no set is shown.
// A set that did not keep its solve's conditions says so before listing the current ones, which
// may have changed since the solve.
void FerReport::ConditionSection(std::vector<CaeTextLine>& lines, const FerResultSet* set) {
  // Without an analysis control there is no section at all, not even its heading.
  if (!AnlControl::GetCurrent()) return;
  lines.push_back(Line(CaeString("Loads, restraints and thermal conditions"), kHeading));
  const AnlSolvedConditions* solved = set ? set->SolvedConditions() : nullptr;
  // A set that solved without recording its conditions gets the notice, then the current
  // conditions.
  if (set && !solved) lines.push_back(Line(CaeString(kConditionsNotRecorded)));
  const AnlSolvedConditions listed = solved ? *solved : ConditionLines();
  for (const std::string& text : listed) lines.push_back(Line(CaeString(text)));
  // Listing nothing still prints "none".
  if (listed.empty()) lines.push_back(Line(CaeString("none")));
}

// first must not be null; next returns the following rows until null. Values and temperatures are
// ranged separately, so each end can come from a different row: rows (10 at 20, 15 at 80) give "10
// to 15 over 20 to 80", with units.
template <class Next>
CaeString FerReport::TableRange(AttTableTempValue* first, Next next, CaeUnitType type) {
  double lowValue = first->Value(), highValue = lowValue;
  double lowTemperature = first->Temp(), highTemperature = lowTemperature;
  for (AttTableTempValue* row = next(); row; row = next()) {
    lowValue = std::min(lowValue, row->Value());
    highValue = std::max(highValue, row->Value());
    lowTemperature = std::min(lowTemperature, row->Temp());
    highTemperature = std::max(highTemperature, row->Temp());
  }
  const auto range = [&](double low, double high, CaeUnitType unit) {
    // A range with equal ends collapses to one value.
    if (low == high) return WithUnit(low, unit);
    if (unit == CaeUtNone) return GetOutputStringForValue(low) + " to " + GetOutputStringForValue(high);
    const CaeString name = GetUnitString(unit);
    const CaeString shown = GetOutputStringForValue(low, unit) + " to " + GetOutputStringForValue(high, unit);
    return name.IsEmpty() ? shown : shown + " " + name;
  };
  return range(lowValue, highValue, type) + " over " + range(lowTemperature, highTemperature, CaeUtTemperature);
}

CaeString FerReport::ConditionValue(AttBaseLbc& c) {
  const AttLbcDescript* descriptor = c.Descriptor();
  const CaeUnitType unit = descriptor ? descriptor->Dimension() : CaeUtNone;
  // A value given by a temperature table is that table; the constant beside it is not used.
  if (auto* convection = dynamic_cast<AttLbcConv*>(&c)) {
    // A constant value, or a table with no first row, falls back to the scalar coefficient.
    AttTableTempValue* first = convection->Constant() ? nullptr : convection->FirstFilmValue();
    const CaeString film = first ? TableRange(
                                       first, [convection] { return convection->NextFilmValue(); }, unit)
                                 : WithUnit(convection->FilmCoef(), unit);
    return CaeString("film coefficient ") + film + ", ambient " + WithUnit(convection->AmbientTemp(), CaeUtTemperature);
  }
  if (auto* generation = dynamic_cast<AttLbcHgen*>(&c)) {
    AttTableTempValue* first = generation->Constant() ? nullptr : generation->FirstHGenValue();
    return first ? TableRange(
                       first, [generation] { return generation->NextHGenValue(); }, unit)
                 : WithUnit(generation->HeatGeneration(), unit);
  }
  if (auto* temperature = dynamic_cast<AttModelTemp*>(&c)) {
    const CaeString reference = CaeString(", reference ") + WithUnit(temperature->RefTemp(), CaeUtTemperature);
    if (temperature->NumFlbcs() == 0)
      return CaeString("model ") + WithUnit(temperature->ModelTemp(), CaeUtTemperature) + reference;
    // Based on results: the deck gives each node its value of the heat results, not the model's.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (AttFlbc* value = temperature->FirstFlbc(); value; value = temperature->NextFlbc()) {
      low = std::min(low, value->Value()[0]);
      high = std::max(high, value->Value()[0]);
    }
    const CaeString range = low == high ? WithUnit(low, CaeUtTemperature)
                                        : WithUnit(low, CaeUtTemperature) + " to " + WithUnit(high, CaeUtTemperature);
    const CaeString source = temperature->Source().IsEmpty() ? CaeString() : CaeString(" ") + temperature->Source();
    return CaeString("from the heat results") + source + CaeString::Format(" at %d nodes, ", temperature->NumFlbcs()) +
           range + reference;
  }
  // A fixed temperature is the first local component, evaluated at the origin.
  if (IsFixedTemperature(static_cast<AttCode>(c.Type())))
    return WithUnit(c.EvaluateVecAtPointLocal(CaeVector())[0], CaeUtTemperature);
  // Conditions whose descriptor has kind 1 are described by the directions they hold, not by a
  // value.
  if (descriptor && descriptor->kind == 1) return HeldDirections(c);
  if (static_cast<AttCode>(c.Type()) == AttCode::Pressure) return WithUnit(c.PressureAt(CaeVector()), unit);
  if (static_cast<AttCode>(c.Type()) == AttCode::Spin) {
    // A spin turns about the axis through its axes' origin, in global components like that point.
    const CaeVector origin = c.CoordSys() ? c.CoordSys()->GetTransform().TranslationVector() : CaeVector();
    return VectorText(c.EvaluateVecAtPoint(CaeVector()), unit) + " about the axis through " +
           VectorText(origin, CaeUtLength);
  }
  const CaeVector value = c.EvaluateVecAtPointLocal(CaeVector());
  // With valueKind 1 only the first component is shown, as a scalar.
  if (descriptor && descriptor->valueKind == 1) return WithUnit(value[0], unit);
  return VectorText(value, unit);
}

CaeString FerReport::VectorText(const CaeVector& value, CaeUnitType unit) {
  // The unit is written once, after the closing parenthesis.
  const CaeString u = unit == CaeUtNone ? CaeString() : CaeString(" ") + GetUnitString(unit);
  return CaeString("(") + GetOutputStringForValue(value[0], unit) + ", " + GetOutputStringForValue(value[1], unit) +
         ", " + GetOutputStringForValue(value[2], unit) + ")" + u;
}

void FerReport::MeshSection(std::vector<CaeTextLine>& lines, const FerResultSet* set) {
  lines.push_back(Line(CaeString("Meshes"), kHeading));
  // Counts the model's meshed bodies and the results mesh, so that "none" appears only when
  // neither exists.
  int count = 0;
  if (AnlModel* model = CurrentModel()) {
    for (int i = 0; i < model->NumSubModels(); ++i) {
      AnlSubModel* sub = model->GetSubModel(i);
      // Erased or unmeshed sub-models are skipped and not counted.
      AmgMesh* mesh = sub && !sub->IsMarkedAsErased() ? sub->Mesh() : nullptr;
      if (!mesh) continue;
      ++count;
      const CaeString body = sub->Name().IsEmpty() ? CaeString::Format("Body %d", i + 1) : sub->Name();
      lines.push_back(
          Line(CaeString::Format("%s: %d nodes, %d elements", body.Text(), mesh->NumNodes(), mesh->NumElements())));
    }
  }
  if (set && set->Mesh()) {
    ++count;
    lines.push_back(Line(
        CaeString::Format("Results mesh: %d nodes, %d elements", set->Mesh()->NumNodes(), set->Mesh()->NumElements())));
  }
  if (count == 0) lines.push_back(Line(CaeString("none")));
  if (set)
    for (const std::string& warning : FerMeshingErrorWarnings(*set)) lines.push_back(Line(CaeString(warning)));
}

void FerReport::ComponentRanges(std::vector<CaeTextLine>& lines, const FerResultSet& set, const FerResult& result,
                                int subset, CaeUnitType unit) {
  // A subset past the result's nodal subsets has nothing to range.
  if (subset >= result.NumNodalSubsets()) {
    lines.push_back(Line(CaeString("No values.")));
    return;
  }
  const std::vector<long>& ids = result.NodeIds(subset);
  const std::vector<double>& values = result.NodeValues(subset);
  const int components = result.NumComponents();
  const FerMesh* mesh = set.Mesh();
  // The node of the result's row `row` and where it is: results usually list the nodes in the
  // mesh's order, so the mesh is searched only when the row's place holds another node.
  auto place = [&](std::size_t row) {
    const long node = ids[row];
    if (mesh) {
      const std::vector<long>& meshIds = mesh->nodeIds;
      const auto at = row < meshIds.size() && meshIds[row] == node ? meshIds.begin() + static_cast<std::ptrdiff_t>(row)
                                                                   : std::find(meshIds.begin(), meshIds.end(), node);
      if (at != meshIds.end()) {
        const double* p = &mesh->coordinates[static_cast<std::size_t>(at - meshIds.begin()) * 3];
        return CaeString::Format(" at node %ld (", node) + GetOutputStringForValue(p[0], CaeUtLength) + ", " +
               GetOutputStringForValue(p[1], CaeUtLength) + ", " + GetOutputStringForValue(p[2], CaeUtLength) + " " +
               GetUnitString(CaeUtLength) + ")";
      }
    }
    // With no mesh, or no mesh node of that id, only the id is shown.
    return CaeString::Format(" at node %ld", node);
  };
  // The rows of each component's first smallest and first largest finite value: the result keeps
  // them (a view of the values found them already).
  const FerResult::NodalExtremes& extremes = *result.NodeExtremes(subset);
  for (int c = 0; c < components; ++c) {
    const std::size_t low = extremes.lowRow[static_cast<std::size_t>(c)];
    const std::size_t high = extremes.highRow[static_cast<std::size_t>(c)];
    // A low row past the last row skips the component.
    if (low >= ids.size()) continue;
    // Values are stored row by row: with 4 components, row 2 and component 1 sit at index 2*4+1 =
    // 9.
    lines.push_back(Line(result.CompName(c) + ": minimum " + WithUnit(values[low * components + c], unit) + place(low) +
                         ", maximum " + WithUnit(values[high * components + c], unit) + place(high)));
  }
}

void FerReport::ReactionTotals(std::vector<CaeTextLine>& lines, const FerResultSet& set, int subset) {
  const std::vector<FerResultSet::RestraintReaction>& totals = set.ReactionTotals(subset);
  if (totals.empty()) return;
  // The magnitude is the Euclidean norm, for example (3, 4, 0) gives 5.
  auto vector = [&](const std::array<double, 3>& f) {
    return CaeString("(") + GetOutputStringForValue(f[0], CaeUtForce) + ", " +
           GetOutputStringForValue(f[1], CaeUtForce) + ", " + GetOutputStringForValue(f[2], CaeUtForce) + ") " +
           GetUnitString(CaeUtForce) + ", magnitude " +
           WithUnit(std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]), CaeUtForce);
  };
  lines.push_back(Line(CaeString("Total reaction of each restraint (x, y, z):")));
  // The sum over every restraint is printed after the restraints themselves.
  std::array<double, 3> sum{};
  for (const FerResultSet::RestraintReaction& total : totals) {
    for (std::size_t k = 0; k < 3; ++k) sum[k] += total.force[k];
    lines.push_back(Line(CaeString("Restraint ") + total.restraint + ": " + vector(total.force)));
  }
  lines.push_back(Line(CaeString("All restraints: ") + vector(sum)));
}

void FerReport::AddPicture(std::vector<CaeTextLine>& lines, const FerResult& result, const std::string& path) {
  FerDisplay* display = FerDisplay::GetCurrent();
  const std::filesystem::path report(path);
  // The picture is named after the report and the quantity: a report "out.html" and result
  // "Stress" give "out-Stress.png" in the report's folder.
  const std::string file = report.stem().string() + "-" + FilePart(result.Name().Str()) + ".png";
  // Vectors (displacements, heat flux, applied loads: what can be drawn as arrows) are shown by
  // their magnitude, the fourth component; an X component may be nothing but rounding noise.
  const bool magnitude = result.CanShowAsSymbol() != 0;
  // Component 8 is used when showing magnitude with more than three components, else 1; the alt
  // text names component 3 for 8 and component 0 otherwise.
  const int component = magnitude && result.NumComponents() > 3 ? 8 : 1;
  // A quantity that has no colours (the applied loads) is drawn as its symbols on the bare mesh.
  const bool symbols = !result.CanShowAsColors() && result.CanShowAsSymbol();
  const std::string alt = result.Name().Str() + " (" + result.CompName(component == 8 ? 3 : 0).Str() + ") " +
                          (symbols ? "symbols" : "contours");
  std::string error = "there is no results display";
  if (display) {
    FerDispSettings settings = display->Settings();
    FerColorSetting color = settings.GetColorSettings();
    color.SetResult(result.QuantityType());
    color.SetComponent(component);
    color.Visible(symbols ? 0 : 1);
    color.UseFactorOfSafety(0);
    color.SetRangeType(1);
    settings.SetColorSettings(color);
    if (symbols) {
      FerSymbolSetting symbol = settings.GetSymbolSettings();
      symbol.SetResult(result.QuantityType());
      symbol.SetComponent(component);
      symbol.Visible(1);
      settings.SetSymbolSettings(symbol);
    }
    if (display->SaveViewPicture(settings, (report.parent_path() / file).string(), error)) {
      // The picture is recorded after the last line so far, which ends the quantity's section, and
      // only when the save succeeded.
      pictures_.push_back({lines.size() - 1, file, alt});
      return;
    }
  }
  // On failure the reason is a line in the report; with no display it says there is none.
  lines.push_back(Line(CaeString("No picture: ") + CaeString(error)));
}

namespace {

// The factor of safety the results display colours the stress by, as a line: its smallest value
// over the nodes (of the von Mises stress, as the summary lists it) and what it is against. None
// when the display shows no factor of safety of the stress.
std::optional<CaeString> SafetyLine(const FerResult& stress, int subset) {
  FerDisplay* display = FerDisplay::GetCurrent();
  FerState* state = FerState::GetState();
  CaeFerInterface* view = state ? state->GetInterface() : nullptr;
  // Only the stress quantity qualifies, and only for a subset it has, with both a display and an
  // interface.
  if (!display || !view || stress.QuantityType() != FerQtyStress || subset >= stress.NumNodalSubsets())
    return std::nullopt;
  const FerDispSettings settings = display->Settings();
  const FerColorSetting color = settings.GetColorSettings();
  // The display must colour stress with a factor of safety switched on.
  if (color.FactorOfSafetyUsed() == FerSafetyOff || color.GetResult() != FerQtyStress) return std::nullopt;
  const FerAllowables bodies = view->AllowablesFor(settings);
  const FerSafetyBasis basis(color, bodies);
  const std::vector<long>& ids = stress.NodeIds(subset);
  const std::vector<double>& values = stress.NodeValues(subset);
  const auto components = static_cast<std::size_t>(stress.NumComponents());
  double minimum = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Each node's first stored component is tested against its node's allowable, and the smallest
    // factor is kept.
    const double factor = FerSafetyFactor(basis.AtNode(ids[i]), values[i * components]);
    if (factor < minimum) minimum = factor;
  }
  // A result with no nodes leaves the minimum infinite, shown as "none".
  const CaeString smallest = std::isfinite(minimum) ? CaeString::Format("%.6g", minimum) : CaeString("none");
  return CaeString("Factor of safety (von Mises): minimum ") + smallest + ", " + CaeString(basis.Text().c_str());
}

}  // namespace

void FerReport::DetailsSection(std::vector<CaeTextLine>& lines, const FerResultSet* set, const std::string& path) {
  if (details_.empty()) return;
  lines.push_back(Line(CaeString("Results"), kHeading));
  FerDisplay* display = FerDisplay::GetCurrent();
  // The display counts subsets from 1; this makes it 0-based, never below 0, and 0 without a
  // display.
  const int subset = display ? std::max(0, display->Settings().GetResultSubSet() - 1) : 0;
  for (int type : details_) {
    const FerResult* result = set ? set->FindResult(type) : nullptr;
    if (!result) {
      lines.push_back(Line(CaeString::Format("Quantity %d: no results of this quantity.", type)));
      continue;
    }
    // Clamped to the result's last subset: a requested 4 with 2 subsets shows 1, and a result with
    // none gets 0.
    const int shown = std::min(subset, std::max(0, result->NumNodalSubsets() - 1));
    // A mode shape is scaled by the solver (to unit modal mass, or a largest value of 1 for a
    // buckled shape), and so are the stresses it makes: no displacement and no stress the part
    // takes, they have no unit, and they are of one mode.
    const bool ofMode = set->IsModal() && FerScalesWithModeShape(result->QuantityType());
    CaeString text = result->Name();
    if (ofMode) {
      text = CaeString(FerModeQuantityName(result->QuantityType()).c_str()) + " of " + SubSetLabel(*set, shown);
    } else if (const CaeString unit = GetUnitString(*result); !unit.IsEmpty()) {
      text += CaeString(" (") + unit + ")";
    }
    lines.push_back(Line(text));
    // Mode-scaled values are ranged without a unit.
    ComponentRanges(lines, *set, *result, shown, ofMode ? CaeUtNone : result->UnitType());
    if (const std::optional<CaeString> safety = SafetyLine(*result, shown)) lines.push_back(Line(*safety));
    if (result->QuantityType() == FerQtyReactionForce) ReactionTotals(lines, *set, shown);
    // Every quantity's section ends with its picture or the reason it has none.
    AddPicture(lines, *result, path);
  }
}

std::vector<CaeTextLine> FerReport::Build(const std::string& path) {
  // Clearing first stops a repeated Build from keeping the pictures of an earlier one.
  pictures_.clear();
  std::vector<CaeTextLine> lines;
  CaeTextLine titleLine;
  AddTitleLine(titleLine);
  if (titleLine.Count() > 0) lines.push_back(titleLine);
  // Size 3 makes the title a heading at 200%.
  if (!title_.IsEmpty()) lines.push_back(Line(title_, 3));
  Labelled(lines, "Engineer", engineer_);
  Labelled(lines, "Company", company_);
  Labelled(lines, "Client", client_);
  Labelled(lines, "Notes", notes_);
  std::vector<CaeString> contents;
  AddEnvTOC(contents);
  contents.push_back(CaeString("Model"));
  if (!details_.empty()) contents.push_back(CaeString("Results"));
  CaeString toc("Contents:");
  // With CaeFerReport and details requested, this reads "Contents: Environment, Model, Results".
  for (std::size_t i = 0; i < contents.size(); ++i) toc += (i ? CaeString(", ") : CaeString(" ")) + contents[i];
  lines.push_back(Line(toc));
  Labelled(lines, "Part", PartName());
  BuildEnvSection(lines);
  // The set is looked up once and passed to every section, so they all describe the same results.
  const FerResultSet* set = DisplayedSet();
  BuildModelSection(lines, set);
  MaterialSection(lines);
  ConditionSection(lines, set);
  MeshSection(lines, set);
  DetailsSection(lines, set, path);
  return lines;
}

int FerReport::Generate(const CaeString& path, int format) {
  const std::vector<CaeTextLine> lines = Build(path.Str());
  CaeString picture;
  GetPicturePath(picture);
  // The product picture is relinked relative to the report before rendering.
  if (!picture.IsEmpty()) picture = PictureBesideReport(picture.Str(), path.Str());
  std::vector<PictureAt> pictures;
  for (const Picture& p : pictures_) pictures.push_back({p.afterLine, p.file, p.alt});
  // Any format other than kText renders HTML.
  const std::string content = Render(lines, title_, picture, pictures, format == kText ? kText : kHtml);
  std::string error;
  if (!CaeFile::WriteAtomically(std::filesystem::path(path.Str()), content, error)) {
    // A failed write is reported as a message carrying the path and the error, and returns 0;
    // success returns 1.
    CaeMsgCall::Message(1, kFeaMsgCannotWrite, {path, CaeString(error)});
    return 0;
  }
  return 1;
}

CaeString CaeFerReport::PartName() {
  // The parts the model's bodies belong to, each once, as the modeller names them; the drawing's
  // name only when no body has a name.
  CaeString parts;
  std::vector<std::string> seen;
  if (AnlModel* model = CurrentModel()) {
    for (int i = 0; i < model->NumSubModels(); ++i) {
      AnlSubModel* sub = model->GetSubModel(i);
      if (!sub || sub->IsMarkedAsErased()) continue;
      // The body is the mesh's reference (a shell mesh's is a face of it); a sub-model made for a
      // body may also hold it itself.
      AmgMesh* mesh = sub->Mesh();
      // The body comes from the mesh when the mesh has a reference, otherwise from the sub-model's
      // own reference.
      CaeTopoRef* body = mesh && mesh->GetTopoRef() ? mesh->Body() : AmgMesh::BodyOf(sub->GetTopoRef());
      const CaeString label = body ? body->Label() : CaeString();
      // Unlabelled bodies and repeated labels are skipped: labels A, B, A give "A, B".
      if (label.IsEmpty() || std::find(seen.begin(), seen.end(), label.Str()) != seen.end()) continue;
      seen.push_back(label.Str());
      parts += (parts.IsEmpty() ? CaeString() : CaeString(", ")) + label;
    }
  }
  if (!parts.IsEmpty()) return parts;
  AnlControl* control = AnlControl::GetCurrent();
  // With no labels, the control's name is used, or empty without a control, which Labelled then
  // leaves out.
  return control ? control->Name() : CaeString();
}

void CaeFerReport::BuildEnvSection(std::vector<CaeTextLine>& lines) {
  AnlControl* control = AnlControl::GetCurrent();
  lines.push_back(Line(CaeString("Environment"), kHeading));
  // The location needs a control; the three unit lines are always added.
  if (control) Labelled(lines, "Location", control->Location());
  Labelled(lines, "Length unit", GetUnitString(CaeUtLength));
  Labelled(lines, "Force unit", GetUnitString(CaeUtForce));
  Labelled(lines, "Temperature unit", GetUnitString(CaeUtTemperature));
}

// Build appends "Model" afterwards, so Environment is listed first.
void CaeFerReport::AddEnvTOC(std::vector<CaeString>& contents) { contents.push_back(CaeString("Environment")); }
