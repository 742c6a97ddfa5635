/*
 * Reads and writes a line-based text format for parts and assemblies. Text is cut into numbered
 * meaningful lines, and each line into blank-separated words in which parenthesised lists stay
 * whole. A feature line's key=value words go into Fields, and the feature's reader must use up all
 * of them. A part is read in two stages: the text becomes a PartSource, then Part::define
 * evaluates it, and errors from either stage are mapped back to a source line. Assemblies read
 * their global lines first, then load part files and place components; public entry points return
 * a Result or rethrow its Problem as ReadError.
 */
#include "mcadkernel/partfile.h"

#include <Standard_Failure.hxx>
#include <gp_Ax1.hxx>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "atomic_file.h"
#include "kestrum/text.h"
#include "mcadkernel/error.h"
#include "mcadkernel/sizes.h"

namespace mcadkernel {

namespace {

std::string trim(std::string_view text) { return std::string(kestrum::Trim(text)); }

// A '#' at the start of a line or after a blank starts a comment; elsewhere it is part of a name
// ("box1/top#2").
std::string withoutComment(const std::string& line) {
  // Example: in "box a # note" the '#' follows a blank and cuts the line, but in "fillet f
  // edges=(box1/top#2)" it follows 'p' and stays part of the name.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

// One input line that is kept after comments are removed, numbered from 1 in the whole file so
// errors can point at it.
struct Line {
  int number;
  std::string text;  // without comment and surrounding blanks; never empty
};

std::vector<Line> meaningfulLines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  // Line numbers count every raw line, including blank and comment lines, so they match what an
  // editor shows.
  while (std::getline(in, raw)) {
    ++number;
    // Drops the '\r' of CRLF endings, which would otherwise stay in the last word of every line.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string content = trim(withoutComment(raw));
    if (!content.empty()) lines.push_back({number, content});
  }
  return lines;
}

// Splits at blanks outside parentheses.
std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string current;
  int depth = 0;
  // depth tracks parenthesis nesting, so "at=(1, 2, 3)" stays one word even though it contains
  // blanks.
  for (char c : text) {
    if (c == '(') ++depth;
    // A ')' with no open '(' is refused at once, because depth would go negative and later blanks
    // would never split.
    if (c == ')' && --depth < 0) throw KernelError("unbalanced ')'");
    if ((c == ' ' || c == '\t') && depth == 0) {
      if (!current.empty()) words.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // Since each meaningful line has at least one non-blank character, every line that passes this
  // check yields one word or more; callers rely on this when they read words[0].
  if (depth != 0) throw KernelError("unbalanced '('");
  if (!current.empty()) words.push_back(current);
  return words;
}

// Splits a parenthesised list at commas outside nested parentheses.
std::vector<std::string> splitList(const std::string& inner) {
  std::vector<std::string> items;
  std::string current;
  int depth = 0;
  // This does not check balance, because splitWords has already refused unbalanced text. Each item
  // is trimmed, so "(1,  2 ,3)" gives "1", "2", "3".
  for (char c : inner) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      items.push_back(trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // The last item is always pushed, so an empty list "()" gives one empty item, which
  // parseExpression later refuses.
  items.push_back(trim(current));
  return items;
}

// True when text is "(...)" with the opening parenthesis closed only at the very end.
bool isWrapped(const std::string& text) {
  // Example: "(a+b)" is wrapped, but "(a+b)*(c)" is not, because its first '(' closes at index 4,
  // before the end.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0 && i + 1 < text.size()) return false;
  }
  return true;
}

// One key=value word. A parenthesised value is split into its comma-separated items.
struct Field {
  std::string key;
  std::vector<std::string> items;  // one item for a plain value
};

Expression parseExpression(const std::string& key, const std::string& text) {
  // An empty value such as "radius=" is refused here with the key named, before the expression
  // parser sees it.
  if (text.empty()) throw KernelError(key + " has an empty value");
  try {
    return Expression::parse(text);
  } catch (const KernelError& e) {
    // Puts the key in front of the parser's message, so the line's error names the field that is
    // wrong.
    throw KernelError(key + ": " + e.what());
  }
}

// The key=value fields of a feature line, consumed by the feature's reader; anything left over is an
// error, so a misspelt key never goes unnoticed.
class Fields {
 public:
  // Starts at words[first], which skips the keyword and name of a feature line (first = 2) or
  // takes every word of a placement (first = 0).
  Fields(const std::string& keyword, const std::vector<std::string>& words, size_t first) : keyword_(keyword) {
    for (size_t i = first; i < words.size(); ++i) {
      size_t eq = words[i].find('=');
      // A word with no '=' or starting with '=' (such as "=5") is not a field.
      if (eq == std::string::npos || eq == 0) throw KernelError("expected key=value, found \"" + words[i] + "\"");
      Field field{words[i].substr(0, eq), {}};
      std::string value = words[i].substr(eq + 1);
      // Example: "size=(10, 20, h*2)" gives items "10", "20", "h*2", while "radius=5" gives the
      // one item "5".
      field.items = isWrapped(value) ? splitList(value.substr(1, value.size() - 2)) : std::vector<std::string>{value};
      fields_.push_back(std::move(field));
    }
  }

  bool has(const std::string& key) const {
    for (const Field& f : fields_)
      if (f.key == key) return true;
    return false;
  }

  // Finds the first field with this key and removes it. Any second field with the same key is then
  // reported as a duplicate, and the number of items must match count exactly.
  std::vector<std::string> take(const std::string& key, size_t count) {
    for (auto it = fields_.begin(); it != fields_.end(); ++it) {
      if (it->key != key) continue;
      std::vector<std::string> items = it->items;
      fields_.erase(it);
      if (has(key)) throw KernelError(keyword_ + ": " + key + " is given twice");
      if (items.size() != count)
        throw KernelError(keyword_ + ": " + key + " needs " + std::to_string(count) +
                          (count == 1 ? " value" : " values") + ", found " + std::to_string(items.size()));
      return items;
    }
    // No field with this key was found, so a required key is missing, as in "box needs corner=".
    throw KernelError(keyword_ + " needs " + key + "=");
  }

  Expression scalar(const std::string& key) { return parseExpression(key, take(key, 1)[0]); }

  template <size_t N>
  std::array<Expression, N> tuple(const std::string& key) {
    // Example: tuple<3>("corner") on "corner=(0, 0, z0)" parses three expressions, and each parse
    // error names "corner".
    std::vector<std::string> items = take(key, N);
    std::array<Expression, N> result;
    for (size_t i = 0; i < N; ++i) result[i] = parseExpression(key, items[i]);
    return result;
  }

  std::string word(const std::string& key) { return take(key, 1)[0]; }

  // Takes the fields in order while their key is one of keys (for profile segments).
  std::vector<Field> takeSequence(const std::set<std::string>& keys) {
    // Every field whose key is in keys is taken, wherever it stands among the others, and fields
    // with these keys keep their order relative to each other.
    std::vector<Field> taken;
    for (auto it = fields_.begin(); it != fields_.end();) {
      if (keys.count(it->key)) {
        taken.push_back(*it);
        it = fields_.erase(it);
      } else {
        ++it;
      }
    }
    return taken;
  }

  void expectEmpty() const {
    // Called after a reader has taken everything it knows, so the first leftover key is reported
    // as not accepted.
    if (!fields_.empty()) throw KernelError(keyword_ + " does not take " + fields_.front().key + "=");
  }

 private:
  std::string keyword_;
  std::vector<Field> fields_;
};

Operation readOperation(Fields& fields) {
  // op is optional, and a feature with no op= is a union.
  if (!fields.has("op")) return Operation::Union;
  std::string op = fields.word("op");
  if (op == "union") return Operation::Union;
  if (op == "cut") return Operation::Cut;
  throw KernelError("op must be union or cut, not \"" + op + "\"");
}

ProfilePlane readPlane(Fields& fields) {
  // plane is optional and defaults to xy.
  if (!fields.has("plane")) return ProfilePlane::XY;
  std::string plane = fields.word("plane");
  if (plane == "xy") return ProfilePlane::XY;
  if (plane == "yz") return ProfilePlane::YZ;
  if (plane == "zx") return ProfilePlane::ZX;
  throw KernelError("plane must be xy, yz or zx, not \"" + plane + "\"");
}

std::vector<ProfileSegment> readSegments(Fields& fields) {
  std::vector<ProfileSegment> segments;
  for (const Field& field : fields.takeSequence({"line", "arc"})) {
    ProfileSegment segment;
    bool arc = field.key == "arc";
    // A line segment gives its end point (u, v). An arc gives a point it passes through and then
    // its end point, four values in all.
    size_t expected = arc ? 4 : 2;
    if (field.items.size() != expected)
      throw KernelError("extrude: " + field.key + " needs " + std::to_string(expected) + " values, found " +
                        std::to_string(field.items.size()));
    segment.kind = arc ? ProfileSegment::Kind::Arc : ProfileSegment::Kind::Line;
    // The end point starts at item 0 for a line and at item 2 for an arc.
    size_t endAt = arc ? 2 : 0;
    if (arc) {
      segment.through = {parseExpression("arc", field.items[0]), parseExpression("arc", field.items[1])};
    }
    segment.end = {parseExpression(field.key, field.items[endAt]), parseExpression(field.key, field.items[endAt + 1])};
    segments.push_back(std::move(segment));
  }
  // A profile needs at least one segment after its start point.
  if (segments.empty()) throw KernelError("extrude needs a profile: line=(u, v) or arc=(...) after start=");
  return segments;
}

Feature readFeature(const std::vector<std::string>& words) {
  const std::string& keyword = words[0];
  // words[0] always exists (see splitWords); the feature name is the second word.
  if (words.size() < 2) throw KernelError(keyword + " needs a name");
  Feature feature;
  feature.name = words[1];
  if (!isValidName(feature.name)) throw KernelError("\"" + feature.name + "\" is not a valid feature name");
  Fields fields(keyword, words, 2);
  if (keyword == "box") {
    feature.operation = readOperation(fields);
    // Brace initialisation evaluates left to right, so a missing corner= is reported before a
    // missing size=.
    feature.shape = BoxFeature{fields.tuple<3>("corner"), fields.tuple<3>("size")};
  } else if (keyword == "cylinder") {
    feature.operation = readOperation(fields);
    CylinderFeature cylinder;
    cylinder.base = fields.tuple<3>("base");
    cylinder.axis = fields.tuple<3>("axis");
    cylinder.radius = fields.scalar("radius");
    cylinder.height = fields.scalar("height");
    feature.shape = cylinder;
  } else if (keyword == "extrude") {
    feature.operation = readOperation(fields);
    ExtrudeFeature extrude;
    extrude.plane = readPlane(fields);
    // offset is optional and falls back to a default-constructed Expression.
    extrude.offset = fields.has("offset") ? fields.scalar("offset") : Expression();
    extrude.height = fields.scalar("height");
    extrude.start = fields.tuple<2>("start");
    extrude.segments = readSegments(fields);
    feature.shape = extrude;
  } else if (keyword == "hole") {
    // hole and fillet never call readOperation, so an op= on them is left over and refused by
    // expectEmpty.
    HoleFeature hole;
    hole.at = fields.tuple<3>("at");
    hole.direction = fields.tuple<3>("direction");
    hole.diameter = fields.scalar("diameter");
    // depth is left unset when no depth= is given.
    if (fields.has("depth")) hole.depth = fields.scalar("depth");
    feature.shape = hole;
  } else if (keyword == "fillet") {
    FilletFeature fillet;
    fillet.radius = fields.scalar("radius");
    if (!fields.has("edges")) throw KernelError("fillet needs edges=");
    // takeSequence is used here instead of take because edges may hold any number of names; a
    // plain "edges=a" gives one name.
    std::vector<Field> edges = fields.takeSequence({"edges"});  // any number of names
    // Two separate edges= fields are refused instead of being merged.
    if (edges.size() > 1) throw KernelError("fillet: edges is given twice");
    fillet.edges = edges.front().items;
    feature.shape = fillet;
  } else {
    throw KernelError("unknown feature \"" + keyword + "\" (expected box, cylinder, extrude, hole or fillet)");
  }
  // Runs for every known keyword, so leftover or misspelt keys fail the whole line.
  fields.expectEmpty();
  return feature;
}

// The result of the text stage. It keeps parameters as unevaluated text, and maps each parameter
// and feature name to its line so errors from Part::define can be placed.
struct PartSource {
  std::string name;
  int lastLine = 0;  // the last line that is not blank or a comment
  std::vector<std::pair<std::string, std::string>> parameters;
  std::vector<Feature> features;
  std::map<std::string, int> parameterLines, featureLines;
};

// A refusal that knows its file and line, handed back to callers as a Problem.
class ReadError : public KernelError {
 public:
  // The message is the Problem's full description, so what() already carries the source and line.
  explicit ReadError(kestrum::Problem problem) : KernelError(problem.Describe()), problem_(std::move(problem)) {}
  const kestrum::Problem& problem() const { return problem_; }

 private:
  kestrum::Problem problem_;
};

// Every parse error leaves through this function, so each one carries its source and line.
[[noreturn]] void failAt(const std::string& source, int line, const std::string& message) {
  throw ReadError(kestrum::Problem{message, source, line});
}

// Runs a reader, turning whatever it throws into a Problem (the geometry kernel's own failures
// and library exceptions included), so that no input can end the program.
template <class T, class Read>
kestrum::Result<T> asResult(const std::string& source, Read read) {
  try {
    return read();
  } catch (const ReadError& e) {
    return e.problem();
  } catch (const std::exception& e) {
    return kestrum::Problem{e.what(), source, 0};
  } catch (const Standard_Failure& e) {
    return kestrum::Problem{std::string("the geometry cannot be built: ") + e.GetMessageString(), source, 0};
  }
}

template <class T>
T valueOrThrow(kestrum::Result<T> result) {
  // Turns a failed Result back into an exception that carries the same Problem.
  if (!result) throw ReadError(result.problem());
  return std::move(result).value();
}

// keywordLength skips the keyword, 5 for "param" and 6 for "global", so "param w = 2*h" leaves " w
// = 2*h" to be split at the first '='.
void readParameterLine(PartSource& part, const Line& line, size_t keywordLength) {
  std::string rest = line.text.substr(keywordLength);
  size_t eq = rest.find('=');
  if (eq == std::string::npos) throw KernelError("expected param NAME = EXPRESSION");
  std::string name = trim(rest.substr(0, eq));
  std::string text = trim(rest.substr(eq + 1));
  if (!isValidName(name)) throw KernelError("\"" + name + "\" is not a valid parameter name");
  if (part.parameterLines.count(name)) throw KernelError("parameter " + name + " is defined twice");
  Expression expression = parseExpression("parameter " + name, text);
  // Only a direct self-reference is caught here; "w = w+1" is refused on its own line.
  for (const std::string& ref : expression.references())
    if (ref == name) throw KernelError("parameter " + name + " refers to itself");
  // The original text is stored, not the parsed form, so the part evaluates it later.
  part.parameters.emplace_back(name, text);
  part.parameterLines[name] = line.number;
}

PartSource parsePartText(const std::string& text, const std::string& source) {
  PartSource part;
  std::vector<Line> lines = meaningfulLines(text);
  if (lines.empty()) failAt(source, 0, "the file is empty");
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    try {
      std::vector<std::string> words = splitWords(line.text);
      // The first meaningful line must be exactly "part NAME". After it, any line that is not
      // param is read as a feature line.
      if (i == 0) {
        if (words[0] != "part" || words.size() != 2) throw KernelError("expected \"part NAME\" first");
        if (!isValidName(words[1])) throw KernelError("\"" + words[1] + "\" is not a valid part name");
        part.name = words[1];
      } else if (words[0] == "part") {
        throw KernelError("a file holds one part");
      } else if (words[0] == "param") {
        readParameterLine(part, line, 5);
      } else {
        Feature feature = readFeature(words);
        if (part.featureLines.count(feature.name)) throw KernelError("there are two features named " + feature.name);
        part.featureLines[feature.name] = line.number;
        part.features.push_back(std::move(feature));
      }
    } catch (const KernelError& e) {
      failAt(source, line.number, e.what());
    }
  }
  // Kept so that an error about something missing at the end can point at the last written line.
  part.lastLine = lines.back().number;
  return part;
}

// Part and assembly files are small: anything past this is not one.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{16} << 20;

std::string readWholeFile(const std::filesystem::path& path) {
  kestrum::Result<std::string> text = kestrum::ReadWholeFile(path, kMaxFileBytes);
  // The message names the file itself: it is also the message of the line that named the file.
  if (!text)
    throw ReadError(kestrum::Problem{"cannot read " + path.string() + " (" + text.problem().message + ")", "", 0});
  return std::move(text).value();
}

// Values are written so that they read back to the same text.
std::string valueText(const Expression& e) {
  const std::string& text = e.text();
  // Example: "(a+b)*2" is written as "((a+b)*2)". Unwrapped, reading it back as "(a+b)" would
  // instead strip the outer parentheses, and a text with a blank would be split into two words.
  if (text.find_first_of(" \t") != std::string::npos || text.front() == '(') return "(" + text + ")";
  return text;
}

template <size_t N>
std::string tupleText(const std::array<Expression, N>& values) {
  std::string text = "(";
  // Items are joined with ", ". On reading, splitList trims them back to the same text.
  for (size_t i = 0; i < N; ++i) text += (i ? ", " : "") + values[i].text();
  return text + ")";
}

// Union is the default on reading, so only cut is written.
std::string operationText(Operation operation) { return operation == Operation::Cut ? " op=cut" : ""; }

std::string featureLine(const Feature& feature) {
  std::string line = std::string(featureKeyword(feature)) + " " + feature.name;
  if (auto* box = std::get_if<BoxFeature>(&feature.shape)) {
    line += operationText(feature.operation) + " corner=" + tupleText(box->corner) + " size=" + tupleText(box->size);
  } else if (auto* c = std::get_if<CylinderFeature>(&feature.shape)) {
    line += operationText(feature.operation) + " base=" + tupleText(c->base) + " axis=" + tupleText(c->axis) +
            " radius=" + valueText(c->radius) + " height=" + valueText(c->height);
  } else if (auto* x = std::get_if<ExtrudeFeature>(&feature.shape)) {
    // Indexed by the ProfilePlane value, so this order must follow the enum's order, as
    // readPlane's choices do.
    static const char* const kPlanes[] = {"xy", "yz", "zx"};
    line += operationText(feature.operation) + " plane=" + kPlanes[static_cast<int>(x->plane)] +
            " offset=" + valueText(x->offset) + " height=" + valueText(x->height) + " start=" + tupleText(x->start);
    for (const ProfileSegment& s : x->segments) {
      if (s.kind == ProfileSegment::Kind::Line)
        line += " line=" + tupleText(s.end);
      else
        line += " arc=" + tupleText(std::array<Expression, 4>{s.through[0], s.through[1], s.end[0], s.end[1]});
    }
  } else if (auto* h = std::get_if<HoleFeature>(&feature.shape)) {
    line += " at=" + tupleText(h->at) + " direction=" + tupleText(h->direction) + " diameter=" + valueText(h->diameter);
    if (h->depth) line += " depth=" + valueText(*h->depth);
  } else if (auto* f = std::get_if<FilletFeature>(&feature.shape)) {
    line += " radius=" + valueText(f->radius) + " edges=(";
    for (size_t i = 0; i < f->edges.size(); ++i) line += (i ? ", " : "") + f->edges[i];
    line += ")";
  }
  return line;
}

std::unique_ptr<Part> buildPart(const std::string& text, const std::string& sourceName, const ParameterSet* globals) {
  // Stage one turns the text into a PartSource; stage two, define, evaluates it and builds the
  // geometry.
  PartSource source = parsePartText(text, sourceName);
  // A file cut short after its parameters would be a part of no faces.
  if (source.features.empty())
    failAt(sourceName, source.lastLine,
           "the file ends with no feature: a part's solid starts with a box, a cylinder or an extrusion");
  auto part = std::make_unique<Part>(source.name, globals);
  try {
    part->define(source.parameters, std::move(source.features));
  } catch (const ParameterError& e) {
    auto line = source.parameterLines.find(e.parameter());
    failAt(sourceName, line != source.parameterLines.end() ? line->second : 0, e.what());
  } catch (const FeatureError& e) {
    auto line = source.featureLines.find(e.feature());
    failAt(sourceName, line != source.featureLines.end() ? line->second : 0, e.what());
  }
  return part;
}

}  // namespace

kestrum::Result<std::unique_ptr<Part>> parsePart(std::string_view text, const std::string& sourceName,
                                                 const ParameterSet* globals) {
  // text is copied into a std::string because every helper after this point takes one.
  return asResult<std::unique_ptr<Part>>(sourceName, [&] { return buildPart(std::string(text), sourceName, globals); });
}

kestrum::Result<std::unique_ptr<Part>> parsePartFile(const std::filesystem::path& path, const ParameterSet* globals) {
  return asResult<std::unique_ptr<Part>>(path.string(),
                                         [&] { return buildPart(readWholeFile(path), path.string(), globals); });
}

std::unique_ptr<Part> readPart(const std::string& text, const std::string& sourceName, const ParameterSet* globals) {
  // Throws ReadError with the Problem when parsing fails.
  return valueOrThrow(parsePart(text, sourceName, globals));
}

std::unique_ptr<Part> readPartFile(const std::filesystem::path& path, const ParameterSet* globals) {
  return valueOrThrow(parsePartFile(path, globals));
}

Part& loadPartFile(Assembly& assembly, const std::filesystem::path& path) {
  // The assembly's globals are passed in, so the part's expressions can refer to them; the
  // assembly then takes ownership of the part.
  return assembly.adoptPart(readPartFile(path, &assembly.globals()));
}

std::string partFileText(const Part& part) {
  // Writes a header, then all parameters, then all features, each ending in a newline, in the
  // order that parsePartText reads them.
  std::string text = "part " + part.name() + "\n";
  for (const std::string& name : part.parameters().names())
    text += "param " + name + " = " + part.parameters().expressionText(name) + "\n";
  for (const Feature& feature : part.features()) text += featureLine(feature) + "\n";
  return text;
}

void writePartFile(const Part& part, const std::filesystem::path& path) {
  // The whole text is written through writeFileAtomically.
  writeFileAtomically(path, partFileText(part));
}

namespace {

// A placement's expressions: a rotation about an axis through the origin, then a move.
struct PlacementExpressions {
  // Four expressions: the axis through the origin, then an angle in degrees.
  std::optional<std::array<Expression, 4>> rotate;  // axis x, y, z, then degrees
  std::optional<std::array<Expression, 3>> at;
};

PlacementExpressions readPlacement(const std::string& text) {
  // Reads only rotate= and at=, both optional; any other key is refused under the keyword
  // "component".
  Fields fields("component", splitWords(text), 0);
  PlacementExpressions placement;
  if (fields.has("rotate")) placement.rotate = fields.tuple<4>("rotate");
  if (fields.has("at")) placement.at = fields.tuple<3>("at");
  fields.expectEmpty();
  return placement;
}

gp_Trsf evaluate(const PlacementExpressions& expressions, const ParameterSet& globals) {
  auto value = [&](const Expression& e) { return globals.evaluate(e); };
  gp_Trsf placement;
  if (const auto& rotate = expressions.rotate) {
    gp_Vec axis(value((*rotate)[0]), value((*rotate)[1]), value((*rotate)[2]));
    // gp_Dir needs a direction it can normalise, so an axis that is about zero is refused first.
    if (axis.Magnitude() < 1e-12) throw KernelError("the rotation axis is a zero vector");
    // Degrees become radians; for example 90 becomes π/2.
    placement.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(axis)), value((*rotate)[3]) * M_PI / 180.0);
  }
  if (const auto& at = expressions.at) {
    double offset[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      offset[i] = value((*at)[static_cast<size_t>(i)]);
      // Each coordinate is checked by coordinateProblem, and the message names the axis letter,
      // for example "component: at's y ...".
      if (const std::string problem = coordinateProblem(offset[i]); !problem.empty())
        throw KernelError(std::string("component: at's ") + "xyz"[i] + " " + problem);
    }
    gp_Trsf move;
    move.SetTranslation(gp_Vec(offset[0], offset[1], offset[2]));
    // move * placement applies the rotation first and then the move, so the point (1, 0, 0)
    // rotated 90° about z and moved at=(5, 0, 0) ends at (5, 1, 0).
    placement = move * placement;
  }
  return placement;
}

}  // namespace

