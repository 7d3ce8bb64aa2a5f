#include "game/services/PushServiceHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "engine/device/Services.h"

namespace game {

void PushServiceHandler::inspect(engine::Inspector& out) const { out.field("Push_App_Id", Push_App_Id); }

void PushServiceHandler::HandleNotificationOpened(const std::string&) {}

void PushServiceHandler::start() {
  using Push = engine::PushClient;
  Push& push = engine().services().push();
  push.setLogLevel(Push::LogLevel::Verbose, Push::LogLevel::None);
  push.startInit(Push_App_Id);
  push.handleNotificationOpened(&PushServiceHandler::HandleNotificationOpened);
  // No permission prompt of the client's own, and no web page opened inside the game.
  push.settings({{"AutoPrompt", false}, {"InAppLaunchURL", false}});
  push.endInit();
  push.setInFocusDisplaying(Push::Display::Notification);
}

}  // namespace game
