/*
 * Converts response types and component flags between their stored values, the positions of the
 * response and component lists, and their display texts. Fixed tables drive it: type names by
 * type, the five named components with flag, list position and label, and axis combinations by
 * list position. Component positions 0 to 5 are axis combinations and 6 to 10 the named
 * components. Position 6 also means all three axes for a displacement, so each conversion looks at
 * the type as well as the flags.
 */
#include "gui/dialogs/optimization/UIOptVocabulary.h"

#include <string>

#include "cadInterface/CadResources.h"
#include "res/ResourceIds.h"

namespace {

// Types 0 to 7; types 6 and 7 share the displacement name and list position, and only type 6 has
// components.
constexpr int kResponseTypes = 8;
constexpr int kObjectiveListTypes = 4;
constexpr int kConstraintListTypes = 7;
constexpr int kDisplacement = 6;
constexpr int kDisplacementMagnitude = 7;
constexpr int kStress = 4;
constexpr int kStrain = 5;

// Axis bits combine: 3 is the first and second axis, 7 all three.
constexpr int kAxis1 = 1;
constexpr int kAxis2 = 2;
constexpr int kAxis3 = 4;
constexpr int kAllAxes = kAxis1 | kAxis2 | kAxis3;
constexpr int kMaxShear = 64;
constexpr int kVonMises = 128;

constexpr unsigned kResponseNames[kResponseTypes] = {
    IDS_OPT_RESPONSE_MASS,   IDS_OPT_RESPONSE_VOLUME, IDS_OPT_RESPONSE_FREQUENCY,    IDS_OPT_RESPONSE_LOAD_FACTOR,
    IDS_OPT_RESPONSE_STRESS, IDS_OPT_RESPONSE_STRAIN, IDS_OPT_RESPONSE_DISPLACEMENT, IDS_OPT_RESPONSE_DISPLACEMENT};

// The named components in flag order, with their labels.
struct NamedComponent {
  int flag;
  int listIndex;
  unsigned label;
};
constexpr NamedComponent kNamedComponents[] = {{8, 6, IDS_OPT_MAX_PRINCIPAL},
                                               {16, 7, IDS_OPT_MID_PRINCIPAL},
                                               {32, 8, IDS_OPT_MIN_PRINCIPAL},
                                               {kMaxShear, 9, IDS_OPT_MAX_SHEAR},
                                               {kVonMises, 10, IDS_OPT_VON_MISES}};

// List positions 0 to 6 of the axis combinations (position 6 means all three for a displacement).
constexpr int kAxisFlagsByIndex[] = {kAxis1,          kAxis2,          kAxis3,  kAxis1 | kAxis2,
                                     kAxis2 | kAxis3, kAxis1 | kAxis3, kAllAxes};

constexpr unsigned kAxisLetters[3][3] = {{IDS_AXIS_X, IDS_AXIS_Y, IDS_AXIS_Z},
                                         {IDS_AXIS_CYL_R, IDS_AXIS_CYL_THETA, IDS_AXIS_CYL_Z},
                                         {IDS_AXIS_SPH_R, IDS_AXIS_SPH_THETA, IDS_AXIS_SPH_PHI}};

constexpr unsigned kScopeNames[] = {IDS_OPT_SCOPE_SEVERAL, IDS_OPT_SCOPE_ALL_SOLIDS, IDS_GEOM_APPLIES_SOLID,
                                    IDS_GEOM_APPLIES_FACE, IDS_GEOM_APPLIES_EDGE,    IDS_GEOM_APPLIES_VERTEX};

// Only an exact match counts: flags 9 (8 plus the first axis) find nothing and go on to the axis
// handling.
const NamedComponent* namedComponent(int flags) {
  for (const NamedComponent& named : kNamedComponents)
    if (named.flag == flags) return &named;
  return nullptr;
}

// The string without its first "&" (the letters carry a mnemonic on the pages).
std::string letter(unsigned id) {
  // Only the first ampersand is removed.
  std::string text = resLoadString(id).c_str();
  if (const std::size_t at = text.find('&'); at != std::string::npos) text.erase(at, 1);
  return text;
}

// Type 7, the displacement magnitude, has no component list.
bool hasComponents(int type) { return type == kStress || type == kStrain || type == kDisplacement; }

}  // namespace

CaeString UIOptResponseTypeName(int type) {
  if (type < 0 || type >= kResponseTypes) return CaeString();
  return resLoadString(kResponseNames[type]);
}

int UIOptNumResponseTypes(int constraintList) { return constraintList ? kConstraintListTypes : kObjectiveListTypes; }

int UIOptResponseTypeToListIndex(int type) {
  if (type < 0 || type >= kResponseTypes) return -1;
  // Both displacement types sit at position 6.
  return type == kDisplacementMagnitude ? kDisplacement : type;
}

