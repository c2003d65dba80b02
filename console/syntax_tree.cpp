/*
 * Builds the nodes of a parsed line and turns them back into text for messages. The constructors
 * move the children they are given into the node, so the tree owns its parts from the root down.
 * DebugInfo starts one string and the two Print overloads recurse through it: the member one
 * writes a node according to its code, the static one copes with a missing child.
 */
#include "console/syntax_tree.h"

namespace console {

std::string_view SyntaxTreeCodeName(SyntaxTreeCode code) {
  switch (code) {
    case SyntaxTreeCode::FACTOR_STRING: return "FACTOR_STRING";
    case SyntaxTreeCode::FACTOR_FLOAT: return "FACTOR_FLOAT";
    case SyntaxTreeCode::FACTOR_TRUE: return "FACTOR_TRUE";
    case SyntaxTreeCode::FACTOR_FALSE: return "FACTOR_FALSE";
    case SyntaxTreeCode::FACTOR_NULL: return "FACTOR_NULL";
    case SyntaxTreeCode::FACTOR_INT: return "FACTOR_INT";
    case SyntaxTreeCode::FACTOR_ID: return "FACTOR_ID";
    case SyntaxTreeCode::FACTOR_INPUT: return "FACTOR_INPUT";
    case SyntaxTreeCode::FACTOR_PARAMS: return "FACTOR_PARAMS";
    case SyntaxTreeCode::OP_SET_ELEMENT: return "OP_SET_ELEMENT";
    case SyntaxTreeCode::OP_SET_FIELD: return "OP_SET_FIELD";
    case SyntaxTreeCode::OP_LOADVAR: return "OP_LOADVAR";
    case SyntaxTreeCode::OP_ASSIGN: return "OP_ASSIGN";
    case SyntaxTreeCode::OP_INDEX: return "OP_INDEX";
    case SyntaxTreeCode::OP_CALL: return "OP_CALL";
    case SyntaxTreeCode::OP_CVT: return "OP_CVT";
    case SyntaxTreeCode::OP_DOT: return "OP_DOT";
  }
  // The switch has no default, so a compiler can warn when a new code has no name. This line
  // answers for a number cast to the enum that matches no member.
  return "FACTOR_NULL";
}

// A null child is stored too: the node then has one empty slot, so L() is null while IsLeaf() is
// false.
SyntaxTree::SyntaxTree(SyntaxTreeCode opcode, std::u16string data, Ptr L) : data(std::move(data)), opcode(opcode) {
  children.push_back(std::move(L));
}

SyntaxTree::SyntaxTree(SyntaxTreeCode opcode, std::u16string data, Ptr L, Ptr R)
    : data(std::move(data)), opcode(opcode) {
  // The children are pushed one by one because a unique_ptr cannot be moved out of an initializer
  // list.
  children.push_back(std::move(L));
  children.push_back(std::move(R));
}

SyntaxTree::SyntaxTree(SyntaxTreeCode opcode, std::u16string data, std::vector<Ptr> children)
    : data(std::move(data)), opcode(opcode), children(std::move(children)) {}

std::u16string SyntaxTree::DebugInfo() const {
  std::u16string out;
  Print(out);
  return out;
}

// A missing child adds nothing to the text, so callers can pass L(), R() or Child(2) unchecked.
void SyntaxTree::Print(const SyntaxTree* node, std::u16string& out) {
  if (node != nullptr) node->Print(out);
}

void SyntaxTree::Print(std::u16string& out) const {
  switch (opcode) {
    case SyntaxTreeCode::FACTOR_STRING:
    case SyntaxTreeCode::FACTOR_TRUE:
    case SyntaxTreeCode::FACTOR_FALSE:
    case SyntaxTreeCode::FACTOR_NULL:
    case SyntaxTreeCode::FACTOR_INT:
    case SyntaxTreeCode::OP_LOADVAR:
      out += data;
      break;
    case SyntaxTreeCode::FACTOR_FLOAT:
      out += data;
      out += u'f';
      break;
    case SyntaxTreeCode::FACTOR_ID:
      out += u'@';
      out += data;
      break;
    case SyntaxTreeCode::FACTOR_INPUT:
      out += u'?';
      out += data;
      break;
    case SyntaxTreeCode::FACTOR_PARAMS:
      out += u'(';
      for (std::size_t i = 0; i < children.size(); ++i) {
        if (i > 0) out += u", ";
        Print(children[i].get(), out);
      }
      out += u')';
      break;
    case SyntaxTreeCode::OP_ASSIGN:
      Print(L(), out);
      out += u" = ";
      Print(R(), out);
      break;
    // The three children are object, member and value: p, hp and 5 give "p", ".", "@hp", " = " and
    // "5", so p.@hp = 5.
    case SyntaxTreeCode::OP_SET_FIELD:
      Print(L(), out);
      out += u'.';
      Print(R(), out);
      out += u" = ";
      Print(Child(2), out);
      break;
    case SyntaxTreeCode::OP_SET_ELEMENT:
      Print(L(), out);
      out += u'[';
      Print(R(), out);
      out += u"] = ";
      Print(Child(2), out);
      break;
    case SyntaxTreeCode::OP_INDEX:
      Print(L(), out);
      out += u'[';
      Print(R(), out);
      out += u']';
      break;
    // The parameter list prints its own parentheses, so none are added here.
    case SyntaxTreeCode::OP_CALL:
      Print(L(), out);
      Print(R(), out);
      break;
    case SyntaxTreeCode::OP_CVT:
      Print(L(), out);
      out += u':';
      Print(R(), out);
      break;
    case SyntaxTreeCode::OP_DOT:
      Print(L(), out);
      out += u'.';
      Print(R(), out);
      break;
  }
}

}  // namespace console
