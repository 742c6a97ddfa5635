// Concept optimisation by SIMP with filtered sensitivities and the optimality criteria, or by BESO.
#include "fea/OptConcept.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "fea/OptRun.h"

OptConceptRun::OptConceptRun(std::vector<OptConceptElement> elements, const OptConceptSettings& settings)
    : elements_(std::move(elements)), settings_(settings) {}

void OptConceptRun::Groups(std::vector<int>& group, std::vector<double>& scales) const {
  // The group count is clamped to 2..100, so count - 1 is never zero.
  const int count = std::clamp(settings_.groups, 2, 100);
  // Group k holds densities in ((k - 1) / (count - 1), k / (count - 1)] between the least density
  // and 1; its stiffness factor is its upper density to the penalty.
  scales.assign(static_cast<std::size_t>(count), 1.0);
  const double low = OptConceptSettings::kMinDensity;
  for (int k = 0; k < count; ++k)
    scales[static_cast<std::size_t>(k)] = std::pow(low + (1.0 - low) * k / (count - 1), settings_.penalty);
  // Each element goes to the group whose density is nearest its own. Example with count 5: a
  // density midway between the least density and 1 gives index round(2) = 2.
  group.resize(density_.size());
  for (std::size_t e = 0; e < density_.size(); ++e)
    group[e] = std::clamp(static_cast<int>(std::round((density_[e] - low) / (1.0 - low) * (count - 1))), 0, count - 1);
}

void OptConceptRun::FindNeighbours() {
  // Each list holds the elements whose centroids lie within the radius, weighted by radius minus
  // distance. An element is its own neighbour with the full radius as its weight. Example: r = 2
  // at distance 0.5 gives weight 1.5. A radius that is not above zero, NaN included, leaves every
  // list empty.
  neighbours_.assign(elements_.size(), {});
  const double r = settings_.filterRadius;
  if (!(r > 0)) return;
  // Elements in cubes of the radius's size: neighbours lie in the 27 cubes around.
  std::map<std::tuple<long, long, long>, std::vector<int>> cells;
  auto cell = [r](const CaeVector& c) {
    return std::make_tuple(static_cast<long>(std::floor(c.X() / r)), static_cast<long>(std::floor(c.Y() / r)),
                           static_cast<long>(std::floor(c.Z() / r)));
  };
  for (std::size_t e = 0; e < elements_.size(); ++e) cells[cell(elements_[e].centroid)].push_back(static_cast<int>(e));
  for (std::size_t e = 0; e < elements_.size(); ++e) {
    const auto [i, j, k] = cell(elements_[e].centroid);
    for (long di = -1; di <= 1; ++di)
      for (long dj = -1; dj <= 1; ++dj)
        for (long dk = -1; dk <= 1; ++dk) {
          const auto found = cells.find({i + di, j + dj, k + dk});
          if (found == cells.end()) continue;
          for (int f : found->second) {
            const CaeVector d = elements_[static_cast<std::size_t>(f)].centroid - elements_[e].centroid;
            const double weight = r - d.Length();
            if (weight > 0) neighbours_[e].emplace_back(f, weight);
          }
        }
  }
}

void OptConceptRun::FindFaceNeighbours() {
  // faceNeighbours_ stays empty unless some element is loaded, some is restrained, and every
  // element has 3 to 8 corners. When it is empty, BesoUpdate skips KeepConnected.
  faceNeighbours_.clear();
  const auto loaded = std::any_of(elements_.begin(), elements_.end(), [](const auto& e) { return e.loaded; });
  const auto restrained = std::any_of(elements_.begin(), elements_.end(), [](const auto& e) { return e.restrained; });
  const auto cornered = std::all_of(elements_.begin(), elements_.end(),
                                    [](const auto& e) { return e.corners.size() >= 3 && e.corners.size() <= 8; });
  if (!loaded || !restrained || !cornered) return;
  faceNeighbours_.assign(elements_.size(), {});
  // Any three corners two elements share make a face of a conforming mesh.
  std::map<std::array<long, 3>, int> firstWith;
  for (std::size_t e = 0; e < elements_.size(); ++e) {
    const std::vector<long>& c = elements_[e].corners;
    for (std::size_t i = 0; i < c.size(); ++i)
      for (std::size_t j = i + 1; j < c.size(); ++j)
        for (std::size_t k = j + 1; k < c.size(); ++k) {
          std::array<long, 3> key = {c[i], c[j], c[k]};
          std::sort(key.begin(), key.end());
          const auto [at, added] = firstWith.emplace(key, static_cast<int>(e));
          // A triple first seen in this element, or repeated within it, links nothing. Elements
          // sharing four corners share four triples and are linked four times, which the sort and
          // unique below undo.
          if (added || at->second == static_cast<int>(e)) continue;
          faceNeighbours_[e].push_back(at->second);
          faceNeighbours_[static_cast<std::size_t>(at->second)].push_back(static_cast<int>(e));
        }
  }
  for (std::vector<int>& n : faceNeighbours_) {
    std::sort(n.begin(), n.end());
    n.erase(std::unique(n.begin(), n.end()), n.end());
  }
}

