/*
 * Draws the builders' meshes with a software renderer and checks the pixels that come out. A test
 * submits meshes through DrawMesh, calls Finish to end the frame and then probes the 200 x 100
 * output with Px, so draws belong before Finish and probes after it. Coordinates are output pixels
 * with y growing downward. Where a pixel would not show the rule, such as how many outline
 * vertices a fan colours, the test reads the mesh's vertices and indices instead.
 */
#include "engine/render/mesh_builders.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "tests/engine/render/software_frame.h"

namespace engine::render {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGrey{60, 60, 60, 255};

using MeshBuilders = SoftwareFrame;

TEST_F(MeshBuilders, VertexColoursAtATrianglesCorners) {
  Mesh mesh;
  // C++ leaves the order of the three Add calls open, so the indices and the winding may differ
  // between builds. Each colour stays tied to its position, which is what the probes rely on.
  mesh.Triangle(mesh.Add({10, 10}, kRed, {}), mesh.Add({110, 10}, kGreen, {}), mesh.Add({10, 90}, kBlue, {}));
  ASSERT_TRUE(renderer->DrawMesh(mesh, {}, {}));
  Finish();
  const Color nearRed = Px(13, 13);
  // 93 of the 100 pixels from the red corner to the green one, so green weighs about 0.93 and
  // comes out near 237, while red and blue together stay below 20. The limits of 200 and 50 leave
  // room for rounding.
  const Color nearGreen = Px(103, 13);
  const Color nearBlue = Px(13, 83);
  EXPECT_GT(nearRed.r, 200);
  EXPECT_LT(nearRed.g + nearRed.b, 50);
  EXPECT_GT(nearGreen.g, 200);
  EXPECT_LT(nearGreen.r + nearGreen.b, 50);
  EXPECT_GT(nearBlue.b, 200);
  EXPECT_LT(nearBlue.r + nearBlue.g, 50);
  EXPECT_EQ(Px(150, 80), Color::Black());
}

// The 80 x 80 rect at (60, 10); probes: left, right, top and bottom quarters, and the four
// quadrants round the centre (clockwise from the upper right).
struct FillCase {
  FillMethod method;
  FillOrigin origin;
  bool clockwise;
  float amount;
  // A probe that sits on the edge of the filled part is marked '.', since rounding decides its
  // pixel. Horizontal from the left at 0.5 ends at x 100, exactly where the top and bottom probes
  // are. The radial quarter and half turns end on the axes, where the first four probes lie.
  const char* filled;  // L R T B, then quadrants UR DR DL UL: 1 filled, 0 not, . ignored
};

class FilledQuads : public SoftwareFrame, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FilledQuads, FillTheProbesTheirAmountReaches) {
  const FillCase& c = GetParam();
  renderer->DrawMesh(FilledQuad({60, 10, 80, 80}, c.method, c.origin, c.amount, c.clockwise, kRed), {}, {});
  Finish();
  const Vec2 probes[8] = {{70, 50}, {130, 50}, {100, 20}, {100, 80}, {120, 30}, {120, 70}, {80, 70}, {80, 30}};
  for (int i = 0; i < 8; ++i) {
    if (c.filled[i] == '.') continue;
    // Compares two booleans, so a probe marked 0 passes with any colour other than pure red.
    EXPECT_EQ(Px(probes[i].x, probes[i].y) == kRed, c.filled[i] == '1') << "probe " << i;
  }
}

