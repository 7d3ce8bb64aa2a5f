// The game in the browser: the page's canvas and services, the store on the
// browser's storage, the services at the page's own address, the frames on
// the browser's animation frames, and the page's hook for scripts.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <variant>
#include <vector>

#include "app/ScriptRunner.h"
#include "backends/web/BrowserAudioFiles.h"
#include "backends/web/Mirror.h"
#include "backends/web/Page.h"
#include "backends/web/SyncedPrefs.h"
#include "backends/web/WebAudio.h"
#include "backends/web/WebDriver.h"
#include "backends/web/WebFonts.h"
#include "backends/web/WebServices.h"
#include "content/DemoScene.h"
#include "content/GameScene.h"
#include "content/components/BackKey.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Translate.h"
#include "engine/net/Web.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"
#include "engine/store/Config.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "game/shell/GameSettings.h"
#include "game/shell/UIHandler.h"

namespace web = backends::web;

namespace {

// Kept for the page's lifetime: main returns while the frames go on.
std::unique_ptr<engine::Engine> g_engine;
std::unique_ptr<web::WebDriver> g_driver;
bool g_menuMarked = false;
const engine::Scene* g_fitted = nullptr;  // the game scene the page's services were fitted to
bool g_screenOn = false;
// The screen reader's copy of the screen; the pop count and the clock are read out as they change.
web::UiMirror g_mirror({"Canvas/Gameplay/PopCounter/Count", "Canvas/Gameplay/AdventureOverlay/Clock/Timer"});
std::chrono::steady_clock::time_point g_backRefusedAt{};

// A page is not a store's app: with no store identity in the settings the
// rate and more-apps buttons (and the rate prompt) would lead nowhere, so
// they go, and the share button takes the middle of the row. The buzz
// switch goes where the browser has no motor to drive.
void fitGameToPage(engine::Engine& e) {
  if (game::settings(e).store.android_package_name.empty()) {
    for (const char* path : {"Canvas/Menu/Rate", "Canvas/Menu/MoreApps"})
      if (auto* o = e.find(path)) o->setActive(false);
    if (auto* share = e.find("Canvas/Menu/Share"))
      if (auto* rt = share->get<engine::RectTransform>()) rt->anchoredPosition.x = 0;
    if (auto* ui = game::UIHandler::Instance.get()) ui->RataUsPanel.reset();
  }
  if (!e.services().haptics().available())
    if (auto* o = e.find("Canvas/Gameplay/TopBar/HapticButton")) o->setActive(false);
}

// Whether a toy or a level is being played: the screen then stays on.
bool playing(engine::Engine& e) {
  for (const char* path : {"Canvas/Gameplay", "LastBubble/Screen"})
    if (auto* o = e.find(path); o && o->activeInHierarchy()) return true;
  return false;
}

// The phone's back gesture: the game's own back key while it has somewhere
// to go back to; on the bare menu the first gesture says how to leave and
// a second one within a few seconds leaves the page.
bool backGesture() {
  engine::Engine& e = *g_engine;
  auto* keys = e.find("Handlers/BackKey");
  auto* back = keys ? keys->get<content::BackKey>() : nullptr;
  if (!back || back->takes()) {
    e.pressBack();
    return true;
  }
  const auto now = std::chrono::steady_clock::now();
  if (g_backRefusedAt.time_since_epoch().count() != 0 && now - g_backRefusedAt < std::chrono::seconds(3)) return false;
  g_backRefusedAt = now;
  engine::showToast(e, "Swipe back again to leave the game", 3.0f);
  return true;
}

// Empty addresses point at the page's own server (popit-services --web).
void fillServiceAddresses(game::GameSettings& s) {
  const std::string base = web::pageOrigin() + "/";
  if (s.leaderboard.web_url.empty()) s.leaderboard.web_url = base + "lb/";
  if (s.country.ip_echo_url.empty()) s.country.ip_echo_url = base + "ip";
  if (s.country.geo_lookup_url.empty()) s.country.geo_lookup_url = base + "geo/";
  if (s.country.flag_base_url.empty()) s.country.flag_base_url = base + "flags/png/";
}

// Files the player picked that no stored value names any more (picked and
// never saved, or their toy deleted) go, so the browser's storage does not
// fill with them. Only a store read whole may say so.
void sweepPickedFiles(engine::PreferenceStore& prefs) {
  namespace fs = std::filesystem;
  std::set<std::string> named;
  for (auto& [key, value] : prefs.all())
    if (auto* text = std::get_if<std::string>(&value)) named.insert(*text);
  std::error_code ec;
  std::vector<fs::path> unnamed;
  for (auto& folder : fs::directory_iterator("/data/picked", ec)) {
    bool keep = false;
    std::error_code inner;
    for (auto& file : fs::directory_iterator(folder.path(), inner))
      keep = keep || named.count(file.path().string()) > 0;
    if (!keep) unnamed.push_back(folder.path());
  }
  for (auto& folder : unnamed) fs::remove_all(folder, ec);
  if (!unnamed.empty()) {
    engine::debugLog("popit: " + std::to_string(unnamed.size()) + " picked files no toy names are gone");
    web::syncStorage();
  }
}

std::string runScript(const std::string& lines) {
  std::istringstream in(lines);
  std::ostringstream out;
  app::ScriptRunner runner(*g_engine, *g_driver, out);
  // A script's frames run back to back inside this call: only the last one is shown.
  g_driver->setDrawing(*g_engine, false);
  if (!runner.run(in, "page")) out << "error: " << runner.error() << "\n";
  g_driver->setDrawing(*g_engine, true);
  return out.str();
}

// The start, in steps that each give the page back to the browser before the
// next: a phone's browser stays free to paint and take touches, and no step
// holds its main thread for long.
void openStore();
void startGraphics();
void finishGraphics();
void startScenes();

// The engine and the settings.
void startStore() {
  web::markTime("main");
  // The page's fonts are packed with the program (popit.data).
  setenv("POPIT_FONT_DIR", "/fonts", 1);
  g_engine = std::make_unique<engine::Runtime>();
  engine::Engine& engine = *g_engine;
  engine.log().setEcho(true);

  // The page puts its settings file here when its folder has one.
  if (auto config = engine::loadSettings("/popit.toml", game::settings(engine)); !config)
    engine::debugLog("popit: " + config.error());
  fillServiceAddresses(game::settings(engine));
  web::nextTask(openStore);
}

// The stored preferences and the page's services.
void openStore() {
  engine::Engine& engine = *g_engine;
  const std::string storageProblem = web::storageError();
  auto prefs = std::make_unique<web::SyncedPrefs>(engine::openSqlitePrefs("/data/prefs.sqlite3"), web::syncStorage);
  // Told once the loading cover is gone, like a damaged store.
  if (!storageProblem.empty())
    prefs->setNotice("This browser keeps nothing for the game (" + storageProblem + "); play goes on");
  engine.setPrefs(std::move(prefs));
  if (storageProblem.empty() && engine.prefs().notice().empty()) sweepPickedFiles(engine.prefs());
  web::onPageHidden(web::syncStorage);
  engine.setWeb(engine::makeFetchWeb());
  web::installWebServices(engine, [] {
    if (g_driver) g_driver->wake();
  });
  // The game's words in the language it will speak are asked for as soon as
  // the store can say which (the page asked for the browser's before the
  // program ran); they come while the graphics start.
  engine::useLanguage(engine::chooseLanguage(game::DataBase::GetLanguage(), engine.services().languageWishes).code);
  web::markTime("store");
  web::nextTask(startGraphics);
}

// Sound, and the canvas's drawing context with the renderer's shaders.
void startGraphics() {
  engine::Engine& engine = *g_engine;
  // Web Audio starts with the first touch: nothing plays before it anyway.
  auto audio = web::WebAudio::open();
  web::onTouched([sound = audio.get()] { sound->unlock(); });
  engine.setAudio(std::move(audio));
  // Sound files go to the browser's own decoder.
  engine.setAudioFiles(std::make_unique<web::BrowserAudioFiles>());

  auto driver = web::WebDriver::open(engine);
  if (!driver) {
    web::loadingStatus(driver.error(), -1);
    return;
  }
  g_driver = std::move(*driver);
  // A moment for the browser's driver to compile the shaders in: the first
  // look waits for them where the browser cannot say whether they are done.
  web::nextTask(finishGraphics, 20);
}

// The browser has its turns while its driver compiles the shaders.
void finishGraphics() {
  if (!g_driver->shadersReady()) {
    web::nextTask(finishGraphics);
    return;
  }
  if (auto ready = g_driver->finishOpening(*g_engine); !ready) {
    web::loadingStatus(ready.error(), -1);
    return;
  }
  web::markTime("gl");
  // The other scripts' fonts come when asked, after the first screen; the
  // labels are set again in them at the next frame.
  web::installFontPacks([] { g_driver->wake(); });
  web::nextTask(startScenes);
}

// The first scene, and the frames.
void startScenes() {
  engine::Engine& engine = *g_engine;
  content::registerDemoScene(engine);
  content::registerGameScenes(engine);
  engine.openScene(content::kFirstScene);
  web::onStorageFailed([](const std::string& why) {
    engine::showToast(*g_engine, "This browser did not store the game (" + why + "); it tries again at the next change",
                      5.0f);
  });
  web::onStorageBack([] { engine::showToast(*g_engine, "The game is stored in this browser again", 3.0f); });
  web::onScript(runScript);
  web::loadingStatus("", 1.0);
  web::markTime("scene");
  web::onBack(backGesture);
  web::onMirrorInput([] { g_driver->wake(); });
  web::onPageCall([] { g_driver->wake(); });
  g_driver->runOnAnimationFrames([](double) {
    engine::Engine& e = *g_engine;
    web::firstScreenShown();
    const bool inGame = e.scene().name() == "Game";
    if (!g_menuMarked && inGame) {
      g_menuMarked = true;
      web::markTime("menu");
    }
    if (inGame && g_fitted != &e.scene()) {
      g_fitted = &e.scene();
      fitGameToPage(e);
    }
    g_mirror.update(e, g_driver->drewLastFrame());
    if (const bool on = inGame && playing(e); on != g_screenOn) {
      g_screenOn = on;
      web::keepScreenOn(on);
    }
  });
}

}  // namespace

int main() {
  startStore();
  return 0;
}