// Position 7 passes through as the magnitude type; any position out of range gives mass (0).
int UIOptListIndexToResponseType(int position) { return position >= 0 && position < kResponseTypes ? position : 0; }

int UIOptComponentsToListIndex(int flags, int type) {
  // The magnitude always has position 3, whatever the flags.
  if (type == kDisplacementMagnitude) return 3;
  if (const NamedComponent* named = namedComponent(flags)) return named->listIndex;
  // Named bits are dropped before the lookup. Flags 6 (second and third axis) give position 4, and
  // flags without an axis bit end at 0.
  const int axes = flags & kAllAxes;
  for (int index = 0; index < static_cast<int>(std::size(kAxisFlagsByIndex)); ++index)
    if (kAxisFlagsByIndex[index] == axes) return index;
  return 0;
}

int UIOptListIndexToComponents(int position, int type) {
  if (!hasComponents(type) || position < 0 || position > 10) return 0;
  // Position 6 is all three axes for a displacement and the maximum principal (8) for a stress or
  // strain.
  if (position == 6) return type == kDisplacement ? kAllAxes : 8;
  if (position < 6) return kAxisFlagsByIndex[position];
  // Positions 7 to 10 read the named table from its second entry: position 9 gives 64, the maximum
  // shear.
  return kNamedComponents[position - 6].flag;
}

int UIOptResponseLabel(int type, int flags, int coordSysKind, CaeString& text) {
  if (type == kDisplacementMagnitude) {
    text = resLoadString(IDS_OPT_MAGNITUDE);
    return 0;
  }
  if (const NamedComponent* named = namedComponent(flags)) {
    text = resLoadString(named->label);
    return 1;
  }
  // An unknown coordinate-system kind falls back to cartesian.
  const int kind = coordSysKind >= 0 && coordSysKind < 3 ? coordSysKind : 0;
  const std::string l1 = letter(kAxisLetters[kind][0]);
  const std::string l2 = letter(kAxisLetters[kind][1]);
  const std::string l3 = letter(kAxisLetters[kind][2]);
  const bool b1 = (flags & kAxis1) != 0, b2 = (flags & kAxis2) != 0, b3 = (flags & kAxis3) != 0;
  // A shear in the third and first axes reads in that order (zx).
  if ((type == kStress || type == kStrain) && b1 && b3 && !b2) {
    text = CaeString(l3 + l1);
    return 0;
  }
  // Displacements join letters with "+" and stresses and strains run them together, so flags 7
  // read "x+y+z" or "xyz". Flags without an axis bit give an empty label.
  const std::string joiner = type == kDisplacement ? "+" : "";
  std::string label;
  if (b1) label += l1;
  if (b1 && b2) label += joiner;
  if (b2) label += l2;
  if (b3 && (b1 || b2)) label += joiner;
  if (b3) label += l3;
  text = CaeString(label);
  return 0;
}

bool UIOptResponseNeverNegative(int type, int flags) {
  // For a stress or strain, only the exact flags 64 or 128 give true.
  if (type == kStress || type == kStrain) return flags == kMaxShear || flags == kVonMises;
  // Type 6 gives false; every other type in range, the magnitude included, gives true.
  return type != kDisplacement && type >= 0 && type < kResponseTypes;
}

CaeString UIOptFunctionTitle(int type, int flags, int coordSysKind, int modeNumber) {
  const std::string name = UIOptResponseTypeName(type).c_str();
  if (type == 0 || type == 1) return CaeString("- " + name);
  // The load factor carries the mode number as the frequency does: "- frequency - mode 2".
  if (type == 2 || type == 3)
    return CaeString("- " + name + " - " + resLoadString(IDS_OPT_MODE).c_str() + " " + std::to_string(modeNumber));
  if (type < kStress || type > kDisplacementMagnitude) return CaeString();
  CaeString label;
  const int named = UIOptResponseLabel(type, flags, coordSysKind, label);
  std::string prefix;
  // Named components of a stress or strain have no sigma or epsilon prefix. A displacement always
  // gets its prefix, and the magnitude gets none: "- displacement - magnitude".
  if (type == kStress && !named) prefix = std::string(resLoadString(IDS_OPT_SIGMA).c_str()) + " ";
  if (type == kStrain && !named) prefix = std::string(resLoadString(IDS_OPT_EPSILON).c_str()) + " ";
  if (type == kDisplacement) prefix = std::string(resLoadString(IDS_OPT_DELTA).c_str()) + " ";
  return CaeString("- " + name + " - " + prefix + label.c_str());
}

CaeString UIOptComponentName(int geometryKind) {
  // Kind -1 is the first entry, so the table is read at kind + 1.
  if (geometryKind < -1 || geometryKind > 4) return CaeString();
  return resLoadString(kScopeNames[geometryKind + 1]);
}