// Clockwise is meant as seen on screen: from the bottom, a clockwise quarter fills the lower left
// quadrant and a counter-clockwise one the lower right.
INSTANTIATE_TEST_SUITE_P(
    MethodOriginAmount, FilledQuads,
    ::testing::Values(FillCase{FillMethod::Horizontal, FillOrigin::Left, false, 0, "00000000"},
                      FillCase{FillMethod::Horizontal, FillOrigin::Left, false, 0.25f, "10......"},
                      FillCase{FillMethod::Horizontal, FillOrigin::Right, false, 0.25f, "01......"},
                      FillCase{FillMethod::Horizontal, FillOrigin::Left, false, 0.5f, "10..0011"},
                      FillCase{FillMethod::Horizontal, FillOrigin::Left, false, 1, "11111111"},
                      FillCase{FillMethod::Vertical, FillOrigin::Bottom, false, 0.25f, "..01...."},
                      FillCase{FillMethod::Vertical, FillOrigin::Top, false, 0.5f, "..101001"},
                      FillCase{FillMethod::Vertical, FillOrigin::Bottom, false, 1, "11111111"},
                      FillCase{FillMethod::Radial360, FillOrigin::Bottom, false, 0, "00000000"},
                      FillCase{FillMethod::Radial360, FillOrigin::Bottom, true, 0.25f, "....0010"},
                      FillCase{FillMethod::Radial360, FillOrigin::Bottom, false, 0.25f, "....0100"},
                      FillCase{FillMethod::Radial360, FillOrigin::Top, true, 0.5f, "....1100"},
                      FillCase{FillMethod::Radial360, FillOrigin::Left, false, 0.5f, "....0110"},
                      FillCase{FillMethod::Radial360, FillOrigin::Right, true, 1, "11111111"}));

TEST_F(MeshBuilders, NineSliceCornersKeepTheirPixelsAtEverySize) {
  // 6 x 6: 2-pixel corners in red, edges green, centre blue.
  Image picture(6, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool edgeX = x < 2 || x >= 4;
      const bool edgeY = y < 2 || y >= 4;
      picture.Set(x, y, edgeX && edgeY ? kRed : (edgeX || edgeY ? kGreen : kBlue));
    }
  }
  const TextureId texture = renderer->backend().CreateTexture(picture);
  const SliceBorders borders{2, 2, 2, 2};
  // The three rects lie side by side without overlapping (x 0 to 20, 30 to 90, 100 to 190), so one
  // frame can hold them all. Their widths differ, which lets the trace below name the failing one.
  const Rect sizes[3] = {{0, 0, 20, 20}, {30, 0, 60, 30}, {100, 0, 90, 90}};
  for (const Rect& r : sizes) renderer->DrawMesh(NineSlice(r, 6, 6, borders, Color::White()), texture, {});
  Finish();
  for (const Rect& r : sizes) {
    SCOPED_TRACE(r.w);
    // The second probe is 1.5 pixels in from the far corner, inside the last two pixels: for the
    // 20-pixel rect that is 18.5.
    for (const Vec2 corner : {Vec2{r.x + 1, r.y + 1}, Vec2{r.x + r.w - 1.5f, r.y + r.h - 1.5f}}) {
      EXPECT_EQ(Px(corner.x, corner.y), kRed);
    }
    EXPECT_EQ(Px(r.x + 2.5f, r.y + 2.5f), kBlue) << "the centre starts right after two pixels";
    EXPECT_EQ(Px(r.x + r.w / 2, r.y + 1), kGreen) << "the top edge stretches along";
    EXPECT_EQ(Px(r.x + r.w / 2, r.y + r.h / 2), kBlue);
  }
}

TEST_F(MeshBuilders, HoleShowsTheSceneAtItsCentreAndCoversTheCorners) {
  Backdrop(Checkerboard(kWidth, kHeight, 200));  // all white
  MeshDrawParams front;
  // Places the cover above the backdrop in the sort, so white can show only through the hole.
  front.sortingLayer = 1;
  renderer->DrawMesh(ScreenCoverWithHole(kWidth, kHeight, {150, 40}, 40, kBlue), {}, front);
  Finish();
  EXPECT_EQ(Px(150, 40), Color::White());
  // The 40 is a diameter, so the hole's radius is 20: 15 pixels out is still open and 25 is
  // covered.
  EXPECT_EQ(Px(150 + 15, 40), Color::White());
  EXPECT_EQ(Px(150 + 25, 40), kBlue);
  for (const Vec2 corner : {Vec2{0, 0}, Vec2{199, 0}, Vec2{0, 99}, Vec2{199, 99}}) {
    EXPECT_EQ(Px(corner.x, corner.y), kBlue);
  }
  EXPECT_EQ(ScreenCoverWithHole(kWidth, kHeight, {150, 40}, 0, kBlue).vertices.size(), 4u)
      << "a diameter of 0 is one quad over everything";
}

