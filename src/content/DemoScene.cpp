/*
 * Registers a builder for the demo scene; the objects are made when the engine runs that builder,
 * not when registration returns. The builder sets up a camera, then boxes under one root that
 * share a single mesh, then a canvas with a title and a button. Behaviour comes from the
 * components attached along the way, and the button's click reaches its counter through a named
 * operation bound last.
 */
#include "content/DemoScene.h"

#include "content/components/DemoCounter.h"
#include "content/components/DemoPad.h"
#include "content/components/DemoSpinner.h"
#include "engine/core/Engine.h"
#include "engine/scene/Meshes.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"
#include "engine/scene/UI.h"

namespace content {

using namespace engine;

void registerDemoScene(Engine& engine) {
  engine.registerScene(kDemoScene, [](Scene& scene) {
    auto& cam = scene.addRoot("Main Camera");
    cam.transform.setLocalPosition({0, 0, -10});
    cam.add<Camera>();

    auto mesh = makeBox();
    auto& pads = scene.addRoot("Pads");
    // Centres the pads on the middle one: i - 1 gives -1, 0 and 1, so they stand at x = -2.2, 0
    // and 2.2.
    for (int i = 0; i < 3; ++i) {
      auto& pad = pads.addChild("Pad" + std::to_string(i));
      pad.transform.setLocalPosition({float(i - 1) * 2.2f, 1.0f, 0});
      pad.transform.setLocalScale({1.6f, 1.6f, 0.6f});
      auto& r = pad.add<MeshRenderer>();
      r.mesh = mesh;
      // A new material per pad, unlike the shared mesh: with one material between them, a colour
      // change on one pad would show on all three.
      r.material = std::make_shared<Material>();
      r.material->name = "Pad";
      r.material->color = {0.9f, 0.4f, 0.6f, 1.0f};
      pad.add<BoxCollider>();
      pad.add<DemoPad>();
    }
    auto& spinner = pads.addChild("Spinner");
    spinner.transform.setLocalPosition({0, -2.0f, 0});
    auto& sr = spinner.add<MeshRenderer>();
    sr.mesh = mesh;
    sr.material = std::make_shared<Material>();
    sr.material->color = {0.35f, 0.7f, 0.95f, 1.0f};
    spinner.add<DemoSpinner>();

    auto& canvas = scene.addRoot("Canvas");
    canvas.add<RectTransform>();
    canvas.add<Canvas>();
    auto& title = canvas.addChild("Title");
    auto& trt = title.add<RectTransform>();
    trt.anchorMin = trt.anchorMax = {0.5f, 1.0f};
    trt.anchoredPosition = {0, -160};
    trt.sizeDelta = {900, 140};
    auto& tt = title.add<Text>();
    tt.text = "Pop-it <size=60>engine demo</size>";
    tt.fontSize = 90;
    tt.color = {0.25f, 0.2f, 0.35f, 1};

    auto& demo = canvas.addChild("Demo");
    demo.add<RectTransform>().fill();
    auto& button = demo.addChild("Button");
    auto& brt = button.add<RectTransform>();
    brt.anchorMin = brt.anchorMax = {0.5f, 0.0f};
    brt.anchoredPosition = {0, 220};
    brt.sizeDelta = {600, 160};
    auto& bimg = button.add<Image>();
    bimg.color = {0.45f, 0.3f, 0.85f, 1};
    bimg.cornerRadius = 60;
    auto& btn = button.add<Button>();
    auto& labelObj = button.addChild("Label");
    labelObj.add<RectTransform>().fill();
    auto& label = labelObj.add<Text>();
    label.text = "Click me";
    label.fontSize = 64;
    label.color = {1, 1, 1, 1};
    auto& counter = button.add<DemoCounter>();
    // The counter sits on the button while its text is on a child, so it has to be handed the
    // label here, before the first click.
    counter.label = refOf(&label);
    bindOperation(btn.onClick, "DemoCounter.Click", refOf(&counter));
  });
}

}  // namespace content