// Breadth-first search from every restrained element that is fully kept (design exactly 1),
// through face neighbours that are also fully kept. Answers how many loaded elements it reaches.
int OptConceptRun::ReachedLoads(const std::vector<double>& design) const {
  std::vector<char> seen(elements_.size(), 0);
  std::vector<int> queue;
  for (std::size_t e = 0; e < elements_.size(); ++e)
    if (elements_[e].restrained && design[e] == 1.0) seen[e] = 1, queue.push_back(static_cast<int>(e));
  int reached = 0;
  for (std::size_t at = 0; at < queue.size(); ++at) {
    const auto e = static_cast<std::size_t>(queue[at]);
    if (elements_[e].loaded) ++reached;
    for (int f : faceNeighbours_[e]) {
      const auto ff = static_cast<std::size_t>(f);
      if (!seen[ff] && design[ff] == 1.0) seen[ff] = 1, queue.push_back(f);
    }
  }
  return reached;
}

// Thins the design back toward the volume, but never lowers the number of loaded elements reached
// from restraints. Because of that, the result can stay above the volume.
void OptConceptRun::KeepConnected(std::vector<double>& next, const std::vector<double>& numbers, double volume) const {
  // Start from every element either design keeps: adding material never cuts a load path.
  std::vector<double> design(next.size(), OptConceptSettings::kMinDensity);
  double kept = 0.0;
  std::vector<std::size_t> candidates;
  for (std::size_t e = 0; e < next.size(); ++e) {
    // Takes the union of the new and the current design.
    if (next[e] != 1.0 && density_[e] != 1.0) continue;
    design[e] = 1.0;
    kept += elements_[e].volume;
    const OptConceptElement& el = elements_[e];
    if (!el.frozen && !el.loaded && !el.restrained) candidates.push_back(e);
  }
  // Those the numbers leave out go first, then the weakest of the rest.
  std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
    return std::make_pair(next[a] == 1.0, numbers[a]) < std::make_pair(next[b] == 1.0, numbers[b]);
  });
  const int reached = ReachedLoads(design);
  const double slack = 1e-9 * TotalVolume();
  for (std::size_t e : candidates) {
    // Stops once within the volume. The slack, a billionth of the total, absorbs rounding in the
    // running sum.
    if (kept <= volume + slack) break;
    design[e] = OptConceptSettings::kMinDensity;
    // An element with one kept neighbour at most is a dead end: its loss cuts no path.
    const auto keptNeighbours = std::count_if(faceNeighbours_[e].begin(), faceNeighbours_[e].end(),
                                              [&](int f) { return design[static_cast<std::size_t>(f)] == 1.0; });
    // The search runs only for elements with two or more kept neighbours. The removal is undone
    // when fewer loads are reached afterwards.
    if (keptNeighbours > 1 && ReachedLoads(design) < reached) {
      design[e] = 1.0;
      continue;
    }
    kept -= elements_[e].volume;
  }
  next = std::move(design);
}

std::string OptConceptRun::Collapse() const {
  // Compares the last cycle's total compliance with the least total of the run. A least that is
  // not positive, NaN included, gives no message. The classic locale keeps '.' as the decimal
  // point in the message.
  if (cycles_.empty()) return {};
  auto total = [](const OptConceptCycle& c) {
    double sum = 0.0;
    for (double v : c.compliance) sum += v;
    return sum;
  };
  double least = total(cycles_.front());
  for (const OptConceptCycle& c : cycles_) least = std::min(least, total(c));
  const double last = total(cycles_.back());
  if (!(least > 0) || last <= OptConceptSettings::kCollapse * least) return {};
  std::ostringstream why;
  why.imbue(std::locale::classic());
  why.precision(3);
  why << "the design no longer carries the load: its compliance " << last << " is " << last / least
      << " times the least of the run (cycle " << cycles_.back().index << ")";
  return why.str();
}

