/*
 * Registers the loading scene and the game scene, and assembles the whole game scene in code. The
 * build runs in layers: controllers first, then the screens on the canvas, which are handed those
 * controllers, then the back key's list, which needs references to the finished panels, and the
 * services last. Controllers and screens are tied together by references set here and by
 * operations bound by name. The toy shapes are one shared list, and the handlers' model lists
 * follow its order.
 */
#include "content/GameScene.h"

#include "content/art/Catalogue.h"
#include "content/art/Sounds.h"
#include "content/art/Toys.h"
#include "content/components/BackKey.h"
#include "content/components/StoreNotice.h"
#include "content/screens/Designer.h"
#include "content/screens/Gallery.h"
#include "content/screens/LastBubble.h"
#include "content/screens/LeaderboardPanel.h"
#include "content/screens/LoadingScreen.h"
#include "content/screens/Menu.h"
#include "content/screens/Panels.h"
#include "content/screens/Play.h"
#include "content/screens/Settings.h"
#include "content/widgets/Buttons.h"
#include "engine/core/Engine.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "engine/store/Config.h"
#include "game/creation/FilePickHandler.h"
#include "game/creation/PopCreationHandler.h"
#include "game/leaderboard/DemoScoreUpdate.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/LastBubbleGameHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/services/CorvanMonetization.h"
#include "game/services/PushMessageListener.h"
#include "game/services/PushServiceHandler.h"
#include "game/shell/ComfortSettings.h"
#include "game/shell/GameSettings.h"
#include "game/shell/HapticHandler.h"
#include "game/shell/LanguageSettings.h"
#include "game/shell/MainLoading.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/UIHandler.h"
#include "game/toy/MaterialHandler.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

// Gives each kind of sound its own child with an AudioSource, so that buttons, pops, music and
// jingles keep separate volumes. The sources carry no clip except the music's, which loops; the
// other clips are stored on the handler.
void buildSound(Object& handlers) {
  const SoundSet& clips = gameSounds();
  auto& so = handlers.addChild("SoundHandler");
  auto& sound = so.add<SoundHandler>();
  auto source = [&](const char* name, float volume) {
    auto& a = so.addChild(name).add<AudioSource>();
    a.volume = volume;
    return refOf(&a);
  };
  sound.BtnSource = source("Buttons", 0.5f);
  sound.PopSource = source("Pops", 0.9f);
  sound.BgMusicSource = source("Music", 0.32f);
  sound.CreatedSuccessSource = source("Jingles", 0.7f);
  sound.BgMusicSource->loop = true;
  sound.BgMusicSource->clip = clips.music;
  sound.all_sound_list = clips.popVariants;
  // Pairs each pop variant with its takes by position, so popTakes must hold at least as many
  // entries as popVariants, in the same order.
  for (size_t i = 0; i < clips.popVariants.size(); ++i)
    sound.pop_takes.push_back({clips.popVariants[i], clips.popTakes[i]});
  sound.BtnClip = clips.click;
  sound.CompleteClip = clips.complete;
  sound.GameOverClip = clips.gameOver;
  // The default and the current pop start as the same clip.
  sound.PopDefaultClip = clips.pop;
  sound.PopClip = clips.pop;
}

// Looks the UIHandler up when called instead of capturing it, and does nothing if there is none.
void closePanel(const Ref<Object>& panel) {
  if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(panel);
}

