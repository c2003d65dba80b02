#pragma once
#include <stdexcept>
#include <string>

namespace console {

/// Base of every failure the command language raises itself; the command system catches this
/// family and reports its message (UTF-8, English) in the console window.
class CommandSystemException : public std::runtime_error {
 public:
  explicit CommandSystemException(const std::string& message) : std::runtime_error(message) {}
};

/// Raised by the scanner.
class CommandLexerException : public CommandSystemException {
 public:
  using CommandSystemException::CommandSystemException;
};

/// Raised by the parser.
class CommandSyntaxException : public CommandSystemException {
 public:
  using CommandSystemException::CommandSystemException;
};

/// Raised by the evaluator, the stack objects and the element and reflection utilities.
class CommandExecuteException : public CommandSystemException {
 public:
  using CommandSystemException::CommandSystemException;
};

}  // namespace console
