#include "content/components/ToyPrewarm.h"

#include <chrono>

#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace content {

void ToyPrewarm::update() {
  if (done) return;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // At least one a frame; more while the budget lasts.
  do {
    done = !layOutNextToyShape();
    ++made;
  } while (!done && std::chrono::duration<double, std::milli>(Clock::now() - start).count() < kBudgetMs);
  if (!done) engine().keepAwake();  // unseen work: a resting loop would put it off
}

namespace {
const engine::FieldTable<ToyPrewarm> fieldTable = {
    {"done", &ToyPrewarm::done},
    {"made", [](const ToyPrewarm& c) { return engine::Inspector::toJson(int(c.made)); }},
};
}  // namespace

void ToyPrewarm::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace content
