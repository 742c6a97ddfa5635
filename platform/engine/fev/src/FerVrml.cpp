#include "fev/FerVrml.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include "amg/CaeMsgCall.h"
#include "fea/FeaMessages.h"
#include "fea/FerState.h"
#include "kestrum/atomic_file.h"

namespace {

// The frames an animated scene may have: each frame's coordinates are written out.
constexpr int kMinFrames = 1, kMaxFrames = 100;
// The window draws a frame at most every 10 ms (its timer's shortest interval).
constexpr double kShortestFrameSeconds = 0.01, kLongestFrameSeconds = 60.0;
// The scale of a hidden frame: VRML wants scales above zero.
constexpr double kHiddenScale = 1e-6;
// Significant digits: positions as single precision holds them, colours enough to give back
// the 8-bit channel exactly.
constexpr int kPositionDigits = 7, kColorDigits = 4;

// Powers of ten a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactTen = 22, kMostFastDigits = 9;
// The doubles nearest the powers of ten from 10^-22 to 10^22 (a division of exact values is
// rounded correctly).
constexpr std::array<double, 2 * kLargestExactTen + 1> kTens = [] {
  std::array<double, 2 * kLargestExactTen + 1> tens{};
  for (int k = -kLargestExactTen; k <= kLargestExactTen; ++k)
    tens[static_cast<std::size_t>(k + kLargestExactTen)] = k >= 0 ? kExactTens[k] : 1.0 / kExactTens[-k];
  return tens;
}();
// log10(2) as a fraction of 2^kLog10Of2Shift: a binary exponent times it, shifted down, is the
// decimal exponent or one below it.
constexpr int kLog10Of2 = 78913, kLog10Of2Shift = 18;
// A double's bits: the mantissa's width and the bias of the exponent above it.
constexpr int kMantissaBits = 52, kExponentBias = 1023;
// How far from half way the scaled value must be for its rounding to be certain: the scaling is
// one correctly rounded operation on a value below 1e9, so its error is under 1e-7.
constexpr double kHalfWayMargin = 1e-6;

// The two digits of each number below 100: a number's digits taken two at a time halve the chain
// of divisions, which was most of the time of formatting a scene's numbers.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(i) * 2] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(i) * 2 + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Appends `count` digits of `number` (leading zeros kept). Four at a time from the end, each four
// as two pairs that do not wait on each other.
char* Digits(char* out, std::uint32_t number, int count) {
  int i = count;
  for (; i >= 4; i -= 4, number /= 10000) {
    const std::uint32_t four = number % 10000;
    std::memcpy(out + i - 2, &kDigitPairs[(four % 100) * 2], 2);
    std::memcpy(out + i - 4, &kDigitPairs[(four / 100) * 2], 2);
  }
  if (i >= 2) {
    std::memcpy(out + i - 2, &kDigitPairs[(number % 100) * 2], 2);
    number /= 100;
    i -= 2;
  }
  if (i == 1) out[0] = static_cast<char>('0' + number % 10);
  return out + count;
}

// Characters are put together in words as they lie in memory, the first in the lowest byte.
static_assert(std::endian::native == std::endian::little, "digit words assume little-endian order");

// The four digits of each number below 10^4 as characters in a word, the first in its lowest
// byte (40 KB): a number's eight digits are two looked up side by side, where four pairs of
// digits took twice the divisions and loads.
constexpr int kFourDigitsTop = 10000;
constexpr std::array<std::uint32_t, kFourDigitsTop> kFourDigitChars = [] {
  std::array<std::uint32_t, kFourDigitsTop> chars{};
  for (std::uint32_t i = 0; i < kFourDigitsTop; ++i)
    chars[i] = ('0' + i / 1000) | ('0' + i / 100 % 10) << 8 | ('0' + i / 10 % 10) << 16 | ('0' + i % 10) << 24;
  return chars;
}();

// The eight digits of `number` (below 10^8) as characters in a word, the first in its lowest byte.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t number) {
  return kFourDigitChars[number / kFourDigitsTop] | static_cast<std::uint64_t>(kFourDigitChars[number % kFourDigitsTop])
                                                        << 32;
}

// The `count` (1 to 9) digits of a number that is not zero as characters, the first eight in a
// word (the first in its lowest byte) and a ninth apart, and how many of them end it as zeros:
// counted in the word's bytes, as a loop over the written text waited on each character it read
// back.
struct DigitText {
  std::uint64_t eight;
  char ninth;
  int count, zeros;
};

// Eight '0' characters in a word.
constexpr std::uint64_t kZeroChars = 0x3030303030303030ULL;