// Builds the game scene in an order that later steps rely on: the catalogue is registered before
// backgrounds are fetched from it, handlers exist before the screens that take them, and the
// panels exist before the back key lists them.
void buildGameScene(Scene& s) {
  Engine& e = s.engine();
  registerCatalogue(e.resources());
  const auto& shapes = toyShapes();

  auto& cam = s.addRoot("Main Camera");
  cam.transform.setLocalPosition({0, 0, -10});
  cam.add<Camera>().clearColor = {0.95f, 0.90f, 0.98f, 1};

  // Controllers first: every singleton registers before anything reads it.
  auto& handlers = s.addRoot("Handlers");
  // The handlers are kept as references because the builders below receive them and further fields
  // are filled in as the screens appear.
  auto& ui = handlers.addChild("UIHandler").add<UIHandler>();
  buildSound(handlers);
  // After the sounds: it scales their sources' volumes as it wakes.
  auto& comfort = handlers.addChild("ComfortSettings").add<ComfortSettings>();
  auto& language = handlers.addChild("LanguageSettings").add<LanguageSettings>();
  auto& haptics = handlers.addChild("HapticHandler").add<HapticHandler>();
  auto& pops = handlers.addChild("PopsGameHandler").add<PopsGameHandler>();
  // One template per shape goes into each list, made by separate calls so the two lists don't
  // share a template object. The shape's index is the common key: entry 2 here, in
  // AdventureDifficulty and in PopModels is the same toy, so keep these loops over the same list
  // in the same order.
  for (const auto& shape : shapes) {
    pops.DefaultModels.push_back(playableTemplate(shape));
    pops.MyPopModels.push_back(playableTemplate(shape));
  }
  auto& adv = handlers.addChild("AdventureGameHandler").add<AdventureGameHandler>();
  for (const auto& shape : shapes) adv.AdventureDifficulty.push_back(shape.difficulty);
  auto& lastBubble = handlers.addChild("LastBubbleGameHandler").add<LastBubbleGameHandler>();
  auto& catalogue = handlers.addChild("MaterialHandler").add<MaterialHandler>();
  // Works from the resources filled by registerCatalogue at the top of this function, so it can't
  // move above that call.
  catalogue.page_sprites_list = backgroundSprites(e.resources());
  auto& creation = handlers.addChild("PopCreationHandler").add<PopCreationHandler>();
  for (size_t m = 0; m < shapes.size(); ++m) creation.PopModels.push_back(creationTemplate(shapes[m], int(m)));
  auto& files = handlers.addChild("FilePickHandler").add<FilePickHandler>();
  files.pop_handler = refOf(&creation);
  // Stays active: a hand-over from play runs its requests here while the
  // leaderboard panel, which only shows the view's rows, is hidden.
  auto& scores = buildLeaderboardClient(handlers);
  // Created with the other controllers but left without entries until the panels it refers to are
  // built.
  auto& back = handlers.addChild("BackKey").add<BackKey>();

  auto& canvas = s.addRoot("Canvas");
  canvas.add<RectTransform>();
  canvas.add<Canvas>();
  auto& menu = buildMenu(canvas, shapes);
  ui.MenuCanvas = menu.ref();
  // The result of find is dereferenced unchecked, so the menu must contain a child of exactly this
  // name. The same holds for the other lookups by name in this function, such as "TopBar" and
  // "ToyVeil".
  onPress(*menu.find("Create"), "PopCreationHandler.ActivateCreatePopUI", refOf(&creation));
  PlayScreen play = buildGameplay(canvas, ui, pops, adv);
  buildHapticSwitch(*play.gameplay->find("TopBar"), haptics);
  comfort.FadeVeil = refOf(play.gameplay->find("ToyVeil")->get<Image>());
  // Takes the reference as it stands at this moment, so it comes after buildGameplay, which is
  // given pops.
  comfort.Backdrop = pops.GameBgImage;
  buildDesigner(canvas, ui, creation, files, shapes, e);
  // The rate prompt shows over the exit confirmation.
  auto& rate = buildRatePanel(canvas, ui);
  // The leaderboard: shown from the menu, above it.
  auto& board = buildLeaderboardScreen(canvas, scores);
  auto& settingsCard = buildSettings(canvas, menu, comfort, language);
  // The gallery covers the whole menu, its settings button too.
  auto& gallery = buildGallery(menu, shapes);
  // Gallery and leaderboard are opened by the generic setActive operation with a fixed true;
  // closing them goes another way, such as the back key's entries below.
  onPress(*menu.find("MyToys"), "Object.setActive", gallery.ref(), true);
  onPress(*menu.find("Leaderboard"), "Object.setActive", board.ref(), true);
  // Shown at wake by UIHandler; the loading cover lies over the welcome.
  auto& welcome = buildWelcomePanel(canvas, ui);
  auto& cover = buildLoadingCover(canvas, ui);
  // A canvas of its own, after the main one so it draws over the menu.
  LastBubbleScreen twoPlayer = buildLastBubble(s, lastBubble, shapes);
  lastBubble.MenuCanvas = menu.ref();

  // The back key, topmost first. The menu has no way back.
  auto closer = [](Ref<Object> o) { return [o] { closePanel(o); }; };
  // Each entry pairs a panel with what the key does while it is showing, and order decides between
  // panels open together. A dialog must stand before the screen it covers: the two-player result,
  // rules and leave dialogs precede that mode's setup and screen, and the gameplay screen comes
  // last. The actions hold references or look up the handler's Instance at the press, and check
  // for null before using either.
  auto& keys = back.entries;
  keys.push_back({rate.ref(), [] {
                    if (auto* u = UIHandler::Instance.get()) u->RateUsPanelActivation(false);
                  }});
  // Presses the panel's own home button, so the key and a tap take the same path.
  keys.push_back({play.gameOver->ref(), [over = play.gameOver->ref()] {
                    if (auto* o = over.get())
                      if (auto* b = o->find("Card/GoHome")) b->get<Button>()->onClick.invoke();
                  }});
  keys.push_back({twoPlayer.result->ref(), [] {
                    if (auto* g = LastBubbleGameHandler::Instance.get()) g->GoToHome();
                  }});
  keys.push_back({twoPlayer.rules->ref(), [] {
                    if (auto* g = LastBubbleGameHandler::Instance.get()) g->CloseRules();
                  }});
  keys.push_back({twoPlayer.leave->ref(), [] {
                    if (auto* g = LastBubbleGameHandler::Instance.get()) g->StayOnGame();
                  }});
  // On a question about leaving, the key means staying: it calls StayOnGame, as the adventure and
  // two-player dialogs do.
  keys.push_back({play.stopRelaxing->ref(), [] {
                    if (auto* p = PopsGameHandler::Instance.get()) p->StayOnGame();
                  }});
  keys.push_back({play.stopAdventure->ref(), [] {
                    if (auto* a = AdventureGameHandler::Instance.get()) a->StayOnGame();
                  }});
  // An empty action on purpose: the key is used up while the loading cover shows, instead of
  // falling through to a panel further down the list.
  keys.push_back({cover.ref(), [] {}});
  // The panel references are copied out of ui here, both for the entry and for its closer, so the
  // builders that receive ui have to run first.
  keys.push_back({ui.ForceGoHomePanel, closer(ui.ForceGoHomePanel)});
  keys.push_back({ui.ForceBackPanel, closer(ui.ForceBackPanel)});
  keys.push_back({ui.RingGuide, [] {
                    if (auto* u = UIHandler::Instance.get()) u->OpenRingGuide(false);
                  }});
  keys.push_back({ui.PopGuide, [] {
                    if (auto* u = UIHandler::Instance.get()) u->OpenPopGuide(false);
                  }});
  // The designer isn't closed directly; the key asks for its go-home confirmation.
  keys.push_back({ui.CreatePopUI, [designer = refOf(&creation)] {
                    if (auto* d = designer.get()) d->ForceGoHomeConfirmation();
                  }});
  keys.push_back({twoPlayer.setup->ref(), [] {
                    if (auto* g = LastBubbleGameHandler::Instance.get()) g->CloseSetup();
                  }});
  keys.push_back({twoPlayer.screen->ref(), [] {
                    if (auto* g = LastBubbleGameHandler::Instance.get()) g->ConfirmExit();
                  }});
  keys.push_back({gallery.ref(), closer(gallery.ref())});
  keys.push_back({welcome.ref(), closer(welcome.ref())});
  keys.push_back({board.ref(), closer(board.ref())});
  keys.push_back({settingsCard.ref(), closer(settingsCard.ref())});
  // Goes through the home button's onClick, so whatever is bound to that button also happens on
  // the key.
  keys.push_back({play.gameplay->ref(), [home = refOf(play.home)] {
                    if (auto* h = home.get()) h->onClick.invoke();
                  }});

  auto& services = s.addRoot("Services");
  services.add<PushServiceHandler>().Push_App_Id = game::settings(e).push.Push_App_Id;
  services.add<PushMessageListener>();
  services.addChild("CountryDetection").add<DemoScoreUpdate>();
  // Handed the loading cover, which is why the services come after the canvas.
  services.add<StoreNotice>().cover = cover.ref();

  s.addRoot("Monetization").add<CorvanMonetization>();
}

}  // namespace

// Stores both builders with the engine and builds nothing yet. For the game scene the order is
// beforeGame, then the language, then the build. The callback is moved into the stored builder and
// stays there, so it can run again whenever the scene is rebuilt.
void registerGameScenes(Engine& engine, std::function<void()> beforeGame) {
  // Each scene is built in the language chosen now, so its captions come in it.
  engine.registerScene(kFirstScene, [](Scene& s) {
    LanguageSettings::speakChosen(s.engine());
    buildLoadingScene(s);
  });
  engine.registerScene(MainLoading::kGameScene, [beforeGame = std::move(beforeGame)](Scene& s) {
    // The callback defaults to an empty function, and calling an empty std::function throws.
    if (beforeGame) beforeGame();
    LanguageSettings::speakChosen(s.engine());
    buildGameScene(s);
  });
}

}  // namespace content
