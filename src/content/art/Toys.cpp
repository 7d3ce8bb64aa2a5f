#include "content/art/Toys.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "content/art/Icons.h"
#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Palette.h"
#include "engine/core/Operations.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Meshes.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"
#include "engine/scene/UI.h"
#include "game/creation/AllCreatingPops.h"
#include "game/creation/BubbleBackSetter.h"
#include "game/creation/BubbleFrontSetter.h"
#include "game/creation/CreatePop.h"
#include "game/creation/MyPopItButton.h"
#include "game/creation/RingBackSetter.h"
#include "game/creation/RingFrontSetter.h"
#include "game/shell/ComfortSettings.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/BodyGetter.h"
#include "game/toy/BubbleAndPressedBackGetter.h"
#include "game/toy/BubbleAndPressedFrontGetter.h"
#include "game/toy/MouseDownDetector.h"
#include "game/toy/PopCheck.h"
#include "game/toy/RingBackGetter.h"
#include "game/toy/RingFrontGetter.h"

namespace content {

using namespace engine;
using namespace game;

Vec4 hsv(float h, float s, float v) {
  // The double fmod brings any finite hue into 0 to 360 before it is split into six sectors: -30
  // becomes 330, then 5.5, the last sector.
  h = std::fmod(std::fmod(h, 360.0f) + 360.0f, 360.0f) / 60.0f;
  // c is the spread between the strongest and weakest channel, x the middle channel and m the lift
  // that brings the strongest up to v. Hue 30 with s and v at 1 gives h 0.5, c 1, x 0.5, m 0, so
  // the colour is (1, 0.5, 0).
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
  Vec3 rgb = h < 1   ? Vec3(c, x, 0)
             : h < 2 ? Vec3(x, c, 0)
             : h < 3 ? Vec3(0, c, x)
             : h < 4 ? Vec3(0, x, c)
             : h < 5 ? Vec3(x, 0, c)
                     : Vec3(c, 0, x);
  return Vec4(rgb + m, 1.0f);
}

namespace {

constexpr float kThickness = kTrayThickness;
// How far a bubble's chords may stray from its circle, in canvas pixels.
constexpr float kChordTolerance = 1.0f;

// Makes a new Material on each call, so parts change colour together only where they were given
// the same pointer.
std::shared_ptr<Material> silicone(Vec4 color, float gloss, const std::string& name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  m->gloss = gloss;
  return m;
}

// Cached per shape: every copy of a toy shares its meshes.
const ToyMeshes& meshesFor(const ToyShape& shape) {
  // The name is the whole key, so two shapes with one name would both get the meshes of whichever
  // was built first. References into a std::map stay good when later shapes are added, which lets
  // callers hold the result.
  static std::map<std::string, ToyMeshes> cache;
  auto it = cache.find(shape.name);
  if (it != cache.end()) return it->second;
  return cache.emplace(shape.name, makeToyMeshes(shape)).first->second;
}

// States "Front" (rest at yaw 180), "Back" (rest at yaw 0) and the two
// flips, reached from any state by the triggers "ToBack" and "ToFront";
// "AtBack" and "AtFront" put the toy on a side at once ("SnapToBack",
// "SnapToFront"), for the fades of reduced motion.
std::shared_ptr<AnimController> flipController() {
  auto pose = [](const char* name, Vec3 from, Vec3 to, float len) {
    auto clip = std::make_shared<AnimClip>();
    clip->name = name;
    clip->length = len;
    std::vector<Keyframe> keys{{0.0f, Vec4(from, 0.0f)}};
    if (len > 0) {
      // A little lift in the middle of the turn reads as a flick of the wrist.
      Vec3 mid = 0.5f * (from + to) + Vec3(-12, 0, 0);
      keys.push_back({len * 0.5f, Vec4(mid, 0.0f)});
    }
    keys.push_back({len, Vec4(to, 0.0f)});
    clip->tracks.push_back({"", AnimProperty::LocalEuler, keys});
    return clip;
  };
  const Vec3 front(0, 180, 0), back(0, 0, 0);
  auto c = std::make_shared<AnimController>();
  c->name = "ToyFlip";
  c->states.push_back({"Front", pose("Front", front, front, 0.0f), 1.0f});
  c->states.push_back({"ToBack", pose("ToBack", front, back, 0.6f), 1.0f});
  c->states.push_back({"ToFront", pose("ToFront", back, front, 0.6f), 1.0f});
  c->transitions.push_back({-1, 1, {{"ToBack", AnimCondition::Trigger}}, false});
  c->transitions.push_back({-1, 2, {{"ToFront", AnimCondition::Trigger}}, false});
  c->states.push_back({"AtBack", pose("AtBack", back, back, 0.0f), 1.0f});
  c->states.push_back({"AtFront", pose("AtFront", front, front, 0.0f), 1.0f});
  c->transitions.push_back({-1, 3, {{"SnapToBack", AnimCondition::Trigger}}, false});
  c->transitions.push_back({-1, 4, {{"SnapToFront", AnimCondition::Trigger}}, false});
  c->defaultState = 0;
  return c;
}

struct Built {
  // Raw pointers to children of the root, useful only while those children live.
  std::vector<Object*> slots;
  // Entry i of each filled list belongs to bubble i. A front-only build leaves frontsPressed,
  // backs, backsPressed and ringBacks empty, so they must not be indexed then.
  std::vector<Ref<MeshRenderer>> fronts, frontsPressed, backs, backsPressed, rings, ringBacks;
  Ref<MeshRenderer> body;
};

// `frontOnly`: the raised front faces and rings alone, for a likeness that
// never turns round.
Built fillVisual(Object& root, const ToyShape& shape, bool frontOnly = false) {
  const ToyMeshes& m = meshesFor(shape);
  Built out;
  auto& body = root.addChild("Body");
  auto& br = body.add<MeshRenderer>();
  br.mesh = m.body;
  br.material = silicone(shape.trayColor, 0.45f, shape.name + " Tray");
  out.body = refOf(&br);
  std::vector<std::shared_ptr<Material>> mats;
  for (size_t r = 0; r < shape.rowColors.size(); ++r)
    mats.push_back(silicone(shape.rowColors[r], 0.62f, shape.name + " Row " + std::to_string(r)));
  const float half = kThickness * 0.5f;
  for (size_t i = 0; i < shape.bubbles.size(); ++i) {
    auto& slot = root.addChild("Bubble" + std::to_string(i));
    slot.transform.setLocalPosition({shape.bubbles[i].x, shape.bubbles[i].y, 0});
    // A row past the colours takes the last one.
    auto mat = mats.empty() ? silicone({1, 1, 1, 1}, 0.62f, shape.name + " Row")
                            : mats[std::min(mats.size() - 1, size_t(std::max(0, shape.rowOf[i])))];
    auto part = [&](const char* name, const std::shared_ptr<Mesh>& mesh, float z, bool shown) {
      auto& o = slot.addChild(name);
      o.transform.setLocalPosition({0, 0, z});
      auto& mr = o.add<MeshRenderer>();
      mr.mesh = mesh;
      mr.material = mat;
      mr.setEnabled(shown);
      return refOf(&mr);
    };
    // Created as the not-pressed row: raised front, pressed-in back.
    if (frontOnly) {
      out.fronts.push_back(part("FrontPop", m.front, half, true));
      out.rings.push_back(part("RingFront", m.ring, half, true));
      out.slots.push_back(&slot);
      continue;
    }
    out.fronts.push_back(part("FrontPop", m.front, half, true));
    out.frontsPressed.push_back(part("FrontPopPressed", m.frontPressed, half, false));
    out.backs.push_back(part("BackPop", m.back, -half, false));
    out.backsPressed.push_back(part("BackPopPressed", m.backPressed, -half, true));
    out.rings.push_back(part("RingFront", m.ring, half, true));
    out.ringBacks.push_back(part("RingBack", m.ringBack, -half, true));
    out.slots.push_back(&slot);
  }
  return out;
}

}  // namespace

ToyMeshes makeToyMeshes(const ToyShape& shape) {
  const float r = shape.bubbleRadius;
  ToyMeshes m;
  // A hole through the tray under every bubble for a pressed one to sink
  // into. The ring (r - 4 to r + 16) covers its edge, so an octagon does:
  // its corners lie well under the ring, its sides outside the hollow's
  // mouth, and it costs the tray few triangles.
  TrayShape tray;
  tray.thickness = kThickness;
  tray.edgeSegments = 10;
  tray.outline = shape.outline;
  tray.holes = shape.bubbles;
  tray.holeRadius = r + 8;
  tray.holeSegments = 8;
  m.body = makeTray(tray);
  // Segments by size on the screen: a toy's units are about canvas pixels
  // at phone size, where a bubble is 60 to 140 across; chords within a unit
  // of the circle keep the outline round there with some 20 around (a ring,
  // wider, 24), not 32 and 40. The rows up the profile carry only the shading.
  const int around = segmentsForCircle(r, kChordTolerance);
  m.front = makeDome(r, r * 0.72f, around, 7);
  m.back = makeDome(r, r * 0.72f, around, 7, Facing::Back);
  // The hollow opens where the ring's inner slope comes down and sinks well
  // into the tray, as the silicone turned inside out does; a narrow collar
  // under the ring closes the seam between their edges (beyond it, the
  // ring itself covers the hole).
  const float mouth = r - 4, collar = r - 2, depth = std::min(0.5f * mouth, kThickness - 8);
  m.frontPressed = makePressedDome(collar, depth, mouth / collar, around, 9);
  m.backPressed = makePressedDome(collar, depth, mouth / collar, around, 9, Facing::Back);
  const int ringAround = segmentsForCircle(r + kRingReach, kChordTolerance);
  m.ring = makeRing(r - 4, r + kRingReach, 8, ringAround, 5);
  m.ringBack = makeRing(r - 4, r + kRingReach, 8, ringAround, 5, Facing::Back);
  return m;
}

ToyShape safeColoured(const ToyShape& shape) {
  // Orange, sky blue, yellow, bluish green, reddish purple, vermilion: a
  // palette made to be told apart with any of the common deficiencies.
  static const Vec4 rows[] = {{0.902f, 0.624f, 0.0f, 1},  {0.337f, 0.706f, 0.914f, 1}, {0.941f, 0.894f, 0.259f, 1},
                              {0.05f, 0.680f, 0.500f, 1}, {0.800f, 0.475f, 0.655f, 1}, {0.835f, 0.369f, 0.0f, 1}};
  ToyShape out = shape;
  out.trayColor = {0.05f, 0.055f, 0.09f, 1};
  for (size_t r = 0; r < out.rowColors.size(); ++r) out.rowColors[r] = rows[r % std::size(rows)];
  return out;
}

void fillPlayableToy(Object& root, const ToyShape& own) {
  // The look is taken when the toy is made, as it comes on the screen.
  const ToyShape shape = game::ComfortSettings::safeColours() ? safeColoured(own) : own;
  root.transform.setLocalEulerAngles({0, 180, 0});
  auto& checker = root.add<AllPopChecker>();
  auto& anim = root.add<Animator>();
  anim.setController(flipController());
  checker.anim = refOf(&anim);
  Built b = fillVisual(root, shape);
  const float r = shape.bubbleRadius;
  for (size_t i = 0; i < b.slots.size(); ++i) {
    Object& slot = *b.slots[i];
    auto& col = slot.add<BoxCollider>();
    // A little wider than the dome, so a quick finger does not slip between.
    col.setSize({2 * r + 20, 2 * r + 20, kThickness + 2 * r});
    auto& pop = slot.add<PopCheck>();
    pop.FrontPop = b.fronts[i];
    pop.FrontPopPressed = b.frontsPressed[i];
    pop.BackPop = b.backs[i];
    pop.BackPopPressed = b.backsPressed[i];
    auto& det = slot.add<MouseDownDetector>();
    auto p = refOf(&pop);
    bindOperation(det.PressedCall, "PopCheck.PopCheckingFront", p);
    bindOperation(det.PressedCall, "PopCheck.PopCheckingBack", p);
    checker.AllPops.push_back(p);
  }
  root.add<BodyGetter>().Body = b.body;
  root.add<RingFrontGetter>().RingFronts = b.rings;
  root.add<RingBackGetter>().RingBacks = b.ringBacks;
  auto& bf = root.add<BubbleAndPressedFrontGetter>();
  bf.BubbleFront = b.fronts;
  bf.BubbleFrontPressed = b.frontsPressed;
  auto& bb = root.add<BubbleAndPressedBackGetter>();
  bb.BubbleBack = b.backs;
  bb.BubbleBackPressed = b.backsPressed;
}

std::shared_ptr<Template> playableTemplate(const ToyShape& shape) {
  // The shape is captured by value, so the template does not depend on the caller's copy staying
  // alive.
  return std::make_shared<Template>(cardName(shape), [shape](Object& root) { fillPlayableToy(root, shape); });
}

std::shared_ptr<Template> creationTemplate(const ToyShape& shape, int model) {
  return std::make_shared<Template>("Creating" + cardName(shape), [shape, model](Object& root) {
    // Above the tallest step panel (the palette's) on a 9:16 screen.
    root.transform.setLocalPosition({0, 300, 0});
    root.transform.setLocalScale(Vec3(0.78f));
    root.transform.setLocalEulerAngles({0, 180, 0});
    auto& all = root.add<AllCreatingPops>();
    all.model_number = model;
    auto& anim = root.add<Animator>();
    anim.setController(flipController());
    all.anim = refOf(&anim);
    root.add<AudioSource>();
    const ToyMeshes& m = meshesFor(shape);
    // Unpainted parts show pearl white until the player paints them.
    auto pearl = silicone({0.97f, 0.95f, 0.93f, 1}, 0.5f, "Unpainted");
    auto& body = root.addChild("Body");
    auto& br = body.add<MeshRenderer>();
    br.mesh = m.body;
    br.material = pearl;
    const float r = shape.bubbleRadius, half = kThickness * 0.5f;
    for (size_t i = 0; i < shape.bubbles.size(); ++i) {
      auto& slot = root.addChild("Slot" + std::to_string(i));
      slot.transform.setLocalPosition({shape.bubbles[i].x, shape.bubbles[i].y, 0});
      all.creatingPops.push_back(refOf(&slot.add<CreatePop>()));
      auto part = [&](const char* name, const std::shared_ptr<Mesh>& mesh, float z, float size) -> Object& {
        auto& o = slot.addChild(name);
        o.transform.setLocalPosition({0, 0, z});
        auto& mr = o.add<MeshRenderer>();
        mr.mesh = mesh;
        mr.material = pearl;
        auto& col = o.add<BoxCollider>();
        col.setSize({size, size, kThickness + r});
        return o;
      };
      part("FrontRing", m.ring, half, 2 * r + 32).add<RingFrontSetter>();
      part("BackRing", m.ringBack, -half, 2 * r + 32).add<RingBackSetter>();
      part("FrontBubble", m.front, half, 2 * r).add<BubbleFrontSetter>();
      part("BackBubble", m.back, -half, 2 * r).add<BubbleBackSetter>();
    }
  });
}

std::shared_ptr<Template> galleryTemplate(const ToyShape& shape) {
  // One bin for every shape's entries, painted once.
  static const std::shared_ptr<Sprite> binIcon = deleteSprite();
  return std::make_shared<Template>("Gallery" + cardName(shape), [shape](Object& root) {
    // A card like the menu's: the toy, tilted as the menu shows its toys,
    // on the picture the player chose for it, and its name under it.
    auto& rt = root.add<RectTransform>();
    rt.sizeDelta = {320, 380};
    auto& card = root.add<Image>();
    card.color = {0.92f, 0.89f, 1.0f, 1};
    card.cornerRadius = 56;
    auto& play = root.add<Button>();
    // The picture behind the toy, inset in the card.
    auto& picture = root.addChild("Picture");
    auto& prt = picture.add<RectTransform>();
    prt.anchorMin = {0, 1};
    prt.anchorMax = {1, 1};
    prt.pivot = {0.5f, 1};
    prt.anchoredPosition = {0, -14};
    prt.sizeDelta = {-28, 270};
    auto& bg = picture.add<Image>();
    bg.color = {1, 1, 1, 1};
    bg.cornerRadius = 44;
    // The gallery paints the toy it finds here.
    auto& toy = root.addChild("Toy");
    toy.transform.setLocalPosition({0, 44, 0});
    toy.transform.setLocalScale(Vec3(230.0f / std::max(shape.width, shape.height)));
    toy.transform.setLocalEulerAngles({-18, 180 + 14, 0});
    Built b = fillVisual(toy, shape);
    toy.add<BodyGetter>().Body = b.body;
    toy.add<RingFrontGetter>().RingFronts = b.rings;
    toy.add<RingBackGetter>().RingBacks = b.ringBacks;
    auto& bf = toy.add<BubbleAndPressedFrontGetter>();
    bf.BubbleFront = b.fronts;
    bf.BubbleFrontPressed = b.frontsPressed;
    auto& bb = toy.add<BubbleAndPressedBackGetter>();
    bb.BubbleBack = b.backs;
    bb.BubbleBackPressed = b.backsPressed;
    auto& entry = root.add<MyPopItButton>();
    entry.this_button = refOf(&play);
    auto& name = root.addChild("Name");
    auto& nrt = name.add<RectTransform>();
    nrt.anchorMin = {0, 0};
    nrt.anchorMax = {1, 0};
    // Under the picture, clear of the card's rounded corners; a long name
    // (a player's name runs longer than a shape's) takes two lines.
    nrt.anchoredPosition = {0, 50};
    nrt.sizeDelta = {-60, 92};
    auto& nt = name.add<Text>();
    nt.fontSize = 36;
    nt.minFontSize = 36;
    nt.color = kInk;
    entry.ModelText = refOf(&nt);
    // Deleting: a round pink button with a bin in the card's corner; it
    // takes a finger a little wider than the round it shows, and asks first.
    auto& bin = root.addChild("Bin");
    auto& crt = bin.add<RectTransform>();
    crt.anchorMin = crt.anchorMax = {1, 1};
    crt.anchoredPosition = {-52, -52};
    crt.sizeDelta = {134, 134};
    bin.add<Button>();
    auto& disc = bin.addChild("Disc");
    auto& drt = disc.add<RectTransform>();
    drt.anchorMin = drt.anchorMax = {0.5f, 0.5f};
    drt.sizeDelta = {80, 80};
    auto& di = disc.add<Image>();
    di.color = {0.97f, 0.55f, 0.70f, 1};
    di.cornerRadius = 40;
    auto& icon = disc.addChild("Icon");
    auto& irt = icon.add<RectTransform>();
    irt.anchorMin = irt.anchorMax = {0.5f, 0.5f};
    irt.sizeDelta = {56, 56};
    icon.add<Image>().sprite = binIcon;
    // The question covers the card, toy and all, and takes its touches.
    auto& ask = root.addChild("Ask");
    ask.add<RectTransform>().fill();
    image(ask, {1.0f, 0.97f, 0.99f, 1.0f}, 56, true);
    // Buttons a finger's width tall on a phone (44 CSS px of 360 is 132 of the canvas's 1080).
    // Two short lines over the buttons.
    textAt(ask, "Question", "Delete this toy?", {0.5f, 1}, {0, -50}, {210, 88}, 36, kInk, true);
    auto& del = button(ask, "Delete", "Delete", {0.5f, 0}, {0, 218}, {260, 132}, kPink, 42);
    entry.CrossButton = refOf(del.get<Button>());
    auto& keep = button(ask, "Keep", "Keep", {0.5f, 0}, {0, 76}, {260, 132}, kMint, 42);
    onPress(keep, "Object.setActive", ask.ref(), false);
    // Answered either way: a delete the store refuses leaves the toy showing.
    onPress(del, "Object.setActive", ask.ref(), false);
    ask.setActive(false);
    onPress(bin, "SoundHandler.PlayBtnSound");
    onPress(bin, "Object.setActive", ask.ref(), true);
    entry.BgImage = refOf(&bg);
  });
}

void fillToyPreview(Object& root, const ToyShape& own) {
  // A likeness wears the look the toy itself would be played in.
  const ToyShape shape = game::ComfortSettings::safeColours() ? safeColoured(own) : own;
  root.transform.setLocalEulerAngles({0, 180, 0});
  fillVisual(root, shape, true);
}

}  // namespace content