[[gnu::always_inline]] inline DigitText DigitsOf(std::uint32_t number, int count) {
  if (count <= 8) {
    const std::uint64_t eight = EightDigits(number);
    // Not all '0's (the number is not zero): the lowest bit set changes no count and spares the
    // test for zero.
    return {eight >> (8 * (8 - count)), 0, count, std::countl_zero((eight ^ kZeroChars) | 1) / 8};
  }
  constexpr std::uint32_t kEightDigits = 100000000;
  const std::uint64_t rest = EightDigits(number % kEightDigits), marks = rest ^ kZeroChars;
  return {(rest << 8) | static_cast<std::uint8_t>('0' + number / kEightDigits), static_cast<char>(rest >> 56), count,
          marks ? std::countl_zero(marks) / 8 : 8};
}

// Puts the digits from the `skip`-th (0 to 8) on at `at`: a store of eight bytes from a register
// (those past the digits are overwritten or left beyond the end), and the ninth digit.
void PutDigits(char* at, const DigitText& text, int skip) {
  const std::uint64_t word = skip < 8 ? text.eight >> (8 * skip) : 0;
  std::memcpy(at, &word, sizeof word);
  if (text.count > 8) at[8 - skip] = text.ninth;
}

// A number as its significant digits: the value is (-1 if negative) x number x 10^(exponent -
// digits + 1), `number` holding `digits` digits (the first not zero). Not `certain` where a
// quick look cannot be sure of the library's digits: values below the normal range, far
// exponents, infinities and NaNs, a decimal within a hair of half way, more than 9 digits. Zero
// is certain, with number 0.
struct Decimal {
  std::uint32_t number;
  int exponent;
  bool negative, certain;
};

// Adding 2^52 to a value below it rounds the value to a whole number (the nearest, in the
// current rounding mode, which is to nearest): one addition where a conversion to an integer
// and back waited on each other.
constexpr double kRoundingAddend = 4503599627370496.0;

[[gnu::always_inline]] inline Decimal DecimalOf(double value, int digits) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const double magnitude = std::fabs(value);
  // The decimal exponent from the binary one, put right below; the binary exponent read from the
  // number's bits. Zero, values below the normal range, infinities and NaNs have exponents far
  // outside the table, and the one test of the table's range sends them all aside.
  const int binary = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> kMantissaBits) - kExponentBias;
  int exponent = (binary * kLog10Of2) >> kLog10Of2Shift;
  const int estimatedShift = digits - 1 - exponent;  // or one less, once the exponent is settled
  if (digits < 1 || digits > kMostFastDigits || exponent + 1 < -kLargestExactTen || exponent + 1 > kLargestExactTen ||
      estimatedShift - 1 < -kLargestExactTen || estimatedShift > kLargestExactTen)
    return {0, 0, negative, magnitude == 0.0};
  // The estimate is the exponent or one below it: one comparison (without a branch to guess)
  // settles it, but for a value between a power of ten and the double nearest it, which the
  // range check below sends to the library.
  exponent += magnitude >= kTens[static_cast<std::size_t>(exponent + 1 + kLargestExactTen)] ? 1 : 0;
  // One correctly rounded operation on a value below 1e9: its error is under 1e-7.
  const int shift = digits - 1 - exponent;
  const double scaled = shift >= 0 ? magnitude * kExactTens[shift] : magnitude / kExactTens[-shift];
  const double rounded = (scaled + kRoundingAddend) - kRoundingAddend;
  const bool certain = scaled >= kExactTens[digits - 1] && scaled < kExactTens[digits] &&
                       std::fabs(scaled - rounded) < 0.5 - kHalfWayMargin;
  auto number = static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded));
  const auto lowest = static_cast<std::uint32_t>(kExactTens[digits - 1]);
  if (number == lowest * 10) {  // rounded up to the next power of ten
    number = lowest;
    ++exponent;
  }
  return {number, exponent, negative, certain};
}

// Decimals kept field by field (flags one to a byte), so that four of them are stored at once.
template <std::size_t N>
struct DecimalList {
  std::array<std::uint32_t, N> numbers;
  std::array<std::int32_t, N> exponents;
  std::array<std::uint8_t, N> flags;  // kNegative and kCertain

  static constexpr std::uint8_t kNegative = 1, kCertain = 2;
  Decimal operator[](std::size_t i) const {
    return {numbers[i], exponents[i], (flags[i] & kNegative) != 0, (flags[i] & kCertain) != 0};
  }
  void Set(std::size_t i, const Decimal& decimal) {
    numbers[i] = decimal.number;
    exponents[i] = decimal.exponent;
    flags[i] = static_cast<std::uint8_t>((decimal.negative ? kNegative : 0) | (decimal.certain ? kCertain : 0));
  }
};

#if defined(__x86_64__)
// The four low bits of `mask` as four bytes of 0 or 1, the first bit in the lowest byte.
inline std::uint32_t BitBytes(int mask) { return (static_cast<std::uint32_t>(mask) * 0x00204081U) & 0x01010101U; }