// SIMP weighs each neighbour by its density; BESO's numbers are plain means (a removed element's
// density would make its number meaningless).
std::vector<double> OptConceptRun::FilteredSensitivity(const std::vector<double>& sensitivity) const {
  // With the filter off, the sensitivities are returned unchanged.
  if (!(settings_.filterRadius > 0)) return sensitivity;
  const bool weighted = settings_.method == OptConceptMethod::Simp;
  std::vector<double> filtered(sensitivity.size(), 0.0);
  for (std::size_t e = 0; e < sensitivity.size(); ++e) {
    double sum = 0.0, weights = 0.0;
    for (const auto& [f, w] : neighbours_[e]) {
      const auto ff = static_cast<std::size_t>(f);
      sum += w * (weighted ? density_[ff] : 1.0) * sensitivity[ff];
      weights += w;
    }
    // The element's own density is floored at 1e-3, so a near-void element does not inflate its
    // filtered value.
    const double own = weighted ? std::max(density_[e], 1e-3) : 1.0;
    // An element with no weighted neighbour keeps its raw value.
    filtered[e] = weights > 0 ? sum / (own * weights) : sensitivity[e];
  }
  return filtered;
}

// Optimality-criteria step. Bisects on the multiplier lambda until the updated densities fill the
// target volume. Each density is scaled by (-dC/dx / (lambda · volume))^damping, then kept within
// moveLimit of its old value and within [least density, 1]. Answers the largest change of any
// density.
double OptConceptRun::Update(const std::vector<double>& sensitivity, double moveLimit) {
  double totalVolume = 0.0;
  for (const OptConceptElement& e : elements_) totalVolume += e.volume;
  const double target = settings_.targetFraction * totalVolume;
  const double low = OptConceptSettings::kMinDensity;
  std::vector<double> next(density_.size());
  auto fill = [&](double lambda) {
    double volume = 0.0;
    for (std::size_t e = 0; e < density_.size(); ++e) {
      const OptConceptElement& el = elements_[e];
      // Frozen elements stay at 1, and removed ones at the least density.
      double x = 1.0;
      if (el.removed) {
        x = low;
      } else if (!el.frozen) {
        // A positive sensitivity counts as zero, which drops the element by the full move limit.
        const double ratio = std::max(0.0, -sensitivity[e]) / (lambda * el.volume);
        x = std::clamp(density_[e] * std::pow(ratio, settings_.damping), std::max(low, density_[e] - moveLimit),
                       std::min(1.0, density_[e] + moveLimit));
      }
      next[e] = x;
      volume += x * el.volume;
    }
    return volume;
  };
  // Bisection on the multiplier (in logarithms: sensitivities span many decades).
  double lo = 1e-30, hi = 1e30;
  // log(hi/lo) halves each step: from 60 decades, about 37 steps reach the tolerance.
  for (int i = 0; i < 200 && hi / lo > 1 + 1e-9; ++i) {
    const double mid = std::sqrt(lo * hi);
    (fill(mid) > target ? lo : hi) = mid;
  }
  // The loop's fills overwrote next; this last fill leaves it holding hi's design.
  fill(hi);
  double change = 0.0;
  for (std::size_t e = 0; e < density_.size(); ++e) change = std::max(change, std::fabs(next[e] - density_[e]));
  density_ = std::move(next);
  return change;
}

// Reads the last analysed design, not the one the last update produced.
std::vector<long> OptConceptRun::KeptElements() const {
  std::vector<long> kept;
  for (std::size_t e = 0; e < elements_.size(); ++e)
    if (analysed_[e] >= 0.5) kept.push_back(elements_[e].id);
  return kept;
}

double OptConceptRun::TotalVolume() const {
  double total = 0.0;
  for (const OptConceptElement& e : elements_) total += e.volume;
  return total;
}