gp_Trsf evaluatePlacement(const std::string& fields, const ParameterSet& globals) {
  return evaluate(readPlacement(fields), globals);
}

// Names appear once each, in the order first seen: rotate's names before at's.
std::vector<std::string> placementReferences(const std::string& fields) {
  const PlacementExpressions placement = readPlacement(fields);
  std::vector<std::string> names;
  auto collect = [&names](const auto& expressions) {
    for (const Expression& e : expressions)
      for (const std::string& name : e.references())
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  if (placement.rotate) collect(*placement.rotate);
  if (placement.at) collect(*placement.at);
  return names;
}

namespace {

// The words after "component NAME PART", as one text.
std::string placementFields(const std::vector<std::string>& words) {
  std::string text;
  // Because splitWords keeps parenthesised lists whole, "at=(1, 2, 3)" comes back as one word here
  // and reads the same way in readPlacement.
  for (size_t i = 3; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
  return text;
}

std::unique_ptr<Assembly> buildAssembly(const std::string& text, const std::filesystem::path& path) {
  std::string source = path.string();
  std::vector<Line> lines = meaningfulLines(text);
  if (lines.empty()) failAt(source, 0, "the file is empty");
  auto assembly = std::make_unique<Assembly>();
  // Globals first, whatever their place in the file: the parts' expressions refer to them.
  std::vector<std::pair<std::string, std::string>> globals;
  std::map<std::string, int> globalLines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    try {
      std::vector<std::string> words = splitWords(line.text);
      // The header is checked on the first pass, and the second pass starts after it.
      if (i == 0 && (words[0] != "assembly" || words.size() != 2))
        throw KernelError("expected \"assembly NAME\" first");
      // The first pass skips every line except global lines. Part and component lines are read on
      // the second pass, after all globals are defined.
      if (words[0] != "global") continue;
      PartSource scratch;
      // Reuses the parameter reader on a scratch PartSource, which holds exactly this one global
      // afterwards.
      readParameterLine(scratch, line, 6);
      if (globalLines.count(scratch.parameters[0].first))
        throw KernelError("global " + scratch.parameters[0].first + " is defined twice");
      globals.push_back(scratch.parameters[0]);
      globalLines[globals.back().first] = line.number;
    } catch (const KernelError& e) {
      failAt(source, line.number, e.what());
    }
  }
  try {
    if (!globals.empty()) assembly->defineGlobals(globals);
  } catch (const ParameterError& e) {
    failAt(source, globalLines.count(e.parameter()) ? globalLines[e.parameter()] : 0, e.what());
  }
  bool placed = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    try {
      std::vector<std::string> words = splitWords(line.text);
      // Set before the global check, so it records whether any component line appears.
      placed = placed || words[0] == "component";
      if (words[0] == "global") continue;
      if (words[0] == "part") {
        if (words.size() != 2) throw KernelError("expected \"part FILE\"");
        // Part files are found relative to the assembly file's folder. A failed load is reported
        // at this line, with the part file's own message.
        loadPartFile(*assembly, path.parent_path() / words[1]);
      } else if (words[0] == "component") {
        if (words.size() < 3) throw KernelError("expected \"component NAME PART ...\"");
        const std::string placement = placementFields(words);
        // The placement text is stored next to its evaluated transform.
        assembly->addComponent(words[1], words[2], evaluatePlacement(placement, assembly->globals()), placement);
      } else {
        throw KernelError("unknown line \"" + words[0] + "\" (expected global, part or component)");
      }
    } catch (const KernelError& e) {
      failAt(source, line.number, e.what());
    }
  }
  // A file cut short before its components would add nothing to the drawing.
  if (!placed)
    failAt(source, lines.back().number,
           "the file ends with no component: an assembly places its parts with \"component NAME PART\" lines");
  return assembly;
}

}  // namespace

kestrum::Result<std::unique_ptr<Assembly>> parseAssembly(std::string_view text, const std::filesystem::path& path) {
  // path is used both as the source name and as the folder that part lines are found relative to.
  return asResult<std::unique_ptr<Assembly>>(path.string(), [&] { return buildAssembly(std::string(text), path); });
}

kestrum::Result<std::unique_ptr<Assembly>> parseAssemblyFile(const std::filesystem::path& path) {
  return asResult<std::unique_ptr<Assembly>>(path.string(), [&] { return buildAssembly(readWholeFile(path), path); });
}

std::unique_ptr<Assembly> readAssemblyFile(const std::filesystem::path& path) {
  // Throws ReadError with the Problem when reading fails.
  return valueOrThrow(parseAssemblyFile(path));
}

}  // namespace mcadkernel