// The four entries of `table` at `at`, read one by one: a gather instruction waited longer.
[[gnu::target("avx2")]] inline __m256d Lookup(const double* table, __m128i at) {
  alignas(16) std::int32_t index[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(index), at);
  return _mm256_setr_pd(table[index[0]], table[index[1]], table[index[2]], table[index[3]]);
}

// The Decimals of `count` values (`digits` from 1 to 9), four at a time as DecimalOf gives them:
// the same operations on four lanes, so the same roundings. A group of four with a value outside
// the tables' range (zero, far exponents, infinities and NaNs) is taken one by one.
template <std::size_t N>
[[gnu::target("avx2")]] void FourAtATime(const double* values, std::size_t count, int digits, DecimalList<N>& out) {
  // The exponents' working range: the estimate and the settled exponent within the tables.
  const int lowestExponent = digits - 1 - kLargestExactTen, highestExponent = kLargestExactTen - 1;
  const __m256d signs = _mm256_set1_pd(-0.0);
  const __m256d lowestScaled = _mm256_set1_pd(kExactTens[digits - 1]), topScaled = _mm256_set1_pd(kExactTens[digits]);
  const __m256d addend = _mm256_set1_pd(kRoundingAddend), margin = _mm256_set1_pd(0.5 - kHalfWayMargin);
  const __m256i highHalves = _mm256_setr_epi32(1, 3, 5, 7, 0, 0, 0, 0),
                lowHalves = _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0);
  const auto lowest = static_cast<std::int32_t>(kExactTens[digits - 1]);
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d value = _mm256_loadu_pd(values + i);
    const __m256d magnitude = _mm256_andnot_pd(signs, value);
    // The top 32 bits of each magnitude hold its binary exponent.
    const __m128i top = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(magnitude), highHalves));
    const __m128i binary = _mm_sub_epi32(_mm_srli_epi32(top, kMantissaBits - 32), _mm_set1_epi32(kExponentBias));
    __m128i exponent = _mm_srai_epi32(_mm_mullo_epi32(binary, _mm_set1_epi32(kLog10Of2)), kLog10Of2Shift);
    const __m128i outside = _mm_or_si128(_mm_cmplt_epi32(exponent, _mm_set1_epi32(lowestExponent)),
                                         _mm_cmpgt_epi32(exponent, _mm_set1_epi32(highestExponent)));
    if (_mm_movemask_epi8(outside) != 0) {
      for (std::size_t k = 0; k < 4; ++k) out.Set(i + k, DecimalOf(values[i + k], digits));
      continue;
    }
    const __m256d ten = Lookup(kTens.data() + 1 + kLargestExactTen, exponent);
    const __m256d above = _mm256_cmp_pd(magnitude, ten, _CMP_GE_OQ);
    exponent = _mm_sub_epi32(
        exponent, _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(above), lowHalves)));
    const __m128i shift = _mm_sub_epi32(_mm_set1_epi32(digits - 1), exponent);
    const __m256d power = Lookup(kExactTens, _mm_abs_epi32(shift));
    __m256d scaled = _mm256_mul_pd(magnitude, power);
    if (_mm_movemask_epi8(shift) != 0)  // a negative shift divides
      scaled =
          _mm256_blendv_pd(scaled, _mm256_div_pd(magnitude, power), _mm256_castsi256_pd(_mm256_cvtepi32_epi64(shift)));
    const __m256d rounded = _mm256_sub_pd(_mm256_add_pd(scaled, addend), addend);
    const __m256d certain = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(scaled, lowestScaled, _CMP_GE_OQ), _mm256_cmp_pd(scaled, topScaled, _CMP_LT_OQ)),
        _mm256_cmp_pd(_mm256_andnot_pd(signs, _mm256_sub_pd(scaled, rounded)), margin, _CMP_LT_OQ));
    __m128i number = _mm256_cvttpd_epi32(rounded);
    const __m128i reachedTen = _mm_cmpeq_epi32(number, _mm_set1_epi32(lowest * 10));  // the next power of ten
    number = _mm_blendv_epi8(number, _mm_set1_epi32(lowest), reachedTen);
    exponent = _mm_sub_epi32(exponent, reachedTen);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out.numbers[i]), number);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out.exponents[i]), exponent);
    const std::uint32_t flags = BitBytes(_mm256_movemask_pd(value)) * DecimalList<N>::kNegative |
                                BitBytes(_mm256_movemask_pd(certain)) * DecimalList<N>::kCertain;
    std::memcpy(&out.flags[i], &flags, sizeof flags);
  }
  for (; i < count; ++i) out.Set(i, DecimalOf(values[i], digits));
}
#endif

// The Decimals of `count` values, four at a time where the processor can.
template <std::size_t N>
void DecimalsOf(const double* values, std::size_t count, int digits, DecimalList<N>& out) {
#if defined(__x86_64__)
  static const bool fourAtATime = __builtin_cpu_supports("avx2");
  if (fourAtATime && digits >= 1 && digits <= kMostFastDigits) return FourAtATime(values, count, digits, out);
#endif
  for (std::size_t i = 0; i < count; ++i) out.Set(i, DecimalOf(values[i], digits));
}

