// A stored object's engine part found through dbCrossCast: the same pointer dynamic_cast gives,
// whichever classes were cast before and wherever the part sits in the object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "amg/CaeActive.h"
#include "arx/dbentity.h"
#include "db/dbOpen.h"

namespace {

// The engine part after the drawing's part, as the store's classes have it.
class PartAfter : public AcDbObject, public CaeActive {};
// The engine part first, with something before the drawing's part.
class PartFirst : public CaeActive, public AcDbEntity {
 public:
  double padding[5] = {};
};
// Another base between the two, and a class derived from one of the above.
struct Middle {
  virtual ~Middle() = default;
  char bytes[40] = {};
};
class PartLater : public AcDbEntity, public Middle, public CaeActive {};
class DerivedAfter : public PartAfter {
 public:
  int more = 0;
};
// No engine part at all.
class NoPart : public AcDbEntity, public Middle {};
// Two engine parts: dynamic_cast answers none.
class Twice : public PartAfter, public Middle {
 public:
  struct Second : CaeActive {
  } second;
};

TEST(StoreOpenCast, EachClassGetsWhatDynamicCastGivesInAnyOrder) {
  std::vector<std::unique_ptr<AcDbObject>> objects;
  objects.push_back(std::make_unique<PartAfter>());
  objects.push_back(std::make_unique<PartFirst>());
  objects.push_back(std::make_unique<NoPart>());
  objects.push_back(std::make_unique<PartLater>());
  objects.push_back(std::make_unique<DerivedAfter>());
  objects.push_back(std::make_unique<AcDbEntity>());
  objects.push_back(std::make_unique<Twice>());
  // Twice over, both ways round: a distance kept for one class is never used for another.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t k = 0; k < objects.size(); ++k) {
      AcDbObject* object = objects[pass == 0 ? k : objects.size() - 1 - k].get();
      const std::string name = typeid(*object).name();
      EXPECT_EQ(dbCrossCast<CaeActive>(object), dynamic_cast<CaeActive*>(object)) << name << ", pass " << pass;
    }
  EXPECT_EQ(dbCrossCast<CaeActive>(nullptr), nullptr);
}

// From another base than the drawing's part: down to the object's class and across to a
// sibling base, as the restoration of conditions and the Explorer's sub-model state cast.
TEST(StoreOpenCast, FromAnotherBaseDownAndAcrossAsDynamicCast) {
  PartAfter after;
  PartFirst first;
  PartLater later;
  DerivedAfter derived;
  NoPart none;
  std::vector<AcDbObject*> objects = {&after, &first, &later, &derived, &none};
  for (int pass = 0; pass < 2; ++pass)
    for (AcDbObject* object : objects) {
      const std::string name = typeid(*object).name();
      auto* part = dynamic_cast<CaeActive*>(object);
      if (part) {
        EXPECT_EQ(dbCrossCast<PartLater>(part), dynamic_cast<PartLater*>(part)) << name << ", pass " << pass;
        EXPECT_EQ(dbCrossCast<PartAfter>(part), dynamic_cast<PartAfter*>(part)) << name << ", pass " << pass;
        EXPECT_EQ(dbCrossCast<Middle>(part), dynamic_cast<Middle*>(part)) << name << ", pass " << pass;
      }
      if (auto* middle = dynamic_cast<Middle*>(object)) {
        EXPECT_EQ(dbCrossCast<CaeActive>(middle), part) << name << ", pass " << pass;
      }
    }
  EXPECT_EQ(dbCrossCast<PartLater>(static_cast<CaeActive*>(nullptr)), nullptr);
}

TEST(StoreOpenCast, TheFoundPartIsTheObjectsOwn) {
  PartLater first, second;
  second.MarkAsErased();
  ASSERT_NE(dbCrossCast<CaeActive>(&first), nullptr);
  ASSERT_NE(dbCrossCast<CaeActive>(&second), nullptr);
  EXPECT_FALSE(dbCrossCast<CaeActive>(&first)->IsMarkedAsErased());
  EXPECT_TRUE(dbCrossCast<CaeActive>(&second)->IsMarkedAsErased());
  EXPECT_EQ(dbCrossCast<Middle>(&second), static_cast<Middle*>(&second));
}

// Many classes: every one, early or late, with or without the part, gets what dynamic_cast
// gives, and no class takes another's distance.
template <int N>
class NumberedPart : public AcDbEntity, public Middle, public CaeActive {
 public:
  char bytes[N % 7 + 1] = {};  // the part sits at a distance of its own in some of them
};
template <int N>
class NumberedNoPart : public AcDbEntity, public Middle {};

template <int... N>
std::vector<std::unique_ptr<AcDbObject>> numberedObjects(std::integer_sequence<int, N...>) {
  std::vector<std::unique_ptr<AcDbObject>> objects;
  // Alternately with and without, so that the classes past the room are of both kinds.
  ((objects.push_back(std::make_unique<NumberedPart<N>>()), objects.push_back(std::make_unique<NumberedNoPart<N>>())),
   ...);
  return objects;
}

TEST(StoreOpenCast, ManyClassesAreCastAsDynamicCast) {
  constexpr int kClasses = 48;  // of each kind
  std::vector<std::unique_ptr<AcDbObject>> objects = numberedObjects(std::make_integer_sequence<int, kClasses>());
  for (int pass = 0; pass < 3; ++pass)
    for (std::size_t k = 0; k < objects.size(); ++k) {
      AcDbObject* object = objects[pass == 1 ? objects.size() - 1 - k : k].get();
      const std::string name = typeid(*object).name();
      EXPECT_EQ(dbCrossCast<CaeActive>(object), dynamic_cast<CaeActive*>(object)) << name << ", pass " << pass;
      auto* middle = dynamic_cast<Middle*>(object);
      EXPECT_EQ(dbCrossCast<CaeActive>(middle), dynamic_cast<CaeActive*>(middle)) << name << ", pass " << pass;
    }
}

}  // namespace
