/*
 * Tests engine state objects. These include the activity marks on CaeActive and type information
 * declared through the CAE type-info macros. They also include the current CaeInterupt, the
 * progress control function, stoppable runs observed through CaeLongStep::Tick, and
 * CaeEngine::ResetState. Several of these are process-wide values installed through SetCurrent or
 * Set calls and read back through static getters. The last test installs one of each and checks
 * that ResetState removes them all and runs the added hooks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "amg/CaeActive.h"
#include "amg/CaeAttrib.h"
#include "amg/CaeEngine.h"
#include "amg/CaeInterupt.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeName.h"
#include "amg/CaeProgress.h"
#include "amg/CaeTypeInfo.h"
#include "amg/CaeUnit.h"
#include "engine_fixture.h"

namespace {

// Erasing and deactivating both make an object inactive, but Deactivate leaves the erased mark
// clear, and the current mark does not affect activity at all.
TEST(ActiveTest, MarksAndHowErasedRelatesToActive) {
  CaeActive object;
  EXPECT_TRUE(object.IsActive());
  EXPECT_FALSE(object.IsMarkedAsErased());
  EXPECT_FALSE(object.IsMarkedAsCurrent());
  object.MarkAsCurrent();
  EXPECT_TRUE(object.IsMarkedAsCurrent());
  object.MarkAsNotCurrent();
  EXPECT_TRUE(object.IsActive());  // the current mark does not decide activity
  object.MarkAsErased();
  EXPECT_FALSE(object.IsActive());
  object.MarkAsNotErased();
  EXPECT_TRUE(object.IsActive());
  object.Deactivate();
  EXPECT_FALSE(object.IsActive());
  EXPECT_FALSE(object.IsMarkedAsErased());
  object.Activate();
  EXPECT_TRUE(object.IsActive());
}

// Engine classes with type information, as the analysis library declares them.
struct BaseLbc : virtual CaeActive, CaeName {
  CAE_DECLARE_TYPE_INFO;
};
// Lbc joins both hierarchies; CAE_DEFINE_TYPE_INFO below lists BaseLbc and CaeAttrib as its bases,
// and those are the types CanCast accepts.
struct Lbc : BaseLbc, CaeAttrib {
  CAE_DECLARE_TYPE_INFO;
  CaeTypeId GetInfo() const override { return Info; }
  // Calls the CaeAttrib version first so that its own handling, which the test shows marks the
  // object erased, still runs before the count.
  void UponTopoRefErase() override {
    CaeAttrib::UponTopoRefErase();
    ++erases;
  }
  int erases = 0;
};
CAE_DEFINE_TYPE_INFO(BaseLbc)
CAE_DEFINE_TYPE_INFO(Lbc, BaseLbc, CaeAttrib)

TEST(TypeInfoTest, ExactTestsAndCasts) {
  Lbc lbc;
  CaeAttrib& attribute = lbc;
  // GetInfo through a CaeAttrib reference gives the most derived type. CanCast answers yes up to
  // the listed bases but not down, and a default CaeTypeId casts to nothing.
  EXPECT_TRUE(attribute.GetInfo() == Lbc::Info);
  EXPECT_TRUE(attribute.GetInfo().CanCast(CaeAttrib::Info));
  EXPECT_TRUE(attribute.GetInfo().CanCast(BaseLbc::Info));
  EXPECT_FALSE(CaeTypeId(CaeAttrib::Info).CanCast(Lbc::Info));
  EXPECT_FALSE(CaeTypeId().CanCast(CaeAttrib::Info));
  EXPECT_STREQ(Lbc::Info.Name(), "Lbc");
  EXPECT_EQ(CaeTypeId(Lbc::Info).GetTypeInfo(), &Lbc::Info);
  attribute.UponTopoRefErase();  // reaches the override through the engine's slot
  EXPECT_EQ(lbc.erases, 1);
  EXPECT_TRUE(lbc.IsMarkedAsErased());
}

using InterruptTest = EngineTest;

TEST_F(InterruptTest, CancelIsSeenUntilTheNextInitializeAndTheCurrentOneUnsetsItself) {
  // Cancel is seen through the static Poll of the current interrupt, and through Check even after
  // Close, until Initialize clears it. Deleting the current interrupt clears the current pointer,
  // while destroying one that is not current leaves it alone.
  EXPECT_EQ(CaeInterupt::Poll(), 0);
  auto* interrupt = new CaeInterupt();
  EXPECT_EQ(CaeInterupt::SetCurrent(interrupt), nullptr);
  interrupt->Initialize();
  EXPECT_TRUE(interrupt->IsRunning());
  EXPECT_EQ(CaeInterupt::Poll(), 0);
  interrupt->Cancel();
  EXPECT_EQ(CaeInterupt::Poll(), 1);
  interrupt->Close();
  EXPECT_FALSE(interrupt->IsRunning());
  EXPECT_EQ(interrupt->Check(), 1);
  interrupt->Initialize();
  EXPECT_EQ(interrupt->Check(), 0);
  delete interrupt;
  EXPECT_EQ(CaeInterupt::GetCurrent(), nullptr);
  CaeInterupt other;
  CaeInterupt::SetCurrent(&other);
  { CaeInterupt notCurrent; }
  EXPECT_EQ(CaeInterupt::GetCurrent(), &other);
}

// Record the last call made to Control.
int lastCode = -1;
int lastValue = -1;
std::string lastText;

// Open and next-activity commands carry a CaeString pointer, and all others an int pointer; a null
// argument records an empty text or 0. Control answers 1 only to the cancel query.
int Control(int code, void* arg) {
  lastCode = code;
  if (code == CaeProgress::kOpen || code == CaeProgress::kNextActivity)
    lastText = arg ? static_cast<CaeString*>(arg)->Str() : "";
  else
    lastValue = arg ? *static_cast<int*>(arg) : 0;
  return code == CaeProgress::kQueryCancel ? 1 : 0;
}

TEST_F(InterruptTest, ProgressCommandsReachTheInstalledFunction) {
  CaeProgress* progress = CaeProgress::GetProgressControl();
  // GetProgressControl returns the same object on every call.
  EXPECT_EQ(progress, CaeProgress::GetProgressControl());
  // With no control function installed, the command returns 0.
  EXPECT_EQ(progress->DoProgressCommand(CaeProgress::kQueryCancel, 1), 0);  // nothing installed
  EXPECT_EQ(progress->SetControlFunction(&Control), nullptr);
  // Control reads the argument as a CaeString or an int, as lastText and lastValue then show;
  // nullptr reaches it as a null argument.
  EXPECT_EQ(progress->DoProgressCommand(CaeProgress::kOpen, CaeString("Meshing")), 0);
  EXPECT_EQ(lastText, "Meshing");
  EXPECT_EQ(progress->DoProgressCommand(CaeProgress::kActivityPercent, 35), 0);
  EXPECT_EQ(lastValue, 35);
  EXPECT_EQ(progress->DoProgressCommand(CaeProgress::kQueryCancel, nullptr), 1);
  EXPECT_EQ(lastCode, CaeProgress::kQueryCancel);
  EXPECT_EQ(lastValue, 0);
}

// A loop off the host's thread under a stoppable run, ticking once per item, until it is stopped
// (true) or `done` is set (false); `ticks` counts its items.
bool TickUntilStopped(const std::atomic<bool>& stop, const std::atomic<bool>& done, std::atomic<long>& ticks) {
  // While run exists, a stop through this run's flag surfaces as a CaeRunStopped thrown from Tick,
  // which ends the loop with true.
  const CaeStoppableRun run(stop);
  try {
    while (!done) {
      CaeLongStep::Tick();
      ++ticks;
    }
  } catch (const CaeRunStopped&) {
    return true;
  }
  return false;
}

// A run told to stop ends at one of its loops' next ticks, whichever thread the telling comes from;
// a run beside it on another thread, and a loop under no stoppable run, tick on. A run that is
// never told ends as it would have.
TEST(StoppableRun, ATickStopsTheRunThatWasToldAndNoOther) {
  std::atomic<bool> stopFirst{false}, stopSecond{false}, done{false};
  std::atomic<long> firstTicks{0}, secondTicks{0}, plainTicks{0};
  std::atomic<int> stopped{0}, endedAsAsked{0};
  // Each run thread increments either stopped or endedAsAsked, so together the two counters record
  // how each run ended.
  auto run = [&](const std::atomic<bool>& stop, std::atomic<long>& ticks) {
    (TickUntilStopped(stop, done, ticks) ? stopped : endedAsAsked)++;
  };
  std::thread first(run, std::cref(stopFirst), std::ref(firstTicks));
  std::thread second(run, std::cref(stopSecond), std::ref(secondTicks));
  std::thread plain([&] {
    while (!done) {
      CaeLongStep::Tick();
      ++plainTicks;
    }
  });
  // Waits in 1 ms sleeps until ticks passes past, giving up after 120000 sleeps.
  auto ticked = [](const std::atomic<long>& ticks, long past) {
    // Two minutes at the least before giving up: only a thread that never ticks runs out of them.
    for (int i = 0; i < 120000 && ticks <= past; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ticks > past;
  };
  // Each loop must tick ten times kTicksPerLook both before and after the stop, so that no result
  // is read from a loop that has barely started.
  const long enough = 10 * CaeStoppableRun::kTicksPerLook;
  ASSERT_TRUE(ticked(firstTicks, enough) && ticked(secondTicks, enough) && ticked(plainTicks, enough));
  // Only the first run's flag is set; it must end by stopping, while the second run and the plain
  // loop keep advancing.
  stopFirst = true;
  first.join();
  EXPECT_EQ(stopped, 1);
  const long second0 = secondTicks, plain0 = plainTicks;
  EXPECT_TRUE(ticked(secondTicks, second0 + enough)) << "the other run ticks on";
  EXPECT_TRUE(ticked(plainTicks, plain0 + enough)) << "a loop under no run ticks on";
  // Setting done ends both the second run and the plain loop normally, which leaves exactly one
  // run stopped and one ended as asked.
  done = true;
  second.join();
  plain.join();
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(endedAsAsked, 1);
}

TEST_F(InterruptTest, ResetStateClearsEveryCurrentObjectAndHook) {
  // A static counter lets the captureless hook lambda count how often it runs.
  static int hookRuns = 0;
  CaeEngine::AddResetHook([] { ++hookRuns; });
  CaeUnitSystem native, host;
  CaeUnitSystem::SetNativeSystem(&native);
  CaeUnitSystem::SetHostSystem(&host);
  CaeUnitStrTable table;
  CaeInterupt interrupt;
  CaeInterupt::SetCurrent(&interrupt);
  CaeProgress::GetProgressControl()->SetControlFunction(&Control);
  CaeMsgCall::ClearMsgLevel(1);
  int before = hookRuns;
  // Everything installed above must be gone afterwards: message level 1 is set again, and the hook
  // has run once.
  CaeEngine::ResetState();
  EXPECT_EQ(hookRuns, before + 1);
  EXPECT_EQ(CaeUnitSystem::GetNativeSystem(), nullptr);
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), nullptr);
  EXPECT_EQ(CaeUnitStrTable::GetCurrent(), nullptr);
  EXPECT_EQ(CaeInterupt::GetCurrent(), nullptr);
  EXPECT_EQ(CaeProgress::GetProgressControl()->GetControlFunction(), nullptr);
  EXPECT_TRUE(CaeMsgCall::IsMsgLevelSet(1));
  // SetMsgRoutine returns the previous routine, which must be nullptr after the reset.
  EXPECT_EQ(CaeMsgCall::SetMsgRoutine(nullptr), nullptr);
}

}  // namespace
