/*
 * Checks that a listener may change its own event's list while being called, and that a copied
 * event keeps a separate list.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"

using namespace engine;

TEST(Event, ChangesDuringAnInvokeApplyFromTheNextOneAndCopiesAreIndependent) {
  Event<int> ev;
  std::vector<std::string> calls;
  ev.addListener("Code.First", [&](int v) {
    calls.push_back("first" + std::to_string(v));
    ev.removeAllListeners();
    ev.addListener("Code.Third", [&](int w) { calls.push_back("third" + std::to_string(w)); });
  });
  ev.addListener("Code.Second", [&](int v) { calls.push_back("second" + std::to_string(v)); });
  // Copied before the first invoke, so it keeps both listeners. The copied "Code.First" still
  // captures ev by reference, and invoking the copy would change ev's list.
  Event<int> copy = ev;
  ev.invoke(1);
  ev.invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "second1", "third2"}));
  EXPECT_EQ(copy.names(), (std::vector<std::string>{"Code.First", "Code.Second"}));
  copy.bind("Scene.Bound", [](int) {});
  EXPECT_EQ(ev.names(), (std::vector<std::string>{"Code.Third"}));
  EXPECT_EQ(copy.size(), 3u);
  Event<int> empty;
  empty.invoke(0);
  empty.removeAllListeners();
  EXPECT_EQ(empty.size(), 0u);
}