// Sets each element to 1 or to the least density. Held elements come first; the rest follow by
// number, highest first, while they fit the volume. Answers the fraction of the total volume whose
// density switched.
double OptConceptRun::BesoUpdate(const std::vector<double>& sensitivity, double volume) {
  // Sensitivity numbers per volume, averaged with the last cycle's: without the average an
  // element near the threshold is removed and restored in turn.
  std::vector<double> numbers(sensitivity.size());
  for (std::size_t e = 0; e < numbers.size(); ++e) numbers[e] = -sensitivity[e] / elements_[e].volume;
  numbers = FilteredSensitivity(numbers);
  if (previousNumbers_.size() == numbers.size())
    for (std::size_t e = 0; e < numbers.size(); ++e) numbers[e] = 0.5 * (numbers[e] + previousNumbers_[e]);
  previousNumbers_ = numbers;

  // Frozen elements are kept, and so are those a load or a restraint acts on.
  auto held = [this](std::size_t e) { return elements_[e].frozen || elements_[e].loaded || elements_[e].restrained; };
  std::vector<std::size_t> order;
  double kept = 0.0;
  for (std::size_t e = 0; e < elements_.size(); ++e) {
    if (held(e)) kept += elements_[e].volume;
    // Elements already marked removed are never candidates.
    if (!held(e) && !elements_[e].removed) order.push_back(e);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&numbers](std::size_t a, std::size_t b) { return numbers[a] > numbers[b]; });
  const double slack = 1e-9 * TotalVolume();
  std::vector<double> next(density_.size(), OptConceptSettings::kMinDensity);
  for (std::size_t e = 0; e < elements_.size(); ++e)
    if (held(e)) next[e] = 1.0;
  for (std::size_t e : order) {
    // Stops at the first element that does not fit, even when a smaller one after it would.
    if (kept + elements_[e].volume > volume + slack) break;
    kept += elements_[e].volume;
    next[e] = 1.0;
  }
  // Runs only when face neighbours were found. It may leave more than the volume kept.
  if (!faceNeighbours_.empty()) KeepConnected(next, numbers, volume);
  double switched = 0.0;
  for (std::size_t e = 0; e < elements_.size(); ++e)
    if (next[e] != density_[e]) switched += elements_[e].volume;
  density_ = std::move(next);
  return switched / TotalVolume();
}

bool OptConceptRun::BesoConverged(double volume) const {
  // Sums the compliances of the last window cycles and of the window before. Converged when the
  // two sums differ by at most convergedChange of the latest. Example: sums 100 and 101 with
  // convergedChange 0.01 give 1 ≤ 1, so converged.
  const std::size_t window = OptConceptSettings::kBesoWindow;
  if (cycles_.size() < 2 * window) return false;
  double last = 0.0, before = 0.0;
  for (std::size_t i = 0; i < 2 * window; ++i) {
    const OptConceptCycle& cycle = cycles_[cycles_.size() - 1 - i];
    // Every compared cycle analysed the target volume (removed elements keep their least density).
    if (cycle.volumeFraction * TotalVolume() > volume + OptConceptSettings::kMinDensity * TotalVolume()) return false;
    double compliance = 0.0;
    for (double c : cycle.compliance) compliance += c;
    (i < window ? last : before) += compliance;
  }
  return std::fabs(last - before) <= settings_.convergedChange * std::fabs(last);
}

std::string OptConceptRefusal(const std::vector<OptConceptElement>& elements, const OptConceptSettings& settings) {
  // BESO keeps the elements loads and restraints act on as it keeps frozen ones.
  const bool beso = settings.method == OptConceptMethod::Beso;
  double totalVolume = 0.0, frozenVolume = 0.0, heldVolume = 0.0;
  for (const OptConceptElement& e : elements) {
    totalVolume += e.volume;
    if (e.frozen) frozenVolume += e.volume;
    if (e.frozen || (beso && (e.loaded || e.restrained))) heldVolume += e.volume;
  }
  if (elements.empty() || !(totalVolume > 0)) return "the model has no elements";
  // The comparison is negated, so a NaN fraction is refused too.
  if (!(settings.targetFraction > 0 && settings.targetFraction <= 1))
    return "the target volume lies outside (0, volume]";
  const double target = settings.targetFraction * totalVolume;
  if (frozenVolume > target) return "the frozen elements alone exceed the target volume";
  if (heldVolume > target)
    return "the frozen elements and those under loads or restraints alone exceed the target volume";
  return {};
}

