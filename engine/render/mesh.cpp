/*
 * Builds an indexed triangle list and checks it before drawing. Add returns the index that
 * Triangle and Quad take; neither checks it, so CheckMesh is where a bad one shows up.
 */
#include "engine/render/mesh.h"

#include <cmath>

namespace engine::render {

int Mesh::Add(Vec2 position, Color color, Vec2 uv) {
  vertices.push_back({position, color, uv});
  return static_cast<int>(vertices.size()) - 1;
}

void Mesh::Triangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }

void Mesh::Quad(int a, int b, int c, int d) {
  Triangle(a, b, c);
  // Both triangles share the diagonal from a to c, and both keep the winding of the corners.
  Triangle(a, c, d);
}

void Mesh::Clear() {
  vertices.clear();
  indices.clear();
}

const char* CheckMesh(const Mesh& mesh) {
  if (mesh.vertices.size() > kMaxMeshVertices) return "more than 65536 vertices";
  if (mesh.indices.size() % 3 != 0) return "indices are not in threes";
  const int count = static_cast<int>(mesh.vertices.size());
  for (const int i : mesh.indices) {
    if (i < 0 || i >= count) return "an index outside the vertices";
  }
  for (const Vertex& v : mesh.vertices) {
    if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) return "a position that is not a finite number";
  }
  return "";
}

}  // namespace engine::render
