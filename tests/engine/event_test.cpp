#include <gtest/gtest.h>

#include "engine/core/Event.h"

using namespace engine;

namespace {

// A scene binding for the copies below: the tally's singleton adds up the
// values the event passes on.
class EventTally : public Component {
 public:
  POPIT_COMPONENT(EventTally)
  static Ref<EventTally> Instance;
  void Add(int v) { sum += v; }
  int sum = 0;
};
Ref<EventTally> EventTally::Instance;
RegisterOperation<EventTally> addOp("Add", &EventTally::Add);

}  // namespace

TEST(Event, ChangesDuringAnInvokeApplyFromTheNextOneAndCopiesAreIndependent) {
  Event<int> ev;
  std::vector<std::string> calls;
  ev.addListener("Code.First", [&](int v) {
    calls.push_back("first" + std::to_string(v));
    ev.removeAllListeners();
    ev.addListener("Code.Third", [&](int w) { calls.push_back("third" + std::to_string(w)); });
  });
  ev.addListener("Code.Second", [&](int v) { calls.push_back("second" + std::to_string(v)); });
  Event<int> copy = ev;
  ev.invoke(1);
  ev.invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "second1", "third2"}));
  EXPECT_EQ(copy.names(), (std::vector<std::string>{"Code.First", "Code.Second"}));
  ASSERT_TRUE(bindOperation(copy, "EventTally.Add"));
  EXPECT_EQ(ev.names(), (std::vector<std::string>{"Code.Third"}));
  EXPECT_EQ(copy.names(), (std::vector<std::string>{"Code.First", "Code.Second", "EventTally.Add"}));
  EXPECT_EQ(copy.size(), 3u);
  Event<int> empty;
  empty.invoke(0);
  empty.removeAllListeners();
  EXPECT_EQ(empty.size(), 0u);
}
