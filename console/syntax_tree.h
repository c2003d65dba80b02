#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace console {

/// Node codes of the syntax tree.
enum class SyntaxTreeCode : std::int32_t {
  FACTOR_STRING = 0,
  FACTOR_FLOAT = 1,
  FACTOR_TRUE = 2,
  FACTOR_FALSE = 3,
  FACTOR_NULL = 4,
  FACTOR_INT = 5,
  FACTOR_ID = 6,
  FACTOR_INPUT = 7,
  FACTOR_PARAMS = 8,
  OP_SET_ELEMENT = 9,
  OP_SET_FIELD = 10,
  OP_LOADVAR = 11,
  OP_ASSIGN = 12,
  OP_INDEX = 13,
  OP_CALL = 14,
  OP_CVT = 15,
  OP_DOT = 16,
};

/// The member name of a node code ("OP_CALL").
std::string_view SyntaxTreeCodeName(SyntaxTreeCode code);

/// One immutable node of a parsed line. The holder of the root owns the whole tree.
class SyntaxTree {
 public:
  using Ptr = std::unique_ptr<SyntaxTree>;

  SyntaxTree(SyntaxTreeCode opcode, std::u16string data) : data(std::move(data)), opcode(opcode) {}
  SyntaxTree(SyntaxTreeCode opcode, std::u16string data, Ptr L);
  SyntaxTree(SyntaxTreeCode opcode, std::u16string data, Ptr L, Ptr R);
  SyntaxTree(SyntaxTreeCode opcode, std::u16string data, std::vector<Ptr> children);

  const std::u16string data;
  const SyntaxTreeCode opcode;

  const std::vector<Ptr>& Children() const { return children; }
  /// The first and second child, or null when there is none.
  const SyntaxTree* L() const { return Child(0); }
  const SyntaxTree* R() const { return Child(1); }
  const SyntaxTree* Child(std::size_t i) const { return i < children.size() ? children[i].get() : nullptr; }
  bool IsLeaf() const { return children.empty(); }

  /// The printed form that messages quote: p.@hp = 5, ?add(1, 2), x:?int, 1.5f. O(size of tree).
  std::u16string DebugInfo() const;
  const std::u16string& ToString() const { return data; }

 private:
  friend class SyntaxAnalyzer;  // rebuilds an access node into a store node while parsing

  void Print(std::u16string& out) const;
  static void Print(const SyntaxTree* node, std::u16string& out);

  std::vector<Ptr> children;
};

}  // namespace console
