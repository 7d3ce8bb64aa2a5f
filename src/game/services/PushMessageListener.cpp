/*
 * Writes one log line for each of the two push events it can be handed, and keeps no state.
 */
#include "game/services/PushMessageListener.h"

#include "engine/core/Log.h"

namespace game {

void PushMessageListener::OnTokenReceived(const std::string&, const std::string&) {
  engine::debugLog("Received Registration Token: ");
}

void PushMessageListener::OnMessageReceived(const std::string&, const MessageReceived& e) {
  engine::debugLog("Received a new message from: " + e.From);
}

}  // namespace game