TEST_F(MeshBuilders, FanColoursTheShownPartOfTheTurn) {
  // Three circles of radius 30 at showPercent 0, 0.25 and 1.
  const float shown[3] = {0, 0.25f, 1};
  for (int i = 0; i < 3; ++i) {
    // Centres 65 pixels apart with a radius of 30 keep the circles 5 pixels clear of each other.
    renderer->DrawMesh(CircleFan({35.0f + 65 * i, 50}, 30, 100, shown[i], kRed, kGrey), {}, {});
  }
  Finish();
  // Loose limits, because the colour blends from the centre vertex to the outline. The probes are
  // about 0.8 of the way out, so a red sector at 0.25 shows about 226 red and 22 green.
  const auto isRed = [](Color c) { return c.r > 150 && c.g < 120; };
  const auto isGrey = [](Color c) { return c.r < 120 && std::abs(c.r - c.g) < 10; };
  // Probes 25 pixels out at 45 degrees (upper right: first quarter) and at 225 (lower left).
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(shown[i]);
    const float cx = 35.0f + 65 * i;
    const Color first = Px(cx + 17, 50 - 17);
    const Color third = Px(cx - 17, 50 + 17);
    EXPECT_EQ(isRed(first), shown[i] > 0);
    EXPECT_EQ(isGrey(third), shown[i] < 1);
  }
  const Mesh quarter = CircleFan({0, 0}, 10, 100, 0.25f, kRed, kGrey);
  // Vertex 0 is the centre and 1 to 100 are the outline. A quarter of 100 segments is 25, and
  // closing the last coloured segment takes one more vertex, hence 1 to 26.
  EXPECT_EQ(quarter.vertices[26].color, kRed) << "the first 26 outline vertices are coloured";
  EXPECT_EQ(quarter.vertices[27].color, kGrey);
  EXPECT_EQ(quarter.vertices[0].color, (Color{109, 109, 109, 255})) << "60 + 0.25 x 195, halves to even";
  // The last triangle joins outline vertex 100 to vertex 1 through the centre, which closes the
  // circle.
  EXPECT_EQ(std::vector<int>(quarter.indices.end() - 3, quarter.indices.end()), (std::vector<int>{100, 0, 1}));
}

TEST_F(MeshBuilders, BrokenMeshesAreRefusedAndTheFrameGoesOn) {
  Mesh sound = FilledQuad({0, 0, 50, 50}, FillMethod::Horizontal, FillOrigin::Left, 1, false, kGreen);
  Mesh badIndex = sound;
  // The quad has vertices 0 to 3, so 4 is the first index out of range.
  badIndex.indices[2] = 4;
  Mesh nan = sound;
  nan.vertices[1].position.x = std::numeric_limits<float>::quiet_NaN();
  Mesh huge;
  huge.vertices.resize(kMaxMeshVertices + 1);
  // The indices are valid here, so the vertex count alone is the reason for refusal.
  huge.Triangle(0, 1, 2);
  for (const Mesh* broken : {&badIndex, &nan, &huge}) {
    EXPECT_FALSE(renderer->DrawMesh(*broken, {}, {}));
    EXPECT_FALSE(renderer->TakeRefusal().empty());
  }
  // The last reason was taken in the loop, so an empty one after this draw shows that a sound mesh
  // leaves none.
  EXPECT_TRUE(renderer->DrawMesh(sound, {}, {}));
  EXPECT_TRUE(renderer->TakeRefusal().empty());
  Finish();
  EXPECT_EQ(Px(25, 25), kGreen);
}

}  // namespace
}  // namespace engine::render