// The general form of a certain Decimal at `out`, which has room for 32 characters; answers
// where it ends. The digits are put in pieces of eight bytes. A fraction keeps its digits up to
// the last that is not zero, and its point only with some.
[[gnu::always_inline]] inline char* PutGeneral(char* out, const Decimal& decimal, int digits) {
  *out = '-';
  out += decimal.negative ? 1 : 0;
  if (decimal.number == 0) {
    *out = '0';
    return out + 1;
  }
  const int exponent = decimal.exponent;
  const DigitText text = DigitsOf(decimal.number, digits);
  auto kept = [&text](int fraction) { return fraction - std::min(text.zeros, fraction); };
  if (exponent < -4 || exponent >= digits) {  // scientific: d.ddd, then e and at least two digits
    *out++ = static_cast<char>(text.eight & 0xFF);
    if (const int fraction = kept(digits - 1); fraction > 0) {
      *out = '.';
      PutDigits(out + 1, text, 1);
      out += 1 + fraction;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int size = std::abs(exponent);
    return Digits(out, static_cast<std::uint32_t>(size), size >= 100 ? 3 : 2);
  }
  if (exponent < 0) {  // 0.000ddd
    std::memcpy(out, "0.000", 5);
    out += 1 - exponent;
    PutDigits(out, text, 0);
    return out + kept(digits);
  }
  PutDigits(out, text, 0);
  out += exponent + 1;
  const int fraction = kept(digits - exponent - 1);
  if (fraction == 0) return out;
  *out = '.';
  PutDigits(out + 1, text, exponent + 1);
  return out + 1 + fraction;
}

// FerGeneralText, made here so that a scene's numbers have it in line (a call of the library's
// exported function could not be).
inline std::to_chars_result GeneralText(char* first, char* last, double value, int digits) {
  constexpr std::ptrdiff_t kRoom = 32;
  const Decimal decimal = DecimalOf(value, digits);
  if (!decimal.certain || last - first < kRoom)
    return std::to_chars(first, last, value, std::chars_format::general, digits);
  return {PutGeneral(first, decimal, digits), std::errc{}};
}

// The scene's text, made in one buffer that lines and numbers are written into in place: the
// buffer is handed to the file's writer as it is, where a string grown piece by piece copied every
// block of lines once more and the whole text again to be returned.
class SceneText {
 public:
  explicit SceneText(std::size_t expected)
      : text_(std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(expected, 1))),
        capacity_(std::max<std::size_t>(expected, 1)) {}
  SceneText& operator<<(std::string_view s) {
    std::memcpy(Room(s.size()), s.data(), s.size());
    size_ += s.size();
    return *this;
  }
  SceneText& Number(double value, int digits) {
    constexpr std::size_t kRoom = 32;
    if (!std::isfinite(value)) value = 0.0;
    char* at = Room(kRoom);
    End(GeneralText(at, at + kRoom, value, digits).ptr);
    return *this;
  }
  // A string field's text in double quotes; quotes and backslashes escaped, line breaks as blanks.
  SceneText& Quoted(const std::string& value) {
    char* at = Room(2 * value.size() + 2);
    *at++ = '"';
    for (char c : value) {
      if (c == '"' || c == '\\') *at++ = '\\';
      *at++ = (c == '\n' || c == '\r') ? ' ' : c;
    }
    *at++ = '"';
    End(at);
    return *this;
  }
  std::string_view View() const { return {text_.get(), size_}; }

  // The most lines of a block.
  static constexpr std::size_t kBlockLines = 256;

  // Lines 0 to count - 1, each of at most `most` characters, written in place by `line(at, i)`,
  // which answers where the line ends; before each block of lines from `first` to `end`,
  // `prepare(first, end)`.
  template <class Prepare, class Line>
  void Lines(std::size_t count, std::size_t most, Prepare prepare, Line line) {
    for (std::size_t first = 0; first < count; first += kBlockLines) {
      const std::size_t end = std::min(count, first + kBlockLines);
      prepare(first, end);
      char* out = Room((end - first) * most);
      for (std::size_t i = first; i < end; ++i) out = line(out, i);
      End(out);
    }
  }
  template <class Line>
  void Lines(std::size_t count, std::size_t most, Line line) {
    Lines(
        count, most, [](std::size_t, std::size_t) {}, line);
  }

  // Writes `values` by `write`, or copies the text written before for values of the same bytes:
  // a scene repeats its face list in every face set, the interpolated loop closes on the first
  // frame's points, and frames often share colours (a swing) or places.
  template <class Value>
  SceneText& Once(const std::vector<Value>& values, void (*write)(SceneText&, const std::vector<Value>&)) {
    const std::size_t bytes = values.size() * sizeof(Value);
    const auto writer = reinterpret_cast<AnyWriter>(write);
    for (const Written& w : written_)
      if (w.writer == writer && w.bytes == bytes && (bytes == 0 || std::memcmp(w.values, values.data(), bytes) == 0)) {
        char* at = Room(w.length);
        std::memcpy(at, text_.get() + w.at, w.length);
        size_ += w.length;
        return *this;
      }
    const std::size_t at = size_;
    write(*this, values);
    written_.push_back({writer, values.data(), bytes, at, size_ - at});
    return *this;
  }

 private:
  // Where `more` characters can be written after the text. The expected size is an estimate from
  // above, so the buffer seldom grows; when it must, it doubles.
  char* Room(std::size_t more) {
    if (capacity_ - size_ < more) {
      const std::size_t capacity = std::max(2 * capacity_, size_ + more);
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      std::memcpy(grown.get(), text_.get(), size_);
      text_ = std::move(grown);
      capacity_ = capacity;
    }
    return text_.get() + size_;
  }
  // The text now ends at `end`, written in the room asked for.
  void End(const char* end) { size_ = static_cast<std::size_t>(end - text_.get()); }

  // A part of the text and the values it was written from (they outlive the text's making).
  using AnyWriter = void (*)();
  struct Written {
    AnyWriter writer;
    const void* values;
    std::size_t bytes, at, length;
  };
  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0, capacity_;
  std::vector<Written> written_;
};

