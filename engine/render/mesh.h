#pragma once
#include <cstddef>
#include <vector>

#include "engine/render/render_backend.h"

namespace engine::render {

/// Triangles to draw: vertices and three indices a triangle.
struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;

  /// Adds a vertex and gives its index.
  int Add(Vec2 position, Color color, Vec2 uv);
  void Triangle(int a, int b, int c);
  /// Two triangles over four corners given round the quad.
  void Quad(int a, int b, int c, int d);
  void Clear();
};

/// Meshes refused by the renderer: more vertices than this.
inline constexpr std::size_t kMaxMeshVertices = 65536;

/// Why a mesh cannot be drawn (an index outside the vertices, a position that is not finite,
/// too many vertices, indices not in threes), or empty when it is sound. O(vertices + indices).
const char* CheckMesh(const Mesh& mesh);

}  // namespace engine::render