// Each cycle the evaluator solves with the grouped stiffness. The energies give sensitivities, and
// SIMP or BESO then updates density_. The exit code is both answered and kept in exitCode_, with a
// message in exitMessage_.
int OptConceptRun::Run(OptConceptEvaluator& evaluator) {
  const double totalVolume = TotalVolume();
  if (std::string refusal = OptConceptRefusal(elements_, settings_); !refusal.empty()) {
    exitCode_ = OptExitNotRun;
    exitMessage_ = std::move(refusal);
    return exitCode_;
  }
  const bool beso = settings_.method == OptConceptMethod::Beso;
  FindNeighbours();
  // Face neighbours are used only by BESO's connectivity guard.
  if (beso) FindFaceNeighbours();
  // SIMP starts uniform at the target, BESO full.
  density_.assign(elements_.size(), beso ? 1.0 : settings_.targetFraction);
  for (std::size_t e = 0; e < elements_.size(); ++e) {
    if (elements_[e].frozen) density_[e] = 1.0;
    if (elements_[e].removed) density_[e] = OptConceptSettings::kMinDensity;
  }
  const double target = settings_.targetFraction * totalVolume;
  // besoVolume starts at the volume of elements at full density and shrinks toward the target each
  // cycle.
  double besoVolume = 0.0;
  for (std::size_t e = 0; e < elements_.size(); ++e)
    if (density_[e] == 1.0) besoVolume += elements_[e].volume;
  const int cycles = std::max(1, settings_.maxCycles);
  // A run that stops after its first cycle leaves the last design analysed: stopped, not ended
  // with its cycles used up.
  auto stopped = [this](int k, const std::string& reason) {
    exitCode_ = k == 0 ? OptExitNothingUsable : OptExitStopped;
    exitMessage_ = reason + " (cycle " + std::to_string(k) + ")";
    return exitCode_;
  };
  // A converged run, or one out of cycles, stands only while its design carries the load.
  auto ended = [this](int code) {
    exitCode_ = code;
    exitMessage_ = Collapse();
    if (!exitMessage_.empty())
      exitCode_ = OptExitNotRun;
    else
      exitMessage_ = OptExitText(code);
    return exitCode_;
  };
  for (int k = 0; k < cycles; ++k) {
    if (evaluator.Interrupted()) return stopped(k, "interrupted");
    std::vector<int> group;
    std::vector<double> scales, energies, compliance;
    Groups(group, scales);
    std::string reason;
    // One energy per element is required; any other count is treated as a failed solve.
    if (!evaluator.Solve(group, scales, energies, compliance, reason) || energies.size() != elements_.size())
      return stopped(k, reason.empty() ? std::string("the solver answered no energies") : reason);
    OptConceptCycle cycle;
    cycle.index = k;
    double volume = 0.0;
    for (std::size_t e = 0; e < elements_.size(); ++e) volume += density_[e] * elements_[e].volume;
    cycle.volumeFraction = volume / totalVolume;
    cycle.compliance = compliance;
    // dC/dx_e = -p x^(p-1) (2 U_e / s_e): the energy came from the group's stiffness factor s_e.
    std::vector<double> sensitivity(elements_.size());
    for (std::size_t e = 0; e < elements_.size(); ++e) {
      const double x = density_[e];
      const double s = scales[static_cast<std::size_t>(group[e])];
      // Example: p = 3, x = 0.5, U = 2 and s = 0.125 give -3 · 0.25 · 2 · 2 / 0.125 = -24.
      sensitivity[e] = -settings_.penalty * std::pow(x, settings_.penalty - 1) * 2.0 * energies[e] / s;
    }
    // The design just solved is kept for KeptElements before the update replaces density_.
    analysed_ = density_;
    if (beso) {
      cycles_.push_back(cycle);
      // Tested before updating, so a converged run keeps the design it last analysed, and its
      // cycle records no change.
      const bool converged = BesoConverged(target);
      if (!converged) {
        // The first cycle removes firstChange of the total volume and later ones evolutionRate,
        // never going below the target. Example: total 100 and rate 0.02 take 96 to 94.
        const double removed = (k == 0 ? settings_.firstChange : settings_.evolutionRate) * totalVolume;
        besoVolume = std::max(target, besoVolume - removed);
        cycles_.back().change = BesoUpdate(sensitivity, besoVolume);
      }
      evaluator.CycleDone(cycles_.back());
      if (converged) return ended(OptExitConverged);
      continue;
    }
    // The first SIMP step is held to the smaller of firstChange and moveLimit.
    const double move = k == 0 ? std::min(settings_.firstChange, settings_.moveLimit) : settings_.moveLimit;
    cycle.change = Update(FilteredSensitivity(sensitivity), move);
    cycles_.push_back(cycle);
    evaluator.CycleDone(cycles_.back());
    // The deck's design moves in steps of a group: an element near a group's edge swings to the
    // next group and back, and its stiffness with it. Changes within two groups' widths are that
    // swing, not progress.
    const double groupWidth = 1.0 / (std::clamp(settings_.groups, 2, 100) - 1);
    // Example: 11 groups give a width of 0.1, so after the first cycle a change under 0.2 ends the
    // run as converged. A larger convergedChange replaces the 0.2.
    if (k > 0 && cycle.change < std::max(settings_.convergedChange, 2 * groupWidth)) return ended(OptExitConverged);
  }
  // Out of cycles: the run ends with the last design, unless that design collapsed.
  return ended(OptExitLastDesign);
}