// The most characters of a number's text (as FerGeneralText asks for) and of an index, and of a
// line of a point, a colour or a face.
constexpr std::size_t kNumberRoom = 32, kIndexRoom = 11;
constexpr std::size_t kPointRoom = 3 * (kNumberRoom + 1) + 1, kColorRoom = 32, kFaceRoom = 4 * (kIndexRoom + 2) + 4;

// A block's numbers are taken apart into digits first and written after: each number's chain
// of steps is long, and two short loops let the processor work on more numbers at once than one
// loop doing both. The library writes the few the quick look is not certain of.
void Points(SceneText& out, const std::vector<double>& positions) {
  DecimalList<SceneText::kBlockLines * 3> decimals;
  out.Lines(
      positions.size() / 3, kPointRoom,
      [&](std::size_t first, std::size_t end) {
        DecimalsOf(&positions[first * 3], (end - first) * 3, kPositionDigits, decimals);
      },
      [&](char* at, std::size_t i) {
        const std::size_t inBlock = i % SceneText::kBlockLines * 3;
        auto number = [&](char* to, std::size_t k) {
          const Decimal decimal = decimals[inBlock + k];
          if (decimal.certain) return PutGeneral(to, decimal, kPositionDigits);
          return std::to_chars(to, to + kNumberRoom, positions[i * 3 + k], std::chars_format::general, kPositionDigits)
              .ptr;
        };
        at = number(at, 0);
        *at++ = ' ';
        at = number(at, 1);
        *at++ = ' ';
        at = number(at, 2);
        return std::copy_n(",\n", 2, at);
      });
}

// The text of each 8-bit channel value as a fraction of one: a colour channel has only 256 values,
// and formatting them anew for every vertex was a third of writing a scene's text.
const std::array<std::string, 256>& ChannelTexts() {
  static const std::array<std::string, 256> texts = [] {
    std::array<std::string, 256> made;
    for (std::size_t i = 0; i < made.size(); ++i) {
      SceneText text(8);
      text.Number(static_cast<double>(i) / 255.0, kColorDigits);
      made[i] = text.View();
    }
    return made;
  }();
  return texts;
}

void Colors(SceneText& out, const std::vector<kestrum::raster::Rgb>& colors) {
  const std::array<std::string, 256>& channel = ChannelTexts();
  out.Lines(colors.size(), kColorRoom, [&](char* at, std::size_t i) {
    const kestrum::raster::Rgb c = colors[i];
    at = std::copy(channel[c.r].begin(), channel[c.r].end(), at);
    *at++ = ' ';
    at = std::copy(channel[c.g].begin(), channel[c.g].end(), at);
    *at++ = ' ';
    at = std::copy(channel[c.b].begin(), channel[c.b].end(), at);
    return std::copy_n(",\n", 2, at);
  });
}

// An index's digits, from one word as a number's are, without its leading zeros.
char* IndexText(char* at, int value) {
  constexpr int kWordDigits = 8, kWordTop = 100000000;
  if (value < 0 || value >= kWordTop) return std::to_chars(at, at + kIndexRoom, value).ptr;
  if (value < kFourDigitsTop) {  // most scenes' indexes: one four of digits
    const int leading = value < 10 ? 3 : value < 100 ? 2 : value < 1000 ? 1 : 0;
    const std::uint32_t four = kFourDigitChars[static_cast<std::size_t>(value)] >> (8 * leading);
    std::memcpy(at, &four, sizeof four);
    return at + 4 - leading;
  }
  const std::uint64_t eight = EightDigits(static_cast<std::uint32_t>(value));
  const int leading = std::min(kWordDigits - 1, std::countr_zero(eight ^ kZeroChars) / 8);
  const std::uint64_t word = eight >> (8 * leading);
  std::memcpy(at, &word, sizeof word);
  return at + kWordDigits - leading;
}

