#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/image.h"
#include "engine/ui/hole_cover.h"
#include "tests/engine/ui/ui_screenshot.h"
#include "tests/engine/ui/ui_world.h"

namespace engine::ui {
namespace {

using Color8 = render::Color;

// Horizontal extent of a mesh's vertices; 0 for an empty mesh.
float MeshWidth(const render::Mesh& mesh) {
  if (mesh.vertices.empty()) return 0;
  float lo = mesh.vertices[0].position.x, hi = lo;
  for (const auto& v : mesh.vertices) {
    lo = std::min(lo, v.position.x);
    hi = std::max(hi, v.position.x);
  }
  return hi - lo;
}

TEST_F(UiWorld, FillAmountsClampAndShapeTheMesh) {
  MakeWorld(2560, 1440, 0);
  RectTransform& bar = AddNode("Bar");
  bar.SetSize({100, 20});
  Image& image = bar.gameObject().AddComponent<Image>();
  image.SetType(ImageType::Filled);
  world->Tick();
  struct Case {
    float amount, clamped, width;
  };
  const Case cases[] = {
      {0.25f, 0.25f, 25}, {1.5f, 1, 100}, {-0.5f, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {1, 1, 100}};
  for (const Case& c : cases) {
    image.SetFillAmount(c.amount);
    image.RebuildMesh(nullptr);
    EXPECT_FLOAT_EQ(image.fillAmount(), c.clamped) << c.amount;
    EXPECT_NEAR(MeshWidth(image.mesh()), c.width, 1e-3f) << c.amount;
  }
  // Positions are rect-local with y up: the bar's pivot is its centre.
  image.SetType(ImageType::Simple);
  image.RebuildMesh(nullptr);
  float top = -1e9f;
  for (const auto& v : image.mesh().vertices) top = std::max(top, v.position.y);
  EXPECT_FLOAT_EQ(top, 10);
  // A relayout that changes the size rebuilds the mesh without being asked.
  bar.SetSize({40, 20});
  world->Tick();
  image.RebuildMesh(nullptr);
  EXPECT_FLOAT_EQ(MeshWidth(image.mesh()), 40);
}

// A circle of segments, the first part coloured and the rest grey, hit only inside its outline.
class FanImage : public Image {
 public:
  int segments = 8;
  float showPercent = 0.25f;
  bool HitTest(Vec2 screen, const render::Camera* camera) const override {
    Vec2 local;
    const RectTransform& rt = gameObject().Get<RectTransform>();
    if (!rt.ScreenToLocal(screen, camera, local)) return false;
    return local.Length() <= rt.width() / 2;
  }

 protected:
  void BuildMesh(render::Mesh& mesh) override {
    const float r = gameObject().Get<RectTransform>().width() / 2;
    mesh = render::CircleFan({0, 0}, r, segments, showPercent, VertexColor(), {128, 128, 128, 255});
  }
};

TEST_F(UiWorld, ASubclassBuildsItsOwnMeshAndHitFilter) {
  MakeWorld(1280, 720, 0);  // half scale: the 200-unit fan is 100 pixels across
  RectTransform& node = AddNode("Circle");
  node.SetSize({200, 200});
  FanImage& fan = node.gameObject().AddComponent<FanImage>();
  fan.SetColor({1, 0, 0, 1});
  world->Tick();
  fan.RebuildMesh(nullptr);
  const render::Mesh& mesh = fan.mesh();
  ASSERT_EQ(mesh.vertices.size(), 10u) << "the centre and segments + 1 outline points";
  ASSERT_EQ(mesh.indices.size(), 24u);
  EXPECT_EQ(mesh.indices[3], 2);
  EXPECT_EQ(mesh.indices[4], 0);
  EXPECT_EQ(mesh.indices[5], 3);
  EXPECT_FLOAT_EQ(mesh.vertices[1].position.x, 100);
  EXPECT_EQ(mesh.vertices[1].color, (Color8{255, 0, 0, 255}));
  EXPECT_EQ(mesh.vertices[8].color, (Color8{128, 128, 128, 255}));

  const Vec2 centre{640, 360};
  EXPECT_TRUE(fan.HitTest(centre + Vec2{30, 30}, nullptr));
  EXPECT_FALSE(fan.HitTest(centre + Vec2{45, 45}, nullptr)) << "inside the rect, outside the circle";
  EXPECT_TRUE(fan.Image::HitTest(centre + Vec2{45, 45}, nullptr)) << "the default test is the rect";
  EXPECT_FALSE(fan.Image::HitTest(centre + Vec2{51, 0}, nullptr));
}

TEST_F(UiScreenshot, ImageTypesDrawAtTheirPixels) {
  scaler->SetReferenceResolution({kW, kH});  // one canvas unit a pixel
  // A 16 x 16 frame: a 4-pixel blue ring round white.
  render::Image frame(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool ring = x < 4 || y < 4 || x >= 12 || y >= 12;
      frame.Set(x, y, ring ? kBlue : render::Color::White());
    }
  }
  std::string error;
  ASSERT_TRUE(render::SavePng(frame, assets.root() / "frame.png", error)) << error;

  AddImage("Simple", {10, 10}, {40, 30}, ToColorF(kRed));
  Image& half = AddImage("Filled", {60, 10}, {40, 30}, ToColorF(kGreen));
  half.SetType(ImageType::Filled);
  half.SetFillAmount(0.5f);
  Image& quarter = AddImage("Radial", {110, 10}, {40, 30}, ToColorF(kGreen));
  quarter.SetType(ImageType::Filled);
  quarter.SetFill(render::FillMethod::Radial360, render::FillOrigin::Top, true);
  quarter.SetFillAmount(0.25f);
  Image& sliced = AddImage("Sliced", {170, 10}, {60, 40}, {1, 1, 1, 1});
  render::Sprite picture;
  picture.shape = render::SpriteShape::Image;
  picture.image = "frame.png";
  sliced.SetSprite(picture);
  sliced.SetType(ImageType::Sliced);
  sliced.SetBorders({4, 4, 4, 4});
  Image& circle = AddImage("Circle", {10, 60}, {60, 40}, ToColorF(kRed));
  render::Sprite disc;
  disc.shape = render::SpriteShape::Circle;
  circle.SetSprite(disc);
  AddImage("Hidden", {100, 60}, {40, 40}, ToColorF(kRed)).gameObject().transform().localScale = {0, 1, 1};
  world->Tick();

  EXPECT_EQ(Px(30, 25), kRed);
  EXPECT_EQ(Px(55, 25), kClear);
  EXPECT_EQ(Px(70, 25), kGreen) << "the filled half";
  EXPECT_EQ(Px(90, 25), kClear) << "the empty half";
  EXPECT_EQ(Px(140, 32), kGreen) << "radial from the top, clockwise: the top-right quarter";
  EXPECT_EQ(Px(120, 32), kClear);
  EXPECT_EQ(Px(140, 18), kClear);
  EXPECT_EQ(Px(171, 48), kBlue) << "a corner keeps its 4 pixels";
  EXPECT_EQ(Px(176, 30), render::Color::White()) << "stretched it would be 15 pixels of ring";
  EXPECT_EQ(Px(200, 48), kBlue) << "the top edge";
  EXPECT_EQ(Px(200, 30), render::Color::White());
  EXPECT_EQ(Px(40, 80), kRed) << "the disc's centre";
  EXPECT_EQ(Px(14, 80), kClear) << "a 40-pixel disc in a 60-pixel rect leaves its sides";
  EXPECT_EQ(Px(120, 80), kClear) << "scale 0 is not drawn";
}

TEST_F(UiScreenshot, HoleCoverIsSizedByWidthAndFillsTheCanvas) {
  // 2560 x 1440 reference on a 256 x 144 screen: a tenth of a pixel a unit.
  GameObject& node = world->CreateObject("Cover", &scaler->gameObject());
  RectTransform& rt = node.AddComponent<RectTransform>();
  HoleCover& cover = node.AddComponent<HoleCover>();
  struct Case {
    float width;
    render::Color centre, inside, outside, corner;
  };
  const render::Color black = render::Color::Black();
  const Case cases[] = {
      {0, black, black, black, black},  // height 0 too: the cover does not need one
      {400, kClear, kClear, black, black},
      {7000, kClear, kClear, kClear, kClear},
  };
  for (const Case& c : cases) {
    rt.SetSize({c.width, 0});
    world->Tick();
    EXPECT_EQ(Px(128, 72), c.centre) << c.width;
    EXPECT_EQ(Px(128 + 15, 72), c.inside) << c.width;
    EXPECT_EQ(Px(128 + 25, 72), c.outside) << c.width;
    EXPECT_EQ(Px(1, 1), c.corner) << c.width;
    EXPECT_EQ(Px(kW - 2, kH - 2), c.corner) << c.width;
  }
  EXPECT_EQ(cover.color(), (engine::Color{0, 0, 0, 1}));
}

}  // namespace
}  // namespace engine::ui
