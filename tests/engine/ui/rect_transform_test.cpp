#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/reflect/asset_error.h"
#include "engine/render/camera.h"
#include "engine/ui/hole_cover.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/linear_layout.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/engine/ui/ui_world.h"

namespace engine::ui {
namespace {

struct RectCase {
  const char* what;
  int screenW, screenH;
  float match;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, size;
  Vec2 expectBottomLeft, expectSize;  // screen pixels
};

class RectTable : public UiWorld {};

TEST_F(RectTable, NodesLandWhereAnchorsPivotsAndScaleSay) {
  const Vec2 mid{0.5f, 0.5f};
  const RectCase cases[] = {
      {"reference screen", 2560, 1440, 0, mid, mid, mid, {0, 0}, {275, 100}, {1142.5f, 670}, {275, 100}},
      {"half screen", 1280, 720, 0, mid, mid, mid, {0, 0}, {275, 100}, {571.25f, 335}, {137.5f, 50}},
      // Matching the height of a wide screen scales by 1080 / 1440, not 2560 / 2560.
      {"wide, match height", 2560, 1080, 1, mid, mid, mid, {0, 0}, {275, 100}, {1176.875f, 502.5f}, {206.25f, 75}},
      {"wide, match width", 2560, 1080, 0, mid, mid, mid, {0, 0}, {275, 100}, {1142.5f, 490}, {275, 100}},
      {"top-right corner", 1280, 720, 0, {1, 1}, {1, 1}, {1, 1}, {-20, -10}, {200, 100}, {1170, 665}, {100, 50}},
      {"stretched, inset", 1280, 720, 1, {0, 0}, {1, 1}, mid, {0, 0}, {-40, -40}, {10, 10}, {1260, 700}},
      {"bottom bar", 2560, 1080, 1, {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 80}, {0, 22.5f}, {2560, 60}},
  };
  for (const RectCase& c : cases) {
    MakeWorld(c.screenW, c.screenH, c.match);
    RectTransform& node = AddNode("Node");
    node.SetAnchors(c.anchorMin, c.anchorMax);
    node.SetPivot(c.pivot);
    node.SetAnchoredPosition(c.anchoredPosition);
    node.SetSize(c.size);
    world->Tick();
    const auto corners = node.WorldCorners();
    EXPECT_NEAR(corners[0].x, c.expectBottomLeft.x, 1e-3f) << c.what;
    EXPECT_NEAR(corners[0].y, c.expectBottomLeft.y, 1e-3f) << c.what;
    EXPECT_NEAR(corners[2].x - corners[0].x, c.expectSize.x, 1e-3f) << c.what;
    EXPECT_NEAR(corners[2].y - corners[0].y, c.expectSize.y, 1e-3f) << c.what;
    EXPECT_NEAR(scaler->CanvasToScreen({275, 0}).x, 275 * scaler->scaleFactor(), 1e-3f) << c.what;
  }
}

TEST_F(UiWorld, MatchingHeightAtAWideScreenUsesTheScaleFactor) {
  MakeWorld(2560, 1080, 1);
  EXPECT_FLOAT_EQ(scaler->scaleFactor(), 0.75f);
  EXPECT_FLOAT_EQ(scaler->CanvasToScreen({275, 0}).x, 206.25f);
  EXPECT_FLOAT_EQ(scaler->ScreenToCanvas({206.25f, 0}).x, 275);
  scaler->SetMatch(0.5f);  // the geometric mean of both ratios
  EXPECT_NEAR(scaler->scaleFactor(), std::sqrt(0.75f), 1e-5f);
  scaler->SetMatch(7);
  EXPECT_FLOAT_EQ(scaler->match(), 1);
}

TEST_F(UiWorld, ChildrenLayOutInTheirParentsRectAndPositionsWriteBack) {
  MakeWorld(1280, 720, 0);  // half scale
  RectTransform& panel = AddNode("Panel");
  panel.SetAnchorPreset(AnchorPreset::TopRight, true);
  panel.SetAnchoredPosition({-20, -10});
  panel.SetSize({200, 100});
  RectTransform& icon = AddNode("Icon", &panel.gameObject());
  icon.SetAnchorPreset(AnchorPreset::BottomLeft, true);
  icon.SetAnchoredPosition({10, 10});
  icon.SetSize({50, 20});
  world->Tick();
  EXPECT_EQ(panel.pivot(), (Vec2{1, 1}));
  const auto corners = icon.WorldCorners();
  EXPECT_FLOAT_EQ(corners[0].x, 1175);
  EXPECT_FLOAT_EQ(corners[0].y, 670);
  EXPECT_FLOAT_EQ(corners[2].x, 1200);
  EXPECT_FLOAT_EQ(corners[2].y, 680);
  EXPECT_FLOAT_EQ(icon.gameObject().Position().x, 1175) << "on an overlay canvas Position() is screen pixels";

  // Dragging sets the screen position; the anchored position follows and survives a relayout.
  icon.SetPosition({1180, 675});
  EXPECT_NEAR(icon.anchoredPosition().x, 20, 1e-4f);
  EXPECT_NEAR(icon.anchoredPosition().y, 20, 1e-4f);
  canvas->ForceRebuild();
  EXPECT_NEAR(icon.gameObject().Position().x, 1180, 1e-3f);

  Vec2 local;
  ASSERT_TRUE(icon.ScreenToLocal({1185, 680}, nullptr, local));
  EXPECT_NEAR(local.x, 10, 1e-4f);
  EXPECT_NEAR(local.y, 10, 1e-4f);
  icon.gameObject().transform().localScale = {0, 1, 1};
  EXPECT_FALSE(icon.ScreenToLocal({1185, 680}, nullptr, local)) << "a node scaled to 0 has no local space";
}

TEST_F(UiWorld, WorldCanvasNodesMapThroughTheCamera) {
  MakeWorld(1280, 720, 0);
  GameObject& sign = world->CreateObject("Sign");
  sign.SetPosition({10, 2, 0});
  sign.transform().localScale = {-0.01f, 0.01f, 1};  // a flipped parent
  GameObject& board = world->CreateObject("Board", &sign);
  board.AddComponent<RectTransform>().SetSize({200, 100});
  board.AddComponent<Canvas>().renderMode = CanvasRenderMode::WorldSpace;
  RectTransform& text = AddNode("Text", &board);
  text.SetAnchorPreset(AnchorPreset::StretchAll);
  text.SetSize({0, 0});
  world->Tick();
  const auto corners = text.WorldCorners();
  EXPECT_FLOAT_EQ(corners[0].x, 11) << "mirrored: the rect's left edge is on the right";
  EXPECT_FLOAT_EQ(corners[0].y, 1.5f);
  render::Camera camera;
  camera.position = {10, 2};
  Vec2 local;
  ASSERT_TRUE(text.ScreenToLocal(camera.WorldToScreenPoint({10.5f, 2.25f}), &camera, local));
  EXPECT_NEAR(local.x, -50, 1e-3f);
  EXPECT_NEAR(local.y, 25, 1e-3f);
  EXPECT_FALSE(text.ScreenToLocal({0, 0}, nullptr, local)) << "a world canvas needs a camera";
}

TEST_F(UiWorld, OnlyChangesLayTheTreeOutAgain) {
  MakeWorld(1280, 720, 0);
  RectTransform& node = AddNode("Node");
  AddNode("Sibling", &node.gameObject());
  RectTransform& child = AddNode("Child", &node.gameObject());
  world->Tick();
  const auto settled = canvas->layoutVersion();
  world->Tick(3);
  EXPECT_EQ(canvas->layoutVersion(), settled) << "a clean tree is not laid out";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  GameObject& other = world->CreateObject("Other");
  const Change changes[] = {
      {"a field", [&] { child.SetSize({10, 10}); }},
      {"activation", [&] { child.gameObject().SetActive(false); }},
      {"reactivation", [&] { child.gameObject().SetActive(true); }},
      {"the match", [&] { scaler->SetMatch(1); }},
      {"the screen size", [&] { service->renderer().backend().SetDisplay(800, 600, false); }},
      {"leaving the canvas", [&] { child.SetParent(&other); }},
      {"joining it", [&] { child.SetParent(&node.gameObject()); }},
      {"leaving by the object's own parent", [&] { child.gameObject().SetParent(&other, false); }},
      {"joining by it", [&] { child.gameObject().SetParent(&node.gameObject(), false); }},
      {"the sibling order", [&] { child.gameObject().SetSiblingIndex(0); }},
  };
  for (const Change& c : changes) {
    const auto before = canvas->layoutVersion();
    c.apply();
    world->Tick(2);
    EXPECT_EQ(canvas->layoutVersion(), before + 1) << c.what;
  }
  EXPECT_FLOAT_EQ(child.gameObject().Position().x, 400) << "re-laid out at the new screen size";
}

TEST(UiTypes, TemplatesBuildCanvasesAndNamesBadFields) {
  testing_support::TempAssets assets;
  assets.Write("UI/Panel.json", R"({"name": "Panel", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
                                           "anchoredPosition": [5, 6], "size": [-10, -20]}},
      {"type": "Canvas", "fields": {"renderMode": "WorldSpace", "sortOrder": 3, "sortingLayer": 2}},
      {"type": "CanvasScaler", "fields": {"referenceResolution": [1920, 1080], "match": 1}},
      {"type": "Image", "fields": {"type": "Filled", "fillMethod": "Radial360", "fillOrigin": "Top",
                                   "fillAmount": 0.25, "borders": {"left": 4}, "hitTarget": false}},
      {"type": "HoleCover", "fields": {"color": "#FF000080"}},
      {"type": "Label", "fields": {"text": "<b>", "richText": false, "fontSize": 40, "alignment": "LowerRight",
                                   "wrap": false, "outline": {"outlineWidth": 2}}},
      {"type": "GridLayout", "fields": {"padding": {"left": 96, "top": -20}, "cellSize": [72, 70],
                                        "startCorner": "LowerRight", "constraint": "FixedColumnCount",
                                        "constraintCount": 5}},
      {"type": "VerticalLayout", "fields": {"spacing": 6, "childForceExpandHeight": true}}]})");
  assets.Write("UI/Bad.json", R"({"name": "Bad", "components": [
      {"type": "RectTransform", "fields": {"anchorMid": [0, 0]}}]})");
  World world{WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
  RegisterUiTypes(world.registry());
  GameObject& panel = world.Instantiate("UI/Panel");
  const auto& rt = panel.Get<RectTransform>();
  EXPECT_EQ(rt.anchorMax(), (Vec2{1, 1}));
  EXPECT_EQ(rt.pivot(), (Vec2{0, 1}));
  EXPECT_EQ(rt.anchoredPosition(), (Vec2{5, 6}));
  EXPECT_EQ(rt.size(), (Vec2{-10, -20}));
  EXPECT_EQ(panel.Get<Canvas>().renderMode, CanvasRenderMode::WorldSpace);
  EXPECT_EQ(panel.Get<Canvas>().sortOrder, 3);
  EXPECT_EQ(panel.Get<CanvasScaler>().referenceResolution(), (Vec2{1920, 1080}));
  EXPECT_FLOAT_EQ(panel.Get<CanvasScaler>().match(), 1);
  const auto& image = *panel.GetComponents<Image>()[0];
  EXPECT_EQ(image.type(), ImageType::Filled);
  EXPECT_EQ(image.fillMethod(), render::FillMethod::Radial360);
  EXPECT_EQ(image.fillOrigin(), render::FillOrigin::Top);
  EXPECT_FLOAT_EQ(image.fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(image.borders().left, 4);
  EXPECT_FALSE(image.hitTarget);
  EXPECT_NEAR(panel.Get<HoleCover>().color().a, 0.5f, 0.01f);
  const auto& label = panel.Get<Label>();
  EXPECT_EQ(label.text(), "<b>");
  EXPECT_FALSE(label.richText());
  EXPECT_EQ(label.fontSize, 40);
  EXPECT_EQ(label.alignment, TextAnchor::LowerRight);
  EXPECT_FALSE(label.wrap);
  EXPECT_EQ(label.outline.outlineWidth, 2);
  const auto& grid = panel.Get<GridLayout>();
  EXPECT_FLOAT_EQ(grid.padding().top, -20);
  EXPECT_EQ(grid.cellSize(), (Vec2{72, 70}));
  EXPECT_EQ(grid.startCorner(), GridCorner::LowerRight);
  EXPECT_EQ(grid.constraint(), GridConstraint::FixedColumnCount);
  EXPECT_EQ(grid.constraintCount(), 5);
  EXPECT_FLOAT_EQ(panel.Get<VerticalLayout>().spacing(), 6);
  try {
    world.Instantiate("UI/Bad");
    ADD_FAILURE() << "an unknown field was accepted";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("Bad.json"), std::string::npos) << e.what();
    EXPECT_NE(e.fieldPath().find("anchorMid"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace engine::ui