void CoordIndex(SceneText& out, const std::vector<FerSceneFace>& faces) {
  out.Lines(faces.size(), kFaceRoom, [&faces](char* at, std::size_t f) {
    // VRML 1.0 wants a comma between every two values.
    for (int k = 0; k < 4 && faces[f][k] >= 0; ++k) {
      at = IndexText(at, faces[f][k]);
      at = std::copy_n(", ", 2, at);
    }
    return std::copy_n("-1,\n", 4, at);
  });
}

std::size_t ExpectedSize(const FerScene& scene, int framesWritten) {
  const std::size_t vertices = scene.frames.empty() ? 0 : scene.frames.front().colors.size();
  return 256 + scene.faces.size() * 24 * static_cast<std::size_t>(framesWritten) +
         vertices * 64 * static_cast<std::size_t>(framesWritten + 1);
}

// ---- VRML 1.0 -----------------------------------------------------------------------------------

SceneText Version1(const FerScene& scene, const FerVrmlOptions& options) {
  SceneText out(ExpectedSize(scene, 1));
  const FerSceneFrame& frame = scene.frames.front();
  out << "#VRML V1.0 ascii\n\nSeparator {\n";
  std::string info = options.title;
  for (const std::string& line : scene.description) info += (info.empty() ? "" : "; ") + line;
  out << "Info { string ";
  out.Quoted(info) << " }\n";
  // Two-sided lighting: the faces' windings come from the elements and are not made consistent.
  out << "ShapeHints { vertexOrdering UNKNOWN_ORDERING shapeType UNKNOWN_SHAPE_TYPE }\n";
  out << "MaterialBinding { value PER_VERTEX_INDEXED }\n";
  out << "Material { diffuseColor [\n";
  out.Once(frame.colors, Colors);
  out << "] }\nCoordinate3 { point [\n";
  out.Once(frame.positions, Points);
  out << "] }\nIndexedFaceSet { coordIndex [\n";
  out.Once(scene.faces, CoordIndex);
  out << "] }\n}\n";
  return out;
}

// ---- VRML 2.0 -----------------------------------------------------------------------------------

void Header2(SceneText& out, const FerScene& scene, const FerVrmlOptions& options) {
  out << "#VRML V2.0 utf8\n\nWorldInfo {\n  title ";
  out.Quoted(options.title) << "\n  info [";
  for (std::size_t i = 0; i < scene.description.size(); ++i) {
    out << (i ? ", " : " ");
    out.Quoted(scene.description[i]);
  }
  out << " ]\n}\nNavigationInfo { type [ \"EXAMINE\", \"ANY\" ] }\n";
}

// One face set; `coord` is a DEF'd node's text or a USE.
void FaceSet(SceneText& out, const FerScene& scene, const std::vector<kestrum::raster::Rgb>& colors,
             const std::vector<double>* points, const std::string& coordName) {
  out << "Shape {\n  appearance Appearance { material Material { } }\n  geometry IndexedFaceSet {\n";
  out << "    solid FALSE\n    colorPerVertex TRUE\n";
  if (points) {
    out << "    coord DEF " << coordName << " Coordinate { point [\n";
    out.Once(*points, Points);
    out << "] }\n";
  } else {
    out << "    coord USE " << coordName << "\n";
  }
  out << "    color Color { color [\n";
  out.Once(colors, Colors);
  out << "] }\n    coordIndex [\n";
  out.Once(scene.faces, CoordIndex);
  out << "]\n  }\n}\n";
}

// The middle of the first frame's box: where hidden frames shrink to.
std::array<double, 3> Centre(const FerScene& scene) {
  std::array<double, 3> low, high;
  low.fill(std::numeric_limits<double>::max());
  high.fill(-std::numeric_limits<double>::max());
  const std::vector<double>& p = scene.frames.front().positions;
  for (std::size_t i = 0; i + 2 < p.size(); i += 3)
    for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[i + k]), high[k] = std::max(high[k], p[i + k]);
  std::array<double, 3> centre{};
  for (int k = 0; k < 3; ++k) centre[k] = low[k] <= high[k] ? (low[k] + high[k]) / 2 : 0.0;
  return centre;
}

