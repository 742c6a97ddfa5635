// The optimiser on a worker thread, its designs evaluated on the host's.
#include "fea/OptBackgroundRun.h"

// The evaluator the optimiser sees on the worker: each call waits for the host's answer.
class OptBackgroundRun::Proxy : public OptDesignEvaluator {
 public:
  Proxy(OptBackgroundRun& owner, bool canStep) : owner_(owner), canStep_(canStep) {}

  // Runs on the worker thread. Posts the designs, then blocks until PollOnce stores an answer or
  // Stop is called. A stop before or during the wait answers every design as stopped, so the
  // optimiser always gets one evaluation per design.
  std::vector<OptEvaluation> Evaluate(const std::vector<std::vector<double>>& designs, bool withSteps) override {
    std::unique_lock lock(owner_.mutex_);
    if (owner_.stop_) return Stopped(designs.size());
    owner_.request_ = {designs, withSteps};
    owner_.pending_ = true;
    owner_.hasAnswer_ = false;
    owner_.requested_.notify_all();
    owner_.answered_.wait(lock, [this] { return owner_.hasAnswer_ || owner_.stop_; });
    owner_.pending_ = false;
    if (!owner_.hasAnswer_) return Stopped(designs.size());
    // Consumes the answer, so the next request waits for a fresh one.
    owner_.hasAnswer_ = false;
    return std::move(owner_.answer_);
  }
  bool CanStep() const override { return canStep_; }
  bool Interrupted() override {
    std::lock_guard lock(owner_.mutex_);
    return owner_.stop_;
  }
  void CycleDone(const OptCycle& cycle) override {
    std::lock_guard lock(owner_.mutex_);
    owner_.cycles_.push_back(cycle);
  }

 private:
  // Builds one evaluation per design, each carrying the stop reason.
  static std::vector<OptEvaluation> Stopped(std::size_t count) {
    std::vector<OptEvaluation> out(count);
    for (OptEvaluation& e : out) e.reason = "the run was stopped";
    return out;
  }
  OptBackgroundRun& owner_;
  bool canStep_;
};

OptBackgroundRun::OptBackgroundRun(std::unique_ptr<OptShapeRun> run) : run_(std::move(run)) {}

OptBackgroundRun::~OptBackgroundRun() {
  // Stop wakes a worker blocked in Evaluate before the join; otherwise the join could wait for an
  // answer that no poll would give.
  Stop();
  if (worker_.joinable()) worker_.join();
}

void OptBackgroundRun::Start(OptDesignEvaluator& evaluator) {
  // A second Start while the worker thread exists does nothing.
  if (worker_.joinable()) return;
  host_ = &evaluator;
  proxy_ = std::make_unique<Proxy>(*this, evaluator.CanStep());
  worker_ = std::thread([this] {
    run_->Run(*proxy_);
    // ended_ is set under the lock and requested_ is notified, so a PollOnce waiting for the next
    // request wakes at once.
    std::lock_guard lock(mutex_);
    ended_ = true;
    requested_.notify_all();
  });
}

bool OptBackgroundRun::Poll() {
  // Before Start there is no host, and the run counts as ended.
  if (!host_) return true;
  // Twice at most: the optimiser's next request, made as soon as it has an answer, is begun in
  // the same poll rather than at the next one.
  for (int round = 0; round < 2 && PollOnce(); ++round) {}
  std::lock_guard lock(mutex_);
  return ended_;
}

bool OptBackgroundRun::PollOnce() {
  // Cycles are moved out under the lock, but host calls are made outside it, so the worker is not
  // blocked while the host works.
  std::deque<OptCycle> done;
  Request request;
  bool evaluate = false;
  {
    std::lock_guard lock(mutex_);
    done.swap(cycles_);
    evaluate = pending_ && !hasAnswer_ && !stop_;
    // The request is copied only for a new evaluation. A continuing one keeps its state in the
    // host.
    if (evaluate && !evaluating_) request = request_;
  }
  for (const OptCycle& cycle : done) host_->CycleDone(cycle);
  bool answered = false;
  // When the host interrupts, the run is stopped; the worker's pending Evaluate then answers every
  // design as stopped.
  if (host_->Interrupted()) {
    Stop();
    evaluating_ = false;
  } else if (evaluate) {
    std::vector<OptEvaluation> answer;
    // Begin starts an evaluation and Continue advances it. False means not finished yet, so
    // evaluating_ makes the next poll continue rather than begin again.
    answered = evaluating_ ? host_->Continue(answer) : host_->Begin(request.designs, request.withSteps, answer);
    evaluating_ = !answered;
    if (answered) {
      std::lock_guard lock(mutex_);
      answer_ = std::move(answer);
      hasAnswer_ = true;
      answered_.notify_all();
    }
  } else {
    evaluating_ = false;
  }
  std::unique_lock lock(mutex_);
  if (answered)
    requested_.wait_for(lock, kNextRequestWait, [this] { return (pending_ && !hasAnswer_) || ended_ || stop_; });
  if (!ended_) return answered;
  // Cycles recorded after the last poll still reach the host.
  done.clear();
  done.swap(cycles_);
  lock.unlock();
  for (const OptCycle& cycle : done) host_->CycleDone(cycle);
  return false;
}

void OptBackgroundRun::Stop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  answered_.notify_all();
  requested_.notify_all();
}

bool OptBackgroundRun::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}
