#pragma once
// What the game asks of its page (library.js), and what the page tells the
// game back through the functions it calls in the program.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace backends::web {

// A finger or button went down: the first one starts the page's audio,
// which browsers keep silent until the player touches the page.
void pageTouched();
// Called from within every touch and click handler, before the game hears of it.
void onTouched(std::function<void()> f);
// The soft keyboard over a field at that rectangle (CSS pixels), and away.
void showKeyboard(double x, double y, double w, double h);
void hideKeyboard();
// Opens an address in a new tab; false when the browser would not (a pop-up blocker).
bool openInNewTab(const std::string& url);
// The file chooser for "image/*" or "audio/*": the chosen file is copied into
// the program's files and its path given to `done` (nothing when cancelled).
void chooseFile(const std::string& accept, std::function<void(std::optional<std::string>)> done);
// The system's share sheet with a title, a text and an address (any may be
// empty), else the clipboard; `done` says which took it ("shared",
// "copied"), "cancelled", or "refused" when neither would.
void shareText(const std::string& title, const std::string& text, const std::string& url,
               std::function<void(const std::string&)> done);
// Writes the stored files through to the browser's storage now (at most one
// write at a time; asking during one writes again after it).
void syncStorage();
// Runs f in a task of its own, once the browser has had its turn (painting,
// input) after the current one, and at least afterMs later.
void nextTask(std::function<void()> f, int afterMs = 0);
// Marks a moment on the page's performance timeline ("popit-" + name).
void markTime(const std::string& name);
// Whether the browser draws WebGL on the CPU (SwiftShader, llvmpipe).
bool softwareGl();
// Whether the browser asks for less motion (prefers-reduced-motion).
bool prefersReducedMotion();
// The languages the browser asks for (navigator.languages), most wanted first.
std::vector<std::string> languageWishes();
// The CPU time of one animation frame and whether it drew, kept by the page
// for measurements.
void frameTime(double ms, bool drawn);
// Whether the frames rest (no animation frames asked for), kept likewise.
void resting(bool on);
// Called after every call the page makes into the game (typed text, the
// back gesture, a chosen file, a script...), so a resting loop wakes for it.
void onPageCall(std::function<void()> f);
// Sets a line on the loading screen, or hides the loading screen ("").
void loadingStatus(const std::string& text, double progress);
// Called when the page is hidden (the tab closed or put away).
void onPageHidden(std::function<void()> f);
// Why the browser's storage could not be opened before the game started ("" when it was).
std::string storageError();
// Called when writing the stored files through to the browser fails.
// Said once until a write goes through again, which onStorageBack tells.
void onStorageFailed(std::function<void(const std::string& why)> f);
void onStorageBack(std::function<void()> f);
// The phone's motor: whether the browser has one to drive (a touch screen
// with navigator.vibrate), and one buzz of `ms` milliseconds.
bool canVibrate();
void vibrate(int ms);
// Keeps the screen on while `on` (the screen wake lock), taken again when the
// page comes back into view.
void keepScreenOn(bool on);
// The phone's back gesture: `takes` answers whether the game has somewhere
// to go back to (and goes there); when it has not, the page leaves.
void onBack(std::function<bool()> takes);
// The screen reader's copy of the screen (Mirror.h): one line a control or text.
void showMirror(const std::string& lines);
// The page's origin ("https://host:port"), where its services are.
std::string pageOrigin();
// The page's address without its query and fragment ("https://host/game/index.html").
std::string pageAddress();
// Runs a script from the page's hook: the lines in, the answer out.
void onScript(std::function<std::string(const std::string&)> f);

}  // namespace backends::web
