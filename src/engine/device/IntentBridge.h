#pragma once
// The part of the Android runtime that sharing needs, for places with no
// Android runtime: the class "android.content.Intent" (its constructor,
// setAction, setType, putExtra, the static fields ACTION_SEND,
// EXTRA_SUBJECT, EXTRA_TEXT and createChooser) and an activity whose
// startActivity hands the intent to `onStartActivity`. Every call is kept
// as one line of text, in order. Building an intent needs no device, so
// this is also the bridge of a run with no device: with no
// `onStartActivity` (no share sheet) a started intent is logged and goes
// nowhere. The desktop's bridge hands it to the clipboard.
#include <map>

#include "engine/device/Services.h"

namespace engine {

struct Intent {
  std::string action;
  std::string type;
  std::map<std::string, std::string> extras;
  std::shared_ptr<Intent> target;  // for a chooser: the intent offered
  std::string chooserTitle;
};

class IntentBridge : public AndroidBridge {
 public:
  static constexpr const char* kIntentClass = "android.content.Intent";
  static constexpr const char* kActionSend = "android.intent.action.SEND";
  static constexpr const char* kActionChooser = "android.intent.action.CHOOSER";
  static constexpr const char* kExtraSubject = "android.intent.extra.SUBJECT";
  static constexpr const char* kExtraText = "android.intent.extra.TEXT";

  IntentBridge();
  ~IntentBridge() override;
  std::shared_ptr<BridgeClass> findClass(const std::string& name) override;
  std::shared_ptr<BridgeObject> currentActivity() override;

  // Every call through the bridge, e.g. "Intent.setType(text/plain)".
  std::vector<std::string> calls;
  // The intents given to startActivity, in order.
  std::vector<Intent> started;
  std::function<void(const Intent&)> onStartActivity;

  static std::string describe(const BridgeValue& v);

  // What the bridge's objects share with it (they may outlive a call).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace engine