// Frame i of n is shown from i/n to (i+1)/n of the cycle: a Transform whose scale steps between
// 1 and the hidden scale, driven by the clock.
void FrameTransformStart(SceneText& out, int frame, const std::array<double, 3>& centre) {
  const double scale = frame == 0 ? 1.0 : kHiddenScale;
  out << "DEF KestrumFrame" << std::to_string(frame) << " Transform {\n  center ";
  out.Number(centre[0], kPositionDigits) << " ";
  out.Number(centre[1], kPositionDigits) << " ";
  out.Number(centre[2], kPositionDigits) << "\n  scale ";
  out.Number(scale, 3) << " ";
  out.Number(scale, 3) << " ";
  out.Number(scale, 3) << "\n  children [\n";
}

void FrameSwitch(SceneText& out, int frame, int frames) {
  const std::string name = std::to_string(frame);
  std::vector<std::pair<double, double>> steps;  // (key, scale)
  const double from = static_cast<double>(frame) / frames, to = static_cast<double>(frame + 1) / frames;
  if (frame > 0) steps.insert(steps.end(), {{0.0, kHiddenScale}, {from, kHiddenScale}});
  steps.push_back({from, 1.0});
  steps.push_back({to, 1.0});
  if (frame + 1 < frames) steps.insert(steps.end(), {{to, kHiddenScale}, {1.0, kHiddenScale}});
  out << "DEF KestrumShow" << name << " PositionInterpolator {\n  key [";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    out << (i ? ", " : " ");
    out.Number(steps[i].first, 9);
  }
  out << " ]\n  keyValue [";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    out << (i ? ", " : " ");
    for (int k = 0; k < 3; ++k) out.Number(steps[i].second, 3) << (k < 2 ? " " : "");
  }
  out << " ]\n}\n";
  out << "ROUTE KestrumClock.fraction_changed TO KestrumShow" << name << ".set_fraction\n";
  out << "ROUTE KestrumShow" << name << ".value_changed TO KestrumFrame" << name << ".set_scale\n";
}

void Clock(SceneText& out, const FerVrmlOptions& options) {
  out << "DEF KestrumClock TimeSensor { cycleInterval ";
  out.Number(options.cycleSeconds, 6) << " loop TRUE }\n";
}

// Compared as bytes: a colour is its three channels.
static_assert(sizeof(kestrum::raster::Rgb) == 3, "a colour is three bytes");

bool ColorsChange(const FerScene& scene) {
  const std::vector<kestrum::raster::Rgb>& first = scene.frames.front().colors;
  for (const FerSceneFrame& frame : scene.frames)
    if (frame.colors.size() != first.size() ||
        std::memcmp(frame.colors.data(), first.data(), first.size() * sizeof(kestrum::raster::Rgb)) != 0)
      return true;
  return false;
}

SceneText Version2Static(const FerScene& scene, const FerVrmlOptions& options) {
  SceneText out(ExpectedSize(scene, 1));
  Header2(out, scene, options);
  FaceSet(out, scene, scene.frames.front().colors, &scene.frames.front().positions, "KestrumCoord");
  return out;
}

SceneText Version2Interpolated(const FerScene& scene, const FerVrmlOptions& options) {
  const int frames = static_cast<int>(scene.frames.size());
  const bool colorsChange = ColorsChange(scene);
  SceneText out(ExpectedSize(scene, colorsChange ? frames : 1) + scene.frames.front().colors.size() * 40 * frames);
  Header2(out, scene, options);
  Clock(out, options);
  if (!colorsChange) {
    FaceSet(out, scene, scene.frames.front().colors, &scene.frames.front().positions, "KestrumCoord");
  } else {
    const std::array<double, 3> centre = Centre(scene);
    for (int i = 0; i < frames; ++i) {
      FrameTransformStart(out, i, centre);
      FaceSet(out, scene, scene.frames[static_cast<std::size_t>(i)].colors,
              i == 0 ? &scene.frames.front().positions : nullptr, "KestrumCoord");
      out << "  ]\n}\n";
      FrameSwitch(out, i, frames);
    }
  }
  // Frame i at i/n; the loop closes on the first frame.
  out << "DEF KestrumMotion CoordinateInterpolator {\n  key [";
  for (int i = 0; i <= frames; ++i) {
    out << (i ? ", " : " ");
    out.Number(static_cast<double>(i) / frames, 9);
  }
  out << " ]\n  keyValue [\n";
  for (int i = 0; i <= frames; ++i) out.Once(scene.frames[static_cast<std::size_t>(i % frames)].positions, Points);
  out << "]\n}\n";
  out << "ROUTE KestrumClock.fraction_changed TO KestrumMotion.set_fraction\n";
  out << "ROUTE KestrumMotion.value_changed TO KestrumCoord.set_point\n";
  return out;
}

