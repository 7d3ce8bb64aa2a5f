/*
 * Sets up the push client in a single pass from start(), so Push_App_Id has to hold its value by
 * then. The handler it registers has an empty body, so opening a notification triggers nothing
 * here.
 */
#include "game/services/PushServiceHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/device/Services.h"

namespace game {

namespace {
const engine::FieldTable<PushServiceHandler> fieldTable = {
    {"Push_App_Id", &PushServiceHandler::Push_App_Id},
};
}  // namespace

void PushServiceHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void PushServiceHandler::HandleNotificationOpened(const std::string&) {}

void PushServiceHandler::start() {
  using Push = engine::PushClient;
  Push& push = engine().services().push();
  push.setLogLevel(Push::LogLevel::Verbose, Push::LogLevel::None);
  // startInit opens the set-up that endInit closes; the handler and the settings are given between
  // the two.
  push.startInit(Push_App_Id);
  push.handleNotificationOpened(&PushServiceHandler::HandleNotificationOpened);
  // No permission prompt of the client's own, and no web page opened inside the game.
  push.settings({{"AutoPrompt", false}, {"InAppLaunchURL", false}});
  push.endInit();
  push.setInFocusDisplaying(Push::Display::Notification);
}

}  // namespace game
