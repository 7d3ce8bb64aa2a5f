#include "game/services/CorvanMonetization.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Operations.h"
#include "engine/device/Services.h"
#include "engine/store/Config.h"
#include "game/shell/GameSettings.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(CorvanMonetization, RateUs);
POPIT_OPERATION(CorvanMonetization, MoreApps);
POPIT_OPERATION(CorvanMonetization, OnAndroidTextSharingClick);

engine::Ref<CorvanMonetization> CorvanMonetization::instance;

namespace {
const engine::FieldTable<CorvanMonetization> fieldTable(
    {
        {"Android_Package_Name", &CorvanMonetization::Android_Package_Name},
        {"iOS_App_Id", &CorvanMonetization::iOS_App_Id},
        {"More_Apps_Link_Android", &CorvanMonetization::More_Apps_Link_Android},
        {"More_Apps_Link_iOS", &CorvanMonetization::More_Apps_Link_iOS},
        {"Title", &CorvanMonetization::Title},
        {"Description", &CorvanMonetization::Description},
        {"storeDetailsURL", &CorvanMonetization::storeDetailsURL},
    },
    {"instance", &CorvanMonetization::instance});
}  // namespace

void CorvanMonetization::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void CorvanMonetization::awake() {
  if (!claimSingleton(instance)) {
    // A copy in a scene loaded again: the first one keeps serving.
    engine().destroy(&object());
    return;
  }

  const auto& store = settings(engine()).store;
  storeDetailsURL = store.details_url;
  Android_Package_Name = store.android_package_name;
  iOS_App_Id = store.ios_app_id;
  More_Apps_Link_Android = store.more_apps_link_android;
  More_Apps_Link_iOS = store.more_apps_link_ios;
  Title = store.title;
  Description = store.description;

  // Only roots survive loads: keep the whole tree this object hangs in.
  engine::Object* root = &object();
  while (root->parent()) root = root->parent();
  engine().keepAcrossLoads(*root);
}

void CorvanMonetization::RateUs() {
  if (Android_Package_Name.empty()) Android_Package_Name = engine().services().appIdentifier;
  engine().services().urls().open(storeDetailsURL + Android_Package_Name + "&hl=en");
}

void CorvanMonetization::MoreApps() { engine().services().urls().open(More_Apps_Link_Android); }

void CorvanMonetization::OnAndroidTextSharingClick() { startRoutine(ShareAndroidText()); }

engine::Routine CorvanMonetization::ShareAndroidText() {
  // The package name as it is at the press: a rate earlier in the run may have filled it.
  const std::string text = storeDetailsURL + Android_Package_Name + "&hl=en" + "\n" + Description;
  co_await engine::EndOfFrame{};

  auto& bridge = engine().services().bridge();
  auto intentClass = bridge.findClass("android.content.Intent");
  if (!intentClass) co_return;  // no Android runtime: nothing to share through
  auto intent = intentClass->newObject();
  if (!intent) co_return;
  intent->call("setAction", {intentClass->getStatic("ACTION_SEND")});
  intent->call("setType", {std::string("text/plain")});
  intent->call("putExtra", {intentClass->getStatic("EXTRA_SUBJECT"), Title});
  intent->call("putExtra", {intentClass->getStatic("EXTRA_TEXT"), text});
  auto activity = bridge.currentActivity();
  auto chooser = intentClass->callStatic("createChooser", {intent, std::string("Share Via")});
  if (activity) activity->call("startActivity", {chooser});
}

}  // namespace game