SceneText Version2Frames(const FerScene& scene, const FerVrmlOptions& options) {
  const int frames = static_cast<int>(scene.frames.size());
  SceneText out(ExpectedSize(scene, frames));
  Header2(out, scene, options);
  Clock(out, options);
  const std::array<double, 3> centre = Centre(scene);
  for (int i = 0; i < frames; ++i) {
    const FerSceneFrame& frame = scene.frames[static_cast<std::size_t>(i)];
    FrameTransformStart(out, i, centre);
    FaceSet(out, scene, frame.colors, &frame.positions, "KestrumCoord" + std::to_string(i));
    out << "  ]\n}\n";
    FrameSwitch(out, i, frames);
  }
  return out;
}

// The scene of what the current view shows; empty with the reason when there is none.
std::string ViewScene(FerState& state, bool animated, int frames, FerScene& scene, FerVrmlOptions& options) {
  CaeFerInterface* ferInterface = state.GetInterface();
  if (!ferInterface) return "no results are displayed";
  FerDisplay* display = nullptr;
  FerDispSettings settings;
  ferInterface->GetFerSettings(display, settings);
  if (!display) return "there is no results view";
  const double speed = settings.GetAnimationSettings().GetSpeedLimit();
  const double perFrame =
      speed > 0 ? std::clamp(1.0 / speed, kShortestFrameSeconds, kLongestFrameSeconds) : kShortestFrameSeconds;
  options.cycleSeconds = perFrame * frames;
  // Without a result set the view can only show the open model bare, whatever its settings keep.
  if (FerShowsNoResult(settings) || !ferInterface->GetResultSet()) {
    CaeString modelName;
    const std::shared_ptr<const FerMesh> mesh = ferInterface->ModelMesh(modelName);
    if (!modelName.IsEmpty()) {
      if (!mesh) return "the model \"" + modelName.Str() + "\" has no mesh";
      scene = FerBuildModelScene(*mesh);
      options.title = modelName.Str();
      options.animate = false;
      return scene.faces.empty() ? "the model \"" + modelName.Str() + "\" has no faces to show" : "";
    }
  }
  const FerResultSet* set = ferInterface->GetResultSet();
  if (!set) return "no result set is displayed";
  if (!set->Mesh() || set->Mesh()->NumNodes() == 0)
    return set->DataProblem().empty() ? "the result set has no mesh" : set->DataProblem();
  std::vector<FerSceneView> views;
  const int fullCycle = state.IsFullCycle();
  const int windowFrames = settings.GetAnimationSettings().GetNumberFrames();
  auto view = [&](int frame, int count) {
    const FerState::AnimationFrameView v = FerState::FrameView(frame, count, fullCycle, *set);
    return FerSceneView{v.factor, v.subset};
  };
  if (animated)
    for (int i = 0; i < frames; ++i) views.push_back(view(i, frames));
  else if (state.IsAnimationInitialized())
    views.push_back(view(state.AnimationFrame(), windowFrames));  // the frame the window shows
  else
    views.push_back(FerSceneView{});
  scene = FerBuildScene(settings, *set, views, ferInterface->MaterialAllowable());
  options.title = set->Name().Str();
  return scene.faces.empty() ? "the result set's mesh has no faces to show" : "";
}

SceneText SceneTextOf(const FerScene& scene, const FerVrmlOptions& options) {
  if (scene.frames.empty()) {
    SceneText out(32);
    out << (options.version1 ? "#VRML V1.0 ascii\n" : "#VRML V2.0 utf8\n");
    return out;
  }
  if (options.version1) return Version1(scene, options);
  if (!options.animate) return Version2Static(scene, options);
  return options.byFrames ? Version2Frames(scene, options) : Version2Interpolated(scene, options);
}

}  // namespace

std::to_chars_result FerGeneralText(char* first, char* last, double value, int digits) {
  return GeneralText(first, last, value, digits);
}

std::string FerVrmlText(const FerScene& scene, const FerVrmlOptions& options) {
  return std::string(SceneTextOf(scene, options).View());
}

int FerState::ExportVRML(const CaeString& file, int animate, int frameMethod, int frames, int version1) {
  auto fail = [&](const std::string& why) {
    CaeMsgCall::Message(1, kFeaMsgCannotWrite, {file, CaeString(why)});
    return 0;
  };
  if (file.IsEmpty()) return fail("no file name was given");
  FerVrmlOptions options;
  options.version1 = version1 != 0;
  options.animate = animate != 0 && !options.version1;  // VRML 1.0 has no animation
  options.byFrames = frameMethod != 0;
  if (options.animate && (frames < kMinFrames || frames > kMaxFrames))
    return fail("the number of frames, " + std::to_string(frames) + ", is not within 1 to 100");
  FerScene scene;
  const std::string problem = ViewScene(*this, options.animate, options.animate ? frames : 1, scene, options);
  if (!problem.empty()) return fail(problem);
  std::string error;
  if (!kestrum::writeFileAtomically(std::filesystem::path(file.Str()), SceneTextOf(scene, options).View(), &error))
    return fail(error);
  return 1;
}
